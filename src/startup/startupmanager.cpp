/*
 * Drives the start-up panel. A click in the tree picks a node, and planOf turns that node into an
 * ordered list of fill steps. runPlan clears the list and the icon table, then hands each step to
 * a StartupSources built over the current program folder, whose listings come back through a sink
 * into append. The node index kept by tvSUClick is what refresh, add and delete refill. A release
 * on a check box reads the row back with entryAt and moves the entry between its live source and
 * the disabled store, putting the tick back when that fails.
 */
#include "startup/startupmanager.h"

#include "common/base/platformerror.h"
#include "common/machine/environment.h"
#include "common/shell/startprogram.h"
#include "common/tool/host.h"
#include "common/tool/mainstate.h"

namespace tw {

// Each parent field is an index into this array, and a parent always comes before its children.
// The Current user branch under Registry has no RunServicesOnce node, so nodes 12 to 15 cover four
// keys while nodes 6 to 10 cover all five machine keys.
const std::array<StartupNode, StartupNodeCount> StartupNodes = {{
    {"All", -1},
    {"Startup menu", 0},
    {"All users", 1},
    {"Current user", 1},
    {"Registry", 0},
    {"All users", 4},
    {"Run", 5},
    {"Run Once", 5},
    {"Run OnceEx", 5},
    {"Run Services", 5},
    {"Run Services Once", 5},
    {"Current user", 4},
    {"Run", 11},
    {"Run Once", 11},
    {"Run OnceEx", 11},
    {"Run Services", 11},
}};

namespace {

// The columns follow the order of the Column enum, which entryAt and append rely on. "from" and
// "keyOrStartup" have width 0, so each row carries its key path or folder and its kind without
// showing them.
std::vector<CheckListColumn> listColumns()
{
    return {
        {"Name", 80, CellAlign::Left, false},
        {"Path", 200, CellAlign::Left, true},
        {"Parameters", 80, CellAlign::Left, false},
        {"Section", 80, CellAlign::Left, false},
        {"from", 0, CellAlign::Left, false},
        {"keyOrStartup", 0, CellAlign::Left, false},
    };
}

// These are the current user's stores without RunServicesOnce; userStores adds that one
// separately, after these four.
constexpr std::array<RunKey, 4> UserStoreKeys = {RunKey::Run, RunKey::RunOnce, RunKey::RunOnceEx,
                                                 RunKey::RunServices};

} // namespace

// m_icons starts with one empty entry. That is the default image, and every row without an icon
// points to it at index 0.
StartupManager::StartupManager(Environment& env, Host& host, MainState& state)
    : m_env(env), m_host(host), m_state(state), m_list(listColumns()), m_icons(1)
{
}

StartupManager::~StartupManager() = default;

const std::string& StartupManager::programFolder() const { return m_state.ProgramFolder; }

StartupSources StartupManager::sources() const { return StartupSources(m_env, m_state.ProgramFolder); }

// The icon stays empty. Only the cells and the tick survive in the list, and those are all that
// the enable, disable and delete paths read.
StartupEntry StartupManager::entryAt(size_t row) const
{
    StartupEntry entry;
    entry.Name = std::string(m_list.cell(row, NameColumn));
    entry.Path = std::string(m_list.cell(row, PathColumn));
    entry.Parameters = std::string(m_list.cell(row, ParametersColumn));
    entry.Section = std::string(m_list.cell(row, SectionColumn));
    entry.Source = std::string(m_list.cell(row, FromColumn));
    entry.Kind = std::string(m_list.cell(row, KindColumn));
    entry.active = m_list.checked(row);
    return entry;
}

void StartupManager::open(const std::function<void()>& showPanel)
{
    if (showPanel)
        showPanel();
    FillFirstDisplay();
}

// Each machine key is followed by its 32-bit twin on a 64-bit prefix, in the key
// lists and in the store lists alike.
std::vector<StartupManager::FillStep> StartupManager::planOf(int node) const
{
    // This is checked once per plan. When the view is present, node 6 (Run) becomes four steps:
    // the machine Run key, its Wow6432Node twin, the Run store, then the twin's store.
    const bool wow = sources().hasWow64View();
    std::vector<FillStep> plan;
    const auto machine = [&](Step step, RunKey key) {
        plan.push_back({step, Hive::Machine, key, false});
        if (wow)
            plan.push_back({step, Hive::Machine, key, true});
    };
    const auto machineAll = [&](Step step) {
        for (const RunKey key : AllRunKeys)
            machine(step, key);
    };
    // userKeys(false) would skip RunServicesOnce, but every call here passes true;
    // firstDisplayPlan removes that key afterwards instead.
    const auto userKeys = [&](bool withServicesOnce) {
        for (const RunKey key : AllRunKeys)
            if (withServicesOnce || key != RunKey::RunServicesOnce)
                plan.push_back({Step::Key, Hive::User, key, false});
    };
    // The four stores of the hive, then the one of RunServicesOnce where that key is listed.
    const auto userStores = [&](bool withServicesOnce) {
        for (const RunKey key : UserStoreKeys)
            plan.push_back({Step::Store, Hive::User, key, false});
        if (withServicesOnce)
            plan.push_back({Step::Store, Hive::User, RunKey::RunServicesOnce, false});
    };
    // An index outside 0 to 15 leaves the plan empty, so runPlan only clears the list.
    switch (node) {
    case 0:
        machineAll(Step::Key);
        userKeys(true);
        plan.push_back({Step::UserFolder});
        plan.push_back({Step::AllFolder});
        machineAll(Step::Store);
        userStores(true);
        plan.push_back({Step::UserShortcutStore});
        plan.push_back({Step::AllShortcutStore});
        break;
    case 1:
        plan = {{Step::UserFolder}, {Step::AllFolder}, {Step::UserShortcutStore}, {Step::AllShortcutStore}};
        break;
    case 2:
        plan = {{Step::AllFolder}, {Step::AllShortcutStore}};
        break;
    case 3:
        plan = {{Step::UserFolder}, {Step::UserShortcutStore}};
        break;
    case 4:
        machineAll(Step::Key);
        userKeys(true);
        machineAll(Step::Store);
        userStores(true);
        break;
    case 5:
        machineAll(Step::Key);
        machineAll(Step::Store);
        break;
    // Nodes 6 to 10 follow the AllRunKeys order, so node 6 is Run and node 10 is RunServicesOnce.
    case 6: case 7: case 8: case 9: case 10: {
        const RunKey key = AllRunKeys[static_cast<size_t>(node - 6)];
        machine(Step::Key, key);
        machine(Step::Store, key);
        break;
    }
    case 11:
        userKeys(true);
        userStores(true);
        break;
    // Nodes 12 to 15 map the same way onto the first four keys, so node 15 is RunServices.
    case 12: case 13: case 14: case 15: {
        const RunKey key = AllRunKeys[static_cast<size_t>(node - 12)];
        plan.push_back({Step::Key, Hive::User, key, false});
        plan.push_back({Step::Store, Hive::User, key, false});
        break;
    }
    default:
        break;
    }
    return plan;
}

// This keeps node 0's steps except the current user's RunServicesOnce key and store. A later
// refresh of node 0 (m_nodeIndex starts at 0) does list them, so the first display and a refresh
// can differ.
std::vector<StartupManager::FillStep> StartupManager::firstDisplayPlan() const
{
    std::vector<FillStep> plan;
    for (const FillStep& step : planOf(0))
        if (!(step.hive == Hive::User && step.key == RunKey::RunServicesOnce
              && (step.step == Step::Key || step.step == Step::Store)))
            plan.push_back(step);
    return plan;
}

// Only index 0, the default image, is kept, so icon indices start again at 1 with each fill.
void StartupManager::ResetRowIcons() { m_icons.resize(1); }

// The icon bytes move into m_icons and the row gets their index. Right after a reset, the first
// entry with an icon gets 1 and an entry without one gets 0.
void StartupManager::append(StartupEntry&& entry)
{
    int icon = 0;
    if (!entry.icon.empty()) {
        m_icons.push_back(std::move(entry.icon));
        icon = static_cast<int>(m_icons.size() - 1);
    }
    const size_t row = m_list.append(
        {entry.Name, entry.Path, entry.Parameters, entry.Section, entry.Source, entry.Kind}, icon);
    m_list.setChecked(row, entry.active);
}

void StartupManager::runPlan(const std::vector<FillStep>& plan)
{
    ResetRowIcons();
    m_list.clear();
    // One StartupSources serves every step of the plan.
    StartupSources source = sources();
    const StartupSources::Sink sink = [this](StartupEntry&& entry) { append(std::move(entry)); };
    // notify runs from this guard's destructor. The panel therefore redraws even when a listing
    // throws on a non-text value and the fill stops with only the rows read so far.
    struct Notify {
        StartupManager& manager;
        ~Notify() { manager.notify(); }
    } notifyAtEnd{*this};
    for (const FillStep& step : plan) {
        // The key path is computed for every step; the folder and shortcut-store steps ignore it.
        const std::string_view keyPath = step.twin ? RunKeyTwinPath(step.key) : RunKeyPath(step.key);
        switch (step.step) {
        case Step::Key: source.ListRunKey(step.hive, keyPath, sink); break;
        case Step::Store: source.ListDisabledValues(step.hive, keyPath, sink); break;
        case Step::UserFolder:
            source.ListStartupFolder(source.startupFolder(StartupText::CurrentUser), StartupText::CurrentUser, sink);
            break;
        case Step::AllFolder:
            source.ListStartupFolder(source.startupFolder(StartupText::AllUsers), StartupText::AllUsers, sink);
            break;
        case Step::UserShortcutStore: source.ListDisabledShortcuts(StartupText::CurrentUser, sink); break;
        case Step::AllShortcutStore: source.ListDisabledShortcuts(StartupText::AllUsers, sink); break;
        }
    }
}

void StartupManager::FillStartupList(int node) { runPlan(planOf(node)); }

void StartupManager::FillFirstDisplay() { runPlan(firstDisplayPlan()); }

void StartupManager::tvSUClick(std::optional<int> node)
{
    // No node, or an out-of-range one, only clears the list. m_nodeIndex keeps the last valid
    // node, so refresh refills that one.
    if (!node || *node < 0 || *node >= StartupNodeCount) {
        ResetRowIcons();
        m_list.clear();
        notify();
        return;
    }
    m_nodeIndex = *node;
    FillStartupList(*node);
}

void StartupManager::refreshBtnClick() { FillStartupList(m_nodeIndex); }

void StartupManager::lvSUMouseUp(std::optional<size_t> row, bool onCheckBox)
{
    // The store files are ensured on every release, before it is known whether a check box was
    // hit.
    StartupSources source = sources();
    source.EnsureStoreFiles();
    if (!row || !onCheckBox || *row >= m_list.rowCount())
        return;
    // The tick read here is the check box's new state: a ticked row is enabled and an unticked one
    // is disabled.
    const StartupEntry entry = entryAt(*row);
    const bool enable = entry.active;
    Result<void> outcome = Done{};
    if (entry.Kind == StartupText::ShortcutKind) {
        outcome = enable ? source.EnableShortcut(entry) : source.DisableShortcut(entry);
    } else {
        const Hive hive = entry.Section == StartupText::MachineHive ? Hive::Machine : Hive::User;
        // A registry row needs a Section of HKLM or HKCU and a key path that has a store file. A
        // twin path under HKCU therefore fails here.
        if ((entry.Section != StartupText::MachineHive && entry.Section != StartupText::UserHive)
            || !source.storeFile(hive, entry.Source))
            outcome = Result<void>::failure("not a Run-type key of this hive");
        else if (enable)
            outcome = source.EnableRunValue(hive, entry.Source, entry.Name, entry.Path, entry.Parameters);
        else
            outcome = source.DisableRunValue(hive, entry.Source, entry.Name, entry.Path, entry.Parameters);
    }
    // The list is not refilled; a check box whose change did not happen shows the
    // entry's real state again.
    if (!outcome)
        m_list.setChecked(*row, !enable);
}

void StartupManager::runBtnClick()
{
    const std::optional<size_t> row = m_list.selectedRow();
    if (!row || *row >= m_list.rowCount())
        return;
    std::string commandLine(m_list.cell(*row, PathColumn));
    commandLine += ' ';
    commandLine += m_list.cell(*row, ParametersColumn);
    const ProgramStarter starter(m_env.fileSystem(), m_env.registry(), m_env.prefixFolder(), m_state.ProgramFolder);
    const StartResult result = starter.RunCommandLine(commandLine);
    // Only a NeedsWine outcome is shown; any other outcome leaves the status text as it was.
    if (result.status == StartStatus::NeedsWine)
        m_host.setStatusText(StatusPanel::Details, result.message);
}

void StartupManager::newBtnClick()
{
    // When no dialog opener has been set, only the refresh happens.
    if (m_openAddEntry)
        m_openAddEntry();
    refreshBtnClick();
}

void StartupManager::deleteBtnClick()
{
    const std::optional<size_t> row = m_list.selectedRow();
    if (!row || *row >= m_list.rowCount())
        return;
    if (m_host.messageBox(MessageKind::Confirmation, "Delete entry?", MessageButtons::OkCancel) != MessageAnswer::Ok)
        return;
    (void)sources().DeleteStartupEntry(entryAt(*row));
    // The Result of the delete is dropped; the refill shows whether the entry is gone.
    refreshBtnClick();
}

void StartupManager::notify()
{
    // When no callback has been set, fills happen without telling the panel.
    if (m_changed)
        m_changed();
}

} // namespace tw
