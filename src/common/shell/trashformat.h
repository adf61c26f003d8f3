#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

// The texts of a freedesktop.org trash folder: the info files and the
// directorysizes cache, read and written without touching the disk.
namespace tw {

// RFC 2396 escaping of raw name bytes: every byte but A-Z a-z 0-9 - . _ ~ / as %XX.
std::string percentEncode(std::string_view bytes);
// The raw bytes again; nullopt for a "%" without two hex digits after it.
std::optional<std::string> percentDecode(std::string_view text);

// A name that can stand for an entry of files/: never one that leaves the folder.
bool isTrashItemName(std::string_view name);

// One info file: the original path (decoded) and the deletion date as written.
struct TrashInfo {
    std::string path;
    std::string deletionDate;
    bool operator==(const TrashInfo&) const = default;
};
// Reads an info file: "[Trash Info]" as its first line, then Path= (absolute,
// percent-encoded) and DeletionDate=, each the first of its name; lines of other
// keys are skipped. nullopt when the header or the path is missing or malformed.
std::optional<TrashInfo> parseTrashInfo(std::string_view text);
std::string formatTrashInfo(const TrashInfo& info);

// The directorysizes cache: for each folder item, its disk usage and the
// modification time of its info file when it was measured.
struct DirectorySize {
    uint64_t size = 0;
    int64_t mtime = 0;
    bool operator==(const DirectorySize&) const = default;
};
using DirectorySizes = std::map<std::string, DirectorySize>;
// Lines "size mtime percent-encoded-name"; malformed lines are skipped.
DirectorySizes parseDirectorySizes(std::string_view text);
std::string formatDirectorySizes(const DirectorySizes& sizes);

} // namespace tw
