/*
 * Implements the attribute manager's tool buttons over the folder and selection that the panel
 * reports. Folder, view style, refresh count and selection are held here. Every change calls the
 * change callback so the panel redraws. Change and info dialogs are built on the stack and shown
 * modally through the AttributeDialogs set by setDialogs. Without them, the buttons do nothing
 * after their checks.
 */
#include "filetools/attributemanager.h"

#include "common/base/winpath.h"
#include "common/machine/environment.h"
#include "common/shell/renameentry.h"
#include "common/tool/host.h"
#include "filetools/attributeinfo.h"

namespace tw {

AttributeManager::AttributeManager(Environment& env, Host& host) : m_env(env), m_host(host) {}

void AttributeManager::notify()
{
    if (m_changed)
        m_changed();
}

// A new folder drops the selection and current item, because they name items of the old folder.
void AttributeManager::setCurrentFolder(std::string folder)
{
    m_folder = std::move(folder);
    m_selection.clear();
    m_current.reset();
    notify();
}

void AttributeManager::setViewStyle(ItemViewStyle style)
{
    m_viewStyle = style;
    notify();
}

void AttributeManager::openChangeDialog(ChangeMode mode)
{
    if (m_selection.empty()) {
        m_host.messageBox(MessageKind::Plain,
                          mode == ChangeMode::FoldersOnly ? "Please select a folder." : "Please select a file or folder.",
                          MessageButtons::Ok);
        return;
    }
    // Paths are copied out of the selection so the dialog works on a fixed list, even if the panel
    // updates the selection while it runs.
    std::vector<std::string> paths;
    paths.reserve(m_selection.size());
    for (const SelectedItem& item : m_selection)
        paths.push_back(item.path);
    ChangeAttribute dialog(m_env, mode, std::move(paths));
    // A change below big folders takes a while: the window keeps drawing meanwhile.
    dialog.onProgress = [this] { m_host.pumpEvents(); };
    if (m_dialogs)
        m_dialogs->showChangeAttribute(dialog);
}

void AttributeManager::ToolButton7Click()
{
    if (m_folder.empty())
        return;
    const std::string folder = ExcludeTrailingBackslash(m_folder);
    // Above a drive root lies "My Computer".
    if (folder.size() <= 3 && DriveLetter(folder) != 0)
        setCurrentFolder("");
    else
        setCurrentFolder(std::string(ExtractFileDir(folder)));
}

bool AttributeManager::renameItem(const std::string& path, const std::string& newName)
{
    // The same name returns false without touching the disk.
    if (std::string_view(ExtractFileName(path)) == newName)
        return false;
    const Result<void> renamed = RenameEntry(m_env.fileSystem(), path, newName);
    if (!renamed) {
        m_host.messageBox(MessageKind::Error, renamed.error(), MessageButtons::Ok);
        return false;
    }
    return true;
}

void AttributeManager::ToolButton8Click()
{
    // The panel compares the count with its last value to know it must reread its folder.
    ++m_refreshes;
    notify();
}

void AttributeManager::ToolButton13Click()
{
    // The current item wins. Otherwise the first selected item is used, and neither shows a
    // prompt.
    const std::optional<SelectedItem> item = m_current ? m_current
                                             : m_selection.empty() ? std::nullopt
                                                                   : std::optional<SelectedItem>(m_selection.front());
    if (!item) {
        m_host.messageBox(MessageKind::Plain, "Please select a file or folder.", MessageButtons::Ok);
        return;
    }
    AttributeInfo dialog(m_env, item->path, item->size);
    if (m_dialogs)
        m_dialogs->showAttributeInfo(dialog);
}

} // namespace tw
