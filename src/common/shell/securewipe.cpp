#include "common/shell/securewipe.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <memory>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>
#include <vector>

#include <openssl/rand.h>

#include "common/fs/filesystem.h"
#include "common/shell/randomblocks.h"

namespace tw {
namespace {

// statfs magic numbers of the copy-on-write file systems.
constexpr uint64_t BtrfsMagic = 0x9123683E;
constexpr uint64_t BcachefsMagic = 0xCA451A4E;
constexpr uint64_t ZfsMagic = 0x2FC12FC1;

// Bytes written before the kernel is asked to start writing them back, so that
// the disk works while the next blocks are generated and the flush at the end
// of a pass only waits for the tail.
constexpr off_t WritebackStep = off_t(8) << 20;

class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : m_fd(fd) {}
    ~FileDescriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return m_fd; }

private:
    int m_fd;
};

bool writeAll(int fd, const unsigned char* data, size_t length, off_t offset);

// Writes that bypass the page cache where the file system and the alignment allow.
class DirectWrites {
public:
    explicit DirectWrites(int fd) : m_fd(fd) { m_on = set(true); }
    bool on() const { return m_on; }

    // Writes length bytes at offset: directly when the length is whole aligned
    // blocks, else (the tail) through the cache.
    bool write(const unsigned char* data, size_t length, off_t offset)
    {
        const bool aligned = length % RandomBlocks::Alignment == 0 && offset % RandomBlocks::Alignment == 0;
        if (m_on && aligned) {
            if (writeAll(m_fd, data, length, offset))
                return true;
            // EINVAL: this file system takes no direct writes after all.
            if (errno != EINVAL || !set(false))
                return false;
            m_on = false;
            return writeAll(m_fd, data, length, offset);
        }
        if (!m_on)
            return writeAll(m_fd, data, length, offset);
        // The unaligned tail: through the cache, then direct again for the next pass.
        if (!set(false))
            return false;
        const bool written = writeAll(m_fd, data, length, offset);
        set(true);
        return written;
    }

private:
    bool set(bool direct)
    {
        const int flags = ::fcntl(m_fd, F_GETFL);
        if (flags < 0)
            return false;
        return ::fcntl(m_fd, F_SETFL, direct ? (flags | O_DIRECT) : (flags & ~O_DIRECT)) == 0;
    }

    int m_fd;
    bool m_on = false;
};

bool writeAll(int fd, const unsigned char* data, size_t length, off_t offset)
{
    while (length > 0) {
        const ssize_t written = ::pwrite(fd, data, length, offset);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (written == 0)
            return false;
        data += written;
        length -= static_cast<size_t>(written);
        offset += written;
    }
    return true;
}

// What lstat of the path says against the chosen file, before anything is opened.
std::optional<WipeOutcome> refusalBeforeOpening(const FileSystem& fileSystem, std::string_view path,
                                                const EntryIdentity& chosen)
{
    const std::optional<EntryIdentity> now = IdentifyEntry(fileSystem, path);
    if (!now)
        return WipeOutcome::Missing;
    if (now->kind == EntryKind::Link)
        return WipeOutcome::Link;
    if (now->kind != EntryKind::File)
        return WipeOutcome::NotAFile;
    if (!now->sameEntry(chosen))
        return WipeOutcome::Changed;
    if (now->linkCount > 1)
        return WipeOutcome::HardLinked;
    const std::optional<uint32_t> attributes = fileSystem.GetFileAttributes(path);
    if (attributes && (*attributes & FileAttribute::ReadOnly))
        return WipeOutcome::ReadOnly;
    return std::nullopt;
}

WipeOutcome openFailure(int error)
{
    switch (error) {
    case ELOOP:
        return WipeOutcome::Link;
    case ENOENT:
    case ENOTDIR:
        return WipeOutcome::Missing;
    case ETXTBSY:
        return WipeOutcome::Locked;
    case ENXIO:
    case ENODEV:
    case EISDIR:
        return WipeOutcome::NotAFile;
    default:
        return WipeOutcome::Denied;
    }
}

} // namespace

bool CryptoRandomSource::fill(std::span<unsigned char> buffer)
{
    // RAND_bytes takes an int length: large buffers go in parts.
    size_t done = 0;
    while (done < buffer.size()) {
        const size_t part = std::min<size_t>(buffer.size() - done, size_t(1) << 30);
        if (RAND_bytes(buffer.data() + done, static_cast<int>(part)) != 1)
            return false;
        done += part;
    }
    return true;
}

bool IsCopyOnWriteFileSystem(uint64_t fileSystemType)
{
    return fileSystemType == BtrfsMagic || fileSystemType == BcachefsMagic || fileSystemType == ZfsMagic;
}

WipeResult WipeFileContent(const FileSystem& fileSystem, std::string_view windowsPath, const EntryIdentity& chosen,
                           const WipeOptions& options)
{
    WipeResult result;
    if (const std::optional<WipeOutcome> refusal = refusalBeforeOpening(fileSystem, windowsPath, chosen)) {
        result.outcome = *refusal;
        return result;
    }
    const std::optional<std::filesystem::path> host = fileSystem.hostPath(windowsPath);
    if (!host) {
        result.outcome = WipeOutcome::Missing;
        return result;
    }

    CryptoRandomSource defaultRandom;
    RandomSource& random = options.random ? *options.random : defaultRandom;
    // A small file needs no block larger than itself: every block drawn is drawn in full.
    struct stat before {};
    if (::lstat(host->c_str(), &before) != 0) {
        result.outcome = WipeOutcome::Missing;
        return result;
    }
    const size_t wanted = std::max<size_t>(std::min<uint64_t>(std::max<size_t>(options.blockSize, 1),
                                                              static_cast<uint64_t>(before.st_size)),
                                           1);
    RandomBlocks blocks(random, wanted);
    // The first block is awaited before the file is opened: a source that does
    // not work leaves the file untouched.
    if (!blocks.next()) {
        result.outcome = WipeOutcome::NoRandomData;
        return result;
    }

    // O_NOFOLLOW: a link put in place since the check above is refused, not
    // followed. O_NONBLOCK: a FIFO put there cannot make the open wait.
    const FileDescriptor file(
        ::open(host->c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (file.get() < 0) {
        result.outcome = openFailure(errno);
        return result;
    }
    const std::optional<EntryIdentity> opened = IdentifyOpenFile(file.get());
    if (!opened || opened->kind != EntryKind::File) {
        result.outcome = WipeOutcome::NotAFile;
        return result;
    }
    // The check after opening decides: it is about the very file this descriptor holds.
    if (!opened->sameEntry(chosen)) {
        result.outcome = WipeOutcome::Changed;
        return result;
    }
    if (opened->linkCount > 1) {
        result.outcome = WipeOutcome::HardLinked;
        return result;
    }
    if (::flock(file.get(), LOCK_EX | LOCK_NB) != 0) {
        result.outcome = errno == EWOULDBLOCK ? WipeOutcome::Locked : WipeOutcome::Denied;
        return result;
    }
    struct statfs fsInfo {};
    result.copyOnWrite = ::fstatfs(file.get(), &fsInfo) == 0 && IsCopyOnWriteFileSystem(static_cast<uint64_t>(fsInfo.f_type));

    // Whole aligned blocks go to the disk directly, past the page cache: no copy
    // into it and no write-back of it, which halves the work of the system. A
    // file system without direct I/O, and the unaligned tail of a file, are
    // written through the cache.
    DirectWrites direct(file.get());
    const size_t blockSize = blocks.blockSize();
    for (int pass = 1; pass <= options.passes; ++pass) {
        // Each pass covers the file as long as it is now.
        struct stat now {};
        if (::fstat(file.get(), &now) != 0) {
            result.outcome = WipeOutcome::WriteFailed;
            return result;
        }
        const off_t size = now.st_size;
        off_t offset = 0;
        off_t writebackFrom = 0;
        while (offset < size) {
            const unsigned char* block = blocks.next();
            if (!block) {
                // Nothing predictable is written: the pass stops where the source failed.
                result.outcome = WipeOutcome::NoRandomData;
                return result;
            }
            const size_t length = static_cast<size_t>(std::min<off_t>(static_cast<off_t>(blockSize), size - offset));
            if (!direct.write(block, length, offset)) {
                result.outcome = WipeOutcome::WriteFailed;
                return result;
            }
            blocks.release();
            offset += static_cast<off_t>(length);
            if (!direct.on() && offset - writebackFrom >= WritebackStep) {
                ::sync_file_range(file.get(), writebackFrom, offset - writebackFrom, SYNC_FILE_RANGE_WRITE);
                writebackFrom = offset;
            }
        }
        if (::fdatasync(file.get()) != 0) {
            result.outcome = WipeOutcome::WriteFailed;
            return result;
        }
        if (options.afterPass)
            options.afterPass(pass);
    }
    result.outcome = WipeOutcome::Wiped;
    return result;
}

bool DeleteWipedFile(FileSystem& fileSystem, std::string_view windowsPath, const EntryIdentity& chosen)
{
    const std::optional<EntryIdentity> now = IdentifyEntry(fileSystem, windowsPath);
    if (!now || now->kind != EntryKind::File || !now->sameEntry(chosen))
        return false;
    return fileSystem.DeleteFile(windowsPath);
}

} // namespace tw
