#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>

namespace tw {

class FileSystem;

// What an entry of the host is, looked at without following a link in its last
// component: a wipe and a recursive walk decide with it what they may touch.
enum class EntryKind { File, Folder, Link, Other };

// One entry of the host: its file system (device) and inode, its kind and how
// many names it has.
struct EntryIdentity {
    uint64_t device = 0;
    uint64_t inode = 0;
    EntryKind kind = EntryKind::Other;
    uint64_t linkCount = 0;
    // Birth time in nanoseconds, 0 where the file system keeps none: a file
    // created after another one was removed may get the same inode number.
    uint64_t birthTime = 0;

    // The same entry of the same file system.
    bool sameEntry(const EntryIdentity& other) const
    {
        return device == other.device && inode == other.inode && birthTime == other.birthTime;
    }
};

// Whether the last component of a path is followed when it is a link.
enum class FollowLink { No, Yes };

// The entry a Windows path names (its last component followed only when asked);
// nullopt when nothing stands there or the path cannot be resolved.
std::optional<EntryIdentity> IdentifyEntry(const FileSystem& fileSystem, std::string_view windowsPath,
                                           FollowLink follow = FollowLink::No);
// The same for a host path.
std::optional<EntryIdentity> IdentifyHostEntry(const std::filesystem::path& hostPath,
                                               FollowLink follow = FollowLink::No);
// The entry an open file descriptor holds.
std::optional<EntryIdentity> IdentifyOpenFile(int fd);

} // namespace tw
