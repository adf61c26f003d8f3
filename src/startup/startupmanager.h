#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/tool/checklist.h"
#include "common/tool/tool.h"
#include "startup/startupentry.h"
#include "startup/startupsources.h"

// The start-up manager: a tree of sixteen source nodes, the list of start-up
// entries of the chosen node (active ones ticked, disabled ones not), and the
// toolbar's run, add, delete and refresh. This class holds the panel's state and
// implements its handlers; the panel only shows it.
namespace tw {

class Environment;
class Host;
struct MainState;

// One node of the tree tvSU.
struct StartupNode {
    const char* text;
    int parent; // index of the parent node, -1 for the root
};
inline constexpr int StartupNodeCount = 16;
extern const std::array<StartupNode, StartupNodeCount> StartupNodes;

class StartupManager final : public Tool {
public:
    // Columns of lvSU.
    enum Column { NameColumn, PathColumn, ParametersColumn, SectionColumn, FromColumn, KindColumn };

    StartupManager(Environment& env, Host& host, MainState& state);
    ~StartupManager() override;
    StartupManager(const StartupManager&) = delete;
    StartupManager& operator=(const StartupManager&) = delete;

    Host& host() { return m_host; }
    Environment& env() { return m_env; }
    const std::string& programFolder() const;

    // --- state shown by the panel ---
    CheckList& lvSU() { return m_list; }
    const CheckList& lvSU() const { return m_list; }
    // suIL: index 0 is the built-in default image (""); every other entry is the
    // bytes of an .ico file a listing found.
    const std::vector<std::string>& suIL() const { return m_icons; }
    int StartupNodeIndex() const { return m_nodeIndex; }
    // The entry of a row, rebuilt from its cells and check box.
    StartupEntry entryAt(size_t row) const;

    // --- the tool contract ---
    bool busy() const override { return false; }
    void stop() override {}
    // "Startup manager": shows the panel, then the first fill.
    void open(const std::function<void()>& showPanel) override;
    // Called after every fill, so the panel can redraw the icons.
    void setChangeCallback(std::function<void()> callback) { m_changed = std::move(callback); }
    // Opens the new-entry dialog modally (set by the window; tests set their own).
    void setAddEntryDialog(std::function<void()> open) { m_openAddEntry = std::move(open); }

    // --- handlers ---
    // The node order's fill of the list; a value that is not text ends it with
    // PlatformError "Invalid data type for '<name>'", the rows before it stay.
    void FillStartupList(int node);
    // The first display's fill: node 0 without the current user's RunServicesOnce.
    void FillFirstDisplay();
    // A click in the tree: fills the node's list; nullopt (no node) only clears it.
    void tvSUClick(std::optional<int> node);
    void refreshBtnClick();
    // A mouse release over the list: row under the pointer, and whether the point
    // was exactly on that row's check box. Enables or disables the entry by the
    // check box's new state; when that fails the check box goes back.
    void lvSUMouseUp(std::optional<size_t> row, bool onCheckBox);
    // "Run selected": Path, a blank and Parameters as a command line.
    void runBtnClick();
    // "Add new entry": the dialog, then a refresh whether it was confirmed or not.
    void newBtnClick();
    // "Delete entry": asks, deletes the selected entry, refreshes.
    void deleteBtnClick();

private:
    enum class Step { Key, Store, UserFolder, AllFolder, UserShortcutStore, AllShortcutStore };
    struct FillStep {
        Step step;
        Hive hive = Hive::Machine;
        RunKey key = RunKey::Run;
        bool twin = false; // the 32-bit view's key
    };
    std::vector<FillStep> planOf(int node) const;
    std::vector<FillStep> firstDisplayPlan() const;
    void runPlan(const std::vector<FillStep>& plan);
    void ResetRowIcons();
    void append(StartupEntry&& entry);
    void notify();
    // The sources over the program folder as the window knows it now.
    StartupSources sources() const;

    Environment& m_env;
    Host& m_host;
    MainState& m_state;
    CheckList m_list;
    std::vector<std::string> m_icons;
    int m_nodeIndex = 0;
    std::function<void()> m_changed;
    std::function<void()> m_openAddEntry;
};

} // namespace tw
