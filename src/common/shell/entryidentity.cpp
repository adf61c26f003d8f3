/*
 * Reads the device, inode, link count, birth time and type of a file system entry with statx. The
 * entry can be named by a Windows path mapped to the host, by a host path, or by an open
 * descriptor.
 */
#include "common/shell/entryidentity.h"

#include <fcntl.h>
#include <sys/stat.h>

#include "common/fs/filesystem.h"

namespace tw {
namespace {

std::optional<EntryIdentity> identify(int dirFd, const char* path, int flags)
{
    struct statx st {};
    // AT_NO_AUTOMOUNT stops the query from mounting anything.
    if (::statx(dirFd, path, flags | AT_NO_AUTOMOUNT,
                STATX_TYPE | STATX_INO | STATX_NLINK | STATX_BTIME, &st) != 0)
        return std::nullopt;
    EntryIdentity identity;
    // Major and minor numbers are packed into one value, major in the upper 32 bits.
    identity.device = (static_cast<uint64_t>(st.stx_dev_major) << 32) | st.stx_dev_minor;
    identity.inode = st.stx_ino;
    identity.linkCount = st.stx_nlink;
    // Birth time, in nanoseconds, is set only when the file system reports it.
    if (st.stx_mask & STATX_BTIME)
        identity.birthTime = static_cast<uint64_t>(st.stx_btime.tv_sec) * 1000000000u + st.stx_btime.tv_nsec;
    // Other entry types keep the default kind.
    if (S_ISREG(st.stx_mode))
        identity.kind = EntryKind::File;
    else if (S_ISDIR(st.stx_mode))
        identity.kind = EntryKind::Folder;
    else if (S_ISLNK(st.stx_mode))
        identity.kind = EntryKind::Link;
    return identity;
}

} // namespace

std::optional<EntryIdentity> IdentifyEntry(const FileSystem& fileSystem, std::string_view windowsPath,
                                           FollowLink follow)
{
    const std::optional<std::filesystem::path> host = fileSystem.hostPath(windowsPath);
    if (!host)
        return std::nullopt;
    return IdentifyHostEntry(*host, follow);
}

std::optional<EntryIdentity> IdentifyHostEntry(const std::filesystem::path& hostPath, FollowLink follow)
{
    return identify(AT_FDCWD, hostPath.c_str(), follow == FollowLink::Yes ? 0 : AT_SYMLINK_NOFOLLOW);
}

std::optional<EntryIdentity> IdentifyOpenFile(int fd)
{
    // An empty path with AT_EMPTY_PATH makes statx describe the descriptor itself.
    return identify(fd, "", AT_EMPTY_PATH | AT_SYMLINK_NOFOLLOW);
}

} // namespace tw
