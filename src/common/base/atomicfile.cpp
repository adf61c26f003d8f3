/*
 * Replaces a file's content by writing a uniquely named temporary file in the same folder, giving
 * it the attributes and mode, flushing it and renaming it over the target, so the target name
 * holds either the whole old or the whole new content. The folder is flushed after the rename, and
 * temporaries left by killed writes are swept afterwards. readWholeFile reads a regular file up to
 * a byte limit, and renameWithoutReplacing moves a path only when nothing exists at the target.
 * Failures are reported as false or an errno value.
 */
#include "common/base/atomicfile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <random>
#include <sstream>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace tw {
namespace {

// Reads errno, so it must run before any call that could change it; returning false lets callers
// write "return fail(...)".
bool fail(std::string* error, const std::string& what)
{
    if (error)
        *error = what + ": " + std::strerror(errno);
    return false;
}

bool writeAll(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        // write may accept fewer bytes than asked; the loop drops what was written and retries the
        // rest, and an interrupted call is repeated.
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        bytes.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

// The temporary files of a write that never finished (the process was killed
// between creating and renaming them) are removed by the next write of the same
// file: regular files of ours named ".<name>.tmp-<hex>" that are older than any
// write still in progress could be.
void removeStaleTemporaries(const std::filesystem::path& folder, const std::string& name)
{
    constexpr int64_t staleSeconds = 10 * 60;
    const std::string prefix = "." + name + ".tmp-";
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return;
    const time_t now = ::time(nullptr);
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view entryName = entry->d_name;
        // Only names of the prefix followed by one or more lowercase hex digits, as the writer's
        // std::hex produces, are taken; for name "cfg", ".cfg.tmp-9f3a" matches and ".cfg.tmp-"
        // does not.
        if (entryName.size() <= prefix.size() || entryName.compare(0, prefix.size(), prefix) != 0
            || entryName.find_first_not_of("0123456789abcdef", prefix.size()) != std::string_view::npos)
            continue;
        struct stat st {};
        // Symlinks are not followed, and only regular files owned by the effective user and
        // untouched for at least staleSeconds are unlinked.
        if (::fstatat(::dirfd(dir), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode)
            || st.st_uid != ::geteuid() || now - st.st_mtime < staleSeconds)
            continue;
        ::unlinkat(::dirfd(dir), entry->d_name, 0);
    }
    ::closedir(dir);
}

} // namespace

bool writeFileAtomically(const std::filesystem::path& file, std::string_view bytes, std::string* error)
{
    return writeFileAtomically(file, bytes, error, {});
}

bool writeFileAtomically(const std::filesystem::path& file, std::string_view bytes, std::string* error,
                         const ExtendedAttributes& attributes)
{
    const std::filesystem::path folder = file.has_parent_path() ? file.parent_path() : ".";
    // Keep the mode of the file being replaced; new files get 0666 less the umask.
    mode_t mode = 0666;
    struct stat st {};
    // An existing target keeps its permission bits, including setuid, setgid and sticky, through
    // the 07777 mask.
    bool keepMode = ::stat(file.c_str(), &st) == 0;
    if (keepMode)
        mode = st.st_mode & 07777;

    std::random_device random;
    std::string temp;
    int fd = -1;
    // O_EXCL turns a name collision into EEXIST, which retries with a new random name up to 16
    // times; any other error ends the write at once.
    for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
        std::ostringstream name;
        name << "." << file.filename().string() << ".tmp-" << std::hex << random();
        temp = (folder / name.str()).string();
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0 && errno != EEXIST)
            return fail(error, "cannot create " + temp);
    }
    if (fd < 0)
        return fail(error, "cannot create a temporary file in " + folder.string());

    // errno is saved across close and unlink so the message names the original failure.
    const auto abandon = [&](const std::string& what) {
        const int saved = errno;
        ::close(fd);
        ::unlink(temp.c_str());
        errno = saved;
        return fail(error, what);
    };
    if (!writeAll(fd, bytes))
        return abandon("cannot write " + temp);
    for (const auto& [name, value] : attributes)
        ::fsetxattr(fd, name.c_str(), value.data(), value.size(), 0);
    if (keepMode ? ::fchmod(fd, mode) != 0 : false)
        return abandon("cannot set the mode of " + temp);
    if (!keepMode) {
        // The umask can only be read by setting it, so it is set to 0 and restored at once; with
        // umask 022 the file gets 0666 & ~022 = 0644.
        const mode_t mask = ::umask(0);
        ::umask(mask);
        if (::fchmod(fd, mode & ~mask) != 0)
            return abandon("cannot set the mode of " + temp);
    }
    // The data is flushed before the rename so the target name never points at unwritten content.
    if (::fsync(fd) != 0)
        return abandon("cannot flush " + temp);
    if (::close(fd) != 0) {
        ::unlink(temp.c_str());
        return fail(error, "cannot close " + temp);
    }
    if (::rename(temp.c_str(), file.c_str()) != 0) {
        const int saved = errno;
        ::unlink(temp.c_str());
        errno = saved;
        return fail(error, "cannot replace " + file.string());
    }
    // Flushing the folder makes the rename itself durable; a folder that cannot be opened skips
    // this step.
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    removeStaleTemporaries(folder, file.filename().string());
    return true;
}

bool readWholeFile(const std::filesystem::path& file, std::string& bytes, size_t limit)
{
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return false;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        // A directory yields EISDIR, other non-regular kinds EINVAL.
        const int code = S_ISDIR(st.st_mode) ? EISDIR : S_ISREG(st.st_mode) ? errno : EINVAL;
        ::close(fd);
        errno = code;
        return false;
    }
    bytes.clear();
    // Files of /proc report no size; the reservation is only a hint.
    bytes.reserve(std::min(static_cast<size_t>(st.st_size), limit));
    char buffer[65536];
    // Reading stops at the limit without an error, so a longer file comes back cut to limit bytes;
    // with a limit of 100000 the reads ask for 65536 and then 34464.
    while (bytes.size() < limit) {
        const ssize_t n = ::read(fd, buffer, std::min(sizeof buffer, limit - bytes.size()));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            const int code = errno;
            ::close(fd);
            errno = code;
            return false;
        }
        if (n == 0)
            break;
        bytes.append(buffer, static_cast<size_t>(n));
    }
    ::close(fd);
    return true;
}

int renameWithoutReplacing(const std::filesystem::path& from, const std::filesystem::path& to)
{
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return 0;
    // EINVAL or ENOSYS means the no-replace flag is unsupported; the fallback checks the target
    // and renames in two separate steps.
    if (errno != EINVAL && errno != ENOSYS)
        return errno;
    struct stat st {};
    if (::lstat(to.c_str(), &st) == 0)
        return EEXIST;
    return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

} // namespace tw
