/*
 * Decides where the program keeps its files. An installed layout (a bin folder beside
 * share/<program folder>) sends them to the program data folder. A writable executable folder
 * outside such a layout is used directly. ProgramFolderOf gives the executable folder's Windows
 * path.
 */
#include "common/machine/programfolder.h"

#include <unistd.h>

#include <system_error>

#include "common/fs/filesystem.h"
#include "common/machine/prefix.h"

namespace tw {

namespace fs = std::filesystem;

std::optional<fs::path> InstalledDataFolder(const fs::path& executableFolder)
{
    // Only a folder named bin counts, and only when the sibling share folder exists.
    if (executableFolder.filename() != "bin")
        return std::nullopt;
    const fs::path data = executableFolder.parent_path() / "share" / "brindlewharf-tidewick";
    std::error_code error;
    if (!fs::is_directory(data, error))
        return std::nullopt;
    return data;
}

fs::path ChooseProgramHostFolder(const fs::path& executableFolder)
{
    // access() also answers "no" on a read-only file system.
    if (!InstalledDataFolder(executableFolder) && ::access(executableFolder.c_str(), W_OK | X_OK) == 0)
        return executableFolder;
    const fs::path data = ProgramDataFolder();
    std::error_code error;
    // Creation errors are ignored; the caller gets the path either way.
    fs::create_directories(data, error);
    return data;
}

std::optional<std::string> ProgramFolderOf(const FileSystem& fileSystem, const fs::path& executableFolder)
{
    std::optional<std::string> folder = fileSystem.windowsPath(executableFolder);
    if (!folder)
        return std::nullopt;
    while (!folder->empty() && folder->back() == '\\')
        folder->pop_back();
    return folder;
}

} // namespace tw
