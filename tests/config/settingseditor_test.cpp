/*
 * Tests SettingsEditor, the logic behind a settings window with four areas: removal settings kept
 * in the registry, junk-mask wildcards shown in a CheckList and saved to the junk mask file, file
 * and folder exception lists, and skin selection. The fixture wires the editor to a TempPrefix
 * environment, a FakeHost that records messages and input prompts and hands back scripted answers,
 * and FakeSkins. It also replaces the wildcard dialog with a lambda that records what was shown
 * and copies dialogAnswer back. Each test calls FormCreate before any handler, since that is where
 * the stored values are loaded and missing defaults written.
 */
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "common/base/atomicfile.h"
#include "common/base/platformerror.h"
#include "common/base/text.h"
#include "common/machine/environment.h"
#include "config/checksettings.h"
#include "config/configpaths.h"
#include "config/settingseditor.h"
#include "config/skincatalog.h"
#include "support/fakehost.h"
#include "support/rowname.h"
#include "support/tempprefix.h"

namespace tw {
namespace {

constexpr std::string_view Program = "C:\\tidewick";

// A skin engine of plain lists: built-in names plus the names listed per folder.
class FakeSkins : public SkinCatalog {
public:
    // The skin names always present, the extra names listed per folder, the folder now set, the
    // active skin, and names that setActiveSkin must refuse.
    std::vector<std::string> builtIn{"Harbour", "Neutral"};
    std::map<std::string, std::vector<std::string>> folders;
    std::string folder;
    std::string active = "Neutral";
    std::vector<std::string> refused;

    void setSkinFolder(std::string windowsFolder) override { folder = std::move(windowsFolder); }
    std::string currentSkinFolder() const override { return folder; }
    std::vector<std::string> availableSkins() const override
    {
        // Returns the built-in names plus those of the current folder, sorted without regard to
        // case, such as "Harbour", "Neutral", "Ocean".
        std::vector<std::string> names = builtIn;
        if (auto found = folders.find(folder); found != folders.end())
            names.insert(names.end(), found->second.begin(), found->second.end());
        std::sort(names.begin(), names.end(),
                  [](const std::string& a, const std::string& b) { return compareIgnoreCase(a, b) < 0; });
        return names;
    }
    bool setActiveSkin(const std::string& name) override
    {
        // A refused name returns false and leaves the active skin unchanged.
        if (std::find(refused.begin(), refused.end(), name) != refused.end())
            return false;
        active = name;
        return true;
    }
    std::string activeSkin() const override { return active; }
};

class SettingsEditorTest : public testing::Test {
protected:
    SettingsEditorTest()
    {
        prefix.makeFolder(Program);
        // Records the fields as shown; with an answer set, the fields are overwritten by it,
        // otherwise they are left exactly as shown.
        editor.setWildcardDialog([this](WildcardFields& fields) {
            shownFields.push_back(fields);
            if (dialogAnswer)
                fields = *dialogAnswer;
        });
    }

    Environment& env() { return prefix.env(); }
    std::string path(std::string_view relative) { return ConfigPath::configFile(Program, relative); }
    // createKey gives a key handle whether or not the settings key already exists.
    RegKey settings() { return *env().registry().createKey(RegRoot::CurrentUser, SettingsKey); }
    std::vector<std::string> lines(std::string_view relative)
    {
        // A missing file reads as the single line "<missing>", so it cannot be mistaken for an
        // empty file.
        return env().fileSystem().ReadLines(path(relative)).value_or(std::vector<std::string>{"<missing>"});
    }
    void writeLines(std::string_view relative, const std::vector<std::string>& content)
    {
        // The config folders are created first so that the file has a folder to be written into.
        EnsureConfigFolders(env(), Program);
        ASSERT_TRUE(env().fileSystem().WriteLines(path(relative), content));
    }
    // Stores the removal values as a former run left them.
    void storeRemoval(uint32_t method, std::string_view folder, uint32_t scan)
    {
        // The other defaults are created first, then the three removal values are overwritten with
        // the ones given.
        EnsureSettingsKey(env(), Program);
        settings().writeInteger("Remove method", method);
        settings().writeString("Remove folder", folder);
        settings().writeInteger("Remove scan", scan);
    }
    std::vector<std::string> rows()
    {
        // Each row becomes "wildcard|description|x" when checked, or ends in a blank when not.
        std::vector<std::string> texts;
        CheckList& list = editor.sListView1();
        for (size_t row = 0; row < list.rowCount(); ++row)
            texts.push_back(std::string(list.cell(row, 0)) + "|" + std::string(list.cell(row, 1)) + "|" +
                            (list.checked(row) ? "x" : " "));
        return texts;
    }

    test::TempPrefix prefix;
    test::FakeHost host;
    FakeSkins skins;
    // Declared after prefix, host and skins: members are built in declaration order, so everything
    // the editor is given already exists.
    SettingsEditor editor{prefix.env(), host, skins, std::string(Program)};
    std::vector<WildcardFields> shownFields;
    // What the wildcard dialog's OK hands back; nullopt presses Cancel.
    std::optional<WildcardFields> dialogAnswer;
};

// --- Removal settings ---

struct StoredMethodCase {
    // Stored method and scan value, then the choice and box state expected after opening.
    const char* label;
    uint32_t method;
    uint32_t scan;
    RemovalChoice shown;
    bool checked;
};

class StoredMethodTest : public SettingsEditorTest, public testing::WithParamInterface<StoredMethodCase> {};

TEST_P(StoredMethodTest, OpeningShowsTheMethodAndLeavesEveryStoredValue)
{
    const StoredMethodCase& c = GetParam();
    prefix.makeFolder("C:\\bin");
    storeRemoval(c.method, "C:\\bin", c.scan);
    editor.FormCreate();

    const SettingsControls& controls = editor.controls();
    // For methods 1 and 2 the box is checked only when scan is 0; unknown methods show Recycle Bin
    // with the box checked. In every case opening writes nothing back to the registry.
    EXPECT_EQ(controls.removal, c.shown);
    EXPECT_EQ(controls.scanCBChecked, c.checked);
    EXPECT_FALSE(controls.fEditEnabled);
    EXPECT_FALSE(controls.scanCBEnabled);
    EXPECT_EQ(controls.fEdit, "");
    EXPECT_EQ(settings().readInteger("Remove method"), c.method);
    EXPECT_EQ(settings().readInteger("Remove scan"), c.scan);
    EXPECT_EQ(settings().readString("Remove folder"), "C:\\bin");
}

INSTANTIATE_TEST_SUITE_P(
    Methods, StoredMethodTest,
    testing::Values(StoredMethodCase{"RecycleBinWithScan", 1, 1, RemovalChoice::RecycleBin, false},
                    StoredMethodCase{"DeleteWithScanFive", 2, 5, RemovalChoice::Delete, false},
                    StoredMethodCase{"DeleteWithoutScan", 2, 0, RemovalChoice::Delete, true},
                    // An unknown method keeps the design: Recycle Bin, box checked, both disabled.
                    StoredMethodCase{"UnknownMethod", 7, 1, RemovalChoice::RecycleBin, true},
                    StoredMethodCase{"MethodZero", 0, 0, RemovalChoice::RecycleBin, true}),
    test::RowName<StoredMethodCase>);

TEST_F(SettingsEditorTest, FolderMethodWithAVanishedFolderShowsAndStoresTheDeletedFolder)
{
    // The stored folder does not exist, so the editor switches to Program\deleted\, shows it and
    // stores it; the scan value 1 stays, and the box is unchecked.
    storeRemoval(3, "C:\\gone", 1);
    editor.FormCreate();

    const std::string deleted = std::string(Program) + "\\deleted\\";
    EXPECT_EQ(editor.controls().removal, RemovalChoice::Folder);
    EXPECT_EQ(editor.controls().fEdit, deleted);
    EXPECT_TRUE(editor.controls().fEditEnabled);
    EXPECT_TRUE(editor.controls().scanCBEnabled);
    EXPECT_FALSE(editor.controls().scanCBChecked);
    EXPECT_EQ(settings().readString("Remove folder"), deleted);
    EXPECT_EQ(settings().readInteger("Remove method"), 3u);
    EXPECT_EQ(settings().readInteger("Remove scan"), 1u);
}

TEST_F(SettingsEditorTest, FolderMethodWithAnExistingFolderKeepsItAndTheSkipFlag)
{
    prefix.makeFolder("C:\\bin");
    // Scan 0 shows the box checked.
    storeRemoval(3, "C:\\bin", 0);
    editor.FormCreate();
    EXPECT_EQ(editor.controls().fEdit, "C:\\bin");
    EXPECT_TRUE(editor.controls().scanCBChecked);
    EXPECT_EQ(settings().readString("Remove folder"), "C:\\bin");
    EXPECT_EQ(settings().readInteger("Remove scan"), 0u);
}

TEST_F(SettingsEditorTest, AKeyWithoutARemovalIntegerFailsTheOpening)
{
    // Each pass removes one integer and opens a fresh editor, expecting the error to name that
    // value; the settings key is then deleted so the next pass starts clean.
    for (const char* missing : {"Remove method", "Remove scan"}) {
        storeRemoval(1, "", 0);
        settings().deleteValue(missing);
        SettingsEditor fresh(env(), host, skins, std::string(Program));
        try {
            fresh.FormCreate();
            ADD_FAILURE() << "opened without " << missing;
        } catch (const PlatformError& error) {
            EXPECT_EQ(std::string(error.what()), "Failed to get data for '" + std::string(missing) + "'");
        }
        env().registry().openKey(RegRoot::CurrentUser, "Software\\Brindlewharf")->deleteSubkey("Tidewick 2.4");
    }
}

TEST_F(SettingsEditorTest, RadioButtonsStoreOnlyTheMethodAndSwitchTheFolderControls)
{
    prefix.makeFolder("C:\\bin");
    storeRemoval(3, "C:\\bin", 1);
    editor.FormCreate();

    // Each radio button writes only its method number, 2, 1 or 3; only the folder choice enables
    // the edit and shows the stored folder.
    editor.delRBClick();
    EXPECT_EQ(settings().readInteger("Remove method"), 2u);
    EXPECT_EQ(settings().readString("Remove folder"), "C:\\bin");
    EXPECT_EQ(settings().readInteger("Remove scan"), 1u);
    EXPECT_FALSE(editor.controls().fEditEnabled);
    EXPECT_FALSE(editor.controls().scanCBEnabled);

    editor.recRBClick();
    EXPECT_EQ(settings().readInteger("Remove method"), 1u);

    editor.fRBClick();
    EXPECT_EQ(settings().readInteger("Remove method"), 3u);
    EXPECT_EQ(editor.controls().fEdit, "C:\\bin");
    EXPECT_TRUE(editor.controls().fEditEnabled);
}

TEST_F(SettingsEditorTest, TypingAFolderStoresEveryIntermediateTextAndLeavesTheScanFlag)
{
    storeRemoval(3, "", 1);
    editor.FormCreate();
    const std::string typed = "D:\\junk";
    std::string text;
    // Every prefix of the typed text is stored as soon as it is entered.
    for (char c : typed) {
        text += c;
        editor.fEditChange(text);
        EXPECT_EQ(settings().readString("Remove folder"), text);
    }
    // Emptied: stored empty too.
    editor.fEditChange("");
    EXPECT_EQ(settings().readString("Remove folder"), "");
    // Leaving the edit keeps the full text and does not touch the scan value.
    editor.fEditChange(typed);
    editor.fEditExit();
    EXPECT_EQ(settings().readString("Remove folder"), typed);
    EXPECT_EQ(settings().readInteger("Remove scan"), 1u);
}

TEST_F(SettingsEditorTest, TheScanBoxStoresItsStateOnlyWithAFolderText)
{
    storeRemoval(3, "", 1);
    editor.FormCreate();
    // A checked box stores scan 0, matching how opening reads it.
    editor.scanCBClick(true);
    EXPECT_EQ(settings().readInteger("Remove scan"), 0u);
    editor.fEditChange("");
    // With the edit now empty, unchecking would mean scan 1, but the stored 0 stays.
    editor.scanCBClick(false);
    // Only the method is written when the edit is empty.
    EXPECT_EQ(settings().readInteger("Remove scan"), 0u);
    EXPECT_EQ(settings().readInteger("Remove method"), 3u);
}

TEST_F(SettingsEditorTest, BrowsingPutsThePickedFolderIntoTheEdit)
{
    storeRemoval(3, "", 0);
    editor.FormCreate();
    // The picked folder goes into the edit and into the registry; answering nullopt (cancel)
    // leaves both as they were.
    host.answerFolder("D:\\picked");
    editor.fEditBrowse();
    EXPECT_EQ(editor.controls().fEdit, "D:\\picked");
    EXPECT_EQ(settings().readString("Remove folder"), "D:\\picked");
    host.answerFolder(std::nullopt);
    editor.fEditBrowse();
    EXPECT_EQ(editor.controls().fEdit, "D:\\picked");
}

// --- Wildcards ---

TEST_F(SettingsEditorTest, OpeningWritesTheDefaultWildcardsAndShowsTheirChecks)
{
    // Without a junk mask file, opening writes the 49 defaults and lists each one with its check
    // state.
    editor.FormCreate();
    ASSERT_EQ(editor.sListView1().rowCount(), 49u);
    EXPECT_EQ(rows()[0], "*.$$$|MS-DOS Temporary Files|x");
    EXPECT_EQ(rows()[8], "*.bup|Backup Files| ");
    EXPECT_EQ(lines(ConfigPath::JunkMaskFile).size(), 49u);
}

TEST_F(SettingsEditorTest, AddingAppendsOneLineWithItsFlag)
{
    writeLines(ConfigPath::JunkMaskFile, {"*.tmp=Temporary Files=true"});
    editor.FormCreate();
    // An answer is set before each click, so the dialog returns it.
    dialogAnswer = WildcardFields{"*.old", "Old files", true};
    editor.addWCClick();
    dialogAnswer = WildcardFields{"*.bak", "", false};
    editor.addWCClick();
    // The dialog starts empty and unchecked.
    ASSERT_EQ(shownFields.size(), 2u);
    // The dialog opens empty and unchecked.
    EXPECT_EQ(shownFields[0].WildcardText, "");
    EXPECT_FALSE(shownFields[0].WildcardActive);
    EXPECT_EQ(lines(ConfigPath::JunkMaskFile),
              (std::vector<std::string>{"*.tmp=Temporary Files=true", "*.old=Old files=true", "*.bak==false"}));
    // The row added last shows an empty description and no check.
    EXPECT_EQ(rows().back(), "*.bak|| ");
}

TEST_F(SettingsEditorTest, AnEmptyWildcardOrCancelAddsNothing)
{
    writeLines(ConfigPath::JunkMaskFile, {"*.tmp=Temporary Files=true"});
    editor.FormCreate();
    // An empty wildcard, then Cancel: neither one adds a row, writes the file or shows a message.
    dialogAnswer = WildcardFields{"", "Nothing", true};
    editor.addWCClick();
    dialogAnswer.reset();
    editor.addWCClick();
    EXPECT_EQ(lines(ConfigPath::JunkMaskFile), (std::vector<std::string>{"*.tmp=Temporary Files=true"}));
    EXPECT_EQ(editor.sListView1().rowCount(), 1u);
    EXPECT_TRUE(host.messages().empty());
}

TEST_F(SettingsEditorTest, AnEqualsSignInAWildcardOrDescriptionIsRefusedInsteadOfTurningTheWildcardOff)
{
    writeLines(ConfigPath::JunkMaskFile, {"*.tmp=Temporary Files=true"});
    editor.FormCreate();
    // An equals sign would shift the flag when the line is split again, as in the "*.x=a=b=true"
    // case, so the editor warns and writes nothing.
    dialogAnswer = WildcardFields{"*.x", "a=b", true};
    editor.addWCClick();
    dialogAnswer = WildcardFields{"a=b", "desc", true};
    editor.addWCClick();
    EXPECT_EQ(lines(ConfigPath::JunkMaskFile), (std::vector<std::string>{"*.tmp=Temporary Files=true"}));
    ASSERT_EQ(host.messages().size(), 2u);
    EXPECT_EQ(host.messages()[0].kind, MessageKind::Warning);
    EXPECT_EQ(host.messages()[0].text, "A wildcard and its description can not hold \"=\".");

    // Editing: the row stays as it was.
    editor.sListView1().setSelectedRow(0);
    // The same check applies when editing, and the row keeps its old texts.
    dialogAnswer = WildcardFields{"*.tmp", "x=y", false};
    editor.editWCClick();
    EXPECT_EQ(rows(), (std::vector<std::string>{"*.tmp|Temporary Files|x"}));
}

TEST_F(SettingsEditorTest, ALineWithAnEqualsSignInItsDescriptionReadsBackInactive)
{
    // Written by hand or by an older program: the flag starts inside the description.
    writeLines(ConfigPath::JunkMaskFile, {"*.x=a=b=true", "*.y=Y= TRUE "});
    // "*.x" gets the flag "b=true" and "*.y" has blanks around TRUE, so both rows show unchecked.
    editor.FormCreate();
    EXPECT_EQ(rows(), (std::vector<std::string>{"*.x|a| ", "*.y|Y| "}));
}

TEST_F(SettingsEditorTest, EditingCopiesTheRowIntoTheDialogAndBack)
{
    writeLines(ConfigPath::JunkMaskFile, {"*.a=A=true", "*.b=B=false"});
    editor.FormCreate();
    // The selected row's texts go into the dialog, and OK replaces that line in place, keeping the
    // rows' order.
    editor.sListView1().setSelectedRow(1);
    dialogAnswer = WildcardFields{"*.c", "C", true};
    editor.editWCClick();
    ASSERT_EQ(shownFields.size(), 1u);
    EXPECT_EQ(shownFields[0].WildcardText, "*.b");
    EXPECT_EQ(shownFields[0].WildcardDescription, "B");
    EXPECT_FALSE(shownFields[0].WildcardActive);
    EXPECT_EQ(lines(ConfigPath::JunkMaskFile), (std::vector<std::string>{"*.a=A=true", "*.c=C=true"}));

    // An empty wildcard is stored as it is.
    dialogAnswer = WildcardFields{"", "C", true};
    // Unlike adding, editing stores an empty wildcard as it is.
    editor.editWCClick();
    EXPECT_EQ(lines(ConfigPath::JunkMaskFile), (std::vector<std::string>{"*.a=A=true", "=C=true"}));
}

TEST_F(SettingsEditorTest, CancelInTheEditDialogKeepsTheRowButRewritesTheFileFromTheRows)
{
    // " TRUE " is shown unchecked, so rewriting from the rows after Cancel changes the stored flag
    // to "false".
    writeLines(ConfigPath::JunkMaskFile, {"*.a=A= TRUE ", "*.b=B=false"});
    editor.FormCreate();
    editor.sListView1().setSelectedRow(0);
    dialogAnswer.reset();
    editor.editWCClick();
    EXPECT_EQ(rows(), (std::vector<std::string>{"*.a|A| ", "*.b|B| "}));
    EXPECT_EQ(lines(ConfigPath::JunkMaskFile), (std::vector<std::string>{"*.a=A=false", "*.b=B=false"}));
}

TEST_F(SettingsEditorTest, EditingWithNothingSelectedDoesNothing)
{
    writeLines(ConfigPath::JunkMaskFile, {"*.a=A= TRUE "});
    editor.FormCreate();
    // With no selection the dialog never opens and the file keeps its text, blanks included.
    editor.editWCClick();
    EXPECT_TRUE(shownFields.empty());
    EXPECT_EQ(lines(ConfigPath::JunkMaskFile), (std::vector<std::string>{"*.a=A= TRUE "}));
}

TEST_F(SettingsEditorTest, ACheckToggledByTheMouseIsSavedAtOnceOneByTheKeyboardWithTheNextSave)
{
    writeLines(ConfigPath::JunkMaskFile, {"*.a=A=true", "*.b=B=false"});
    editor.FormCreate();

    // Mouse: the view toggles, then the release over the check box saves.
    editor.sListView1().setChecked(1, true);
    editor.sListView1MouseUp(ReleasedOver::CheckBox);
    EXPECT_EQ(lines(ConfigPath::JunkMaskFile), (std::vector<std::string>{"*.a=A=true", "*.b=B=true"}));

    // Keyboard: no release; a release elsewhere does not save either.
    editor.sListView1().setChecked(0, false);
    editor.sListView1MouseUp(ReleasedOver::Elsewhere);
    EXPECT_EQ(lines(ConfigPath::JunkMaskFile), (std::vector<std::string>{"*.a=A=true", "*.b=B=true"}));
    // The next operation that saves the rows stores it.
    host.answerMessage(MessageAnswer::Cancel);
    // Cancel with nothing selected leaves the file as it was; OK with row 1 selected deletes "b"
    // and also saves row a's pending unchecked state.
    editor.delWCClick();
    EXPECT_EQ(lines(ConfigPath::JunkMaskFile), (std::vector<std::string>{"*.a=A=true", "*.b=B=true"}));
    editor.sListView1().setSelectedRow(1);
    host.answerMessage(MessageAnswer::Ok);
    editor.delWCClick();
    EXPECT_EQ(lines(ConfigPath::JunkMaskFile), (std::vector<std::string>{"*.a=A=false"}));
}

TEST_F(SettingsEditorTest, DeletingAWildcardAsksFirstAndWithNothingSelectedRewritesTheRows)
{
    writeLines(ConfigPath::JunkMaskFile, {"*.a=A=TRUE", "*.b=B=false"});
    editor.FormCreate();
    // Nothing is selected, yet after OK the file is rewritten from the rows, so "TRUE" comes back
    // as "true".
    host.answerMessage(MessageAnswer::Ok);
    editor.delWCClick();
    ASSERT_EQ(host.messages().size(), 1u);
    EXPECT_EQ(host.messages()[0].kind, MessageKind::Confirmation);
    EXPECT_EQ(host.messages()[0].text, "Do yuo want to delete entry?");
    EXPECT_EQ(host.messages()[0].buttons, MessageButtons::OkCancel);
    EXPECT_EQ(lines(ConfigPath::JunkMaskFile), (std::vector<std::string>{"*.a=A=true", "*.b=B=false"}));
}

TEST_F(SettingsEditorTest, AFailingWildcardWriteEndsTheOperationWithThePlatformError)
{
    writeLines(ConfigPath::JunkMaskFile, {"*.a=A=true"});
    editor.FormCreate();
    // A folder where the file's replacement would go: the rename fails.
    ASSERT_TRUE(env().fileSystem().DeleteFile(path(ConfigPath::JunkMaskFile)));
    prefix.makeFolder(path(ConfigPath::JunkMaskFile));
    editor.sListView1().setSelectedRow(0);
    dialogAnswer = WildcardFields{"*.b", "B", true};
    try {
        editor.editWCClick();
        ADD_FAILURE() << "the write did not fail";
    } catch (const PlatformError& error) {
        EXPECT_EQ(error.message(), "Unable to write to " + path(ConfigPath::JunkMaskFile));
    }
}

// --- Exceptions ---

struct ExceptionCase {
    // Pointers to the add, edit and delete handlers and to the list accessor, plus the texts each
    // dialog must show, so one test body serves both lists.
    const char* label;
    std::string_view file;
    void (SettingsEditor::*add)();
    void (SettingsEditor::*edit)();
    void (SettingsEditor::*remove)();
    ExceptionList& (SettingsEditor::*list)();
    const char* prompt;
    const char* editCaption;
    const char* deleteQuestion;
};

const ExceptionCase ExceptionCases[] = {
    {"Files", ConfigPath::FileExceptionFile, &SettingsEditor::sSpeedButton4Click, &SettingsEditor::sSpeedButton5Click,
     &SettingsEditor::sSpeedButton6Click, &SettingsEditor::sListBox1, "Enter new exception file", "Exception files",
     "Do you want to delete entry?"},
    {"Folders", ConfigPath::FolderExceptionFile, &SettingsEditor::sSpeedButton7Click,
     &SettingsEditor::sSpeedButton8Click, &SettingsEditor::sSpeedButton9Click, &SettingsEditor::sListBox2,
     "Enter new exception folder", "Exception folder", "Do yuo want to delete entry?"},
};

class ExceptionListTest : public SettingsEditorTest, public testing::WithParamInterface<ExceptionCase> {
protected:
    // Calls the accessor chosen by the current parameter through its member pointer.
    ExceptionList& list() { return (editor.*GetParam().list)(); }
};

TEST_P(ExceptionListTest, AddAppendsANonEmptyEntryAndWritesTheWholeList)
{
    const ExceptionCase& c = GetParam();
    editor.FormCreate();
    EXPECT_TRUE(list().items.empty());
    // Four adds: "first", the same again, an empty text and a cancel; only the first two are
    // added.
    host.answerInput("first");
    (editor.*c.add)();
    host.answerInput("first");
    (editor.*c.add)();
    host.answerInput("");
    (editor.*c.add)();
    host.answerInput(std::nullopt);
    (editor.*c.add)();
    ASSERT_EQ(host.inputs().size(), 4u);
    EXPECT_EQ(host.inputs()[0].caption, "New entry");
    EXPECT_EQ(host.inputs()[0].prompt, c.prompt);
    EXPECT_EQ(host.inputs()[0].defaultText, "");
    // No check for duplicates.
    EXPECT_EQ(list().items, (std::vector<std::string>{"first", "first"}));
    EXPECT_EQ(lines(c.file), (std::vector<std::string>{"first", "first"}));
}

TEST_P(ExceptionListTest, EditingTheFirstEntryReplacesItEvenWithAnEmptyText)
{
    const ExceptionCase& c = GetParam();
    writeLines(c.file, {"a", "b"});
    editor.FormCreate();
    EXPECT_EQ(list().items, (std::vector<std::string>{"a", "b"}));

    (editor.*c.edit)();  // nothing selected
    // With no selection, no prompt is shown.
    EXPECT_TRUE(host.inputs().empty());

    // Selecting entry 0 makes the prompt open with its current text.
    list().selected = 0;
    host.answerInput("A");
    (editor.*c.edit)();
    ASSERT_EQ(host.inputs().size(), 1u);
    EXPECT_EQ(host.inputs()[0].caption, c.editCaption);
    EXPECT_EQ(host.inputs()[0].prompt, c.prompt);
    EXPECT_EQ(host.inputs()[0].defaultText, "a");
    EXPECT_EQ(lines(c.file), (std::vector<std::string>{"A", "b"}));

    // An empty answer replaces the entry rather than being ignored.
    host.answerInput("");
    (editor.*c.edit)();
    EXPECT_EQ(lines(c.file), (std::vector<std::string>{"", "b"}));
}

TEST_P(ExceptionListTest, DeletingAsksAndWithNothingSelectedRewritesTheFileUnchanged)
{
    const ExceptionCase& c = GetParam();
    writeLines(c.file, {"a", "b"});
    editor.FormCreate();
    // With nothing selected, OK still asks and then rewrites the file unchanged.
    host.answerMessage(MessageAnswer::Ok);
    (editor.*c.remove)();
    ASSERT_EQ(host.messages().size(), 1u);
    EXPECT_EQ(host.messages()[0].kind, MessageKind::Confirmation);
    EXPECT_EQ(host.messages()[0].text, c.deleteQuestion);
    EXPECT_EQ(lines(c.file), (std::vector<std::string>{"a", "b"}));

    list().selected = 1;
    // Cancel keeps entry 1; OK then removes it from both the list and the file.
    host.answerMessage(MessageAnswer::Cancel);
    (editor.*c.remove)();
    EXPECT_EQ(lines(c.file), (std::vector<std::string>{"a", "b"}));
    host.answerMessage(MessageAnswer::Ok);
    (editor.*c.remove)();
    EXPECT_EQ(lines(c.file), (std::vector<std::string>{"a"}));
    EXPECT_EQ(list().items, (std::vector<std::string>{"a"}));
}

TEST_P(ExceptionListTest, AFailingWriteIsShownByDeleteAndEndsAdd)
{
    const ExceptionCase& c = GetParam();
    // A folder in the file's place: the list cannot be written over it.
    prefix.makeFolder(path(c.file));
    editor.FormCreate();
    host.answerMessage(MessageAnswer::Ok);
    (editor.*c.remove)();
    ASSERT_EQ(host.messages().size(), 2u);
    EXPECT_EQ(host.messages()[1].kind, MessageKind::Error);
    // Delete reports the failure as a second message after the confirmation, naming Program joined
    // with the relative file.
    EXPECT_EQ(host.messages()[1].text, "Can not create file " + std::string(Program) + std::string(c.file));

    // Add does not show a message; it ends with the PlatformError instead.
    host.answerInput("x");
    try {
        (editor.*c.add)();
        ADD_FAILURE() << "the write did not fail";
    } catch (const PlatformError& error) {
        EXPECT_EQ(error.message(), "Unable to write to " + path(c.file));
    }
}

INSTANTIATE_TEST_SUITE_P(Lists, ExceptionListTest, testing::ValuesIn(ExceptionCases), test::RowName<ExceptionCase>);

// --- Program ---

TEST_F(SettingsEditorTest, TheSkinListDefaultsToTheProgramsSkinsFolder)
{
    // Only the program's own Skins folder lists an extra skin.
    skins.folders[std::string(Program) + "\\Skins"] = {"Ocean"};
    editor.FormCreate();
    EXPECT_EQ(editor.controls().SkinsDirectoryEdit, std::string(Program) + "\\Skins");
    EXPECT_EQ(skins.folder, std::string(Program) + "\\Skins");
    EXPECT_EQ(editor.controls().SkinsListBox, (std::vector<std::string>{"Harbour", "Neutral", "Ocean"}));
    EXPECT_EQ(editor.controls().currentSkin, "Neutral");
    // Nothing stored while the folder is the default one.
    EXPECT_FALSE(settings().hasValue("Skin directory"));
}

TEST_F(SettingsEditorTest, AStoredSkinFolderIsListedAndAnExistingTypedFolderIsStored)
{
    prefix.makeFolder("C:\\skins1");
    prefix.makeFolder("C:\\skins2");
    skins.folders["C:\\skins1"] = {"One"};
    skins.folders["C:\\skins2"] = {"Two"};
    EnsureSettingsKey(env(), Program);
    // A stored folder takes the place of the default one when the editor opens.
    settings().writeString("Skin directory", "C:\\skins1");
    editor.FormCreate();
    EXPECT_EQ(editor.controls().SkinsListBox, (std::vector<std::string>{"Harbour", "Neutral", "One"}));

    // Half typed: names no folder, ignored.
    editor.SkinsDirectoryEditChange("C:\\skins");
    // A half-typed name that is no folder changes neither the skin folder nor the stored value.
    EXPECT_EQ(skins.folder, "C:\\skins1");
    EXPECT_EQ(settings().readString("Skin directory"), "C:\\skins1");
    // An existing folder is set, stored and listed at once.
    editor.SkinsDirectoryEditChange("C:\\skins2");
    EXPECT_EQ(skins.folder, "C:\\skins2");
    EXPECT_EQ(settings().readString("Skin directory"), "C:\\skins2");
    EXPECT_EQ(editor.controls().SkinsListBox, (std::vector<std::string>{"Harbour", "Neutral", "Two"}));
}

TEST_F(SettingsEditorTest, ApplyMakesTheSelectedSkinActiveAndStoresIt)
{
    editor.FormCreate();
    // With nothing selected, Apply changes nothing.
    editor.sButton1Click();  // nothing selected
    EXPECT_EQ(skins.active, "Neutral");

    // Index 0 is "Harbour" in the sorted list.
    editor.selectSkin(0);
    editor.sButton1Click();
    EXPECT_EQ(skins.active, "Harbour");
    EXPECT_EQ(settings().readString("Skin name"), "Harbour");
    EXPECT_EQ(editor.controls().currentSkin, "Harbour");
}

TEST_F(SettingsEditorTest, ASkinThatCannotBeUsedLeavesTheActiveOneAndSaysSo)
{
    // The refused skin leaves the active skin and the stored name at Neutral, and exactly one
    // message names it.
    skins.refused = {"Harbour"};
    editor.FormCreate();
    editor.selectSkin(0);
    editor.sButton1Click();
    EXPECT_EQ(skins.active, "Neutral");
    EXPECT_EQ(settings().readString("Skin name"), "Neutral");
    ASSERT_EQ(host.messages().size(), 1u);
    EXPECT_EQ(host.messages()[0].text, "The skin \"Harbour\" can not be used.");
}

TEST_F(SettingsEditorTest, WithoutAnySkinTheListShowsOnlyThePlaceholderAndApplyChangesNothing)
{
    // With no skins at all, the placeholder is listed and noSkins is set; selecting it and
    // pressing Apply does nothing and shows no message.
    skins.builtIn.clear();
    editor.FormCreate();
    EXPECT_EQ(editor.controls().SkinsListBox, (std::vector<std::string>{"No skins available"}));
    EXPECT_TRUE(editor.controls().noSkins);
    editor.selectSkin(0);
    editor.sButton1Click();
    EXPECT_EQ(skins.active, "Neutral");
    EXPECT_EQ(settings().readString("Skin name"), "Neutral");
    EXPECT_EQ(editor.controls().currentSkin, "Neutral");
    EXPECT_TRUE(host.messages().empty());
}

} // namespace
} // namespace tw
