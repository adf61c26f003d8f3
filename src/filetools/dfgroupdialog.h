#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "filetools/dfgroupfile.h"

// The dialog that edits the groups of the duplicate finder: a drop-down of the
// group names with an editable text (the shown group), the shown group's
// wildcards, and six operations that write every change to "\config\dfext.ini"
// at once. This class holds the dialog's state and handlers; the Qt dialog only
// shows it.
namespace tw {

class Environment;
class Host;

class DFGroupDialog {
public:
    DFGroupDialog(Environment& env, Host& host, std::string_view programFolder);

    Host& host() { return m_host; }

    // --- state shown by the dialog ---
    // The items of sComboBox1, the selected one and the text of its field.
    const std::vector<std::string>& comboItems() const { return m_comboItems; }
    std::optional<size_t> comboIndex() const { return m_comboIndex; }
    const std::string& comboText() const { return m_comboText; }
    // The items of sListBox1 and the selected one.
    const std::vector<std::string>& listItems() const { return m_listItems; }
    std::optional<size_t> listSelected() const { return m_listSelected; }
    void setListSelected(std::optional<size_t> item);

    // --- handlers ---
    void FormCreate();
    // Reloads the group names and shows the group at index (none when outside).
    void FillCB(std::optional<size_t> index);
    // The combo box's text changed (typed or picked): shows that group's wildcards.
    void sComboBox1Change(const std::string& text);
    // The combo box's item at index was picked.
    void selectGroup(size_t index);
    void sSpeedButton1Click(); // "Add group"
    void sSpeedButton2Click(); // "Edit group"
    void sSpeedButton3Click(); // "Delete group"
    void sSpeedButton4Click(); // "Add wildcard"
    void sSpeedButton5Click(); // "Edit wildcard"
    void sSpeedButton6Click(); // "Delete wildcard"

private:
    void showWildcards();
    // After the shown group was written anew (it now stands at the end of the
    // file): reloads the names and keeps showing that group while it exists.
    void reloadShowing(const std::string& group);

    Host& m_host;
    DFGroupFile m_file;
    std::vector<std::string> m_comboItems;
    std::optional<size_t> m_comboIndex;
    std::string m_comboText;
    std::vector<std::string> m_listItems;
    std::optional<size_t> m_listSelected;
};

} // namespace tw
