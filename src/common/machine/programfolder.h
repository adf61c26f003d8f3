#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace tw {

class FileSystem;

// The folder of an installed copy's shared files, "<installation>/share/brindlewharf-tidewick"
// beside the executable's "bin" folder; nullopt when the executable is not installed so.
std::optional<std::filesystem::path> InstalledDataFolder(const std::filesystem::path& executableFolder);

// The host folder that holds config, the disabled-entry store and deleted: the
// executable's folder when it can be written and is not an installed copy (a
// build, a portable copy), else ProgramDataFolder(), created when missing. An
// installed copy keeps its state in the user's data folder even when its bin
// folder can be written (by root, or in a prefix of the user's own), so that the
// installation holds only what was installed.
std::filesystem::path ChooseProgramHostFolder(const std::filesystem::path& executableFolder);

// ProgramFolder for the executable's host folder: its Windows path without a
// trailing backslash ("Z:\opt\tidewick"; a drive root gives "Z:", so that
// ProgramFolder + "\config\" stays one path). nullopt when no drive reaches it.
std::optional<std::string> ProgramFolderOf(const FileSystem& fileSystem, const std::filesystem::path& executableFolder);

} // namespace tw
