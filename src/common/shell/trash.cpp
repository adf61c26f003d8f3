/*
 * Implements one user's trash. put picks a trash folder for an item, creates the item's info file
 * exclusively and then renames the item into files/. usage, emptyAll and repair walk every trash
 * folder that trashFolders finds. Mount points decide which trash may take an item; they come from
 * the constructor's list when one was given and from the mount table otherwise. Each trash folder
 * holds files/, info/ and the directorysizes cache, and every trash folder in use must be a real
 * folder owned by the effective user. An info file is written before its item arrives, and
 * emptying removes an item before its info file, so an interruption can leave only info files
 * without items, which repair deletes once they are old enough.
 */
#include "common/shell/trash.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <map>
#include <random>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

#include "common/base/atomicfile.h"
#include "common/base/text.h"
#include "common/fs/mountinfo.h"
#include "common/shell/hosttree.h"
#include "common/shell/trashformat.h"

namespace tw {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view infoSuffix = ".trashinfo";
// Longest name of an item in files/, so that its info file name still fits NAME_MAX.
constexpr size_t maxItemName = 255 - infoSuffix.size();

bool fail(std::string* error, const std::string& text)
{
    if (error)
        *error = text;
    return false;
}

bool failErrno(std::string* error, const std::string& text, int code)
{
    return fail(error, text + ": " + std::strerror(code));
}

// Local time to the second as year-month-dayThour:minute:second, with no zone and no fraction; the
// 32-byte buffer holds its 19 characters.
std::string deletionDate()
{
    const time_t now = ::time(nullptr);
    tm local {};
    ::localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &local);
    return text;
}

// The names of a folder's entries; empty when it cannot be read.
std::vector<std::string> entryNames(const fs::path& folder)
{
    std::vector<std::string> names;
    std::error_code ec;
    // Iteration stops at the first error, so a folder that fails partway through yields the names
    // read up to that point.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        names.push_back(it->path().filename().string());
    return names;
}

// The item names of info/X.trashinfo files (regular files only).
std::vector<std::string> infoNames(const fs::path& trash)
{
    std::vector<std::string> items;
    for (const std::string& name : entryNames(trash / "info")) {
        // Skips names that do not end in the suffix, and the bare ".trashinfo", whose item name
        // would be empty.
        if (name.size() <= infoSuffix.size() || name.compare(name.size() - infoSuffix.size(), infoSuffix.size(), infoSuffix) != 0)
            continue;
        const std::string item = name.substr(0, name.size() - infoSuffix.size());
        struct stat st {};
        // lstat, so an info file that is a link or a folder does not make its item count.
        if (isTrashItemName(item) && ::lstat((trash / "info" / name).c_str(), &st) == 0 && S_ISREG(st.st_mode))
            items.push_back(item);
    }
    return items;
}

// A folder of ours that is not a link.
bool isOwnRealFolder(const fs::path& folder)
{
    struct stat st {};
    // lstat does not follow links, so a link to a folder fails S_ISDIR and never serves as a
    // trash; the owner must also be the effective user.
    return ::lstat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid();
}

// Creates a private folder when it is missing; true when it is (now) one of ours.
bool makePrivateFolder(const fs::path& folder)
{
    // An entry that already exists is accepted only when the check below finds it is a real folder
    // of ours; the 0700 mode is still reduced by the umask.
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        return false;
    return isOwnRealFolder(folder);
}

bool makeTrashFolders(const fs::path& trash)
{
    // Stops at the first folder that fails, and the trash comes first, so files/ and info/ are
    // never created inside a folder that is not ours.
    return makePrivateFolder(trash) && makePrivateFolder(trash / "files") && makePrivateFolder(trash / "info");
}

std::string uidText() { return std::to_string(::geteuid()); }

// $topdir/.Trash/$uid when $topdir/.Trash is a real folder with the sticky bit.
std::optional<fs::path> adminTrash(const fs::path& topdir)
{
    struct stat st {};
    const fs::path shared = topdir / ".Trash";
    // The shared folder must be a real folder with the sticky bit; the per-user folder inside it
    // is returned unchecked, and put and trashFolders examine it themselves.
    if (::lstat(shared.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || !(st.st_mode & S_ISVTX))
        return std::nullopt;
    return shared / uidText();
}

fs::path userTrash(const fs::path& topdir) { return topdir / (".Trash-" + uidText()); }

// Mount points of real file systems; the kernel's virtual ones never hold a trash.
std::vector<fs::path> systemMountPoints()
{
    std::vector<fs::path> points;
    for (const MountEntry& mount : readMountInfo()) {
        if (!isVirtualFileSystemType(mount.fsType))
            points.emplace_back(mount.mountPoint);
    }
    // When the mount table yields no real file system, "/" is used alone, so every absolute path
    // still maps to a mount.
    if (points.empty())
        points.emplace_back("/");
    return points;
}

// Whether a file system (any kind, virtual ones too) is mounted somewhere below
// the folder: moving the folder would carry that file system along with it.
bool holdsMountPoint(const fs::path& canonicalFolder)
{
    // Only mounts strictly below count: for "/data/a" the trailing "/" matches "/data/a/x" but not
    // "/data/ab" or the folder itself, and put checks the folder's own mount by device number.
    const std::string below = canonicalFolder.lexically_normal().string() + "/";
    for (const MountEntry& mount : readMountInfo())
        if (mount.mountPoint.size() > below.size() && mount.mountPoint.compare(0, below.size(), below) == 0)
            return true;
    return false;
}

// The mount point (of the given ones) whose folder holds path: the longest prefix.
std::optional<fs::path> mountOf(const fs::path& canonicalPath, const std::vector<fs::path>& mounts)
{
    std::optional<fs::path> best;
    size_t bestLength = 0;
    const std::string path = canonicalPath.string();
    for (const fs::path& mount : mounts) {
        std::string point = mount.lexically_normal().string();
        // Trailing slashes are dropped, except for "/" itself, so the tests below compare like
        // with like.
        while (point.size() > 1 && point.back() == '/')
            point.pop_back();
        // The root is tested on its own because point + "/" would give "//". Example: with mounts
        // "/" and "/home", both hold "/home/u/f", and "/home" wins with length 5 over 1. For
        // "/homework" the prefix "/home/" fails, so "/" is chosen.
        const bool holds = path == point || (point == "/" ? !path.empty() && path[0] == '/'
                                                         : path.compare(0, point.size() + 1, point + "/") == 0);
        if (holds && (!best || point.size() > bestLength)) {
            best = fs::path(point);
            bestLength = point.size();
        }
    }
    return best;
}

// The canonical form of the nearest existing folder at or above path.
fs::path nearestExisting(fs::path path)
{
    std::error_code ec;
    path = fs::absolute(path, ec).lexically_normal();
    // Walks up until the path exists, stopping at the root, whose parent is itself; a home trash
    // that was never created thus maps to the mount of the nearest folder above it.
    while (!fs::exists(path, ec) && path.has_parent_path() && path != path.parent_path())
        path = path.parent_path();
    fs::path canonical = fs::canonical(path, ec);
    // When canonicalizing fails, the normalized absolute path is returned unchanged.
    return ec ? path : canonical;
}

// --- directorysizes ---

DirectorySizes readDirectorySizes(const fs::path& trash, bool* present = nullptr)
{
    std::string bytes;
    // present reports whether the file could be read, which lets emptyAll avoid writing a cache
    // that was not there.
    const bool found = readWholeFile(trash / "directorysizes", bytes);
    if (present)
        *present = found;
    return parseDirectorySizes(bytes);
}

bool writeDirectorySizes(const fs::path& trash, const DirectorySizes& sizes)
{
    return writeFileAtomically(trash / "directorysizes", formatDirectorySizes(sizes));
}

int64_t modificationTime(const fs::path& file)
{
    struct stat st {};
    // stat follows links; the result is 0 when the file cannot be examined.
    return ::stat(file.c_str(), &st) == 0 ? static_cast<int64_t>(st.st_mtime) : 0;
}

fs::path infoFile(const fs::path& trash, const std::string& item)
{
    return trash / "info" / (item + std::string(infoSuffix));
}

// Cuts a name to at most size bytes without splitting a UTF-8 sequence.
std::string cutName(const std::string& name, size_t size)
{
    if (name.size() <= size)
        return name;
    size_t end = size;
    // Bytes of the form 10xxxxxx continue a UTF-8 sequence, and stepping back over them moves the
    // cut onto the lead byte, which is then dropped with the rest of its sequence. Example: with a
    // two-byte character at bytes 244 and 245 and a size of 245, name[245] is a continuation byte,
    // end becomes 244, and the whole character goes.
    while (end > 0 && (static_cast<unsigned char>(name[end]) & 0xc0) == 0x80)
        --end;
    return name.substr(0, end);
}

// What tells the attempt-th name for an item apart: nothing, then "_1", "_2", ...
// as trash-cli names them, then a random number, so that trashing the thousandth
// "Thumbs.db" does not first try every name taken before it.
std::string collisionSuffix(unsigned attempt)
{
    constexpr unsigned numbered = 100;
    if (attempt == 0)
        return {};
    if (attempt < numbered)
        return "_" + std::to_string(attempt);
    // Seeded once per process and shared by every later call; from attempt 100 on, the suffix is
    // "_" plus 16 hex digits, 17 bytes, for which cutName makes room.
    static std::mt19937_64 random{std::random_device{}()};
    char text[24];
    std::snprintf(text, sizeof text, "_%016llx", static_cast<unsigned long long>(random()));
    return text;
}

enum class MoveResult { Done, Failed, OtherFileSystem };

// Moves the item into one trash folder: info file first, then the rename.
MoveResult moveInto(const fs::path& trash, const fs::path& item, bool isFolder, std::string* error)
{
    const std::string name = item.filename().string();
    // The info text, holding the item's absolute path and a single deletion date, is built once
    // and reused for every name tried.
    const std::string info = formatTrashInfo({item.string(), deletionDate()});
    for (unsigned attempt = 0; attempt < 10000; ++attempt) {
        const std::string suffix = collisionSuffix(attempt);
        // The name is cut so that name and suffix together fit maxItemName; with "_7", 243 bytes
        // of the name remain.
        const std::string candidate = cutName(name, maxItemName - suffix.size()) + suffix;
        // Skips a candidate that would not be a single entry name of files/.
        if (!isTrashItemName(candidate))
            continue;
        const fs::path target = trash / "files" / candidate;
        const fs::path infoPath = infoFile(trash, candidate);
        struct stat st {};
        // Any existing entry, even a dangling link, means this name is taken.
        if (::lstat(target.c_str(), &st) == 0)
            continue;
        // O_EXCL makes the info file a claim on the name: a concurrent put that picks the same
        // name gets EEXIST and moves on to the next name.
        const int fd = ::open(infoPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            failErrno(error, "cannot create " + infoPath.string(), errno);
            return MoveResult::Failed;
        }
        const bool written = ::write(fd, info.data(), info.size()) == static_cast<ssize_t>(info.size()) && ::fsync(fd) == 0;
        // errno is saved before close, which may change it.
        const int writeError = errno;
        ::close(fd);
        if (!written) {
            ::unlink(infoPath.c_str());
            failErrno(error, "cannot write " + infoPath.string(), writeError);
            return MoveResult::Failed;
        }
        // Never replace an entry that appeared in files/ meanwhile.
        if (const int code = renameWithoutReplacing(item, target); code != 0) {
            ::unlink(infoPath.c_str());
            if (code == EEXIST)
                continue;
            failErrno(error, "cannot move " + item.string() + " to " + target.string(), code);
            // EXDEV means the target lies on another file system; put then tries its next
            // candidate. The info file was already removed above.
            return code == EXDEV ? MoveResult::OtherFileSystem : MoveResult::Failed;
        }
        // Only folders are recorded: their disk usage and the info file's mtime, which usage()
        // compares later to tell whether the entry is still current.
        if (isFolder) {
            DirectorySizes sizes = readDirectorySizes(trash);
            sizes[candidate] = {hostDiskUsage(target), modificationTime(infoPath)};
            writeDirectorySizes(trash, sizes);
        }
        return MoveResult::Done;
    }
    // Reached only after all 10000 names were taken or unusable.
    fail(error, "no free name for " + name + " in " + trash.string());
    return MoveResult::Failed;
}

} // namespace

Trash::Trash(fs::path homeTrash) : m_homeTrash(std::move(homeTrash)) {}

Trash::Trash(fs::path homeTrash, std::vector<fs::path> mountPoints)
    : m_homeTrash(std::move(homeTrash)), m_mountPoints(std::move(mountPoints))
{
}

fs::path Trash::homeTrashFolder()
{
    // XDG_DATA_HOME counts only when it is absolute; otherwise HOME is used, and "/" when HOME is
    // unset or empty.
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    if (dataHome && dataHome[0] == '/')
        return fs::path(dataHome) / "Trash";
    const char* home = std::getenv("HOME");
    return fs::path(home && home[0] ? home : "/") / ".local" / "share" / "Trash";
}

bool Trash::put(const fs::path& given, std::string* error)
{
    std::error_code ec;
    fs::path item = fs::absolute(given, ec);
    if (ec)
        return fail(error, "cannot locate " + given.string());
    // Drops trailing separators: "/a/b/" has an empty filename, so the loop moves to "/a/b". For
    // "/" it stops with an empty name, which is refused below.
    while (!item.has_filename() && item.has_relative_path())
        item = item.parent_path();
    const std::string name = item.filename().string();
    if (name.empty() || name == "." || name == "..")
        return fail(error, "refusing to trash " + given.string());
    // The folder is followed, the item itself is not: a link is trashed as a link.
    const fs::path folder = fs::canonical(item.parent_path(), ec);
    if (ec)
        return fail(error, "cannot locate the folder of " + given.string() + ": " + ec.message());
    // The item is rebuilt on the canonical folder, so the mount lookup and the info file name its
    // real location while the item itself may still be a link.
    item = folder / name;

    struct stat st {};
    struct stat folderStat {};
    if (::lstat(item.c_str(), &st) != 0)
        return failErrno(error, "cannot trash " + item.string(), errno);
    if (::stat(folder.c_str(), &folderStat) != 0)
        return failErrno(error, "cannot examine " + folder.string(), errno);
    const bool isFolder = S_ISDIR(st.st_mode);
    // A folder on a different device from its parent is itself a mount point, and it is refused.
    if (isFolder && st.st_dev != folderStat.st_dev)
        return fail(error, "refusing to trash the mount point " + item.string());
    if (isFolder && holdsMountPoint(item))
        return fail(error, "refusing to trash " + item.string() + ": a file system is mounted inside it");

    // A copy of the constructor's list when one was given; otherwise the real file systems read
    // from the mount table now.
    const std::vector<fs::path> mounts = m_mountPoints ? *m_mountPoints : systemMountPoints();
    const std::optional<fs::path> itemMount = mountOf(folder, mounts);
    if (!itemMount)
        return fail(error, "no trash for " + item.string() + ": it lies outside the known file systems");
    // nearestExisting lets a home trash that does not exist yet be placed on the mount of its
    // nearest existing folder.
    const std::optional<fs::path> homeMount = mountOf(nearestExisting(m_homeTrash), mounts);

    // The home trash for its own file system; else (or when the rename finds the
    // two on different devices after all) the trash at the top of the item's mount.
    std::vector<fs::path> candidates;
    // Example: with the home trash under /home/u, an item in /home/u/docs and mounts "/" and
    // "/home", both map to "/home", so the home trash comes first and the trash at the top of
    // /home second.
    if (homeMount && *homeMount == *itemMount)
        candidates.push_back(m_homeTrash);
    struct stat adminStat {};
    // The per-user folder of a sticky $topdir/.Trash is used when it is ours or when lstat fails
    // on it; one that exists but is not ours, such as a link, sends the item to
    // $topdir/.Trash-$uid instead.
    if (std::optional<fs::path> admin = adminTrash(*itemMount);
        admin && (isOwnRealFolder(*admin) || ::lstat(admin->c_str(), &adminStat) != 0))
        candidates.push_back(*admin);
    else
        candidates.push_back(userTrash(*itemMount));

    std::string lastError;
    for (const fs::path& trash : candidates) {
        // The home trash's parents may be missing, and makePrivateFolder creates only one level;
        // an error here shows up as a failure of makeTrashFolders.
        if (trash == m_homeTrash)
            fs::create_directories(m_homeTrash.parent_path(), ec);
        // A trash folder that cannot be made or is not ours ends the put without trying the next
        // candidate.
        if (!makeTrashFolders(trash))
            return fail(error, "cannot use the trash folder " + trash.string());
        switch (moveInto(trash, item, isFolder, &lastError)) {
        case MoveResult::Done:
            return true;
        case MoveResult::Failed:
            return fail(error, lastError);
        case MoveResult::OtherFileSystem:
            // Only a cross-device rename moves on to the next candidate; lastError keeps its
            // message in case no candidate is left.
            break;
        }
    }
    return fail(error, lastError);
}

std::vector<fs::path> Trash::trashFolders() const
{
    std::vector<fs::path> folders;
    std::set<fs::path> seen;
    const auto add = [&](const fs::path& folder) {
        std::error_code ec;
        const fs::path canonical = fs::canonical(folder, ec);
        // Trashes are compared by canonical path, so a trash reached by two paths is listed once,
        // under the first one; only folders that have files/ count.
        if (!ec && fs::is_directory(canonical / "files", ec) && seen.insert(canonical).second)
            folders.push_back(folder);
    };
    add(m_homeTrash);
    for (const fs::path& mount : m_mountPoints ? *m_mountPoints : systemMountPoints()) {
        // Unlike in put, the per-user admin folder must already exist and be ours.
        if (std::optional<fs::path> admin = adminTrash(mount); admin && isOwnRealFolder(*admin))
            add(*admin);
        if (const fs::path own = userTrash(mount); isOwnRealFolder(own))
            add(own);
    }
    return folders;
}

size_t Trash::repair(std::chrono::seconds grace) const
{
    size_t removed = 0;
    const auto now = std::chrono::system_clock::now();
    for (const fs::path& trash : trashFolders()) {
        for (const std::string& name : entryNames(trash / "info")) {
            if (name.size() <= infoSuffix.size()
                || name.compare(name.size() - infoSuffix.size(), infoSuffix.size(), infoSuffix) != 0)
                continue;
            const std::string item = name.substr(0, name.size() - infoSuffix.size());
            if (!isTrashItemName(item))
                continue;
            struct stat st {};
            // Only a missing item (ENOENT) makes the info file an orphan; any other lstat error
            // keeps it.
            if (::lstat((trash / "files" / item).c_str(), &st) == 0 || errno != ENOENT)
                continue;
            const fs::path info = trash / "info" / name;
            // The info file itself must be a regular file and not a link; this lstat also supplies
            // the mtime used below.
            if (::lstat(info.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
                continue;
            // The mtime with nanoseconds, taken as a system_clock time. Example: with a grace of
            // 60 s and an info file written 30 s ago, now - written is 30 s, less than grace, so
            // the file stays.
            const auto written = std::chrono::system_clock::time_point(
                std::chrono::duration_cast<std::chrono::system_clock::duration>(
                    std::chrono::seconds(st.st_mtim.tv_sec) + std::chrono::nanoseconds(st.st_mtim.tv_nsec)));
            // An info file dated in the future also stays, because the difference is negative.
            if (now - written < grace)
                continue;
            if (::unlink(info.c_str()) == 0)
                ++removed;
        }
    }
    return removed;
}

Trash::Usage Trash::usage() const
{
    // Orphaned info files older than the default grace are removed first.
    repair();
    Usage total;
    for (const fs::path& trash : trashFolders()) {
        const DirectorySizes cached = readDirectorySizes(trash);
        DirectorySizes current;
        // Counts only items that have both an info file and an entry; strays in files/ are left
        // out.
        for (const std::string& item : infoNames(trash)) {
            const fs::path entry = trash / "files" / item;
            struct stat st {};
            if (::lstat(entry.c_str(), &st) != 0)
                continue;
            ++total.items;
            if (!S_ISDIR(st.st_mode)) {
                // Files and links count by st_size.
                total.size += static_cast<uint64_t>(st.st_size);
                continue;
            }
            const int64_t mtime = modificationTime(infoFile(trash, item));
            const auto hit = cached.find(item);
            // A cached size is reused when its mtime equals the info file's current mtime; every
            // other folder is measured again. Example: a cached "X" with mtime 1234 whose info
            // file still has 1234 is reused without walking the folder.
            const DirectorySize size = hit != cached.end() && hit->second.mtime == mtime
                ? hit->second
                : DirectorySize{hostDiskUsage(entry), mtime};
            current[item] = size;
            total.size += size.size;
        }
        // current holds only the folders present now, so writing it drops the lines of items that
        // are gone; it is written only when something changed.
        if (current != cached)
            writeDirectorySizes(trash, current);
    }
    return total;
}

// Runs the whole usage pass, including repair and the cache update.
uint64_t Trash::totalSize() const { return usage().size; }

// Runs the whole usage pass as well.
uint64_t Trash::itemCount() const { return usage().items; }

bool Trash::emptyAll()
{
    bool ok = true;
    for (const fs::path& trash : trashFolders()) {
        std::set<std::string> kept;
        // Items that fail to go are put in kept, so their entries are not treated as strays and
        // their cache lines remain.
        for (const std::string& item : infoNames(trash)) {
            // The item first: an info file without its item is harmless, an item
            // without its info file could no longer be restored.
            if (removeHostTree(trash / "files" / item) && ::unlink(infoFile(trash, item).c_str()) == 0) {
                continue;
            }
            kept.insert(item);
            ok = false;
        }
        // Strays: entries of files/ that no info file describes.
        for (const std::string& name : entryNames(trash / "files")) {
            // Names that are not single entry names are left alone, and kept items were already
            // attempted.
            if (!isTrashItemName(name) || kept.count(name))
                continue;
            if (!removeHostTree(trash / "files" / name))
                ok = false;
        }
        bool cachePresent = false;
        DirectorySizes sizes = readDirectorySizes(trash, &cachePresent);
        // The cache is rewritten only when it existed, and it keeps the lines of items that could
        // not be removed.
        if (cachePresent) {
            std::erase_if(sizes, [&](const auto& entry) { return !kept.count(entry.first); });
            if (!writeDirectorySizes(trash, sizes))
                ok = false;
        }
    }
    // false when any removal or cache write failed; the other items and trashes are still
    // processed.
    return ok;
}

} // namespace tw
