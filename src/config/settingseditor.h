#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/tool/checklist.h"
#include "config/junkmaskline.h"

// The settings dialog's state and handlers, without Qt: the wildcard list of
// "\config\ext.ini", the two exception lists, the removal method with its folder
// and the skin. Every change is written when it is made. The dialog (TfrmSettings)
// lays out the controls, forwards the user's actions here and redraws from the
// state when told that it changed.
namespace tw {

class Environment;
class Host;
class SkinCatalog;

// The three removal radio buttons: recRB, delRB, fRB.
enum class RemovalChoice { RecycleBin, Delete, Folder };

// Where the mouse button was released over the wildcard list.
enum class ReleasedOver { CheckBox, Elsewhere };

// The fields the wildcard dialog (TfrmAddMask) edits.
struct WildcardFields {
    std::string WildcardText;
    std::string WildcardDescription;
    bool WildcardActive = false;
};

// One exception list box: its entries and the selected one.
struct ExceptionList {
    std::vector<std::string> items;
    std::optional<size_t> selected;
};

// The controls of the "Removal settings" and "Program" tabs as the dialog shows them.
struct SettingsControls {
    // Design values: Recycle Bin selected, the edit disabled, the check box checked and disabled.
    RemovalChoice removal = RemovalChoice::RecycleBin;
    std::string fEdit;
    bool fEditEnabled = false;
    bool scanCBChecked = true;
    bool scanCBEnabled = false;

    std::string SkinsDirectoryEdit;
    std::vector<std::string> SkinsListBox;
    std::optional<size_t> skinSelected;
    // True when the list holds only the "No skins available" entry.
    bool noSkins = false;
    // The text under "Current skin:".
    std::string currentSkin;
};

class SettingsEditor {
public:
    // Columns of the wildcard list.
    enum WildcardColumn { WildcardTextColumn, DescriptionColumn };
    // The entry shown when the engine offers no skin.
    static constexpr std::string_view NoSkins = "No skins available";

    // The dialog's state over a machine, the window's host (message and input
    // boxes, pickers) and the skin engine; programFolder as MainState holds it.
    SettingsEditor(Environment& env, Host& host, SkinCatalog& skins, std::string programFolder);
    SettingsEditor(const SettingsEditor&) = delete;
    SettingsEditor& operator=(const SettingsEditor&) = delete;

    // Shows the wildcard dialog modally over the exchange fields; it copies its
    // texts and check state back into them on OK and leaves them on Cancel.
    void setWildcardDialog(std::function<void(WildcardFields&)> dialog) { m_wildcardDialog = std::move(dialog); }
    // Told after every change of the state, so that the dialog redraws.
    void setChangeCallback(std::function<void()> callback) { m_changed = std::move(callback); }

    // The opening: fills every tab. A settings key that lacks "Remove method" or
    // "Remove scan" throws the registry's PlatformError and the dialog is not shown.
    void FormCreate();

    // --- "Wildcards" ---
    CheckList& sListView1() { return m_wildcards; }
    WildcardFields& exchange() { return m_exchange; }
    void fillWC();
    void addWCClick();
    void editWCClick();
    void delWCClick();
    // The mouse button was released over the list; over a row's check box (the
    // click toggled it) all rows are saved at once.
    void sListView1MouseUp(ReleasedOver where);

    // --- "Exceptions" ---
    ExceptionList& sListBox1() { return m_fileExceptions; }
    ExceptionList& sListBox2() { return m_folderExceptions; }
    void fillExceptionFiles();
    void fillExceptionFolder();
    void sSpeedButton4Click();  // add file exception
    void sSpeedButton5Click();  // edit file exception
    void sSpeedButton6Click();  // delete file exception
    void sSpeedButton7Click();  // add folder exception
    void sSpeedButton8Click();  // edit folder exception
    void sSpeedButton9Click();  // delete folder exception

    // --- "Removal settings" ---
    const SettingsControls& controls() const { return m_controls; }
    void fillProgram();
    void recRBClick();
    void delRBClick();
    void fRBClick();
    // The folder edit's text changed to text (typing, pasting, picking).
    void fEditChange(std::string_view text);
    void fEditExit();
    // The folder edit's browse button.
    void fEditBrowse();
    // The check box "Do not scan this folder" changed to checked.
    void scanCBClick(bool checked);

    // --- "Program" ---
    void GenerateSkinsList();
    // The skin folder edit's text changed to text.
    void SkinsDirectoryEditChange(std::string_view text);
    void SkinsDirectoryBrowse();
    void selectSkin(std::optional<size_t> row);
    void sButton1Click();
    std::string GetCurrentSkin();

    Host& host() { return m_host; }

    // The texts and the file of one exception list.
    struct ExceptionKind;

private:
    void fillExceptions(ExceptionList& list, const ExceptionKind& kind);
    void addException(ExceptionList& list, const ExceptionKind& kind);
    void editException(ExceptionList& list, const ExceptionKind& kind);
    void deleteException(ExceptionList& list, const ExceptionKind& kind);
    void writeExceptions(const ExceptionList& list, const ExceptionKind& kind);

    std::vector<JunkMaskRow> wildcardRows() const;
    void saveWildcards();
    // Refuses fields that the line format of "\config\ext.ini" cannot hold.
    bool storable(const WildcardFields& fields);
    // Puts text into the folder edit; its change handler runs when the text changes.
    void setFolderEdit(std::string text);
    void setSkinsDirectoryEdit(std::string text);
    // The removal folder, or the program's "\deleted\" folder when it names no existing folder.
    std::string removalFolderOrDefault(std::string folder) const;
    void notify();

    Environment& m_env;
    Host& m_host;
    SkinCatalog& m_skins;
    std::string m_programFolder;
    CheckList m_wildcards;
    WildcardFields m_exchange;
    ExceptionList m_fileExceptions;
    ExceptionList m_folderExceptions;
    SettingsControls m_controls;
    std::function<void(WildcardFields&)> m_wildcardDialog;
    std::function<void()> m_changed;
};

} // namespace tw
