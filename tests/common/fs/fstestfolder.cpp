/*
 * Builds the throw-away prefix that FsTestFolder describes, plus the helpers the file-system tests
 * share. The constructor lays out dosdevices and drive_c, links c: to drive_c and sets the umask,
 * and only then opens FileSystem over the prefix. The destructor drops FileSystem before restoring
 * the umask and removing the folder. The entry helpers create host entries below drive_c. xattrOf
 * and setXattr use the l-variants, so a link's own attributes are touched rather than its
 * target's. listNames and findEntry walk a FindFirstFile enumeration.
 */
#include "fstestfolder.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <stdexcept>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace tw::test {

namespace fs = std::filesystem;

FsTestFolder::FsTestFolder() : m_scratch("tidewick-fs-test"), m_root(m_scratch.root()), m_prefix(m_root / "prefix")
{
    fs::create_directories(m_prefix / "dosdevices");
    fs::create_directories(m_prefix / "drive_c");
    // The relative target ../drive_c resolves from dosdevices, so the link holds wherever the
    // scratch folder lives.
    fs::create_directory_symlink("../drive_c", m_prefix / "dosdevices" / "c:");
    // The old umask is kept for the destructor to restore. 022 is the value the mode expectations
    // in the tests assume.
    m_savedUmask = ::umask(022);
    m_fs = std::make_unique<FileSystem>(m_prefix);
}

FsTestFolder::~FsTestFolder()
{
    m_fs.reset();
    ::umask(m_savedUmask);
    std::string error;
    // A failed removal is reported as a test failure instead of being thrown out of a destructor.
    if (!m_scratch.remove(&error))
        ADD_FAILURE() << "the test folder was not removed: " << error;
}

fs::path FsTestFolder::addDrive(char letter, fs::path target)
{
    // Setting bit 0x20 lowercases an ASCII letter, so 'P' and 'p' both give the link p:.
    const char lower = static_cast<char>(letter | 0x20);
    if (target.empty()) {
        target = m_root / (std::string("drive_") + lower);
        fs::create_directories(target);
    }
    const fs::path link = m_prefix / "dosdevices" / (std::string(1, lower) + ":");
    // Any existing link for the letter is removed first, because create_directory_symlink fails
    // when the name exists. fs::remove simply returns false when nothing is there.
    fs::remove(link);
    fs::create_directory_symlink(target, link);
    return target;
}

fs::path FsTestFolder::file(std::string_view relative, std::string_view bytes)
{
    const fs::path path = c() / relative;
    fs::create_directories(path.parent_path());
    // trunc drops earlier content, so calling file twice on one path leaves only the second bytes.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out)
        ADD_FAILURE() << "cannot write " << path;
    return path;
}

fs::path FsTestFolder::folder(std::string_view relative)
{
    const fs::path path = c() / relative;
    fs::create_directories(path);
    return path;
}

fs::path FsTestFolder::link(std::string_view relative, const fs::path& target)
{
    const fs::path path = c() / relative;
    fs::create_directories(path.parent_path());
    // A relative target resolves from the link's own folder, as target.txt does in the tests.
    fs::create_symlink(target, path);
    return path;
}

fs::path FsTestFolder::fifo(std::string_view relative)
{
    const fs::path path = c() / relative;
    fs::create_directories(path.parent_path());
    if (::mkfifo(path.c_str(), 0644) != 0)
        ADD_FAILURE() << "cannot make the FIFO " << path;
    return path;
}

std::optional<std::string> xattrOf(const fs::path& path, const char* name)
{
    char value[512];
    // A value longer than 512 bytes makes lgetxattr fail, and that also yields nullopt.
    const ssize_t n = ::lgetxattr(path.c_str(), name, value, sizeof value);
    if (n < 0)
        return std::nullopt;
    return std::string(value, static_cast<size_t>(n));
}

void setXattr(const fs::path& path, const char* name, std::string_view value)
{
    // Flag 0 creates the attribute or replaces an existing value.
    if (::lsetxattr(path.c_str(), name, value.data(), value.size(), 0) != 0)
        ADD_FAILURE() << "cannot set " << name << " on " << path << ": " << std::strerror(errno);
}

std::vector<std::string> listNames(const FileSystem& fs, std::string_view pattern)
{
    FindData data;
    uint32_t error = 0;
    auto handle = fs.FindFirstFile(pattern, data, error);
    if (!handle)
        return {"<error " + std::to_string(error) + ">"};
    std::vector<std::string> names;
    // A do-while loop is used because FindFirstFile has already filled data with the first entry.
    do
        names.push_back(data.name);
    while (handle->next(data));
    // Any stop other than NoMoreFiles is appended as a marker, so a broken enumeration shows up in
    // the compared list.
    if (handle->error() != WinError::NoMoreFiles)
        names.push_back("<end " + std::to_string(handle->error()) + ">");
    return names;
}

FindData findEntry(const FileSystem& fs, std::string_view folder, std::string_view name)
{
    FindData data;
    uint32_t error = 0;
    // Enumerates every entry of the folder and returns the first exact name match. A failed
    // FindFirstFile, or no match, gives a default FindData.
    auto handle = fs.FindFirstFile(std::string(folder) + "\\*", data, error);
    if (handle) {
        do
            if (data.name == name)
                return data;
        while (handle->next(data));
    }
    return {};
}

} // namespace tw::test
