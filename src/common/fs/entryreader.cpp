/*
 * Reads one directory entry into a FindData. statx runs on the entry, and on the target when the
 * entry is a symbolic link. The stored DOS attribute and birth time come from extended attributes,
 * and fill merges the two sources. readEntry works relative to an open folder fd and uses
 * listxattrat when the kernel has it, falling back to path-based calls. readOpenFolder does the
 * same through the fd of an already open folder. The only shared state is the flag that records
 * that listxattrat is missing.
 */
#include "common/fs/entryreader.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/syscall.h>
#include <sys/xattr.h>
#include <unistd.h>

#include "common/fs/filetime.h"

// listxattrat(2) (Linux 6.13) lists an entry's attributes relative to its open
// folder, sparing the lookup of the whole path for every entry of a walk. Its
// number is the same on every architecture that uses the common table.
#if !defined(SYS_listxattrat) && (defined(__x86_64__) || defined(__aarch64__) || defined(__riscv) \
                                  || defined(__arm__) || defined(__i386__) || defined(__powerpc64__) \
                                  || defined(__s390x__) || defined(__loongarch64))
#define SYS_listxattrat 465
#endif

namespace tw {
namespace {

// Set once the kernel answers ENOSYS, after which every call goes straight to the fallback.
// Relaxed order is enough: a thread that still sees false only makes one more failing call.
std::atomic<bool> listAtMissing {false};

// listxattrat, or -1 with errno ENOSYS when the kernel (or this build) lacks it.
ssize_t listAttributesAt(int dirFd, const char* name, bool followLink, char* list, size_t size)
{
#ifdef SYS_listxattrat
    if (!listAtMissing.load(std::memory_order_relaxed)) {
        // The flag argument is 0 to read a link's target and AT_SYMLINK_NOFOLLOW to read the link
        // itself.
        const long n = ::syscall(SYS_listxattrat, dirFd, name, followLink ? 0 : AT_SYMLINK_NOFOLLOW, list, size);
        // Every result but ENOSYS, including a real error such as ENODATA or EACCES, goes back to
        // the caller as is; only ENOSYS marks the call missing.
        if (n >= 0 || errno != ENOSYS)
            return static_cast<ssize_t>(n);
        listAtMissing.store(true, std::memory_order_relaxed);
    }
#else
    (void)dirFd;
    (void)name;
    (void)followLink;
    (void)list;
    (void)size;
#endif
    // Reached when the flag is set or the syscall is not built in; errno must read ENOSYS so that
    // the caller falls back to the path-based listing.
    errno = ENOSYS;
    return -1;
}

constexpr unsigned StatMask =
    STATX_TYPE | STATX_MODE | STATX_SIZE | STATX_ATIME | STATX_MTIME | STATX_CTIME | STATX_BTIME | STATX_INO;

FileTime toFileTime(const statx_timestamp& t)
{
    return fileTimeFromUnix(t.tv_sec, t.tv_nsec);
}

// Reads one attribute's value into value; false when it is missing.
template <typename Get>
bool readValue(Get get, const char* attribute, std::string& value)
{
    char buffer[256];
    // A 256-byte stack buffer is tried first; ERANGE means the value is longer.
    const ssize_t n = get(attribute, buffer, sizeof buffer);
    if (n >= 0) {
        value.assign(buffer, static_cast<size_t>(n));
        return true;
    }
    if (errno != ERANGE)
        return false;
    // A long value (a Samba 4 blob, say): ask for its size, then read it.
    for (int attempt = 0; attempt < 4; ++attempt) {
        const ssize_t size = get(attribute, nullptr, 0);
        if (size < 0)
            return false;
        value.resize(static_cast<size_t>(size));
        const ssize_t got = get(attribute, value.data(), value.size());
        if (got >= 0) {
            value.resize(static_cast<size_t>(got));
            return true;
        }
        if (errno != ERANGE)
            return false;
    }
    return false;
}

// One listing of the attribute names tells whether either attribute is there,
// so an entry without extended attributes (nearly all) costs one call.
template <typename List, typename Get>
void readStored(List list, Get get, StoredAttributes& stored)
{
    char names[1024];
    const ssize_t n = list(names, sizeof names);
    bool wantDos = false;
    bool wantBirth = false;
    // When the names do not fit in 1024 bytes (ERANGE), both attributes are simply tried by name;
    // any other error means none is read. With n negative the loop below does not run.
    if (n < 0) {
        if (errno != ERANGE)
            return;
        wantDos = wantBirth = true;
    }
    // The listing is a run of NUL-terminated names; strnlen bounds each name to the returned
    // bytes, and i steps past the name and its NUL.
    for (ssize_t i = 0; i < n;) {
        const char* attribute = names + i;
        const size_t length = ::strnlen(attribute, static_cast<size_t>(n - i));
        if (std::strcmp(attribute, DosAttribName) == 0)
            wantDos = true;
        else if (std::strcmp(attribute, BirthTimeName) == 0)
            wantBirth = true;
        i += static_cast<ssize_t>(length) + 1;
    }
    std::string value;
    // hasDosAttrib is set only when the value could be read, not merely when the name is listed.
    if (wantDos && readValue(get, DosAttribName, value)) {
        stored.hasDosAttrib = true;
        stored.dosAttrib = parseDosAttrib(value);
    }
    if (wantBirth && readValue(get, BirthTimeName, value))
        stored.birthTime = parseBirthTime(value);
}

void fill(const struct statx& sx, std::string_view displayName, std::string_view ruleName,
          const StoredAttributes& stored, bool isLink, FindData& data)
{
    data.name.assign(displayName);
    data.attributes = attributesOf(sx.stx_mode, ruleName, stored);
    if (isLink)
        data.attributes |= FileAttribute::ReparsePoint;
    // A folder reports size 0, whatever the host gives for it.
    data.size = S_ISDIR(sx.stx_mode) ? 0 : sx.stx_size;
    // Of a link: its target, so that two ways to one folder give one identity.
    data.identity = {makedev(sx.stx_dev_major, sx.stx_dev_minor), sx.stx_ino};
    data.lastAccessTime = toFileTime(sx.stx_atime);
    data.lastWriteTime = toFileTime(sx.stx_mtime);
    // Creation time order: a stored birth time unless it is 0, then the kernel's birth time when
    // statx filled it (mask bit), else the change time. On a file system without birth times,
    // ctime stands in.
    if (stored.birthTime && *stored.birthTime != 0)
        data.creationTime = *stored.birthTime;
    else if (sx.stx_mask & STATX_BTIME)
        data.creationTime = toFileTime(sx.stx_btime);
    else
        data.creationTime = toFileTime(sx.stx_ctime);
}

bool isListedType(mode_t mode)
{
    return S_ISDIR(mode) || S_ISREG(mode);
}

} // namespace

void readStoredAttributes(const char* path, bool followLink, StoredAttributes& stored)
{
    if (followLink)
        readStored([&](char* list, size_t size) { return ::listxattr(path, list, size); },
                   [&](const char* name, void* value, size_t size) { return ::getxattr(path, name, value, size); },
                   stored);
    else
        readStored([&](char* list, size_t size) { return ::llistxattr(path, list, size); },
                   [&](const char* name, void* value, size_t size) { return ::lgetxattr(path, name, value, size); },
                   stored);
}

void readStoredAttributesAt(int dirFd, const char* name, const char* path, bool followLink, StoredAttributes& stored)
{
    const auto get = [&](const char* attribute, void* value, size_t size) {
        return followLink ? ::getxattr(path, attribute, value, size) : ::lgetxattr(path, attribute, value, size);
    };
    const auto list = [&](char* names, size_t size) {
        const ssize_t n = listAttributesAt(dirFd, name, followLink, names, size);
        if (n >= 0 || errno != ENOSYS)
            return n;
        return followLink ? ::listxattr(path, names, size) : ::llistxattr(path, names, size);
    };
    readStored(list, get, stored);
}

EntryStatus readEntry(int dirFd, const char* name, const char* path, std::string_view displayName,
                      std::string_view ruleName, FindData& data)
{
    struct statx sx {};
    // The first statx does not follow links, so a link is recognized; AT_NO_AUTOMOUNT keeps a walk
    // from triggering automounts. An entry gone meanwhile is Missing, not Failed.
    if (::statx(dirFd, name, AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT, StatMask, &sx) != 0)
        return errno == ENOENT || errno == ENOTDIR ? EntryStatus::Missing : EntryStatus::Failed;
    const bool isLink = S_ISLNK(sx.stx_mode);
    // The second statx follows the link and overwrites sx with the target's data; a dangling or
    // looping link is Unlisted.
    if (isLink && ::statx(dirFd, name, AT_NO_AUTOMOUNT, StatMask, &sx) != 0)
        return errno == ENOENT || errno == ENOTDIR || errno == ELOOP ? EntryStatus::Unlisted : EntryStatus::Failed;
    // Devices, FIFOs and sockets, or links to them, are Unlisted.
    if (!isListedType(sx.stx_mode))
        return EntryStatus::Unlisted;
    StoredAttributes stored;
    // isLink serves as followLink, so a link's attributes are those of its target.
    readStoredAttributesAt(dirFd, name, path, isLink, stored);
    fill(sx, displayName, ruleName, stored, isLink, data);
    return EntryStatus::Listed;
}

bool statOpenFolder(int fd, struct statx& sx)
{
    // AT_EMPTY_PATH with an empty name makes statx describe the fd itself.
    return ::statx(fd, "", AT_EMPTY_PATH, StatMask, &sx) == 0;
}

EntryStatus readOpenFolder(int fd, std::string_view displayName, std::string_view ruleName, FindData& data,
                           const struct statx* known)
{
    struct statx sx {};
    // A caller that already holds the folder's statx data passes it to skip a second call.
    if (known)
        sx = *known;
    else if (!statOpenFolder(fd, sx))
        return EntryStatus::Failed;
    StoredAttributes stored;
    readStored([&](char* list, size_t size) { return ::flistxattr(fd, list, size); },
               [&](const char* name, void* value, size_t size) { return ::fgetxattr(fd, name, value, size); },
               stored);
    // An open folder fd is never a link, so no ReparsePoint is added.
    fill(sx, displayName, ruleName, stored, false, data);
    return EntryStatus::Listed;
}

} // namespace tw
