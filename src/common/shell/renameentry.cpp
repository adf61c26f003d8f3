/*
 * Renames an entry inside its own folder after checking the new name against Windows naming rules
 * and confirming with lstat that something stands at the resolved host path.
 * renameWithoutReplacing does the rename; its EEXIST becomes a message naming the taken name, and
 * any other error carries the strerror text.
 */
#include "common/shell/renameentry.h"

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

#include "common/base/atomicfile.h"
#include "common/base/winpath.h"
#include "common/fs/filesystem.h"

namespace tw {
namespace {

bool holdableName(std::string_view name)
{
    // Rejects empty names, "." and "..", and names ending in a space or a dot; below, control
    // characters and the reserved punctuation.
    if (name.empty() || name == "." || name == ".." || name.back() == ' ' || name.back() == '.')
        return false;
    for (const char c : name) {
        if (static_cast<unsigned char>(c) < 0x20 || std::string_view("\\/:*?\"<>|").find(c) != std::string_view::npos)
            return false;
    }
    return true;
}

} // namespace

Result<void> RenameEntry(const FileSystem& fileSystem, std::string_view windowsPath, std::string_view newName)
{
    if (!holdableName(newName))
        return Result<void>::failure("A file name can't contain any of the following characters: \\ / : * ? \" < > |");
    const std::string_view name = ExtractFileName(windowsPath);
    const std::string_view folder = ExtractFileDir(windowsPath);
    if (name.empty() || folder.empty())
        return Result<void>::failure("Unable to rename " + std::string(windowsPath));
    const std::optional<std::filesystem::path> from = fileSystem.hostPath(windowsPath);
    struct stat st {};
    // lstat rather than stat, so a dangling link still counts as present.
    if (!from || ::lstat(from->c_str(), &st) != 0)
        return Result<void>::failure("Unable to rename " + std::string(windowsPath) + ": it does not exist");
    // The new name goes into the folder that holds the entry, as written.
    const std::filesystem::path to = from->parent_path() / std::string(newName);
    // Giving an entry its own name succeeds without touching the file system.
    if (to == *from)
        return Result<void>();
    const int error = renameWithoutReplacing(*from, to);
    if (error == EEXIST)
        return Result<void>::failure("Unable to rename " + std::string(windowsPath) + ": " + std::string(newName) +
                                     " exists already");
    if (error != 0)
        return Result<void>::failure("Unable to rename " + std::string(windowsPath) + ": " + std::strerror(error));
    return Result<void>();
}

} // namespace tw
