/*
 * Holds the state of the duplicate finder's group editor and runs its handlers over a DFGroupFile.
 * The combo box lists the file's section names, and the list box shows the wildcards of the group
 * named by the combo text. showWildcards reloads that list from the file and clears the list
 * selection. Wildcard edits and renames go to the file at once, while a new group lives only in
 * the combo until its first wildcard is written. Adding or deleting a wildcard rewrites the whole
 * group, which moves it to the end of the file, so reloadShowing finds it again by name before
 * FillCB refills the combo.
 */
#include "filetools/dfgroupdialog.h"

#include "common/base/platformerror.h"
#include "common/base/text.h"
#include "common/tool/host.h"

namespace tw {

DFGroupDialog::DFGroupDialog(Environment& env, Host& host, std::string_view programFolder)
    : m_host(host), m_file(env, programFolder)
{
}

void DFGroupDialog::setListSelected(std::optional<size_t> item)
{
    // An index past the end, as after the list shrank, clears the selection instead of pointing
    // outside m_listItems.
    m_listSelected = item && *item < m_listItems.size() ? item : std::nullopt;
}

void DFGroupDialog::FormCreate()
{
    // Shows the first group, or no group when the file has no sections.
    FillCB(0);
}

void DFGroupDialog::showWildcards()
{
    // The lookup uses the combo's text, not its index, so a typed name shows whatever the file
    // holds under that section name.
    m_listItems = m_file.wildcards(m_comboText);
    m_listSelected.reset();
}

void DFGroupDialog::FillCB(std::optional<size_t> index)
{
    // A missing file is recreated first, so the names read below come from an existing file.
    m_file.ensure();
    m_comboItems = m_file.groups();
    if (m_comboItems.empty()) {
        // The wildcard list keeps what it showed.
        m_comboIndex.reset();
        m_comboText.clear();
        return;
    }
    // Example: FillCB(3) with two groups shows no group, clears the text, and then reads wildcards
    // for the empty name.
    if (index && *index < m_comboItems.size()) {
        m_comboIndex = index;
        m_comboText = m_comboItems[*index];
    } else {
        m_comboIndex.reset();
        m_comboText.clear();
    }
    showWildcards();
}

void DFGroupDialog::sComboBox1Change(const std::string& text)
{
    m_comboText = text;
    m_comboIndex.reset();
    // The first exact, case-sensitive match gives the index. A name that differs only in letter
    // case leaves no index, though the profile lookup in showWildcards ignores case.
    for (size_t i = 0; i < m_comboItems.size(); ++i) {
        if (m_comboItems[i] == text) {
            m_comboIndex = i;
            break;
        }
    }
    showWildcards();
}

void DFGroupDialog::selectGroup(size_t index)
{
    if (index >= m_comboItems.size())
        return;
    m_comboIndex = index;
    m_comboText = m_comboItems[index];
    showWildcards();
}

void DFGroupDialog::reloadShowing(const std::string& group)
{
    // Kept as the fallback for when rewriting with no wildcards erased the group.
    const std::optional<size_t> before = m_comboIndex;
    m_file.ensure();
    const std::vector<std::string> groups = m_file.groups();
    for (size_t i = 0; i < groups.size(); ++i) {
        // Compared without regard to case, as section names are in the profile file.
        if (equalsIgnoreCase(groups[i], group)) {
            FillCB(i);
            return;
        }
    }
    FillCB(before);
}

void DFGroupDialog::sSpeedButton1Click()
{
    m_file.ensure();
    const std::string name = m_host.inputBox("Add new file group", "Enter new", "");
    if (name.empty())
        return;
    // hasGroup counts keys, so an existing section that has no keys is not reported here.
    if (m_file.hasGroup(name)) {
        m_host.messageBox(MessageKind::Information, "Group already exist", MessageButtons::YesNo);
        return;
    }
    // Nothing is written yet: the group reaches the file with its first wildcard.
    m_comboItems.push_back(name);
    // The new name is selected with an empty list, so the next "Add wildcard" writes its section
    // under this name.
    m_comboIndex = m_comboItems.size() - 1;
    m_comboText = name;
    m_listItems.clear();
    m_listSelected.reset();
}

void DFGroupDialog::sSpeedButton2Click()
{
    m_file.ensure();
    const std::string oldName = m_comboText;
    // Taken before the rename so that FillCB can show the same index afterwards. rename keeps the
    // header line in place, so the index still names the renamed group.
    const std::optional<size_t> position = m_comboIndex;
    const std::string newName = m_host.inputBox("Enter new name of group", "Enter new", oldName);
    if (newName.empty())
        return;
    // rename returns false when no header matches the combo text, e.g. for a group that was added
    // but has no wildcard written yet.
    if (!m_file.rename(oldName, newName))
        throw PlatformError("Unable to rename the group \"" + oldName + "\": it is not in " + m_file.path());
    FillCB(position);
}

void DFGroupDialog::sSpeedButton3Click()
{
    m_file.ensure();
    if (m_host.messageBox(MessageKind::Confirmation, "Delete group?", MessageButtons::OkCancel) != MessageAnswer::Ok)
        return;
    // Drops the section with every wildcard in it; the first remaining group is shown after.
    m_file.erase(m_comboText);
    m_comboItems = m_file.groups();
    m_listItems.clear();
    m_listSelected.reset();
    if (m_comboItems.empty()) {
        m_comboIndex.reset();
        m_comboText.clear();
        return;
    }
    selectGroup(0);
}

void DFGroupDialog::sSpeedButton4Click()
{
    m_file.ensure();
    const std::string wildcard = m_host.inputBox("Add new wildcard", "Add new", "*.*");
    // "*.*" is also what Cancel returns, so it cannot be added here.
    if (wildcard.empty() || wildcard == "*.*")
        return;
    // The whole group is written from the shown list, so its keys run "1".."n" without gaps.
    m_listItems.push_back(wildcard);
    const std::string group = m_comboText;
    m_file.rewrite(group, m_listItems);
    // rewrite erased the section and appended it again at the end of the file, so the group's
    // index has changed and is looked up anew.
    reloadShowing(group);
}

void DFGroupDialog::sSpeedButton5Click()
{
    if (!m_listSelected)
        return;
    m_file.ensure();
    const size_t item = *m_listSelected;
    const std::string wildcard = m_host.inputBox("Enter new wildcard", "Enter new", m_listItems[item]);
    if (wildcard.empty())
        return;
    // The key is the 1-based position, the numbering rewrite gives: list item 0 goes under key
    // "1". The entry is replaced in place, so the group keeps its position and the combo needs no
    // reload.
    m_file.write(m_comboText, decimal(static_cast<int64_t>(item + 1)), wildcard);
    m_listItems[item] = wildcard;
}

void DFGroupDialog::sSpeedButton6Click()
{
    if (!m_listSelected)
        return;
    m_file.ensure();
    if (m_host.messageBox(MessageKind::Confirmation, "Delete wildcard?", MessageButtons::OkCancel) != MessageAnswer::Ok)
        return;
    // Rewriting renumbers the rest: deleting "2" of keys "1","2","3" leaves keys "1","2". An
    // emptied list leaves the group erased, and reloadShowing then falls back to the previous
    // index.
    m_listItems.erase(m_listItems.begin() + static_cast<std::ptrdiff_t>(*m_listSelected));
    m_listSelected.reset();
    const std::string group = m_comboText;
    m_file.rewrite(group, m_listItems);
    reloadShowing(group);
}

} // namespace tw
