/*
 * Runs the registry search on a worker thread and removes the checked findings on the window
 * thread. Search builds a TCleanThread whose sinks do nothing themselves: each one posts its work
 * to the window through Host::post, and that work runs only while the shared m_alive flag is still
 * true. The worker's end sink reaches workerEnded, which joins and drops the worker and restores
 * the buttons. Delete reads the checked rows and first writes a .reg backup of every key and value
 * it will remove. Only then does it delete them, mark the deleted ones "Fixed" and drop every
 * checked row.
 */
#include "system/registrycleaner.h"

#include <ctime>
#include <map>

#include "common/base/atomicfile.h"
#include "common/base/platformerror.h"
#include "common/base/text.h"
#include "common/base/winpath.h"
#include "common/fs/filesystem.h"
#include "common/machine/environment.h"
#include "common/registry/regfile.h"
#include "common/registry/registry.h"
#include "common/tool/host.h"
#include "common/tool/mainstate.h"
#include "config/checksettings.h"
#include "config/configpaths.h"

namespace tw {
namespace {

constexpr std::string_view Searching = "Searching. Please wait...";

// The fifth column, "value name", has width 0. It holds the value to delete for a finding outside
// HKCR.
std::vector<CheckListColumn> columns()
{
    return {
        {"Error type", 130, CellAlign::Left, false},
        {"Value", 200, CellAlign::Left, true},
        {"Parameter", 70, CellAlign::Left, false},
        {"Key", 250, CellAlign::Left, false},
        {"value name", 0, CellAlign::Left, false},
    };
}

// Gives the full root names that head the blocks of a .reg file. Any other root gives an empty
// name.
std::string rootName(RegRoot root)
{
    switch (root) {
    case RegRoot::ClassesRoot: return "HKEY_CLASSES_ROOT";
    case RegRoot::LocalMachine: return "HKEY_LOCAL_MACHINE";
    case RegRoot::CurrentUser: return "HKEY_CURRENT_USER";
    }
    return {};
}

// The key with everything below it, as regedit exports a branch.
void exportTree(Registry& registry, RegRoot root, const std::string& path, std::vector<RegFileKey>& out)
{
    // A key that cannot be opened adds no block, and nor does anything below it.
    const std::optional<RegKey> key = registry.openKey(root, path);
    if (!key)
        return;
    // Drops a leading backslash, so the scan's "\SOFTWARE" becomes "HKEY_LOCAL_MACHINE\SOFTWARE".
    // Each parent's block goes out before its children's blocks, and values that cannot be read
    // are left out.
    RegFileKey block{rootName(root) + "\\" + std::string(path.substr(path.starts_with("\\") ? 1 : 0)), {}};
    for (const std::string& name : key->valueNames())
        if (const std::optional<RegValue> value = key->readValue(name))
            block.values.push_back({name, value->type, value->data});
    out.push_back(std::move(block));
    // A link key is written with its own values, but it is not followed, so its target's tree is
    // not copied.
    if (key->isLink())
        return;
    for (const std::string& name : key->subkeyNames())
        if (!name.empty())
            exportTree(registry, root, path + "\\" + name, out);
}

// Gives the local time as eight date digits, a dash and six time digits. It makes backup names
// that sort by time. localtime_r is the POSIX form.
std::string timestamp()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
    return text;
}

} // namespace

TCleanThread::TCleanThread(Environment& env, Sinks sinks) : m_env(env), m_sinks(std::move(sinks)) {}

TCleanThread::~TCleanThread()
{
    // Clearing Running makes the scan stop at its next poll, so the Join below does not wait out a
    // whole search.
    Running = 0;
    // A window that runs posted work at once ends the worker from inside its own
    // end step; the thread then only has to return.
    if (m_thread.joinable() && m_thread.get_id() == std::this_thread::get_id())
        m_thread.detach();
    Join();
}

void TCleanThread::Start()
{
    Running = 1;
    // Running is set before the thread exists (see the header), so a Stop that comes before
    // Execute begins still holds.
    m_thread = std::thread([this] { Execute(); });
}

void TCleanThread::RunHere()
{
    Running = 1;
    Execute();
}

void TCleanThread::Join()
{
    // Joining the calling thread itself would be an error, so in that case it returns without
    // waiting.
    if (m_thread.joinable() && m_thread.get_id() != std::this_thread::get_id())
        m_thread.join();
}

// Three passes run in order, each after a status text. HKCR is walked only one level deep: the
// extension keys are at its top. HKLM\SOFTWARE and HKCU\SOFTWARE are walked all the way down.
void TCleanThread::Execute()
{
    // No exception leaves the worker: whatever ends the walk early, the end step
    // still reaches the window, which would otherwise stay locked.
    try {
        RegistryScan scan(m_env, Running, m_sinks.row);
        if (ScanClassesRoot == 1) {
            m_sinks.status(std::string(Searching));
            scan.ScanKeyTree(RegRoot::ClassesRoot, "", false);
        }
        if (ScanSoftware == 1) {
            m_sinks.status(std::string(Searching));
            scan.ScanKeyTree(RegRoot::LocalMachine, "\\SOFTWARE", true);
        }
        if (ScanSoftware == 1) {
            m_sinks.status(std::string(Searching));
            scan.ScanKeyTree(RegRoot::CurrentUser, "\\SOFTWARE", true);
        }
    } catch (const std::exception&) {
    }
    // Running is cleared before end is called, so the window never sees an ended worker that still
    // says it is running.
    Running = 0;
    m_sinks.end();
}

RegistryCleaner::RegistryCleaner(Environment& env, Host& host, MainState& state)
    : m_env(env), m_host(host), m_state(state), m_rows(columns())
{
}

RegistryCleaner::~RegistryCleaner()
{
    *m_alive = false;
    // Clearing the flag first makes any work that the worker already posted do nothing. Destroying
    // the worker then clears Running and joins its thread.
    m_worker.reset();  // stops and joins
}

void RegistryCleaner::notify()
{
    if (m_changed)
        m_changed();
}

void RegistryCleaner::stop()
{
    if (m_worker)
        m_worker->Running = 0;
}

void RegistryCleaner::joinWorker()
{
    if (m_worker)
        m_worker->Join();
}

void RegistryCleaner::sSpeedButton5Click(const std::function<void()>& showPanel)
{
    if (showPanel)
        showPanel();
    m_host.setStatusText(StatusPanel::Details, "");
}

void RegistryCleaner::sBitBtn22Click()
{
    // Ignored while Search is disabled, while a search is running, or while a Delete is in
    // progress.
    if (!m_controls.sBitBtn22 || m_worker || m_deleting)
        return;
    m_host.setAnimationActive(true);
    m_host.setNavigationEnabled(false);
    m_rows.clear();
    m_controls.sBitBtn22 = false;
    m_controls.sBitBtn24 = true;
    // Delete would act on a list the search is still filling; it gets its state
    // back at the end.
    m_deleteBeforeSearch = m_controls.sBitBtn23;
    m_controls.sBitBtn23 = false;
    notify();

    // The posted work holds only a weak reference. A flag that has expired or been set false means
    // the tool is gone, and `this` is never touched then.
    std::weak_ptr<bool> alive = m_alive;
    TCleanThread::Sinks sinks;
    // The sinks are called on the worker thread. Each finding becomes a row that starts checked,
    // and rows appear in the order the scan found them.
    sinks.row = [this, alive](RegistryFinding finding) {
        m_host.post([this, alive, finding = std::move(finding)] {
            if (alive.expired() || !*alive.lock())
                return;
            const size_t row = m_rows.append(
                {finding.errorType, finding.value, finding.parameter, finding.key, finding.valueName});
            m_rows.setChecked(row, true);
        });
    };
    sinks.status = [this, alive](std::string text) {
        m_host.post([this, alive, text = std::move(text)] {
            if (!alive.expired() && *alive.lock())
                m_host.setStatusText(StatusPanel::Details, text);
        });
    };
    sinks.end = [this, alive] {
        m_host.post([this, alive] {
            if (!alive.expired() && *alive.lock())
                workerEnded();
        });
    };
    m_worker = std::make_unique<TCleanThread>(m_env, std::move(sinks));
    m_worker->ScanClassesRoot = 1;
    m_worker->ScanSoftware = 1;
    m_worker->Start();
}

// Runs on the window thread after Execute has called end. Join then waits only for the thread to
// return from Execute.
void RegistryCleaner::workerEnded()
{
    m_host.setStatusText(StatusPanel::Details,
        "Searching complete! Founded " + decimal(static_cast<int64_t>(m_rows.rowCount())) + " trash keys.");
    m_worker->Join();
    m_worker.reset();
    m_controls.sBitBtn22 = true;
    m_controls.sBitBtn24 = false;
    // Delete is enabled when the search found rows. With none, it gets back the state it had
    // before Search.
    m_controls.sBitBtn23 = m_rows.rowCount() > 0 ? true : m_deleteBeforeSearch;
    m_host.setAnimationActive(false);
    m_host.setNavigationEnabled(true);
    notify();
}

void RegistryCleaner::sBitBtn24Click()
{
    // Only asks the worker to stop. Buttons and status return later, through the end sink and
    // workerEnded.
    if (!m_controls.sBitBtn24 || !m_worker)
        return;
    m_worker->Running = 0;
}

std::string RegistryCleaner::backupFolder()
{
    std::string folder;
    try {
        // If GetRemoveFolder throws PlatformError or gives an empty path, the fallback below is
        // used instead: DeletedFolder under ProgramFolder. The trailing backslash is removed so
        // that the "\registry-backup-" added later joins cleanly.
        folder = GetRemoveFolder(m_env, m_state.ProgramFolder);
    } catch (const PlatformError&) {
        folder.clear();
    }
    if (folder.empty())
        folder = ExcludeTrailingBackslash(m_state.ProgramFolder) + std::string(ConfigPath::DeletedFolder);
    return ExcludeTrailingBackslash(folder);
}

void RegistryCleaner::sBitBtn23Click()
{
    if (!m_controls.sBitBtn23 || m_worker || m_deleting)
        return;
    m_deleting = true;
    // Done's destructor runs on every way out, the backup-error return included. It clears
    // m_deleting, enables the rows again and notifies.
    struct Done {
        RegistryCleaner& self;
        ~Done()
        {
            self.m_deleting = false;
            self.m_rows.setEnabled(true);
            self.notify();
        }
    } done{*this};
    m_rows.setEnabled(false);
    notify();

    std::vector<size_t> rows;
    std::vector<RegDeletion> deletions;
    for (size_t row = 0; row < m_rows.rowCount(); ++row) {
        if (!m_rows.checked(row))
            continue;
        // Events are pumped before each checked row, so the window stays responsive while the rows
        // are read.
        m_host.pumpEvents();
        if (m_rowPause)
            m_rowPause();
        const std::optional<RegRoot> root = RootFromAbbreviation(m_rows.cell(row, ParameterColumn));
        // A row whose Parameter is not HKCR, HKLM or HKCU is skipped. The loop at the end still
        // removes it.
        if (!root)
            continue;
        rows.push_back(row);
        // A finding in HKCR is an empty extension key, so the whole key goes and no value name is
        // given. Elsewhere only the named value is deleted and the key stays.
        const bool classes = *root == RegRoot::ClassesRoot;
        deletions.push_back({*root, std::string(m_rows.cell(row, KeyColumn)),
            classes ? std::string() : std::string(m_rows.cell(row, ValueNameColumn)),
            classes ? DeleteKeyToo::Yes : DeleteKeyToo::No});
    }

    if (!deletions.empty()) {
        // What is about to go, written where the user can bring it back from.
        Registry& registry = m_env.registry();
        std::vector<RegFileKey> backup;
        std::map<std::pair<RegRoot, std::string>, size_t> blocks;
        // A deleted key is backed up with its whole tree. A deleted value is backed up only if it
        // can still be read. Values are grouped into one block per root and lower-cased key path,
        // so "\Software\X" and "\SOFTWARE\X" share a single block.
        for (const RegDeletion& deletion : deletions) {
            if (deletion.deleteKey == DeleteKeyToo::Yes) {
                exportTree(registry, deletion.root, deletion.keyPath, backup);
                continue;
            }
            const std::optional<RegKey> key = registry.openKey(deletion.root, deletion.keyPath);
            const std::optional<RegValue> value = key ? key->readValue(deletion.valueName) : std::nullopt;
            if (!value)
                continue;
            const auto id = std::make_pair(deletion.root, lowerCase(deletion.keyPath));
            auto block = blocks.find(id);
            if (block == blocks.end()) {
                const std::string path = deletion.keyPath.substr(deletion.keyPath.starts_with("\\") ? 1 : 0);
                backup.push_back({rootName(deletion.root) + "\\" + path, {}});
                block = blocks.emplace(id, backup.size() - 1).first;
            }
            backup[block->second].values.push_back({deletion.valueName, value->type, value->data});
        }
        const std::string folder = backupFolder();
        FileSystem& files = m_env.fileSystem();
        if (!files.DirectoryExists(folder))
            files.CreateDirectory(folder);
        std::string file = folder + "\\registry-backup-" + timestamp();
        // If the name is taken, the suffixes -2, -3 and so on are tried, each with a fresh
        // timestamp, until no .reg file has that name.
        for (int n = 2; files.FileExists(file + ".reg"); ++n)
            file = folder + "\\registry-backup-" + timestamp() + "-" + decimal(n);
        file += ".reg";
        std::string error;
        const std::optional<std::filesystem::path> host = files.hostPath(file);
        // The folder is checked again because the create above may have failed. A file with no
        // host path cannot be written either.
        if (!files.DirectoryExists(folder) || !host) {
            error = "the folder " + folder + " cannot be created.";
        } else if (!writeFileAtomically(*host, writeRegFile(backup), &error)) {
            error = file + ": " + error;
        }
        if (!error.empty()) {
            m_host.messageBox(MessageKind::Error,
                "Nothing was deleted: the backup of the registry entries could not be written (" + error + ")",
                MessageButtons::Ok);
            // Nothing has been deleted yet: every row stays, and m_lastBackup keeps the previous
            // backup.
            return;
        }
        m_lastBackup = file;

        // results is read by the same index as rows, because rows and deletions were filled
        // together, one entry each.
        const std::vector<bool> results = registry.deleteEntries(deletions);
        for (size_t i = 0; i < rows.size(); ++i)
            if (results[i])
                m_rows.setCell(rows[i], ErrorTypeColumn, "Fixed");
    }
    m_controls.sBitBtn23 = false;
    // Rows are removed from the back, so the indices still to be removed stay valid. A row whose
    // deletion failed still leaves, without "Fixed".
    for (size_t i = rows.size(); i-- > 0;)
        m_rows.remove(rows[i]);
    // Checked rows that named no known root still leave, as every checked row does.
    for (size_t row = m_rows.rowCount(); row-- > 0;)
        if (m_rows.checked(row))
            m_rows.remove(row);
    notify();
    // Shown even when nothing was checked and no backup was written.
    m_host.messageBox(MessageKind::Plain, "Cleaned!", MessageButtons::Ok);
    m_host.pumpEvents();
}

void RegistryCleaner::sBitBtn25Click()
{
    // The check changes for "Select All", "Unselect All" and "Invert All" work at any time, even
    // during a search. They only notify afterwards.
    m_rows.selectAll();
    notify();
}

void RegistryCleaner::sBitBtn26Click()
{
    m_rows.unselectAll();
    notify();
}

void RegistryCleaner::sBitBtn27Click()
{
    m_rows.invertAll();
    notify();
}

} // namespace tw
