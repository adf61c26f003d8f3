#include <cstdlib>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include "common/fs/filesystemimpl.h"

// Which links a walk follows and which folders it never enters.
//
// Wine makes C:\users\<name>\Desktop, Documents, Music, Pictures, Videos,
// Downloads (and Templates below AppData) links into the user's Linux home. On
// Windows those folders are part of C:, and a search of C: is expected to reach
// them, so walks follow exactly these links. A link anywhere else (a user's own
// link to a system folder, say) stays a leaf, as before.
namespace tw {

namespace fs = std::filesystem;

namespace {

fs::path defaultHome()
{
    if (const char* home = std::getenv("HOME"); home && *home)
        return home;
    if (const passwd* account = ::getpwuid(::getuid()); account && account->pw_dir)
        return account->pw_dir;
    return {};
}

// The path with every link resolved; empty when it does not exist.
fs::path resolved(const fs::path& path)
{
    std::error_code error;
    fs::path result = fs::canonical(path, error);
    return error ? fs::path() : result;
}

bool isWithin(const fs::path& path, const fs::path& folder)
{
    const std::string& p = path.native();
    const std::string& f = folder.native();
    return p == f || (p.size() > f.size() && p.compare(0, f.size(), f) == 0 && p[f.size()] == '/');
}

} // namespace

void FileSystem::setUserHome(fs::path home)
{
    m_impl->userHome = std::move(home);
}

void FileSystem::setShellFolderLinks(std::vector<fs::path> links)
{
    m_impl->shellFolderLinks = std::move(links);
}

bool FileSystem::IsShellFolderLink(std::string_view windowsPath) const
{
    const std::optional<std::string> host = m_impl->resolve(windowsPath);
    if (!host)
        return false;
    struct stat st {};
    if (::lstat(host->c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
        return false;

    // A home of "/" (no home at all) would make every link one into the home.
    const fs::path home = resolved(m_impl->userHome.empty() ? defaultHome() : m_impl->userHome);
    if (home.empty() || home == home.root_path())
        return false;
    const fs::path target = resolved(*host);
    if (target.empty() || !fs::is_directory(target) || !isWithin(target, home))
        return false;

    // Where the link lies, with the links of its parents resolved (drive C: is
    // itself the link dosdevices/c: -> ../drive_c).
    const fs::path link = fs::path(*host);
    const fs::path parent = resolved(link.parent_path());
    if (parent.empty())
        return false;
    const fs::path users = resolved(m_impl->prefix / "drive_c" / "users");
    if (!users.empty() && parent.parent_path() == users)
        return true;
    const fs::path place = parent / link.filename();
    for (const fs::path& shellFolder : m_impl->shellFolderLinks) {
        const fs::path shellParent = resolved(shellFolder.parent_path());
        if (!shellParent.empty() && shellParent / shellFolder.filename() == place)
            return true;
    }
    return false;
}

void FileSystem::setUnwalkedFolders(std::function<std::vector<fs::path>()> folders)
{
    m_impl->unwalkedFolders = std::move(folders);
}

std::vector<FileIdentity> FileSystem::UnwalkedFolders() const
{
    std::vector<FileIdentity> identities;
    if (!m_impl->unwalkedFolders)
        return identities;
    for (const fs::path& folder : m_impl->unwalkedFolders()) {
        struct stat st {};
        if (::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
            identities.push_back({static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)});
    }
    return identities;
}

} // namespace tw
