#include "common/machine/environment.h"

#include "common/base/platformerror.h"

namespace tw {
namespace {

constexpr std::string_view ShellFoldersKey = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";

// The host paths of the user's "Shell Folders" that are links: besides the
// entries of C:\users\<name>\, Wine links Templates (below AppData) into the home.
std::vector<std::filesystem::path> shellFolderLinks(Registry& registry, const FileSystem& fileSystem)
{
    std::vector<std::filesystem::path> links;
    const std::optional<RegKey> key = registry.openKey(RegRoot::CurrentUser, ShellFoldersKey);
    if (!key)
        return links;
    for (const std::string& name : key->valueNames()) {
        std::string folder;
        try {
            folder = key->readString(name);
        } catch (const PlatformError&) {
            continue; // a value of another type names no folder
        }
        const std::optional<std::filesystem::path> host = fileSystem.hostPath(folder);
        std::error_code error;
        if (host && std::filesystem::is_symlink(*host, error))
            links.push_back(*host);
    }
    return links;
}

} // namespace

Environment::Environment(const std::filesystem::path& prefixFolder)
    : Environment(prefixFolder, Trash(Trash::homeTrashFolder()))
{
}

Environment::Environment(const std::filesystem::path& prefixFolder, Trash trash)
    : m_prefixFolder(prefixFolder),
      m_registry(Registry::open(prefixFolder)),
      m_fileSystem(std::make_unique<FileSystem>(prefixFolder)),
      m_shell(std::make_unique<Shell>(*m_fileSystem, *m_registry, std::move(trash)))
{
    // What was deleted already is only restored or emptied through the Recycle
    // Bin, never found again by a walk that reaches the home through a shell folder.
    m_fileSystem->setUnwalkedFolders([shell = m_shell.get()] { return shell->trash().trashFolders(); });
    m_fileSystem->setShellFolderLinks(shellFolderLinks(*m_registry, *m_fileSystem));
}

Environment::~Environment() = default;

} // namespace tw
