#include "filetools/changeattribute.h"

#include <memory>

#include "common/base/winpath.h"
#include "common/machine/environment.h"
#include "common/shell/entryidentity.h"
#include "common/shell/shell.h"

namespace tw {

bool SetItemTimes(FileSystem& fileSystem, std::string_view path, const LocalDateTime& creation,
                  const LocalDateTime& lastAccess, const LocalDateTime& lastWrite)
{
    const std::optional<FileTime> created = LocalToFileTime(creation);
    const std::optional<FileTime> accessed = LocalToFileTime(lastAccess);
    const std::optional<FileTime> written = LocalToFileTime(lastWrite);
    // A moment FAT cannot hold sets nothing, rather than a time nobody chose.
    if (!created || !accessed || !written)
        return false;
    return fileSystem.SetFileTimes(path, FileTimes {*created, *accessed, *written});
}

ChangeAttribute::ChangeAttribute(Environment& env, ChangeMode mode, std::vector<std::string> selection)
    : m_env(env), m_mode(mode), m_selection(std::move(selection))
{
}

uint32_t ChangeAttribute::attributeValue() const
{
    uint32_t value = 0;
    if (sCheckBox2)
        value += FileAttribute::ReadOnly;
    if (sCheckBox3)
        value += FileAttribute::Archive;
    if (sCheckBox4)
        value += FileAttribute::System;
    if (sCheckBox5)
        value += FileAttribute::Hidden;
    return value;
}

void ChangeAttribute::change(const std::string& path)
{
    FileSystem& fileSystem = m_env.fileSystem();
    // The value replaces the settable bits: a bit left unchecked is cleared.
    fileSystem.SetFileAttributes(path, m_attributes);
    // The times are set also on an item just made read-only: they are data about
    // the item, not its content.
    if (sCheckBox6)
        SetItemTimes(fileSystem, path, created, accessed, modified);
}

bool ChangeAttribute::isTrashFolder(uint64_t device, uint64_t inode) const
{
    for (const auto& [trashDevice, trashInode] : m_trashFolders)
        if (trashDevice == device && trashInode == inode)
            return true;
    return false;
}

void ChangeAttribute::sBitBtn1Click()
{
    m_attributes = attributeValue();
    m_trashFolders.clear();
    m_entered.clear();
    for (const std::filesystem::path& folder : m_env.shell().trash().trashFolders()) {
        if (const std::optional<EntryIdentity> identity = IdentifyHostEntry(folder, FollowLink::Yes))
            m_trashFolders.emplace_back(identity->device, identity->inode);
    }

    const FileSystem& fileSystem = m_env.fileSystem();
    for (const std::string& item : m_selection) {
        const bool isFolder = fileSystem.DirectoryExists(item);
        const bool isFile = fileSystem.FileExists(item);
        const bool takes = m_mode == ChangeMode::All || (m_mode == ChangeMode::FoldersOnly && isFolder) ||
                           (m_mode == ChangeMode::FilesOnly && isFile);
        if (takes)
            change(item);
        if (sCheckBox1 && isFolder) {
            // A selected folder is the user's own choice and is followed when it is a
            // link; everything below it stays on its file system.
            const std::optional<EntryIdentity> root = IdentifyEntry(fileSystem, item, FollowLink::Yes);
            if (root && enter(root->device, root->inode))
                FindFile(item, root->device);
        }
    }
}

void ChangeAttribute::FindFile(const std::string& folder, uint64_t device)
{
    const FileSystem& fileSystem = m_env.fileSystem();
    const std::string prefix = IncludeTrailingBackslash(folder);

    // The folder's entries are read completely first, so that open folders do
    // not pile up on the way down; the order stays the folder's own.
    std::vector<std::pair<std::string, bool>> entries;
    {
        FindData entry;
        uint32_t error = 0;
        std::unique_ptr<FindHandle> find = fileSystem.FindFirstFile(prefix + "*.*", entry, error);
        if (!find)
            return; // a folder that cannot be listed: nothing below it changes
        do {
            if (entry.name == "." || entry.name == "..")
                continue;
            // A link is a leaf of the walk and is not changed: a change would reach
            // the entry it points to, which lies outside the walked tree.
            if (entry.attributes & FileAttribute::ReparsePoint)
                continue;
            entries.emplace_back(entry.name, (entry.attributes & FileAttribute::Directory) != 0);
        } while (find->next(entry));
    }

    for (const auto& [name, isFolder] : entries) {
        const std::string path = prefix + name;
        if (isFolder) {
            const std::optional<EntryIdentity> identity = IdentifyEntry(fileSystem, path);
            // A mount point and the Recycle Bin are neither changed nor entered.
            if (!identity || identity->kind != EntryKind::Folder || identity->device != device ||
                isTrashFolder(identity->device, identity->inode))
                continue;
            const bool firstTime = enter(identity->device, identity->inode);
            if (m_mode != ChangeMode::FilesOnly && firstTime)
                change(path);
            if (firstTime)
                FindFile(path, device);
        } else if (m_mode != ChangeMode::FoldersOnly) {
            // A file with further names is not changed either: its attributes and
            // times belong to every name, and the others may lie outside the tree.
            const std::optional<EntryIdentity> identity = IdentifyEntry(fileSystem, path);
            if (identity && identity->linkCount <= 1)
                change(path);
        }
    }
}

} // namespace tw
