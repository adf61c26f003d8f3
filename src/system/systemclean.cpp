/*
 * Measures and cleans five fixed places: the prefetch folder, the Recent folder, the temp folder,
 * the Internet cache and the Recycle Bin. SystemClean keeps one CheckList row per place, with the
 * size in its second cell. open runs sSpeedButton2Click, which measures every row and checks them
 * all. btnOCCleanClick then cleans only the checked rows, in row order, and writes 0 into each
 * cleaned row. Both handlers share the m_working flag so that neither can start while the other
 * runs, and each change is reported through notify to the callback the panel installs.
 */
#include "system/systemclean.h"

#include "common/base/platformerror.h"
#include "common/base/sizetext.h"
#include "common/base/text.h"
#include "common/base/winpath.h"
#include "common/fs/filesystem.h"
#include "common/machine/environment.h"
#include "common/search/foldersize.h"
#include "common/shell/shell.h"
#include "common/shell/urlcacheindex.h"
#include "common/tool/host.h"
#include "common/tool/knownfolders.h"
#include "common/tool/mainstate.h"

namespace tw {
namespace {

// Indexed by the Row enum, so this order must match PrefetchRow through RecycleBinRow.
constexpr const char* RowTexts[SystemClean::RowCount] = {
    "Clean Windows Prefetch folder",
    "Clean Windows Recent folder",
    "Clean Windows Temp folder",
    "Clean Temporary Internet files",
    "Clean Windows Recycle Bin",
};

std::vector<CheckListColumn> columns()
{
    return {{"Special folder", 250, CellAlign::Left, true}, {"Size", 100, CellAlign::Right, false}};
}

// The texts of the system's error codes that a removal can meet.
std::string systemErrorText(int code)
{
    // Turns the code the shell returns into a readable line for RecycleFolder's PlatformError; any
    // other code reads, for example, "Unknown error (1234).".
    switch (code) {
    case 2: return "The system cannot find the file specified.";
    case 3: return "The system cannot find the path specified.";
    case 5: return "Access is denied.";
    case 32: return "The process cannot access the file because it is being used by another process.";
    case 87: return "The parameter is incorrect.";
    case 0x70: return "There is not enough space on the disk.";
    case 183: return "Cannot create a file when that file already exists.";
    default: return "Unknown error (" + decimal(code) + ").";
    }
}

// A folder path "X:\name..." below a drive root, so that cleaning it can never
// empty a whole drive.
bool isFolderBelowDriveRoot(std::string_view path)
{
    // Needs a letter, a colon, a backslash and at least one more character: "C:\" fails on length
    // alone.
    if (path.size() < 4 || path[1] != ':' || path[2] != '\\')
        return false;
    const char letter = path[0];
    if (!((letter >= 'A' && letter <= 'Z') || (letter >= 'a' && letter <= 'z')))
        return false;
    const std::string_view rest = path.substr(3);
    // The rest must hold a character that is not a backslash, so "C:\\\\" fails, and it must hold
    // no "..", so "C:\a\..\" fails even though it would lead back to the root.
    return rest.find_first_not_of('\\') != std::string_view::npos && rest.find("..") == std::string_view::npos;
}

} // namespace

SystemClean::SystemClean(Environment& env, Host& host, MainState& state)
    : m_env(env), m_host(host), m_state(state), m_rows(columns())
{
    // Each row starts with an empty size cell, which stays empty until measureRows runs.
    for (const char* text : RowTexts)
        m_rows.append({text, ""});
}

void SystemClean::notify()
{
    // The callback may be empty, either before a panel sets it or after the panel clears it.
    if (m_changed)
        m_changed();
}

std::string SystemClean::WindowsFolder() const { return m_env.shell().GetWindowsDirectory(); }

std::string SystemClean::RecentFolder() const { return m_env.shell().SpecialFolderPath(Csidl::Recent); }

std::string SystemClean::TempFolder() const
{
    const std::string tmp = ReadEnvironmentVariable(m_env, "TMP");
    const std::string temp = ExcludeTrailingBackslash(ReadEnvironmentVariable(m_env, "TEMP"));
    const std::string program = ExcludeTrailingBackslash(m_state.ProgramFolder);
    const auto acceptable = [&](const std::string& folder) {
        return isFolderBelowDriveRoot(folder) && (program.empty() || !equalsIgnoreCase(folder, program));
    };
    // TEMP is used only when TMP is also set; for example, TEMP "C:\Users\a\Temp\" loses its
    // trailing backslash and passes as "C:\Users\a\Temp", unless that is the program folder.
    if (!tmp.empty() && !temp.empty() && acceptable(temp))
        return temp;
    // The folders Wine itself gives TEMP: the user's local one, else the Windows one.
    const std::string local = ReadEnvironmentVariable(m_env, "LOCALAPPDATA");
    // The local temp folder is also required to exist on disk, which the Windows temp fallback
    // below is not.
    if (!local.empty() && acceptable(ExcludeTrailingBackslash(local) + "\\Temp")
        && m_env.fileSystem().DirectoryExists(ExcludeTrailingBackslash(local) + "\\Temp"))
        return ExcludeTrailingBackslash(local) + "\\Temp";
    const std::string windowsTemp = WindowsFolder() + "\\temp";
    return acceptable(windowsTemp) ? windowsTemp : std::string();
}

uint64_t SystemClean::UrlCacheSize() const
{
    uint64_t sum = 0;
    // Cookie entries are left out of the sum, matching what ClearUrlCache removes; each remaining
    // entry adds its dwSizeLow field.
    for (const UrlCacheEntry& entry : m_env.shell().FindUrlCacheEntries())
        if (!(entry.type & UrlCacheType::Cookie))
            sum += entry.dwSizeLow;
    return sum;
}

void SystemClean::ClearUrlCache()
{
    std::vector<std::string> urls;
    // The URLs are collected first and handed over in one call, so the deletion does not run while
    // the cache is being enumerated.
    for (const UrlCacheEntry& entry : m_env.shell().FindUrlCacheEntries())
        if (!(entry.type & UrlCacheType::Cookie))
            urls.push_back(entry.sourceUrl);
    m_env.shell().DeleteUrlCacheEntries(urls);
}

uint64_t SystemClean::RecycleBinSize() const { return m_env.shell().SHQueryRecycleBin().size; }

uint64_t SystemClean::rowSize(int row) const
{
    const FileSystem& fileSystem = m_env.fileSystem();
    switch (row) {
    case PrefetchRow: return FolderSize(fileSystem, WindowsFolder() + "\\Prefetch\\");
    case RecentRow: {
        const std::string recent = RecentFolder();
        // An empty Recent or temp path counts as 0 rather than being measured, because measuring
        // "" would measure a relative path.
        return recent.empty() ? 0 : FolderSize(fileSystem, recent);
    }
    case TempRow: {
        const std::string temp = TempFolder();
        return temp.empty() ? 0 : FolderSize(fileSystem, temp);
    }
    case InternetCacheRow: return UrlCacheSize();
    case RecycleBinRow: return RecycleBinSize();
    default: return 0;
    }
}

void SystemClean::measureRows(Pump pump)
{
    for (int row = 0; row < RowCount; ++row) {
        m_rows.setCell(row, SizeColumn, SizeText(static_cast<int64_t>(rowSize(row))));
        notify();
        // Events are processed after each row except the last (rows 0 to 3), so the window
        // repaints between measurements.
        if (pump == Pump::Yes && row < RecycleBinRow)
            m_host.pumpEvents();
    }
}

void SystemClean::sSpeedButton2Click(const std::function<void()>& showPanel)
{
    // pumpEvents can deliver another click while this handler runs; the flag makes that second
    // call return at once.
    if (m_working)
        return;
    m_working = true;
    struct Done {
        bool& flag;
        // The flag is cleared when the scope ends, even if measuring throws.
        ~Done() { flag = false; }
    } done{m_working};
    if (showPanel)
        showPanel();
    m_host.pumpEvents();
    measureRows(Pump::Yes);
    m_rows.selectAll();
    notify();
}

void SystemClean::RecycleFilesInFolder(std::string_view folder, std::string_view mask)
{
    FileSystem& fileSystem = m_env.fileSystem();
    FindData entry;
    uint32_t error = 0;
    const std::unique_ptr<FindHandle> find = fileSystem.FindFirstFile(std::string(folder) + std::string(mask), entry, error);
    if (!find)
        return;
    do {
        const std::string path = std::string(folder) + entry.name;
        if (!fileSystem.FileExists(path))
            continue;
        FileOperation operation;
        operation.function = ShellOp::FO_DELETE;
        // The shell's FO_DELETE takes a list of paths ending in two NUL characters, so a single
        // path gets both added.
        operation.from = path + std::string(2, '\0');
        // FOF_ALLOWUNDO sends the file to the Recycle Bin instead of deleting it for good. The
        // other flags suppress every dialog, and FOF_FILESONLY limits the operation to files. This
        // call's result is not checked, so one file that cannot be removed does not stop the loop.
        operation.flags = ShellOp::FOF_SILENT | ShellOp::FOF_NOCONFIRMATION | ShellOp::FOF_ALLOWUNDO
            | ShellOp::FOF_FILESONLY;
        m_env.shell().SHFileOperation(operation);
    } while (find->next(entry));
}

void SystemClean::RecycleFolder(std::string_view folder)
{
    FileOperation operation;
    operation.function = ShellOp::FO_DELETE;
    operation.from = std::string(folder) + std::string(2, '\0');
    operation.flags = ShellOp::FOF_SILENT | ShellOp::FOF_NOCONFIRMATION | ShellOp::FOF_ALLOWUNDO;
    // Unlike the file loop, this call turns a nonzero result into a PlatformError, which ends the
    // whole cleaning run.
    const int result = m_env.shell().SHFileOperation(operation);
    if (result != 0)
        throw PlatformError("System Error.  Code: " + decimal(result) + ".\n" + systemErrorText(result));
}

void SystemClean::cleanTempFolder(const std::string& temp)
{
    // Files go first, and only then are the subfolders gathered and recycled one by one.
    RecycleFilesInFolder(temp + "\\", "*.*");
    FileSystem& fileSystem = m_env.fileSystem();
    FindData entry;
    uint32_t error = 0;
    const std::unique_ptr<FindHandle> find = fileSystem.FindFirstFile(temp + "\\*.*", entry, error);
    if (!find)
        return;
    // Listed before any is removed, so that removals do not disturb the listing.
    std::vector<std::string> folders;
    do {
        // The folder enumeration does not return hidden or system folders.
        if (!(entry.attributes & FileAttribute::Directory)
            || (entry.attributes & (FileAttribute::Hidden | FileAttribute::System)) || entry.name == "."
            || entry.name == "..")
            continue;
        folders.push_back(entry.name);
    } while (find->next(entry));
    // DirectoryExists is checked again because the earlier removals may already have taken a
    // listed folder away.
    for (const std::string& name : folders)
        if (fileSystem.DirectoryExists(temp + "\\" + name))
            RecycleFolder(temp + "\\" + name);
}

void SystemClean::btnOCCleanClick()
{
    if (m_working)
        return;
    m_working = true;
    struct Done {
        bool& flag;
        ~Done() { flag = false; }
    } done{m_working};

    // Every cleaned row shows 0 instead of being measured again.
    const auto finishRow = [&](int row) {
        m_rows.setCell(row, SizeColumn, SizeText(0));
        notify();
    };
    // There is no empty-path check here, unlike the Recent and temp rows below.
    if (m_rows.checked(PrefetchRow)) {
        RecycleFilesInFolder(WindowsFolder() + "\\Prefetch\\", "*.pf");
        m_host.pumpEvents();
        finishRow(PrefetchRow);
    }
    if (m_rows.checked(RecentRow)) {
        // Without a Recent folder the mask would stand for the current folder.
        if (const std::string recent = RecentFolder(); !recent.empty())
            RecycleFilesInFolder(recent + "\\", "*.*");
        m_host.pumpEvents();
        finishRow(RecentRow);
    }
    // Unlike the other rows, this one does not pump events afterwards. A PlatformError from
    // cleanTempFolder leaves this row and all later rows unchanged, and the final unselectAll is
    // skipped.
    if (m_rows.checked(TempRow)) {
        if (const std::string temp = TempFolder(); !temp.empty())
            cleanTempFolder(temp);
        finishRow(TempRow);
    }
    if (m_rows.checked(InternetCacheRow)) {
        ClearUrlCache();
        m_host.pumpEvents();
        finishRow(InternetCacheRow);
    }
    if (m_rows.checked(RecycleBinRow)) {
        // The item count is read before emptying, so the question quotes the bin as it was.
        const Shell::RecycleBinInfo info = m_env.shell().SHQueryRecycleBin();
        // The lambda is the confirmation step: the bin is emptied only if it returns true, that
        // is, when the user answers Yes.
        m_env.shell().SHEmptyRecycleBin([&] {
            // Exactly one item gets the singular sentence; any other count, 0 included, gets the
            // plural one, for example "these 3 items".
            const std::string text = info.items == 1
                ? std::string("Are you sure you want to permanently delete this item?")
                : "Are you sure you want to permanently delete these " + decimal(static_cast<int64_t>(info.items))
                    + " items?";
            return m_host.messageBox(MessageKind::Confirmation, text, MessageButtons::YesNo) == MessageAnswer::Yes;
        });
        m_host.pumpEvents();
        finishRow(RecycleBinRow);
    }
    // Unchecks every row once all checked rows are cleaned, so the next Clean does nothing until
    // rows are checked again.
    m_rows.unselectAll();
    notify();
}

} // namespace tw
