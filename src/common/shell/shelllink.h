#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "common/base/result.h"

// Shortcut files (.lnk) in the Shell Link Binary File Format: our own reader and
// writer. Texts are UTF-8; ANSI texts inside a file are read as Windows-1252, the
// code page Wine gives a western prefix.
namespace tw {

class FileSystem;

// ShowCommand values of a shortcut.
namespace ShowCommand {
constexpr uint32_t Normal = 1;       // SW_SHOWNORMAL
constexpr uint32_t Maximized = 3;    // SW_SHOWMAXIMIZED
constexpr uint32_t MinNoActive = 7;  // SW_SHOWMINNOACTIVE
} // namespace ShowCommand

// What a shortcut file (.lnk, Shell Link Binary File Format) holds, as Windows paths and texts.
struct ShellLink {
    std::string target;         // LinkInfo's local path, else the ID list's path, else the relative path
    std::string arguments;
    std::string workingFolder;
    std::string description;
    std::string iconLocation;
    int32_t iconIndex = 0;
    uint16_t hotKey = 0;
    uint32_t showCommand = 1;   // SW_SHOWNORMAL
    bool operator==(const ShellLink&) const = default;
};

// Parses the bytes of a shortcut file; a failure for anything truncated or malformed.
// Every offset and size inside the file is checked against the bytes given: nothing
// is read outside them. A show command other than 1, 3 or 7 reads as 1.
Result<ShellLink> ParseShellLink(std::string_view bytes);

// The bytes of a shortcut file for link (LinkInfo with the local path, an ID list, Unicode strings).
// A target that is no drive path ("X:\...") is stored as the relative path only.
// A text longer than 65535 UTF-16 units is cut there (the format's limit).
std::string SerializeShellLink(const ShellLink& link);

// Reads the shortcut file at a Windows path (never follows a link to read it).
// A target stored only as a relative path is resolved against the shortcut's folder.
Result<ShellLink> ReadShellLink(const FileSystem& fileSystem, std::string_view windowsPath);

// Writes a shortcut file at a Windows path atomically. A link standing at the path
// is refused, never written through.
Result<void> WriteShellLink(const FileSystem& fileSystem, std::string_view windowsPath, const ShellLink& link);

} // namespace tw
