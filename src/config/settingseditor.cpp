/*
 * Backs the settings dialog's four tabs with plain state and writes every change as soon as it is
 * made. The wildcard list lives in "\config\ext.ini", and the two exception lists each live in a
 * config file under the program folder. The removal method, removal folder, skin folder and skin
 * name live in the user's settings key. FormCreate fills all tabs in order. Each handler changes
 * the state, writes it and then calls notify so the dialog redraws from controls(). Errors reading
 * or writing files or the key surface as PlatformError, except a failed exception-list delete,
 * which shows an error box.
 */
#include "config/settingseditor.h"

#include "common/base/platformerror.h"
#include "common/base/text.h"
#include "common/machine/environment.h"
#include "common/tool/host.h"
#include "config/checksettings.h"
#include "config/configpaths.h"
#include "config/skincatalog.h"

namespace tw {

// One instance for each exception list: the file name under the config folder, and the prompt,
// caption and question texts its input and confirmation boxes show.
struct SettingsEditor::ExceptionKind {
    std::string_view file;
    std::string_view prompt;
    std::string_view editCaption;
    std::string_view deleteQuestion;
};

namespace {

using ConfigPath::configFile;

constexpr SettingsEditor::ExceptionKind FileExceptions{ConfigPath::FileExceptionFile, "Enter new exception file",
                                                       "Exception files", "Do you want to delete entry?"};
constexpr SettingsEditor::ExceptionKind FolderExceptions{ConfigPath::FolderExceptionFile,
                                                         "Enter new exception folder", "Exception folder",
                                                         "Do yuo want to delete entry?"};

constexpr std::string_view SkinsFolder = "\\Skins";
constexpr const char* EqualsRefused = "A wildcard and its description can not hold \"=\".";

// The lines of a config file; a file that exists but cannot be read ends the
// operation, so that writing the list back never drops what the file held.
std::vector<std::string> readLines(Environment& env, const std::string& path)
{
    FileSystem& fs = env.fileSystem();
    if (!fs.FileExists(path))
        return {};
    std::optional<std::vector<std::string>> lines = fs.ReadLines(path);
    if (!lines)
        throw PlatformError("Unable to read " + path);
    return std::move(*lines);
}

void writeLines(Environment& env, const std::string& path, const std::vector<std::string>& lines)
{
    if (!env.fileSystem().WriteLines(path, lines))
        throw PlatformError("Unable to write to " + path);
}

// Opens the user's settings key for reading, or creates it when forWrite is true. Either way,
// failure throws PlatformError carrying the registry's read-only reason, so callers never get an
// unusable key.
RegKey settingsKey(Environment& env, bool forWrite)
{
    std::optional<RegKey> key = forWrite ? env.registry().createKey(RegRoot::CurrentUser, SettingsKey)
                                         : env.registry().openKey(RegRoot::CurrentUser, SettingsKey);
    if (!key)
        throw PlatformError("Failed to create key '" + std::string(SettingsKey) + "'",
                            env.registry().readOnlyReason(RegRoot::CurrentUser));
    return *key;
}

} // namespace

SettingsEditor::SettingsEditor(Environment& env, Host& host, SkinCatalog& skins, std::string programFolder)
    : m_env(env),
      m_host(host),
      m_skins(skins),
      m_programFolder(std::move(programFolder)),
      m_wildcards({{"Wildcards", 100}, {"Description", 253, CellAlign::Left, true}})
{
}

void SettingsEditor::notify()
{
    if (m_changed)
        m_changed();
}

// The skin list goes before GetCurrentSkin, so that the skin folder is read and stored before the
// current skin name is read.
void SettingsEditor::FormCreate()
{
    fillWC();
    fillExceptionFiles();
    fillExceptionFolder();
    fillProgram();
    GenerateSkinsList();
    m_controls.currentSkin = GetCurrentSkin();
    notify();
}

// --- Wildcards ---

void SettingsEditor::fillWC()
{
    // The mask file is created before it is read, so a first run still gets a list. Each line adds
    // one row whose check state comes from the line's flag.
    EnsureJunkMaskFile(m_env, m_programFolder);
    m_wildcards.clear();
    for (const std::string& line : readLines(m_env, configFile(m_programFolder, ConfigPath::JunkMaskFile))) {
        // The dialog splits the rest after the first "=" once more, so a flag that
        // follows a description holding "=" starts inside the description.
        const JunkMaskLine parts = JunkMaskLine::split(line);
        const size_t row = m_wildcards.append({parts.wildcard, parts.description});
        m_wildcards.setChecked(row, isCheckedInSettings(parts.flag));
    }
    notify();
}

// Snapshots every row in list order: wildcard text, description and check state. saveWildcards
// writes the file from this snapshot, so the file always matches the list as shown.
std::vector<JunkMaskRow> SettingsEditor::wildcardRows() const
{
    std::vector<JunkMaskRow> rows;
    rows.reserve(m_wildcards.rowCount());
    for (size_t row = 0; row < m_wildcards.rowCount(); ++row)
        rows.push_back({std::string(m_wildcards.cell(row, WildcardTextColumn)),
                        std::string(m_wildcards.cell(row, DescriptionColumn)), m_wildcards.checked(row)});
    return rows;
}

void SettingsEditor::saveWildcards()
{
    SaveJunkMasks(m_env, m_programFolder, wildcardRows());
}

bool SettingsEditor::storable(const WildcardFields& fields)
{
    // A line holds wildcard "=" description "=" flag: an "=" inside either text
    // would move the flag into the description and silently turn the wildcard off.
    if (fields.WildcardText.find('=') == std::string::npos && fields.WildcardDescription.find('=') == std::string::npos)
        return true;
    m_host.messageBox(MessageKind::Warning, EqualsRefused, MessageButtons::Ok);
    return false;
}

// The fields are cleared first, so a dialog that is cancelled leaves an empty wildcard and nothing
// is added.
void SettingsEditor::addWCClick()
{
    m_exchange = WildcardFields{};
    if (m_wildcardDialog)
        m_wildcardDialog(m_exchange);
    if (m_exchange.WildcardText.empty() || !storable(m_exchange))
        return;
    EnsureJunkMaskFile(m_env, m_programFolder);
    const std::string path = configFile(m_programFolder, ConfigPath::JunkMaskFile);
    std::vector<std::string> lines = readLines(m_env, path);
    // The new line is appended to the file itself, and fillWC then rebuilds every row from the
    // file. The list therefore shows exactly what was written.
    lines.push_back(JunkMaskText({m_exchange.WildcardText, m_exchange.WildcardDescription, m_exchange.WildcardActive}));
    writeLines(m_env, path, lines);
    fillWC();
}

// Out of range and no selection both return before the dialog opens. The selected row's values
// seed the exchange fields.
void SettingsEditor::editWCClick()
{
    const std::optional<size_t> row = m_wildcards.selectedRow();
    if (!row || *row >= m_wildcards.rowCount())
        return;
    m_exchange = WildcardFields{std::string(m_wildcards.cell(*row, WildcardTextColumn)),
                                std::string(m_wildcards.cell(*row, DescriptionColumn)), m_wildcards.checked(*row)};
    if (m_wildcardDialog)
        m_wildcardDialog(m_exchange);
    // Cancel leaves the row's own values in the fields; the rows are saved either way.
    if (storable(m_exchange)) {
        m_wildcards.setCell(*row, WildcardTextColumn, m_exchange.WildcardText);
        m_wildcards.setCell(*row, DescriptionColumn, m_exchange.WildcardDescription);
        m_wildcards.setChecked(*row, m_exchange.WildcardActive);
    }
    saveWildcards();
    notify();
}

// The question is asked before the selection is checked. With no valid selection, OK still
// rewrites the unchanged rows.
void SettingsEditor::delWCClick()
{
    if (m_host.messageBox(MessageKind::Confirmation, "Do yuo want to delete entry?", MessageButtons::OkCancel) !=
        MessageAnswer::Ok)
        return;
    const std::optional<size_t> row = m_wildcards.selectedRow();
    if (row && *row < m_wildcards.rowCount())
        m_wildcards.remove(*row);
    saveWildcards();
    notify();
}

// Only a release over a check box saves. A release elsewhere, such as on a selection click, writes
// nothing.
void SettingsEditor::sListView1MouseUp(ReleasedOver where)
{
    if (where == ReleasedOver::CheckBox)
        saveWildcards();
}

// --- Exceptions ---

void SettingsEditor::fillExceptions(ExceptionList& list, const ExceptionKind& kind)
{
    list.items = readLines(m_env, configFile(m_programFolder, kind.file));
    list.selected.reset();
    notify();
}

void SettingsEditor::fillExceptionFiles()
{
    fillExceptions(m_fileExceptions, FileExceptions);
}

void SettingsEditor::fillExceptionFolder()
{
    fillExceptions(m_folderExceptions, FolderExceptions);
}

void SettingsEditor::writeExceptions(const ExceptionList& list, const ExceptionKind& kind)
{
    writeLines(m_env, configFile(m_programFolder, kind.file), list.items);
}

// An empty answer, whether blank or cancelled, adds nothing. Otherwise the entry is shown first
// and then written. A write failure throws, and the list keeps the new entry.
void SettingsEditor::addException(ExceptionList& list, const ExceptionKind& kind)
{
    std::string entry = m_host.inputBox("New entry", kind.prompt, "");
    if (entry.empty())
        return;
    list.items.push_back(std::move(entry));
    notify();
    writeExceptions(list, kind);
}

// Only a valid selection is edited. The input box's answer, whatever it is, replaces the entry
// before the whole list is written.
void SettingsEditor::editException(ExceptionList& list, const ExceptionKind& kind)
{
    if (!list.selected || *list.selected >= list.items.size())
        return;
    const size_t row = *list.selected;
    list.items[row] = m_host.inputBox(kind.editCaption, kind.prompt, list.items[row]);
    notify();
    writeExceptions(list, kind);
}

// Unlike add and edit, a failed write here shows an error box instead of throwing, and the entry
// stays removed from the list.
void SettingsEditor::deleteException(ExceptionList& list, const ExceptionKind& kind)
{
    if (m_host.messageBox(MessageKind::Confirmation, kind.deleteQuestion, MessageButtons::OkCancel) !=
        MessageAnswer::Ok)
        return;
    if (list.selected && *list.selected < list.items.size()) {
        list.items.erase(list.items.begin() + static_cast<std::ptrdiff_t>(*list.selected));
        list.selected.reset();
    }
    notify();
    if (!m_env.fileSystem().WriteLines(configFile(m_programFolder, kind.file), list.items))
        m_host.messageBox(MessageKind::Error, "Can not create file " + configFile(m_programFolder, kind.file),
                          MessageButtons::Ok);
}

void SettingsEditor::sSpeedButton4Click()
{
    addException(m_fileExceptions, FileExceptions);
}

void SettingsEditor::sSpeedButton5Click()
{
    editException(m_fileExceptions, FileExceptions);
}

void SettingsEditor::sSpeedButton6Click()
{
    deleteException(m_fileExceptions, FileExceptions);
}

void SettingsEditor::sSpeedButton7Click()
{
    addException(m_folderExceptions, FolderExceptions);
}

void SettingsEditor::sSpeedButton8Click()
{
    editException(m_folderExceptions, FolderExceptions);
}

void SettingsEditor::sSpeedButton9Click()
{
    deleteException(m_folderExceptions, FolderExceptions);
}

// --- Removal settings ---

std::string SettingsEditor::removalFolderOrDefault(std::string folder) const
{
    if (folder.empty() || !m_env.fileSystem().DirectoryExists(folder))
        return configFile(m_programFolder, ConfigPath::DeletedFolder);
    return folder;
}

void SettingsEditor::fillProgram()
{
    EnsureSettingsKey(m_env, m_programFolder);
    const RegKey key = settingsKey(m_env, false);
    // The folder reaches the edit through fRBClick, which reads it afresh; reading
    // it here too makes a value of the wrong type fail the opening.
    key.readString("Remove folder");
    // "Remove method" selects the radio button: 1 is the Recycle Bin, 2 is delete and 3 is a
    // folder. "Remove scan" 0 checks "Do not scan this folder", and any other value unchecks it.
    const auto method = static_cast<int32_t>(key.readInteger("Remove method"));
    const uint32_t scan = key.readInteger("Remove scan");
    const bool skip = scan == 0;

    switch (method) {
    case 1:
    case 2:
        // Only the controls: the stored values stay as they are.
        m_controls.removal = method == 1 ? RemovalChoice::RecycleBin : RemovalChoice::Delete;
        m_controls.fEditEnabled = false;
        m_controls.scanCBEnabled = false;
        m_controls.scanCBChecked = skip;
        break;
    case 3:
        m_controls.removal = RemovalChoice::Folder;
        // fRBClick writes the settings using the check box's current state. When the stored state
        // differs, scanCBClick corrects the control and writes again. For example, with stored
        // scan 1 and the design value checked, the first write stores "skip" and the second stores
        // the stored value back.
        fRBClick();
        if (m_controls.scanCBChecked != skip)
            scanCBClick(skip);
        break;
    default:
        // An unknown method leaves the controls as designed.
        break;
    }
    notify();
}

void SettingsEditor::recRBClick()
{
    m_controls.removal = RemovalChoice::RecycleBin;
    // Recycle Bin and delete store an empty folder and no skip. The folder edit keeps its text but
    // is disabled.
    SaveRemovalSettings(m_env, m_programFolder, 1, "", false);
    m_controls.fEditEnabled = false;
    m_controls.scanCBEnabled = false;
    notify();
}

void SettingsEditor::delRBClick()
{
    m_controls.removal = RemovalChoice::Delete;
    SaveRemovalSettings(m_env, m_programFolder, 2, "", false);
    m_controls.fEditEnabled = false;
    m_controls.scanCBEnabled = false;
    notify();
}

void SettingsEditor::fRBClick()
{
    m_controls.removal = RemovalChoice::Folder;
    // The stored folder is read again and falls back to the default when unusable. The edit's
    // change handler writes it only when the text actually changes. Method 3 is then stored
    // together with that folder and the check box state.
    setFolderEdit(removalFolderOrDefault(GetRemoveFolder(m_env, m_programFolder)));
    SaveRemovalSettings(m_env, m_programFolder, 3, m_controls.fEdit, m_controls.scanCBChecked);
    m_controls.fEditEnabled = true;
    m_controls.scanCBEnabled = true;
    notify();
}

void SettingsEditor::setFolderEdit(std::string text)
{
    // Like an edit control, putting in the text it already holds changes nothing.
    if (text == m_controls.fEdit)
        return;
    fEditChange(text);
}

// Each change, even a half-typed one, is written to "Remove folder" right away.
void SettingsEditor::fEditChange(std::string_view text)
{
    m_controls.fEdit = std::string(text);
    EnsureSettingsKey(m_env, m_programFolder);
    settingsKey(m_env, true).writeString("Remove folder", m_controls.fEdit);
    notify();
}

// Leaving the edit writes its text once more, so the key holds what the edit shows even when no
// change event came.
void SettingsEditor::fEditExit()
{
    EnsureSettingsKey(m_env, m_programFolder);
    settingsKey(m_env, true).writeString("Remove folder", m_controls.fEdit);
}

void SettingsEditor::fEditBrowse()
{
    if (const std::optional<std::string> folder = m_host.pickFolder("Select folder:"))
        setFolderEdit(*folder);
}

// Stores method 3 with the current folder text and the new check state.
void SettingsEditor::scanCBClick(bool checked)
{
    m_controls.scanCBChecked = checked;
    SaveRemovalSettings(m_env, m_programFolder, 3, m_controls.fEdit, checked);
    notify();
}

// --- Program ---

void SettingsEditor::GenerateSkinsList()
{
    EnsureSettingsKey(m_env, m_programFolder);
    // The key is opened with create rights even for this read. An empty "Skin directory" falls
    // back to the program folder plus "\Skins"; for example, "C:\Tool" gives "C:\Tool\Skins".
    setSkinsDirectoryEdit(settingsKey(m_env, true).readString("Skin directory"));
    if (m_controls.SkinsDirectoryEdit.empty())
        setSkinsDirectoryEdit(m_programFolder + std::string(SkinsFolder));
    m_skins.setSkinFolder(m_controls.SkinsDirectoryEdit);
    // The selection is cleared because the rows change. An empty list gets the one placeholder
    // row, and noSkins marks it as no skin.
    m_controls.SkinsListBox = m_skins.availableSkins();
    m_controls.skinSelected.reset();
    m_controls.noSkins = m_controls.SkinsListBox.empty();
    if (m_controls.noSkins)
        m_controls.SkinsListBox.emplace_back(NoSkins);
    notify();
}

void SettingsEditor::setSkinsDirectoryEdit(std::string text)
{
    if (text == m_controls.SkinsDirectoryEdit)
        return;
    SkinsDirectoryEditChange(text);
}

// A new, existing folder that differs (ignoring case) from the catalog's folder is set, stored and
// listed. The nested GenerateSkinsList reads back the same text, so setSkinsDirectoryEdit stops
// there and the recursion ends.
void SettingsEditor::SkinsDirectoryEditChange(std::string_view text)
{
    m_controls.SkinsDirectoryEdit = std::string(text);
    const std::string folder = m_controls.SkinsDirectoryEdit;
    // A text that names no existing folder (half typed, say) is ignored until it does.
    if (folder.empty() || !m_env.fileSystem().DirectoryExists(folder) ||
        equalsIgnoreCase(folder, m_skins.currentSkinFolder())) {
        notify();
        return;
    }
    m_skins.setSkinFolder(folder);
    EnsureSettingsKey(m_env, m_programFolder);
    settingsKey(m_env, true).writeString("Skin directory", folder);
    GenerateSkinsList();
}

void SettingsEditor::SkinsDirectoryBrowse()
{
    if (const std::optional<std::string> folder = m_host.pickFolder("Skins folder"))
        setSkinsDirectoryEdit(*folder);
}

// A row outside the list clears the selection.
void SettingsEditor::selectSkin(std::optional<size_t> row)
{
    m_controls.skinSelected = row && *row < m_controls.SkinsListBox.size() ? row : std::nullopt;
}

void SettingsEditor::sButton1Click()
{
    if (!m_controls.skinSelected)
        return;
    // The placeholder of an empty list names no skin: nothing is applied or
    // stored, and the label shows the skin in use.
    if (!m_controls.noSkins) {
        const std::string& name = m_controls.SkinsListBox[*m_controls.skinSelected];
        // Choosing the active skin again does nothing. On failure the catalog keeps its active
        // skin, so the stored "Skin Name" stays the skin in use.
        if (name != m_skins.activeSkin()) {
            if (!m_skins.setActiveSkin(name))
                m_host.messageBox(MessageKind::Warning, "The skin \"" + name + "\" can not be used.",
                                  MessageButtons::Ok);
            EnsureSettingsKey(m_env, m_programFolder);
            settingsKey(m_env, true).writeString("Skin Name", m_skins.activeSkin());
        }
    }
    m_controls.currentSkin = GetCurrentSkin();
    notify();
}

// After EnsureSettingsKey, the key is opened for reading only; when it cannot be opened,
// PlatformError reaches the caller.
std::string SettingsEditor::GetCurrentSkin()
{
    EnsureSettingsKey(m_env, m_programFolder);
    return settingsKey(m_env, false).readString("Skin name");
}

} // namespace tw
