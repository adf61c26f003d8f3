// Reading and writing shortcut files on the prefix's file system; the format
// itself is in shelllink.cpp.
#include "common/shell/shelllink.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

#include "common/base/atomicfile.h"
#include "common/base/winpath.h"
#include "common/fs/filesystem.h"

namespace tw {
namespace {

constexpr size_t MaxShortcutFileSize = 16 * 1024 * 1024;

bool isDrivePath(std::string_view path)
{
    return path.size() >= 3 && DriveLetter(path) != 0 && path[2] == '\\';
}

} // namespace

Result<ShellLink> ReadShellLink(const FileSystem& fileSystem, std::string_view windowsPath)
{
    const std::string name(windowsPath);
    const std::optional<std::filesystem::path> host = fileSystem.hostPath(windowsPath);
    if (!host)
        return Result<ShellLink>::failure(name + ": not a path of this machine");
    // O_NOFOLLOW makes the open fail when the last part of the path is a link, so no link is read
    // through; O_NONBLOCK keeps a FIFO from blocking here, and fstat then refuses it as "not a
    // file".
    const int fd = ::open(host->c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return Result<ShellLink>::failure(name + ": " + std::strerror(errno));
    std::string bytes;
    std::string error;
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        error = std::strerror(errno);
    else if (!S_ISREG(st.st_mode))
        error = "not a file";
    else if (static_cast<uint64_t>(st.st_size) > MaxShortcutFileSize)
        error = "too large for a shortcut file";
    else {
        // The buffer is sized from fstat, but read may return less, so it loops: EINTR retries, 0
        // ends early and the string is cut to the bytes that came.
        bytes.resize(static_cast<size_t>(st.st_size));
        size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t got = ::read(fd, bytes.data() + done, bytes.size() - done);
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0) {
                if (got < 0)
                    error = std::strerror(errno);
                break;
            }
            done += static_cast<size_t>(got);
        }
        bytes.resize(done);
    }
    ::close(fd);
    if (!error.empty())
        return Result<ShellLink>::failure(name + ": " + error);

    Result<ShellLink> link = ParseShellLink(bytes);
    if (!link)
        return Result<ShellLink>::failure(name + ": " + link.error());
    // A target kept only as a relative path names a place next to the shortcut.
    std::string& target = link->target;
    // Drive paths, UNC paths ("\\server\...") and texts with "%" stay as they are. Example:
    // shortcut C:\Apps\a.lnk with target ".\bin\x.exe" becomes C:\Apps\bin\x.exe.
    if (!target.empty() && !isDrivePath(target) && target.rfind("\\\\", 0) != 0 && target.find('%') == std::string::npos) {
        std::string relative = target;
        if (relative.rfind(".\\", 0) == 0)
            relative.erase(0, 2);
        target = IncludeTrailingBackslash(ExtractFileDir(windowsPath)) + relative;
    }
    return link;
}

Result<void> WriteShellLink(const FileSystem& fileSystem, std::string_view windowsPath, const ShellLink& link)
{
    const std::string name(windowsPath);
    const std::optional<std::filesystem::path> host = fileSystem.hostPath(windowsPath);
    if (!host)
        return Result<void>::failure(name + ": not a path of this machine");
    std::error_code ec;
    // ec takes any error: for a missing path both checks below pass, so a new file is created
    // there.
    const std::filesystem::file_status status = std::filesystem::symlink_status(*host, ec);
    if (std::filesystem::is_symlink(status))
        return Result<void>::failure(name + ": a link stands at this place; it is not written through");
    if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status))
        return Result<void>::failure(name + ": something other than a file stands at this place");
    std::string error;
    // The serialized bytes replace the file as a whole, and a failure message from
    // writeFileAtomically is prefixed with the Windows name.
    if (!writeFileAtomically(*host, SerializeShellLink(link), &error))
        return Result<void>::failure(name + ": " + error);
    return Done{};
}

} // namespace tw
