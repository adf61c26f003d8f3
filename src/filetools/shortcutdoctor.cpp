/*
 * Runs the shortcut doctor panel: a place list whose row 0 stands for the desktop alone, a search
 * of the checked places for .lnk files whose target file is missing, and deletion of the checked
 * results. The search runs synchronously through the searcher shared in MainState, whose
 * callbacks, set in the constructor, report progress to the host and append findings to the result
 * list. During a search or a deletion events are pumped, so Stop and other clicks can arrive
 * meanwhile; setLocked and busy() keep a handler from starting a second operation. Changes to the
 * lists or to control states end with notify so the panel can redraw.
 */
#include "filetools/shortcutdoctor.h"

#include <exception>
#include <filesystem>

#include "common/base/platformerror.h"
#include "common/base/text.h"
#include "common/base/winpath.h"
#include "common/fs/filesystem.h"
#include "common/machine/environment.h"
#include "common/search/searchfiles.h"
#include "common/shell/removal.h"
#include "common/shell/shell.h"
#include "common/shell/shelllink.h"
#include "common/tool/drivelist.h"
#include "common/tool/host.h"
#include "common/tool/mainstate.h"
#include "config/checksettings.h"
#include "config/configpaths.h"

namespace tw {
namespace {

// The column order matches PathColumn, so cell(row, PathCaption) reads the first column.
std::vector<CheckListColumn> placeColumns()
{
    return {
        {"Path", 270, CellAlign::Left, true},
        {"Volume label", 0, CellAlign::Left, false},
        {"File system", 0, CellAlign::Left, false},
        {"Serial number", 0, CellAlign::Left, false},
        {"Total size", 0, CellAlign::Right, false},
        {"Free size", 0, CellAlign::Right, false},
        {"type", 0, CellAlign::Left, false},
    };
}

// The column order matches ResultColumn: sdSearcherFindFile fills rows in this order, and the
// delete walk reads LinkColumn.
std::vector<CheckListColumn> resultColumns()
{
    return {
        {"Shortcut", 80, CellAlign::Left, false},
        {"Shortcut location", 200, CellAlign::Left, true},
        {"File", 110, CellAlign::Left, false},
        {"Link", 250, CellAlign::Left, false},
    };
}

} // namespace

ShortcutDoctor::ShortcutDoctor(Environment& env, Host& host, MainState& state)
    : m_env(env), m_host(host), m_state(state), m_places(placeColumns()), m_results(resultColumns())
{
    // Configures the searcher shared through MainState and routes its callbacks into this object.
    TSearchFiles& searcher = m_state.sdSearcher;
    // Shortcut files without the system attribute; hidden ones are examined.
    searcher.FileParams.SearchTypes = {stAttribute, stFileMask};
    searcher.FileParams.Attributes.setFlag(FileAttribute::System, tsMustBeUnSet);
    searcher.FileParams.FileMasks = {"*.lnk"};
    searcher.DirOption = doIncludeSubDirs;
    // The lambdas capture this, and the destructor clears them again.
    searcher.OnBeginScanDir = [this](TSearchFiles& sender, const std::string& folder) {
        sdSearcherBeginScanDir(sender, folder);
    };
    searcher.OnFindFile = [this](TSearchFiles& sender, const std::string& path) { sdSearcherFindFile(sender, path); };
    searcher.OnAbort = [this](TSearchFiles& sender) { sdSearcherAbort(sender); };
    searcher.OnProgress = [this](TSearchFiles& sender) { sdSearcherProgress(sender); };
    // Row 0 is the special-folder row, checked by default; lvSDPathMouseUp and the search rely on
    // its position.
    m_places.append({OnlySpecialFolder}, FolderIcon);
    m_places.setChecked(0, true);
}

ShortcutDoctor::~ShortcutDoctor()
{
    // Cleared so that the shared searcher keeps no callback pointing at a destroyed object.
    TSearchFiles& searcher = m_state.sdSearcher;
    searcher.OnBeginScanDir = nullptr;
    searcher.OnFindFile = nullptr;
    searcher.OnAbort = nullptr;
    searcher.OnProgress = nullptr;
}

void ShortcutDoctor::notify()
{
    if (m_changed)
        m_changed();
}

void ShortcutDoctor::stop()
{
    // Does nothing when no search is running; a deletion is not stopped here.
    if (m_searching)
        btnSDStopClick();
}

bool ShortcutDoctor::isHostRoot(const std::string& root) const
{
    // A root with no host path, or one that fails to resolve, counts as not the host root.
    const std::optional<std::filesystem::path> host = m_env.fileSystem().hostPath(root);
    if (!host)
        return false;
    std::error_code error;
    // canonical follows symbolic links, so a drive whose path reaches / through a link is caught
    // too.
    const std::filesystem::path resolved = std::filesystem::canonical(*host, error);
    return !error && resolved == "/";
}

// ---------------------------------------------------------------- place list

void ShortcutDoctor::sSpeedButton3Click(const std::function<void()>& showPanel)
{
    // The list is rebuilt from scratch: folders added earlier vanish from it, and the
    // special-folder row starts checked again.
    m_places.clear();
    m_places.append({OnlySpecialFolder}, FolderIcon);
    m_places.setChecked(0, true);
    try {
        for (const TDriveInfo& drive : m_state.drives) {
            // Removable drives are left out; so is the host's root folder, whose
            // files are the Linux system's, not the user's shortcuts.
            if (drive.DriveType == DriveType::Removable || isHostRoot(drive.RootPath))
                continue;
            // Fixed drives get the drive icon and other kinds get none (-1).
            m_places.append(DriveRow(drive), drive.DriveType == DriveType::Fixed ? FixedDriveIcon : -1);
        }
    } catch (const std::exception&) {
        // An error while building the list ends the building silently.
    }
    // Also runs after a failed build, showing the rows appended before the error.
    notify();
    if (showPanel)
        showPanel();
}

void ShortcutDoctor::btnSDAddPathClick()
{
    // Checks the control's enabled state, so a call while the panel is locked does nothing.
    if (!m_controls.btnSDAddPath)
        return;
    const std::optional<std::string> picked = m_host.pickFolder("Select a folder to search");
    if (!picked)
        return;
    // The row joins the list before the file is written and stays there if writing throws.
    m_places.append(FolderRow(*picked), FolderIcon);
    notify();

    const std::string file = ConfigPath::configFile(m_state.ProgramFolder, ConfigPath::UserFolderFile);
    FileSystem& fileSystem = m_env.fileSystem();
    std::vector<std::string> lines;
    if (fileSystem.FileExists(file)) {
        std::optional<std::vector<std::string>> stored = fileSystem.ReadLines(file);
        // Writing the one new line over a file that could not be read would lose the folders in it.
        if (!stored)
            throw PlatformError("Unable to read " + file);
        lines = std::move(*stored);
    } else {
        // Creates the configuration folders before the file is first written.
        EnsureConfigFolders(m_env, m_state.ProgramFolder);
    }
    // Existing lines are kept and the new folder goes at the end; a folder added twice is stored
    // twice.
    lines.push_back(*picked);
    if (!fileSystem.WriteLines(file, lines))
        throw PlatformError("Unable to write to " + file);
}

void ShortcutDoctor::lvSDPathMouseUp(size_t row)
{
    // Ignores rows out of range and clicks while the place list is locked.
    if (row >= m_places.rowCount() || !m_controls.lvSDPath)
        return;
    // Checking any other row unchecks row 0, and unchecking the last other checked row checks row
    // 0 again.
    if (row != 0) {
        bool otherChecked = false;
        for (size_t other = 1; other < m_places.rowCount(); ++other)
            otherChecked = otherChecked || m_places.checked(other);
        m_places.setChecked(0, !otherChecked);
    } else if (m_places.checked(0)) {
        for (size_t other = 1; other < m_places.rowCount(); ++other)
            m_places.setChecked(other, false);
    }
}

// ---------------------------------------------------------------- search

void ShortcutDoctor::setLocked(bool locked)
{
    // Locked means a search is running, so every input except Stop is disabled.
    m_controls.btnSDAddPath = !locked;
    m_controls.btnSDRemovePath = !locked;
    m_controls.btnSDSearch = !locked;
    m_controls.lvSDPath = !locked;
    m_controls.btnSDStop = locked;
    // Delete and the hidden Repair need results and an unlocked panel.
    m_controls.btnSDDelete = locked ? false : !m_results.empty();
    m_controls.btnSDRepare = m_controls.btnSDDelete;
    m_places.setEnabled(!locked);
    m_host.setNavigationEnabled(!locked);
    notify();
}

void ShortcutDoctor::btnSDSearchClick()
{
    // busy() also refuses a search while a deletion runs.
    if (!m_controls.btnSDSearch || busy())
        return;
    // Cleared first, so that a Stop from an earlier search does not cut this one short.
    m_state.SearchStopped = false;
    m_results.clear();
    m_searching = true;
    setLocked(true);
    m_host.setAnimationActive(true);
    m_host.setStatusText(StatusPanel::State, "Searching invalid shortcut");
    m_host.repaintStatusBar();

    // Lifts the lock on both the normal and the exceptional path.
    const auto unlock = [this] {
        m_searching = false;
        setLocked(false);
        m_host.setAnimationActive(false);
    };
    try {
        TSearchFiles& searcher = m_state.sdSearcher;
        // A checked row 0 searches the desktop only, and any other checked rows are ignored.
        if (!m_places.empty() && m_places.checked(0)) {
            if (!m_state.SearchStopped) {
                searcher.RootDirectory = m_env.shell().SpecialFolderPath(Csidl::Desktop);
                // Without a desktop folder there is nothing to search (an empty root
                // would not name it).
                if (!searcher.RootDirectory.empty())
                    searcher.RunSearch();
            }
        } else {
            // SearchStopped is checked before each place, so after Stop no further place is
            // searched.
            for (size_t row = 0; row < m_places.rowCount() && !m_state.SearchStopped; ++row) {
                if (!m_places.checked(row))
                    continue;
                // The place's path comes from the row's first column, trimmed.
                searcher.RootDirectory = std::string(trim(m_places.cell(row, PathCaption)));
                searcher.RunSearch();
            }
        }
    } catch (...) {
        // The lock is lifted before the exception passes on to the caller.
        unlock();
        throw;
    }
    unlock();

    // The status and the count cover what was found before any Stop.
    m_host.setStatusText(StatusPanel::State, m_state.SearchStopped ? "Canceled by user" : "Search done");
    m_host.setStatusText(StatusPanel::Details, "    " + decimal(static_cast<int64_t>(m_results.rowCount())) +
                                                   " invalid shortcuts found");
    m_host.repaintStatusBar();
    // A stopped search ends without the completion box.
    if (!m_state.SearchStopped)
        m_host.messageBox(MessageKind::Information, "Complete.", MessageButtons::Ok);
}

void ShortcutDoctor::btnSDStopClick()
{
    if (!m_controls.btnSDStop || !m_searching)
        return;
    m_host.setAnimationActive(false);
    // SearchStopped ends the place loop in btnSDSearchClick, and AbortSearch ends the scan that is
    // running.
    m_state.SearchStopped = true;
    m_state.sdSearcher.AbortSearch();
}

void ShortcutDoctor::sdSearcherBeginScanDir(TSearchFiles&, const std::string& folder)
{
    m_host.setStatusText(StatusPanel::Details, "Searching in " + folder + "...");
}

void ShortcutDoctor::sdSearcherProgress(TSearchFiles&)
{
    // Lets the host handle input during the search, which is how a Stop click reaches
    // btnSDStopClick.
    m_host.pumpEvents();
}

void ShortcutDoctor::sdSearcherAbort(TSearchFiles&)
{
    m_host.setStatusText(StatusPanel::State, "Canceled by user...");
    m_host.setAnimationActive(false);
}

std::string ShortcutDoctor::TargetExtension(std::string_view target)
{
    // Looking only in the file name keeps a dot in a folder name out of the answer: a target
    // ending in app.exe gives .exe, and one ending in readme gives an empty string.
    const std::string_view name = ExtractFileName(target);
    const size_t dot = name.rfind('.');
    return dot == std::string_view::npos ? std::string() : std::string(name.substr(dot));
}

void ShortcutDoctor::sdSearcherFindFile(TSearchFiles&, const std::string& path)
{
    const Result<ShellLink> link = ReadShellLink(m_env.fileSystem(), path);
    // A shortcut that cannot be read is never reported.
    if (!link || link->target.empty())
        return;
    const std::string& target = link->target;
    // Only a target with a three-letter extension (four characters counting the dot) that does not
    // exist is reported; .html targets and extensionless ones, folders included, are never listed.
    if (TargetExtension(target).size() != 4 || m_env.fileSystem().FileExists(target))
        return;
    // The row holds the shortcut's file name, the target, the reason, and in LinkColumn the
    // shortcut's own path, which the delete step removes.
    m_results.append({std::string(ExtractFileName(path)), target, "file not exist", path});
}

// ---------------------------------------------------------------- delete

void ShortcutDoctor::btnSDDeleteClick()
{
    if (!m_controls.btnSDDelete || busy())
        return;
    if (m_host.messageBox(MessageKind::Confirmation, "Delete files?", MessageButtons::YesNo) != MessageAnswer::Yes)
        return;
    // The stored removal method and folder are read once for the whole walk.
    const int32_t method = GetRemoveMethod(m_env, m_state.ProgramFolder);
    const std::string folder = GetRemoveFolder(m_env, m_state.ProgramFolder);
    m_host.pumpEvents();

    // The list takes no changes while the walk removes rows by index.
    m_deleting = true;
    // Saved here and restored afterwards, so the walk leaves every control state as it was.
    const ShortcutDoctorControls before = m_controls;
    m_controls.btnSDSearch = m_controls.btnSDDelete = false;
    m_controls.sBitBtn18 = m_controls.sBitBtn19 = m_controls.sBitBtn20 = false;
    m_results.setEnabled(false);
    notify();
    // Walks from the last row down, so removing a row leaves the indices of rows still to visit
    // unchanged; with rows 1 and 3 checked, row 3 goes first and row 1 keeps its index.
    for (size_t row = m_results.rowCount(); row-- > 0;) {
        if (!m_results.checked(row))
            continue;
        try {
            m_host.pumpEvents();
            const std::string link(m_results.cell(row, LinkColumn));
            // A row is removed only when the file operation reports success.
            if (RunFileOperation(m_env.shell(), link, folder, static_cast<RemoveMode>(method)))
                m_results.remove(row);
        } catch (const std::exception&) {
            // One shortcut's failure keeps its row; the loop goes on.
        }
    }
    m_deleting = false;
    m_controls = before;
    m_results.setEnabled(true);
    notify();

    m_host.messageBox(MessageKind::Information,
                      m_results.empty() ? "Complete." : "Complete. Some files can not be deleted.",
                      MessageButtons::Ok);
}

} // namespace tw
