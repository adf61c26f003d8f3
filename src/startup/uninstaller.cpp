/*
 * Builds the uninstaller's list from three registry Uninstall keys and acts on the selected row.
 * FillUninstallList clears the list and m_sources, then listKey appends one row per listed subkey
 * while pushing that subkey's root and path into m_sources, so row n of the list and m_sources[n]
 * describe the same entry. The handlers read the selected row back: its cells go into the details,
 * its Location cell is run as a command line, and its m_sources item names the key to delete. A
 * fill, and a selection change on a valid row, end in the change callback.
 */
#include "startup/uninstaller.h"

#include "common/machine/environment.h"
#include "common/registry/registry.h"
#include "common/shell/startprogram.h"
#include "common/tool/host.h"
#include "common/tool/mainstate.h"

namespace tw {
namespace {

constexpr std::string_view UninstallKey = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall";
constexpr std::string_view UninstallKeyWow64 = "SOFTWARE\\Wow6432Node\\Microsoft\\Windows\\CurrentVersion\\Uninstall";
constexpr std::string_view UserUninstallKey = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall";

// The order here must match the Column enum, because cells are read back by those values, and
// listKey appends its cells in this same order.
std::vector<CheckListColumn> listColumns()
{
    return {
        {"Software", 150, CellAlign::Left, false},
        {"Uninstall location", 200, CellAlign::Left, true},
        {"DisplayIcon", 0, CellAlign::Left, false},
        {"DisplayVersion", 0, CellAlign::Left, false},
        {"InstallDate", 0, CellAlign::Left, false},
        {"Publisher", 0, CellAlign::Left, false},
        {"Size", 0, CellAlign::Left, false},
        {"Key", 0, CellAlign::Left, false},
    };
}

} // namespace

Uninstaller::Uninstaller(Environment& env, Host& host, MainState& state)
    : m_env(env), m_host(host), m_state(state), m_list(listColumns())
{
}

void Uninstaller::open(const std::function<void()>& showPanel)
{
    if (showPanel)
        showPanel();
    FillUninstallList();
}

void Uninstaller::listKey(RegRoot root, const std::string& uninstallKey)
{
    Registry& registry = m_env.registry();
    // A missing Uninstall key adds no rows and is not an error.
    const std::optional<RegKey> key = registry.openKey(root, uninstallKey);
    if (!key)
        return;
    for (const std::string& name : key->subkeyNames()) {
        const std::string path = uninstallKey + "\\" + name;
        const std::optional<RegKey> entry = registry.openKey(root, path);
        // A subkey that cannot be opened is skipped.
        if (!entry)
            continue;
        // Throws "Invalid data type for '<name>'" for a text value of another type.
        const std::string displayName = entry->readString("DisplayName");
        // This is read before the DisplayName check, so a bad type here also throws for an entry
        // that would be skipped.
        const std::string command = entry->readString("UninstallString");
        // An entry without a display name gets neither a row nor an m_sources item, which keeps
        // the two aligned.
        if (displayName.empty())
            continue;
        const std::string icon = entry->readString("DisplayIcon");
        const std::string version = entry->readString("DisplayVersion");
        const std::string date = entry->readString("InstallDate");
        const std::string publisher = entry->readString("Publisher");
        // "Size" only when it is a string value; any other type shows empty.
        const std::string size = entry->valueType("Size") == RegType::Sz ? entry->readString("Size") : std::string();
        // The append and the push_back must stay paired: row n's key is m_sources[n]. The last
        // cell holds only the subkey name; the source holds the full path.
        m_list.append({displayName, command, icon, version, date, publisher, size, name});
        m_sources.push_back({root, path});
    }
}

void Uninstaller::FillUninstallList()
{
    m_list.clear();
    m_sources.clear();
    // The destructor calls notify even when a readString throws, so the panel sees the rows
    // appended before the exception.
    struct Notify {
        Uninstaller& tool;
        ~Notify() { tool.notify(); }
    } notifyAtEnd{*this};
    // Row order is the machine key, then its Wow6432Node view, then the current user's key.
    listKey(RegRoot::LocalMachine, std::string(UninstallKey));
    listKey(RegRoot::LocalMachine, std::string(UninstallKeyWow64));
    listKey(RegRoot::CurrentUser, std::string(UserUninstallKey));
}

void Uninstaller::lvUIChange()
{
    const std::optional<size_t> row = m_list.selectedRow();
    // The rowCount check rejects a selection index that no longer fits the list.
    if (!row || *row >= m_list.rowCount())
        return;
    m_details.name = std::string(m_list.cell(*row, SoftwareColumn));
    m_details.version = std::string(m_list.cell(*row, VersionColumn));
    m_details.installDate = std::string(m_list.cell(*row, DateColumn));
    m_details.publisher = std::string(m_list.cell(*row, PublisherColumn));
    m_details.size = std::string(m_list.cell(*row, SizeColumn));
    notify();
}

void Uninstaller::sBitBtn1Click()
{
    const std::optional<size_t> row = m_list.selectedRow();
    if (!row || *row >= m_list.rowCount())
        return;
    // The Location cell holds the entry's UninstallString.
    const std::string command(m_list.cell(*row, LocationColumn));
    if (command.empty())
        return;
    const ProgramStarter starter(m_env.fileSystem(), m_env.registry(), m_env.prefixFolder(), m_state.ProgramFolder);
    const StartResult result = starter.RunCommandLine(command);
    // Only the NeedsWine status is reported; any other failure leaves the status text unchanged.
    if (result.status == StartStatus::NeedsWine)
        m_host.setStatusText(StatusPanel::Details, result.message);
    // A started command refills the list; a failed one leaves it as it was.
    if (result.started())
        FillUninstallList();
}

void Uninstaller::sBitBtn2Click()
{
    const std::optional<size_t> row = m_list.selectedRow();
    if (!row || *row >= m_list.rowCount())
        return;
    if (m_host.messageBox(MessageKind::Confirmation, "Do you want to delete entry from registry?",
                          MessageButtons::YesNo) != MessageAnswer::Yes)
        return;
    const UninstallSource source = m_sources.at(*row);
    // The list is refilled only when the delete succeeds.
    if (m_env.registry().deleteKey(source.root, source.keyPath))
        FillUninstallList();
}

void Uninstaller::notify()
{
    // Having no callback set is allowed.
    if (m_changed)
        m_changed();
}

} // namespace tw
