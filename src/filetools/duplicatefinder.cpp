/*
 * Drives the duplicate finder panel: a checked list of search roots, a checked list of wildcard
 * groups read from the group file, and a result list with copy, move and delete actions. A search
 * first sets up the shared TSearchFiles from the options. It then walks each checked root on the
 * window thread while dfSearcherFindFile collects a work list, and hands that list to a
 * DuplicateScan on a worker thread while the window thread pumps events and shows progress. The
 * rows found fill the result list. Actions walk the checked result rows under an ActionLock, and
 * m_searching and m_acting stop a second search or action from starting while events are pumped.
 */
#include "filetools/duplicatefinder.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <limits>
#include <mutex>
#include <thread>

#include "common/base/platformerror.h"
#include "common/base/sizetext.h"
#include "common/base/text.h"
#include "common/base/winpath.h"
#include "common/fs/filesystem.h"
#include "common/machine/environment.h"
#include "common/search/searchfiles.h"
#include "common/shell/removal.h"
#include "common/shell/shell.h"
#include "common/tool/host.h"
#include "common/tool/mainstate.h"
#include "config/checksettings.h"
#include "filetools/dfgroupfile.h"

namespace tw {
namespace {

std::vector<CheckListColumn> pathColumns()
{
    return {{"Path", 200, CellAlign::Left, true}};
}

std::vector<CheckListColumn> groupColumns()
{
    return {{"Group", 200, CellAlign::Left, true}};
}

// The zero-width "hash" and "real sized" columns hold the digest and the exact byte count beside
// the visible, formatted size.
std::vector<CheckListColumn> resultColumns()
{
    return {
        {"File name", 150, CellAlign::Left, true},
        {"Ext", 40, CellAlign::Left, false},
        {"Path", 200, CellAlign::Left, true},
        {"Size", 70, CellAlign::Right, false},
        {"hash", 0, CellAlign::Left, false},
        {"real sized", 0, CellAlign::Right, false},
    };
}

uint64_t unitFactor(SizeUnit unit)
{
    switch (unit) {
    case SizeUnit::Bytes:
        return 1;
    case SizeUnit::Kilobytes:
        return 1024;
    case SizeUnit::Megabytes:
        return 1048576;
    }
    // Reached only for a value outside the enum, which then counts as bytes.
    return 1;
}

// A bound in bytes: value times unit in 64-bit arithmetic; a product beyond the
// largest size stands for the largest size.
uint64_t boundBytes(int64_t value, SizeUnit unit)
{
    const uint64_t factor = unitFactor(unit);
    const uint64_t count = static_cast<uint64_t>(value);
    // Example: 5 megabytes gives 5 × 1048576 = 5242880. A count above max/factor would overflow,
    // so it saturates instead. Callers pass only positive values, so the cast keeps the number.
    if (count > std::numeric_limits<uint64_t>::max() / factor)
        return std::numeric_limits<uint64_t>::max();
    return count * factor;
}

std::string decimalOf(uint64_t value)
{
    // Values above the signed maximum are clamped, so decimal never receives a negative number.
    return decimal(static_cast<int64_t>(std::min<uint64_t>(value, std::numeric_limits<int64_t>::max())));
}

} // namespace

DuplicateFinder::DuplicateFinder(Environment& env, Host& host, MainState& state)
    : m_env(env), m_host(host), m_state(state), m_paths(pathColumns()), m_groups(groupColumns()),
      m_results(resultColumns())
{
    // The searcher belongs to MainState, not to this object, so the destructor clears these
    // callbacks again. System files start excluded, and the single empty mask stays until
    // setUpSearcher puts in the checked wildcards.
    TSearchFiles& searcher = m_state.dfSearcher;
    searcher.FileParams.SearchTypes = {stAttribute, stFileMask};
    searcher.FileParams.Attributes.setFlag(FileAttribute::System, tsMustBeUnSet);
    searcher.FileParams.FileMasks = {""};
    searcher.OnFindFile = [this](TSearchFiles& sender, const std::string& path) { dfSearcherFindFile(sender, path); };
    searcher.OnAbort = [this](TSearchFiles& sender) { dfSearcherAbort(sender); };
    searcher.OnProgress = [this](TSearchFiles& sender) { dfSearcherProgress(sender); };
}

DuplicateFinder::~DuplicateFinder()
{
    TSearchFiles& searcher = m_state.dfSearcher;
    searcher.OnFindFile = nullptr;
    searcher.OnAbort = nullptr;
    searcher.OnProgress = nullptr;
}

const std::string& DuplicateFinder::programFolder() const
{
    return m_state.ProgramFolder;
}

void DuplicateFinder::notify()
{
    // The change callback is optional, and nothing is called while none is set.
    if (m_changed)
        m_changed();
}

void DuplicateFinder::stop()
{
    // Acts only during a search, and the stop button's own enabled check still applies.
    if (m_searching)
        btnDFStopClick();
}

void DuplicateFinder::open(const std::function<void()>& showPanel)
{
    if (showPanel)
        showPanel();
    FillGroup();
}

// ---------------------------------------------------------------- groups

void DuplicateFinder::FillGroup()
{
    // A new DFGroupFile is read each time, so the list shows edits made in the group dialog. Every
    // group starts checked, and earlier checks are lost on a refill.
    DFGroupFile file(m_env, m_state.ProgramFolder);
    file.ensure();
    m_groups.clear();
    if (file.exists()) {
        for (const std::string& group : file.groups())
            m_groups.setChecked(m_groups.append({GroupListItem(group, file.wildcards(group))}), true);
    }
    notify();
}

void DuplicateFinder::sBitBtn12Click()
{
    // The page-control flag is false while a search runs, so the group file cannot change during a
    // walk.
    if (!m_controls.sPageControl1)
        return;
    if (m_groupDialog)
        m_groupDialog();
    FillGroup();
}

std::vector<std::string> DuplicateFinder::checkedWildcards()
{
    DFGroupFile file(m_env, m_state.ProgramFolder);
    file.ensure();
    const std::vector<std::string> sections = file.groups();
    std::vector<std::string> wildcards;
    // Item j of the list stands for the j-th section of the file.
    for (size_t item = 0; item < m_groups.rowCount() && item < sections.size(); ++item) {
        if (!m_groups.checked(item))
            continue;
        for (std::string& wildcard : file.wildcards(sections[item]))
            wildcards.push_back(std::move(wildcard));
    }
    return wildcards;
}

// ---------------------------------------------------------------- folder list

void DuplicateFinder::sBitBtn9Click()
{
    if (!m_controls.sPageControl1)
        return;
    const std::optional<std::string> picked = m_host.pickFolder("Select a folder to search");
    if (!picked)
        return;
    // The list is kept in alphabetical order (letter case ignored); the new entry
    // goes after entries that sort equal, and it is the one checked.
    struct Entry {
        std::string path;
        bool checked;
    };
    std::vector<Entry> entries;
    for (size_t row = 0; row < m_paths.rowCount(); ++row)
        entries.push_back({std::string(m_paths.cell(row, 0)), m_paths.checked(row)});
    const auto place = std::upper_bound(entries.begin(), entries.end(), *picked, [](const std::string& path, const Entry& e) {
        return compareIgnoreCase(path, e.path) < 0;
    });
    // Example: with "C:\a" and "C:\c", picking "C:\B" gives index 1, between them.
    const size_t newRow = static_cast<size_t>(place - entries.begin());
    entries.insert(place, {*picked, true});
    // Rebuilt from entries, so the earlier check states survive the insertion.
    m_paths.clear();
    for (const Entry& entry : entries)
        m_paths.setChecked(m_paths.append({entry.path}), entry.checked);
    m_paths.setSelectedRow(newRow);
    notify();
}

void DuplicateFinder::sBitBtn10Click()
{
    if (!m_controls.sPageControl1)
        return;
    const std::optional<size_t> selected = m_paths.selectedRow();
    // A selection past the end is ignored.
    if (!selected || *selected >= m_paths.rowCount())
        return;
    m_paths.remove(*selected);
    m_paths.setSelectedRow(std::nullopt);
    notify();
}

void DuplicateFinder::sBitBtn11Click()
{
    if (!m_controls.sPageControl1)
        return;
    m_paths.clear();
    notify();
}

// ---------------------------------------------------------------- search

void DuplicateFinder::lock(bool locked)
{
    // Each command is set opposite to the stop button, which is enabled only while locked.
    m_controls.sPageControl1 = !locked;
    m_controls.sPageControl2 = !locked;
    m_controls.btnDFSearch = !locked;
    m_controls.btnDFCopy = !locked;
    m_controls.btnDFMove = !locked;
    m_controls.btnDFDelete = !locked;
    m_controls.btnDFStop = locked;
    m_paths.setEnabled(!locked);
    m_groups.setEnabled(!locked);
    m_host.setNavigationEnabled(!locked);
    m_host.setAnimationActive(locked);
    notify();
}

void DuplicateFinder::setUpSearcher()
{
    TSearchFiles& searcher = m_state.dfSearcher;
    searcher.DirOption = m_options.sCheckBox2 ? doIncludeSubDirs : doExcludeSubDirs;
    // "Include Hidden folders and files" checked keeps hidden files out; the
    // folder filter gets the same states and never limits the walk.
    const TAttrFlagKind hidden = m_options.sCheckBox3 ? tsMustBeUnSet : tsDontCare;
    // sCheckBox1 both keeps system-attribute files out here and turns on the Windows folder test
    // in dfSearcherFindFile.
    const TAttrFlagKind system = m_options.sCheckBox1 ? tsMustBeUnSet : tsDontCare;
    for (TSearchParams* params : {&searcher.FileParams, &searcher.DirParams}) {
        params->Attributes.setFlag(FileAttribute::Hidden, hidden);
        params->Attributes.setFlag(FileAttribute::System, system);
    }
    TSearchParams& files = searcher.FileParams;
    // A size of zero or less turns that bound off, rather than limiting files to zero bytes.
    files.SearchTypes.set(stMinSize, m_options.fSizeMinEdit > 0);
    files.MinSize = m_options.fSizeMinEdit > 0 ? boundBytes(m_options.fSizeMinEdit, m_options.fSizeMinCB) : 0;
    files.SearchTypes.set(stMaxSize, m_options.fSizeMaxEdit > 0);
    files.MaxSize = m_options.fSizeMaxEdit > 0 ? boundBytes(m_options.fSizeMaxEdit, m_options.fSizeMaxCB) : 0;
    files.FileMasks = checkedWildcards();
}

void DuplicateFinder::btnDFSearchClick()
{
    // m_searching prevents re-entry, since pumpEvents during the walk can deliver another click.
    if (!m_controls.btnDFSearch || m_searching)
        return;
    // The old results are cleared before the check below, so a refused search still leaves the
    // list empty.
    m_results.clear();
    m_filesLoaded = 0;
    notify();

    bool anyGroup = false;
    for (size_t item = 0; item < m_groups.rowCount(); ++item)
        anyGroup = anyGroup || m_groups.checked(item);
    if (m_paths.empty() || !anyGroup) {
        m_host.messageBox(MessageKind::Information, "Please enter a path and select file group", MessageButtons::Ok);
        return;
    }
    setUpSearcher();
    // Read once per search for the Windows folder test applied to each found file.
    m_windowsFolder = ExcludeTrailingBackslash(m_env.shell().GetWindowsDirectory());

    m_searching = true;
    lock(true);
    m_state.SearchStopped = false;
    m_workList.clear();

    // A failure in the walk is kept, so analyse still runs over what was collected and the
    // controls get unlocked. Only the first failure is rethrown, after the status is shown.
    std::exception_ptr failure;
    const auto walkStart = std::chrono::steady_clock::now();
    try {
        collect();
    } catch (...) {
        failure = std::current_exception();
    }
    m_walkMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - walkStart).count();
    try {
        analyse();
    } catch (...) {
        if (!failure)
            failure = std::current_exception();
    }
    // Assigning a new empty vector releases the list's storage, which clear would keep.
    m_workList = {};
    m_searching = false;
    lock(false);

    const std::string count = "    " + decimalOf(m_results.rowCount()) + " duplicate found";
    m_host.setStatusText(StatusPanel::State, m_state.SearchStopped ? "Canceled by user" : "Search done");
    m_host.setStatusText(StatusPanel::Details, count);
    m_host.repaintStatusBar();
    // Rethrown only after unlocking, so the panel is usable again when the caller reports the
    // error.
    if (failure)
        std::rethrow_exception(failure);
    if (!m_state.SearchStopped)
        m_host.messageBox(MessageKind::Information, "Complete.", MessageButtons::Ok);
}

void DuplicateFinder::collect()
{
    const FileSystem& fileSystem = m_env.fileSystem();
    // Once stopped, the remaining roots are skipped without being walked.
    for (size_t row = 0; row < m_paths.rowCount(); ++row) {
        if (!m_paths.checked(row) || m_state.SearchStopped)
            continue;
        const std::string root(m_paths.cell(row, 0));
        if (!fileSystem.DirectoryExists(root))
            continue;
        const std::optional<std::filesystem::path> host = fileSystem.hostPath(root);
        if (!host)
            continue;
        // Both roots end in their separator, so a found path's remainder can be appended to the
        // host root directly.
        m_rootWindows = IncludeTrailingBackslash(root);
        m_rootHost = host->string();
        if (m_rootHost.empty() || m_rootHost.back() != '/')
            m_rootHost += '/';
        m_state.dfSearcher.RootDirectory = root;
        m_host.setStatusText(StatusPanel::State, "Searching for duplicate");
        // RunSearch calls dfSearcherFindFile on this thread for each match, and that fills
        // m_workList.
        m_state.dfSearcher.RunSearch();
    }
}

void DuplicateFinder::dfSearcherFindFile(TSearchFiles& sender, const std::string& path)
{
    const uint64_t size = sender.FindData.size;
    // The Windows folder test looks for the folder's path anywhere in the file's
    // path, letter case included.
    const bool protectedPath = m_options.sCheckBox1 && path.find(m_windowsFolder) != std::string::npos;
    // Empty files are collected only when sCheckBox4 is set.
    if (!protectedPath && (m_options.sCheckBox4 || size != 0)) {
        std::string hostPath;
        // Example: root "C:\data\" mapped to "/host/data/" turns "C:\data\sub\a.txt" into
        // "/host/data/sub/a.txt". Backslashes are replaced only in the appended part.
        if (path.size() > m_rootWindows.size() && path.compare(0, m_rootWindows.size(), m_rootWindows) == 0) {
            // The walk met these names on the host as they are: only the separators differ.
            hostPath = m_rootHost;
            hostPath.append(path, m_rootWindows.size());
            std::replace(hostPath.begin() + static_cast<std::ptrdiff_t>(m_rootHost.size()), hostPath.end(), '\\', '/');
        } else if (const auto resolved = m_env.fileSystem().hostPath(path)) {
            hostPath = resolved->string();
        }
        m_workList.push_back({path, std::move(hostPath), size});
        ++m_filesLoaded;
    }
    // Updated for every found file, including a skipped one, while the count covers only the files
    // accepted.
    m_host.setStatusText(StatusPanel::Details, "Step 1 of 4 -   " + decimal(m_filesLoaded) + " files loaded");
}

void DuplicateFinder::dfSearcherAbort(TSearchFiles&)
{
    m_host.setStatusText(StatusPanel::State, "Canceled by user...");
    m_host.setAnimationActive(false);
    m_host.setStatusText(StatusPanel::Details, "");
}

void DuplicateFinder::dfSearcherProgress(TSearchFiles&)
{
    // Lets window messages, such as the stop click, run during the walk.
    m_host.pumpEvents();
}

void DuplicateFinder::btnDFStopClick()
{
    if (!m_controls.btnDFStop)
        return;
    // SearchStopped also makes collect skip the remaining roots and the status read "Canceled by
    // user".
    m_state.dfSearcher.AbortSearch();
    m_state.SearchStopped = true;
}

void DuplicateFinder::analyse()
{
    // The worker updates the counters in progress, and this thread reads them between waits to
    // build the status text.
    ScanProgress progress;
    std::vector<DuplicateRow> rows;
    if (!m_workList.empty()) {
        // The analysis runs on worker threads while this, the window thread, keeps
        // processing messages and showing the progress.
        DuplicateScan scan;
        std::mutex mutex;
        std::condition_variable finished;
        bool done = false;
        std::exception_ptr failure;
        // Everything is captured by reference; the join below keeps these locals alive until the
        // worker ends.
        std::thread worker([&] {
            try {
                rows = scan.run(m_workList, progress);
            } catch (...) {
                failure = std::current_exception();
            }
            // done is set under the mutex, so the wait below cannot miss the notification.
            const std::lock_guard guard(mutex);
            done = true;
            finished.notify_all();
        });
        for (;;) {
            {
                std::unique_lock guard(mutex);
                // Waits at most 20 ms before refreshing the status and pumping events, so the
                // window stays responsive during a long scan.
                if (finished.wait_for(guard, std::chrono::milliseconds(20), [&] { return done; }))
                    break;
            }
            // Step 2 counts narrowed files out of all loaded files; step 3 counts compared files
            // out of the candidates left.
            if (progress.step == 2)
                m_host.setStatusText(StatusPanel::Details, "Step 2 of 4 -   " + decimalOf(progress.narrowed) +
                                                               " files from " + decimal(m_filesLoaded) + " analized");
            else
                m_host.setStatusText(StatusPanel::Details, "Step 3 of 4 -   " + decimalOf(progress.compared) +
                                                               " files from " + decimalOf(progress.candidates) +
                                                               " analized");
            m_host.pumpEvents();
        }
        // Joined before any failure is rethrown, so no thread is left holding references into this
        // frame.
        worker.join();
        m_scanTimes = scan.times();
        if (failure)
            std::rethrow_exception(failure);
    } else {
        // With nothing collected, no scan runs and the times are reset.
        m_scanTimes = {};
    }
    m_host.setStatusText(StatusPanel::Details, "Step 4 of 4 -   " + decimalOf(rows.size()) + " files from " +
                                                   decimalOf(progress.candidates) + " analized");
    fillDuplicateList(rows);
}

void DuplicateFinder::fillDuplicateList(const std::vector<DuplicateRow>& rows)
{
    // Tens of thousands of rows take the window thread a while: the window gets
    // a turn every FillRowsPerTurn rows (a few milliseconds of work).
    constexpr size_t FillRowsPerTurn = 1024;
    size_t sinceTurn = 0;
    for (const DuplicateRow& row : rows) {
        // Example: 3000 rows pump events after rows 1024 and 2048.
        if (++sinceTurn == FillRowsPerTurn) {
            sinceTurn = 0;
            m_host.pumpEvents();
        }
        const std::string_view name = ExtractFileName(row.path);
        // The extension starts at the last dot, dot included: "a.tar.gz" gives ".gz", and a name
        // without a dot gives an empty extension.
        const size_t dot = name.rfind('.');
        const std::string_view ext = dot == std::string_view::npos ? std::string_view() : name.substr(dot);
        // The exact byte count goes to the hidden column, and the formatted size to the visible
        // one.
        const std::string size = decimalOf(row.size);
        m_results.append({std::string(name), std::string(ext), std::string(ExtractFileDir(row.path)),
                          SizeText(static_cast<int64_t>(std::min<uint64_t>(row.size, std::numeric_limits<int64_t>::max()))),
                          row.digest, size});
    }
    notify();
}

// ---------------------------------------------------------------- actions

std::string DuplicateFinder::rowFile(size_t row) const
{
    // A drive root already ends with its backslash.
    return IncludeTrailingBackslash(m_results.cell(row, PathColumn)) + std::string(m_results.cell(row, NameColumn));
}

namespace {

// Locks the result list and the commands that change it while an action walks
// the list and lets window messages run; restores them at the end, also after
// an exception.
class ActionLock {
public:
    // Saves the control states, disables each command that alters the results and marks an action
    // as running. The destructor restores the saved states.
    ActionLock(DuplicateFinderControls& controls, CheckList& results, bool& acting, std::function<void()> notify)
        : m_controls(controls), m_saved(controls), m_results(results), m_acting(acting), m_notify(std::move(notify))
    {
        m_acting = true;
        m_controls.btnDFSearch = m_controls.btnDFCopy = m_controls.btnDFMove = m_controls.btnDFDelete = false;
        m_controls.lvDFRes = false;
        m_results.setEnabled(false);
        m_notify();
    }
    ~ActionLock()
    {
        // Restoring the saved copy returns each flag to its state before the action, also when an
        // exception left the block.
        m_controls = m_saved;
        // The list is enabled again only if it was enabled before the action.
        m_results.setEnabled(m_controls.lvDFRes);
        m_acting = false;
        m_notify();
    }
    ActionLock(const ActionLock&) = delete;
    ActionLock& operator=(const ActionLock&) = delete;

private:
    DuplicateFinderControls& m_controls;
    DuplicateFinderControls m_saved;
    CheckList& m_results;
    bool& m_acting;
    std::function<void()> m_notify;
};

} // namespace

void DuplicateFinder::transfer(int mode)
{
    const std::optional<std::string> folder = m_host.pickFolder("Select a folder");
    // A cancelled pick, or a folder that does not exist, ends the action without a message.
    if (!folder || !m_env.fileSystem().DirectoryExists(*folder))
        return;
    m_host.pumpEvents();
    {
        const ActionLock lock(m_controls, m_results, m_acting, [this] { notify(); });
        // Rows are walked from last to first, with events pumped before each file; the lock keeps
        // those events from starting another action.
        for (size_t row = m_results.rowCount(); row-- > 0;) {
            if (!m_results.checked(row))
                continue;
            try {
                m_host.pumpEvents();
                // The int is cast back to RemoveMode; copy and move pass their own enum values.
                if (RunFileOperation(m_env.shell(), rowFile(row), *folder, static_cast<RemoveMode>(mode)))
                    m_host.pumpEvents();
            } catch (const std::exception&) {
                // One file's failure is skipped; the next row follows.
            }
        }
    }
    m_host.messageBox(MessageKind::Information, "Complete.", MessageButtons::Ok);
}

void DuplicateFinder::btnDFCopyClick()
{
    // m_acting stops a click delivered by pumpEvents during an action from starting another one.
    if (m_controls.btnDFCopy && !m_acting)
        transfer(static_cast<int>(RemoveMode::CopyToFolder));
}

void DuplicateFinder::btnDFMoveClick()
{
    if (m_controls.btnDFMove && !m_acting)
        transfer(static_cast<int>(RemoveMode::MoveToFolder));
}

void DuplicateFinder::btnDFDeleteClick()
{
    if (!m_controls.btnDFDelete || m_acting)
        return;
    if (m_host.messageBox(MessageKind::Confirmation, "Delete files?", MessageButtons::YesNo) != MessageAnswer::Yes)
        return;
    // The delete follows the configured removal method and folder.
    const int32_t method = GetRemoveMethod(m_env, m_state.ProgramFolder);
    const std::string folder = GetRemoveFolder(m_env, m_state.ProgramFolder);
    // The removal folder is made again when it was deleted since the start.
    EnsureConfigFolders(m_env, m_state.ProgramFolder);
    m_host.pumpEvents();
    {
        const ActionLock lock(m_controls, m_results, m_acting, [this] { notify(); });
        for (size_t row = m_results.rowCount(); row-- > 0;) {
            if (!m_results.checked(row))
                continue;
            try {
                m_host.pumpEvents();
                RunFileOperation(m_env.shell(), rowFile(row), folder, static_cast<RemoveMode>(method));
            } catch (const std::exception&) {
                // One file's failure is skipped; its row goes all the same.
            }
        }
        // Removing from the bottom up keeps every lower index pointing at the same row.
        for (size_t row = m_results.rowCount(); row-- > 0;) {
            if (m_results.checked(row))
                m_results.remove(row);
        }
    }
    m_host.messageBox(MessageKind::Information, "Complete.", MessageButtons::Ok);
}

void DuplicateFinder::lvDFResDblClick()
{
    const std::optional<size_t> row = m_results.selectedRow();
    // A selection past the end is ignored.
    if (!row || *row >= m_results.rowCount())
        return;
    // Opens the file through the shell, with the program associated with it.
    m_env.shell().ShellExecuteOpen(rowFile(*row));
}

} // namespace tw
