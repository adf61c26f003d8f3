#pragma once

#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "common/fs/filesystem.h"
#include "filetools/localtime.h"

// The change dialog of the attribute manager without its window: the four
// attribute boxes, "Include subfolders", "Use DateTime" with its three moments,
// and applying them to the selected items and, when asked, to everything below
// the selected folders.
namespace tw {

class Environment;

// Which items a change takes: the dialog's three modes.
enum class ChangeMode { FoldersOnly, FilesOnly, All };

// SetItemTimes: sets the three time stamps of a file or folder from local
// moments (each rounded as FAT stores it); false when one cannot be converted or
// the item refuses the change.
bool SetItemTimes(FileSystem& fileSystem, std::string_view path, const LocalDateTime& creation,
                  const LocalDateTime& lastAccess, const LocalDateTime& lastWrite);

class ChangeAttribute {
public:
    // The dialog over the selected items (full Windows paths, in selection order).
    ChangeAttribute(Environment& env, ChangeMode mode, std::vector<std::string> selection);

    ChangeMode mode() const { return m_mode; }
    const std::vector<std::string>& selection() const { return m_selection; }

    // --- the dialog's fields, as the window shows and edits them ---
    bool sCheckBox1 = true;   // "Include subfolders"
    bool sCheckBox2 = false;  // "Read Only"
    bool sCheckBox3 = false;  // "Archive"
    bool sCheckBox4 = false;  // "System"
    bool sCheckBox5 = false;  // "Hidden"
    bool sCheckBox6 = false;  // "Use DateTime"
    LocalDateTime created = DefaultChangeMoment;
    LocalDateTime modified = DefaultChangeMoment;
    LocalDateTime accessed = DefaultChangeMoment;

    // The clock of the "Current" buttons (the local clock unless a test sets one).
    std::function<LocalDateTime()> clock = CurrentLocalDateTime;

    // "Current" of the rows Created, Modified and Accessed.
    void sButton1Click() { created = clock(); }
    void sButton2Click() { modified = clock(); }
    void sButton3Click() { accessed = clock(); }

    // The attribute value of the four boxes: 1 read-only, 32 archive, 4 system, 2 hidden.
    uint32_t attributeValue() const;

    // OK: applies the boxes to the selected items, and below the selected folders
    // when "Include subfolders" is checked. An item that refuses a change is
    // skipped; the rest goes on.
    void sBitBtn1Click();

private:
    // Changes one item: its attributes, then its times when "Use DateTime" is checked.
    void change(const std::string& path);
    // FindFile: walks the folder below the given one in the dialog's mode. It never
    // descends a link (a linked entry is not changed either, nor a file with further
    // hard links), never enters another file system than `device`, and never a
    // Recycle Bin folder.
    void FindFile(const std::string& folder, uint64_t device);
    // Records a folder as entered; false when it was entered before.
    bool enter(uint64_t device, uint64_t inode) { return m_entered.emplace(device, inode).second; }
    bool isTrashFolder(uint64_t device, uint64_t inode) const;

    Environment& m_env;
    ChangeMode m_mode;
    std::vector<std::string> m_selection;
    uint32_t m_attributes = 0;
    std::vector<std::pair<uint64_t, uint64_t>> m_trashFolders;
    // Folders entered by this change (device, inode): a folder reached twice
    // (a bind mount of a folder inside itself) is walked once.
    std::set<std::pair<uint64_t, uint64_t>> m_entered;
};

} // namespace tw
