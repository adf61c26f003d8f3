#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "common/tool/tool.h"
#include "filetools/changeattribute.h"

// The attribute manager: a folder tree and the items of the chosen folder, the
// change dialog for the selected items and the info dialog for one item. This
// class holds what the panel shows besides the browsing widgets and implements
// the tool buttons; the panel tells it the chosen folder and the selection.
namespace tw {

class AttributeInfo;
class Environment;
class Host;

// The view styles of the item list, as the view menu sets them.
enum class ItemViewStyle { LargeIcons, SmallIcons, List, Details };

// Shows the two modal dialogs (the window with Qt, tests with a script).
class AttributeDialogs {
public:
    virtual ~AttributeDialogs() = default;
    virtual void showChangeAttribute(ChangeAttribute& dialog) = 0;
    virtual void showAttributeInfo(AttributeInfo& dialog) = 0;
};

// One selected item of the list.
struct SelectedItem {
    std::string path;   // full Windows path
    uint64_t size = 0;  // bytes (files)
};

class AttributeManager final : public Tool {
public:
    AttributeManager(Environment& env, Host& host);

    Host& host() { return m_host; }
    // The machine whose files the panel browses.
    Environment& env() { return m_env; }
    void setDialogs(AttributeDialogs* dialogs) { m_dialogs = dialogs; }
    void setChangeCallback(std::function<void()> callback) { m_changed = std::move(callback); }

    // --- the tool contract ---
    bool busy() const override { return false; }
    void stop() override {}

    // --- state shown by the panel ---
    // The folder the list shows: a Windows path, or "" for "My Computer" (the drives).
    const std::string& currentFolder() const { return m_folder; }
    void setCurrentFolder(std::string folder);
    ItemViewStyle viewStyle() const { return m_viewStyle; }
    // Grows by one each time the list is to read its folder again.
    int refreshCount() const { return m_refreshes; }
    // The selection of the list, in the list's order; the current item first of
    // all when the list has one.
    void setSelection(std::vector<SelectedItem> items) { m_selection = std::move(items); }
    void setCurrentItem(std::optional<SelectedItem> item) { m_current = std::move(item); }

    // --- handlers ---
    // The change dialog in the modes folders only, files only and all.
    void ToolButton1Click() { openChangeDialog(ChangeMode::FoldersOnly); }
    void ToolButton3Click() { openChangeDialog(ChangeMode::FilesOnly); }
    void ToolButton4Click() { openChangeDialog(ChangeMode::All); }
    // "Up": the parent folder ("My Computer" above a drive root).
    void ToolButton7Click();
    // "Refresh": the list reads its folder again.
    void ToolButton8Click();
    // "Selected item info".
    void ToolButton13Click();
    // The view menu.
    void lagreicons1Click() { setViewStyle(ItemViewStyle::LargeIcons); }
    void Smallicons1Click() { setViewStyle(ItemViewStyle::SmallIcons); }
    void List1Click() { setViewStyle(ItemViewStyle::List); }
    void Details1Click() { setViewStyle(ItemViewStyle::Details); }
    // Rename in place of a list item: the item at path gets newName in its folder.
    // A name that is taken or that Windows cannot hold is refused with an error
    // box; nothing is replaced. True when renamed.
    bool renameItem(const std::string& path, const std::string& newName);

private:
    void openChangeDialog(ChangeMode mode);
    void setViewStyle(ItemViewStyle style);
    void notify();

    Environment& m_env;
    Host& m_host;
    AttributeDialogs* m_dialogs = nullptr;
    std::function<void()> m_changed;
    std::string m_folder;
    ItemViewStyle m_viewStyle = ItemViewStyle::Details;
    int m_refreshes = 0;
    std::vector<SelectedItem> m_selection;
    std::optional<SelectedItem> m_current;
};

} // namespace tw
