/*
 * Lists files in a check list, either one at a time or through a folder search whose callbacks add
 * rows, and then overwrites and deletes the checked rows. Each row has a matching entry in
 * m_identities, recorded when the row was listed and handed to WipeFileContent and
 * DeleteWipedFile, so that only that listed file is written. The folder search uses the searcher
 * kept in MainState; its callbacks are installed here and cleared in the destructor. setLocked
 * disables the panel and navigation while a search or wipe runs, and notify reports every control
 * change to the registered callback.
 */
#include "filetools/filewiper.h"

#include <exception>

#include "common/base/winpath.h"
#include "common/fs/filesystem.h"
#include "common/machine/environment.h"
#include "common/search/searchfiles.h"
#include "common/tool/host.h"
#include "common/tool/mainstate.h"

namespace tw {
namespace {

std::vector<CheckListColumn> fileColumns()
{
    return {
        {"File name", 150, CellAlign::Left, false},
        {"Path", 250, CellAlign::Left, true},
        {"Status", 130, CellAlign::Left, false},
    };
}

} // namespace

FileWiper::FileWiper(Environment& env, Host& host, MainState& state)
    : m_env(env), m_host(host), m_state(state), m_files(fileColumns())
{
    // The searcher belongs to MainState, not to this object, so its handlers capture this and must
    // be removed before this object goes.
    TSearchFiles& searcher = m_state.fwSearcher;
    // "*.*" with the facility's matching: only names that hold a dot are listed.
    searcher.FileParams.SearchTypes = {stFileMask};
    searcher.FileParams.FileMasks = {"*.*"};
    searcher.DirOption = doIncludeSubDirs;
    searcher.OnBeginScanDir = [this](TSearchFiles& sender, const std::string& folder) {
        fwSearcherBeginScanDir(sender, folder);
    };
    searcher.OnFindFile = [this](TSearchFiles& sender, const std::string& path) { fwSearcherFindFile(sender, path); };
    searcher.OnProgress = [this](TSearchFiles& sender) { fwSearcherProgress(sender); };
}

FileWiper::~FileWiper()
{
    TSearchFiles& searcher = m_state.fwSearcher;
    // Cleared so the searcher, which lives on in MainState, never calls into a destroyed wiper.
    searcher.OnBeginScanDir = nullptr;
    searcher.OnFindFile = nullptr;
    searcher.OnProgress = nullptr;
}

void FileWiper::stop()
{
    // Only a search can be aborted; during a wipe nothing is done.
    if (m_searching)
        m_state.fwSearcher.AbortSearch();
}

void FileWiper::notify()
{
    if (m_changed)
        m_changed();
}

void FileWiper::setWipeHooks(RandomSource* random, std::function<void(const std::string&, int)> afterPass)
{
    m_random = random;
    m_afterPass = std::move(afterPass);
}

std::string FileWiper::StatusText(WipeOutcome outcome)
{
    // Wiped shows as Deleting and Missing as Waiting; any value outside the switch also falls back
    // to Waiting.
    switch (outcome) {
    case WipeOutcome::Wiped:
        return Deleting;
    case WipeOutcome::Missing:
        return Waiting;
    case WipeOutcome::Link:
        return "Link, not wiped";
    case WipeOutcome::NotAFile:
        return "Not a file";
    case WipeOutcome::Changed:
        return "Changed since listed";
    case WipeOutcome::HardLinked:
        return "Has other hard links";
    case WipeOutcome::ReadOnly:
        return "Read-only";
    case WipeOutcome::Locked:
        return "Locked";
    case WipeOutcome::Denied:
        return "Denied";
    case WipeOutcome::NoRandomData:
        return "No random data";
    case WipeOutcome::WriteFailed:
        return "Write failed";
    }
    return Waiting;
}

std::string FileWiper::rowFile(size_t row) const
{
    // Rebuilt from the Path and Name cells, e.g. "C:\Data" and "a.txt" give "C:\Data\a.txt"; the
    // backslash is added only where the folder lacks one.
    return IncludeTrailingBackslash(m_files.cell(row, PathColumn)) + std::string(m_files.cell(row, NameColumn));
}

void FileWiper::addRow(const std::string& path)
{
    // Taken before the row is appended; a file that cannot be identified gets a default identity
    // so m_identities stays as long as the row list.
    const std::optional<EntryIdentity> identity = IdentifyEntry(m_env.fileSystem(), path);
    m_files.append({std::string(ExtractFileName(path)), std::string(ExtractFileDir(path)), Waiting});
    m_identities.push_back(identity.value_or(EntryIdentity{}));
    m_controls.sBitBtn4 = true;
}

void FileWiper::removeRow(size_t row)
{
    m_files.remove(row);
    // Keeps the identities in step with the rows, index for index.
    m_identities.erase(m_identities.begin() + static_cast<std::ptrdiff_t>(row));
}

void FileWiper::setLocked(bool locked)
{
    m_controls.pnlFW = !locked;
    m_controls.sSpeedButton1 = !locked;
    m_files.setEnabled(!locked);
    m_host.setNavigationEnabled(!locked);
    // Unlocking enables Delete again, and Clear list only when rows remain.
    if (!locked) {
        m_controls.btnFWDelete = true;
        m_controls.sBitBtn4 = !m_files.empty();
    }
    notify();
}

// ---------------------------------------------------------------- choosing

void FileWiper::sSpeedButton1Click()
{
    if (!m_controls.sSpeedButton1 || busy())
        return;
    const std::optional<std::string> chosen = m_host.pickFileOrFolder("Select a file or folder");
    // A cancelled dialog changes nothing, not even the last chosen path.
    if (!chosen)
        return;
    m_lastChosen = *chosen;
    const FileSystem& fileSystem = m_env.fileSystem();
    // A single file becomes one row and enables Delete without a search.
    if (fileSystem.FileExists(*chosen)) {
        addRow(*chosen);
        m_controls.btnFWDelete = true;
        notify();
        return;
    }
    // A path that is neither a file nor a folder changes only the shown last path.
    if (!fileSystem.DirectoryExists(*chosen)) {
        notify();
        return;
    }

    // Set before the search so busy() is true and stop() can abort it.
    m_searching = true;
    setLocked(true);
    m_host.setAnimationActive(true);
    m_host.setStatusText(StatusPanel::State, "Searching for files...");
    m_host.repaintStatusBar();
    // Runs whether RunSearch returns or throws, so the panel is never left locked; an exception is
    // passed on after it.
    const auto finish = [this] {
        m_searching = false;
        setLocked(false);
        m_host.setAnimationActive(false);
        m_host.setStatusText(StatusPanel::State, "");
        m_host.setStatusText(StatusPanel::Details, "Complete...");
        m_host.repaintStatusBar();
    };
    try {
        m_state.fwSearcher.RootDirectory = *chosen;
        m_state.fwSearcher.RunSearch();
    } catch (...) {
        finish();
        throw;
    }
    finish();
}

void FileWiper::fwSearcherBeginScanDir(TSearchFiles&, const std::string& folder)
{
    m_host.setStatusText(StatusPanel::Details, "Searching in " + folder + "...");
}

void FileWiper::fwSearcherFindFile(TSearchFiles&, const std::string& path)
{
    try {
        addRow(path);
    } catch (const std::exception&) {
        // A row that cannot be added is left out; the search goes on.
    }
}

void FileWiper::fwSearcherProgress(TSearchFiles&)
{
    // Lets the window handle events while the search runs on this thread, which is how a stop
    // request can reach it.
    m_host.pumpEvents();
}

// ---------------------------------------------------------------- wipe

void FileWiper::btnFWDeleteClick()
{
    if (!m_controls.btnFWDelete || busy())
        return;
    if (m_host.messageBox(MessageKind::Warning, "Delete files? Deleted files can not be restored!",
                          MessageButtons::OkCancel) != MessageAnswer::Ok)
        return;
    m_wiping = true;
    setLocked(true);

    FileSystem& fileSystem = m_env.fileSystem();
    bool reachedCopyOnWrite = false;
    // From the last row to the first, so that a removed row does not move the rows still to come.
    for (size_t row = m_files.rowCount(); row-- > 0;) {
        if (!m_files.checked(row))
            continue;
        try {
            const std::string file = rowFile(row);
            // Copied because removeRow may erase it later in this pass.
            const EntryIdentity chosen = m_identities[row];
            const std::optional<uint32_t> attributes = fileSystem.GetFileAttributes(file);
            // A vanished file or a folder keeps its row and its old status.
            if (!attributes || (*attributes & FileAttribute::Directory)) {
                // Nothing to wipe and nothing to delete: the row stays as it is.
                continue;
            }
            m_files.setCell(row, StatusColumn, Deleting);
            WipeOptions options;
            options.random = m_random;
            if (m_afterPass)
                options.afterPass = [this, &file](int pass) { m_afterPass(file, pass); };
            const WipeResult result = WipeFileContent(fileSystem, file, chosen, options);
            if (result.outcome != WipeOutcome::Wiped) {
                // Not overwritten, or not completely: the file is not deleted, so the
                // row stays and says why.
                m_files.setCell(row, StatusColumn, StatusText(result.outcome));
                continue;
            }
            // The note is shown if any wiped file reported copy-on-write, or always when the test
            // setting assumes it.
            reachedCopyOnWrite = reachedCopyOnWrite || result.copyOnWrite || m_assumeCopyOnWrite;
            // If the delete fails, the row stays with the status Deleting.
            if (DeleteWipedFile(fileSystem, file, chosen))
                removeRow(row);
        } catch (const std::exception&) {
            // One file's failure keeps its row; the loop goes on with the next.
        }
    }

    m_wiping = false;
    setLocked(false);
    if (reachedCopyOnWrite)
        m_host.setStatusText(StatusPanel::Details, CopyOnWriteNote);
    // Shown after every run, whatever became of the single files.
    m_host.messageBox(MessageKind::Plain, "Complete.", MessageButtons::Ok);
}

void FileWiper::sBitBtn4Click()
{
    if (!m_controls.sBitBtn4 || busy())
        return;
    // Rows and identities are cleared together so that they stay aligned.
    m_files.clear();
    m_identities.clear();
    m_controls.btnFWDelete = false;
    m_controls.sBitBtn4 = false;
    notify();
}

} // namespace tw
