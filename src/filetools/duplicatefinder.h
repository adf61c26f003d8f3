#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "common/tool/checklist.h"
#include "common/tool/tool.h"
#include "filetools/duplicatescan.h"

// The duplicate finder: folders and groups of wildcards to search, the search
// options, the search itself (collection by the searcher, then the analysis of
// DuplicateScan), the result list with its actions (copy, move, delete, open)
// and the opening of the group dialog. This class holds the panel's state as
// plain data and implements its handlers; the panel only shows it.
namespace tw {

class Environment;
class Host;
class TSearchFiles;
struct MainState;

// Which controls of the panel can be used.
struct DuplicateFinderControls {
    bool sPageControl1 = true;
    bool sPageControl2 = true;
    bool btnDFSearch = true;
    bool btnDFStop = false;
    bool btnDFCopy = false;
    bool btnDFMove = false;
    bool btnDFDelete = false;
    // The result list takes clicks; off while an action walks it.
    bool lvDFRes = true;

    bool operator==(const DuplicateFinderControls&) const = default;
};

// Units of the size bounds: "b", "Kb", "Mb".
enum class SizeUnit { Bytes = 0, Kilobytes = 1, Megabytes = 2 };

// The options of the panel's second page control.
struct DuplicateFinderOptions {
    bool sCheckBox1 = true;  // "Protect System folders"
    bool sCheckBox2 = true;  // "Include subfolders"
    bool sCheckBox3 = false; // "Include Hidden folders and files"
    bool sCheckBox4 = false; // "Zero size file"
    // Bounds as entered; 0 or less is no bound. Bytes are value times unit in
    // 64-bit arithmetic, so bounds of several gigabytes hold as entered.
    int64_t fSizeMinEdit = 0;
    SizeUnit fSizeMinCB = SizeUnit::Kilobytes;
    int64_t fSizeMaxEdit = 0;
    SizeUnit fSizeMaxCB = SizeUnit::Kilobytes;
};

class DuplicateFinder final : public Tool {
public:
    // Columns of the result list.
    enum ResultColumn { NameColumn, ExtColumn, PathColumn, SizeColumn, HashColumn, RealSizeColumn };

    // The tool over one machine, one window and the window's shared state; it sets
    // up the duplicate searcher's filter and handles its events.
    DuplicateFinder(Environment& env, Host& host, MainState& state);
    ~DuplicateFinder() override;
    DuplicateFinder(const DuplicateFinder&) = delete;
    DuplicateFinder& operator=(const DuplicateFinder&) = delete;

    Host& host() { return m_host; }
    Environment& env() { return m_env; }
    const std::string& programFolder() const;

    // --- state shown by the panel ---
    CheckList& lvDFPath() { return m_paths; }
    CheckList& clbDFGroup() { return m_groups; }
    CheckList& lvDFRes() { return m_results; }
    const CheckList& lvDFRes() const { return m_results; }
    DuplicateFinderOptions& options() { return m_options; }
    const DuplicateFinderControls& controls() const { return m_controls; }
    bool searching() const { return m_searching; }
    // Files collected by the last search's step 1.
    int64_t FilesLoaded() const { return m_filesLoaded; }
    // Milliseconds of the last search: the walk, and the analysis stages.
    double walkMs() const { return m_walkMs; }
    const ScanTimes& scanTimes() const { return m_scanTimes; }

    // --- the tool contract ---
    bool busy() const override { return m_searching || m_acting; }
    void stop() override;
    // "Duplicate clean": shows the panel, then refills the group list.
    void open(const std::function<void()>& showPanel) override;
    void setChangeCallback(std::function<void()> callback) { m_changed = std::move(callback); }
    // How "Manage group" shows the group dialog modally (the window sets it).
    void setGroupDialog(std::function<void()> showDialog) { m_groupDialog = std::move(showDialog); }

    // --- handlers ---
    // Refills the group list from "\config\dfext.ini", every group checked.
    void FillGroup();
    // "Search": the whole search, from the set-up to the end texts. A platform
    // error after the lock ends it with the panel unlocked and goes on to the caller.
    void btnDFSearchClick();
    // "Stop": stops the walk; the analysis of what was collected still runs.
    void btnDFStopClick();
    // "Add path", "Remove path", "Clear list".
    void sBitBtn9Click();
    void sBitBtn10Click();
    void sBitBtn11Click();
    // "Manage group": the group dialog, then FillGroup.
    void sBitBtn12Click();
    // "Copy to...", "Move to...", "Delete".
    void btnDFCopyClick();
    void btnDFMoveClick();
    void btnDFDeleteClick();
    // Double click: opens the highlighted row's file.
    void lvDFResDblClick();

    // --- events of dfSearcher ---
    void dfSearcherFindFile(TSearchFiles& sender, const std::string& path);
    void dfSearcherAbort(TSearchFiles& sender);
    void dfSearcherProgress(TSearchFiles& sender);

    // The file a result row names: its folder, a backslash and its name.
    std::string rowFile(size_t row) const;

private:
    void notify();
    void lock(bool locked);
    // The wildcards of the checked groups, in order; false when no group is checked.
    std::vector<std::string> checkedWildcards();
    void setUpSearcher();
    void collect();
    void analyse();
    void fillDuplicateList(const std::vector<DuplicateRow>& rows);
    void transfer(int mode);

    Environment& m_env;
    Host& m_host;
    MainState& m_state;

    CheckList m_paths;
    CheckList m_groups;
    CheckList m_results;
    DuplicateFinderOptions m_options;
    DuplicateFinderControls m_controls;
    bool m_searching = false;
    bool m_acting = false;
    int64_t m_filesLoaded = 0;
    double m_walkMs = 0;
    ScanTimes m_scanTimes;
    std::function<void()> m_changed;
    std::function<void()> m_groupDialog;

    // Held during one search only: the work list of step 1 and where the current
    // root folder lies on the host, so that each file's host path is its root's
    // plus the names the walk met (no resolution per file).
    std::vector<CollectedFile> m_workList;
    std::string m_rootWindows;
    std::string m_rootHost;
    std::string m_windowsFolder;
};

} // namespace tw
