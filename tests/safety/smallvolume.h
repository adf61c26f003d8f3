/*
 * Mounts a tmpfs of a fixed size on a folder for as long as a SmallVolume lives, and lets tests
 * use up its space, free it again and switch it between read-only and writable. The constructor
 * only tries the mount, and mounting needs privileges, so a test checks mounted() first and can
 * report refusal(). fill() and release() share the one filler file, so release() expects a fill()
 * before it. Snapshot turns a tree into a map from relative path to a text of each entry's state,
 * so snapshots taken before and after an operation compare with one EXPECT_EQ.
 */
#pragma once

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "support/hostfiles.h"

namespace tw::test {

namespace fs = std::filesystem;

// A tmpfs of a given size mounted on a folder for the lifetime of the object.
class SmallVolume {
public:
    SmallVolume(const fs::path& folder, size_t bytes) : m_folder(folder)
    {
        fs::create_directories(folder);
        const std::string options = "size=" + std::to_string(bytes) + ",mode=0755";
        // On failure errno is read at once, before another call can change it. The object stays
        // usable with m_mounted false.
        if (::mount("tidewick-test", folder.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) == 0)
            m_mounted = true;
        else
            m_refusal = std::strerror(errno);
    }
    ~SmallVolume()
    {
        // Only a mount this object made is undone. MNT_DETACH lets the unmount go through even
        // while files on the volume are still open.
        if (m_mounted)
            ::umount2(m_folder.c_str(), MNT_DETACH);
    }
    SmallVolume(const SmallVolume&) = delete;
    SmallVolume& operator=(const SmallVolume&) = delete;

    bool mounted() const { return m_mounted; }
    const std::string& refusal() const { return m_refusal; }
    const fs::path& folder() const { return m_folder; }
    fs::path filler() const { return m_folder / ".filler"; }

    // Takes every free block: one file grows until the file system refuses.
    void fill() const
    {
        const int fd = ::open(filler().c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
        ASSERT_GE(fd, 0);
        const std::string block(65536, 'f');
        // Pieces shrink so that the last free bytes are taken too. 64 KiB writes go on until one
        // is short or fails, then 4 KiB writes, then single bytes.
        for (size_t piece : {size_t(65536), size_t(4096), size_t(1)}) {
            while (::write(fd, block.data(), piece) == static_cast<ssize_t>(piece)) {
            }
        }
        ::close(fd);
    }
    void release() const { ASSERT_EQ(::unlink(filler().c_str()), 0); }

    bool remount(bool readOnly) const
    {
        // A remount replaces the mount flags, so NOSUID and NODEV are given again to keep them.
        // The call returns false when the kernel refuses.
        return ::mount(nullptr, m_folder.c_str(), nullptr, MS_REMOUNT | MS_NOSUID | MS_NODEV | (readOnly ? MS_RDONLY : 0),
                       nullptr) == 0;
    }

private:
    fs::path m_folder;
    bool m_mounted = false;
    std::string m_refusal;
};

enum class SnapshotTimes { Leave, Include };

// Every entry below a folder: its kind, mode, DOS attributes and bytes, and its
// modification time when asked (a failed write may still touch a folder's).
inline std::map<std::string, std::string> Snapshot(const fs::path& folder, const fs::path& leftOut,
                                                   SnapshotTimes times = SnapshotTimes::Leave)
{
    std::map<std::string, std::string> entries;
    std::error_code ec;
    // With the error_code overloads, a folder that cannot be read ends the walk quietly instead of
    // throwing.
    for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        if (it->path() == leftOut)
            continue;
        struct stat st {};
        ::lstat(it->path().c_str(), &st);
        std::string what = std::to_string(st.st_mode);
        char attributes[64];
        // A missing attribute, or one longer than the 64-byte buffer, gives a negative size and is
        // recorded as "-".
        const ssize_t size = ::lgetxattr(it->path().c_str(), "user.DOSATTRIB", attributes, sizeof attributes);
        what += ":" + (size > 0 ? std::string(attributes, static_cast<size_t>(size)) : std::string("-"));
        if (times == SnapshotTimes::Include)
            what += ":" + std::to_string(st.st_mtim.tv_sec) + "." + std::to_string(st.st_mtim.tv_nsec);
        if (S_ISREG(st.st_mode))
            what += ":" + readHostFile(it->path());
        entries[fs::relative(it->path(), folder).string()] = what;
    }
    return entries;
}

} // namespace tw::test
