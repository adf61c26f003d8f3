/*
 * Tests the dialog that edits the duplicate finder's file groups, which are stored as "[Name]"
 * sections of numbered wildcard keys in the group file. The fixture seeds two groups, builds the
 * dialog lazily and reads the group file back as lines, so each test can check what a button
 * wrote. Host answers for the input box and message box are queued before each click, and the
 * recorded prompts are checked after it. panelGroups closes the dialog through the tool and reads
 * the panel's group list, which links the dialog's edits to what a search offers.
 */
#include "filetools/dfgroupdialog.h"

#include <filesystem>

#include "common/base/platformerror.h"
#include "common/base/text.h"
#include "config/configpaths.h"
#include "config/defaultfiles.h"
#include "filetools/duplicatefinderfixture.h"

namespace tw::test {
namespace {

class DFGroupDialogTest : public DuplicateFinderTest {
protected:
    // Two sections with five lines in all: Text with two wildcards and Images with one. Many tests
    // expect five lines to show that the file was left unchanged.
    DFGroupDialogTest() { useGroupLines({"[Text]", "1=*.txt", "2=*.doc", "[Images]", "1=*.png"}); }

    DFGroupDialog& dialog()
    {
        // FormCreate runs on the first call only. A test that calls useGroupLines or removes the
        // file before that call therefore has the changed file read in.
        if (!m_dialog) {
            m_dialog = std::make_unique<DFGroupDialog>(env(), host, ProgramFolder);
            m_dialog->FormCreate();
        }
        return *m_dialog;
    }
    std::vector<std::string> fileLines()
    {
        // A missing or unreadable file reads as no lines, so the assertion that follows fails
        // instead of this helper.
        return env().fileSystem().ReadLines(groupFile()).value_or(std::vector<std::string>{});
    }
    std::string groupFile() { return ConfigPath::configFile(ProgramFolder, ConfigPath::FileGroupFile); }
    // The panel's list after the dialog closed.
    std::vector<std::string> panelGroups()
    {
        // The click reloads the panel from the group file. The items therefore show what the
        // dialog wrote, not what its combo holds.
        tool().sBitBtn12Click();
        std::vector<std::string> items;
        for (size_t r = 0; r < tool().clbDFGroup().rowCount(); ++r) {
            // Closing the dialog checks every group again, so an unchecked row here means that
            // step was lost.
            EXPECT_TRUE(tool().clbDFGroup().checked(r));
            // Column 0 reads "Name   (w1,w2)", with three spaces before the parenthesised
            // wildcards.
            items.emplace_back(tool().clbDFGroup().cell(r, 0));
        }
        return items;
    }

private:
    // Stays null until dialog() first runs; the fixture owns it, so every test starts with a fresh
    // dialog.
    std::unique_ptr<DFGroupDialog> m_dialog;
};

using Lines = std::vector<std::string>;

TEST_F(DFGroupDialogTest, OpensShowingTheFirstGroupAndItsWildcards)
{
    EXPECT_EQ(dialog().comboItems(), (Lines{"Text", "Images"}));
    EXPECT_EQ(dialog().comboText(), "Text");
    EXPECT_EQ(dialog().listItems(), (Lines{"*.txt", "*.doc"}));
    // The argument is the combo's new text. A name that matches no section gives an empty list
    // rather than keeping the previous one.
    dialog().sComboBox1Change("images");
    EXPECT_EQ(dialog().listItems(), (Lines{"*.png"})) << "group names are compared without regard to case";
    dialog().sComboBox1Change("Nothing");
    EXPECT_TRUE(dialog().listItems().empty());
}

TEST_F(DFGroupDialogTest, TheDefaultFileIsWrittenWhenMissingAndListedOnThePanel)
{
    // prefix.host maps the emulated path to the real one so that std::filesystem can delete it.
    std::filesystem::remove(prefix.host(groupFile()));
    const Lines items = panelGroups();
    EXPECT_EQ(fileLines(), DefaultFileGroupLines());
    ASSERT_FALSE(items.empty());
    EXPECT_EQ(items[0], "Office   (*.ppt,*.doc,*.xls,*.xml,*.rtf,*.txt,*.dot,*.wps,*.pdf)");
}

TEST_F(DFGroupDialogTest, AddingAGroupOfAnExistingNameInOtherCaseIsRefused)
{
    // The queued name clashes with Text, and the queued No answers the refusal box. The combo
    // keeping two items shows that nothing was added.
    host.answerInput("TEXT");
    host.answerMessage(MessageAnswer::No);
    dialog().sSpeedButton1Click();
    EXPECT_EQ(host.messages().back().text, "Group already exist");
    EXPECT_EQ(host.messages().back().kind, MessageKind::Information);
    EXPECT_EQ(host.messages().back().buttons, MessageButtons::YesNo);
    EXPECT_EQ(dialog().comboItems(), (Lines{"Text", "Images"}));
    EXPECT_EQ(host.inputs().back().caption, "Add new file group");
    EXPECT_EQ(host.inputs().back().prompt, "Enter new");
}

TEST_F(DFGroupDialogTest, ANewGroupReachesTheFileWithItsFirstWildcardOnly)
{
    host.answerInput("Music");
    // The new group exists only in the combo until it gets a wildcard. The file stays at five
    // lines and the panel lists only the stored groups.
    dialog().sSpeedButton1Click();
    EXPECT_EQ(dialog().comboText(), "Music");
    EXPECT_EQ(dialog().comboItems().back(), "Music");
    EXPECT_EQ(fileLines().size(), 5u) << "nothing written yet";
    EXPECT_EQ(panelGroups(), (Lines{"Text   (*.txt,*.doc)", "Images   (*.png)"}));

    host.answerInput("Music");
    dialog().sSpeedButton1Click();
    host.answerInput("*.mp3");
    // The first wildcard of a group that has no section appends "[Music]" with key 1 at the end of
    // the file.
    dialog().sSpeedButton4Click();
    EXPECT_EQ(fileLines(), (Lines{"[Text]", "1=*.txt", "2=*.doc", "[Images]", "1=*.png", "[Music]", "1=*.mp3"}));
    EXPECT_EQ(dialog().comboText(), "Music");
    EXPECT_EQ(dialog().listItems(), (Lines{"*.mp3"}));
}

TEST_F(DFGroupDialogTest, AddWildcardRefusesEmptyAndStarDotStarAndRewritesTheGroupAtTheEnd)
{
    host.answerInput(std::nullopt);  // Cancel gives "*.*"
    // The cancelled answer and the empty answer are both refused, so nothing is written.
    dialog().sSpeedButton4Click();
    host.answerInput("");
    dialog().sSpeedButton4Click();
    EXPECT_EQ(fileLines().size(), 5u);
    EXPECT_EQ(host.inputs().front().caption, "Add new wildcard");
    EXPECT_EQ(host.inputs().front().defaultText, "*.*");

    host.answerInput("*.rtf");
    dialog().sSpeedButton4Click();
    // Text is removed from its place and written again after Images, with keys 1 to 3 in list
    // order.
    EXPECT_EQ(fileLines(), (Lines{"[Images]", "1=*.png", "[Text]", "1=*.txt", "2=*.doc", "3=*.rtf"}));
    EXPECT_EQ(dialog().comboText(), "Text") << "the edited group stays shown";
}

TEST_F(DFGroupDialogTest, RenameReplacesTheHeaderAndKeepsTheGroupShown)
{
    // Index 1 selects Images, the second combo item.
    dialog().selectGroup(1);
    host.answerInput("Pictures");
    dialog().sSpeedButton2Click();
    // Only the header line changes; the section keeps its place and its keys.
    EXPECT_EQ(fileLines(), (Lines{"[Text]", "1=*.txt", "2=*.doc", "[Pictures]", "1=*.png"}));
    EXPECT_EQ(dialog().comboText(), "Pictures");
    EXPECT_EQ(dialog().listItems(), (Lines{"*.png"}));

    host.answerInput("Text");  // the name of another group: both carry it
    dialog().sSpeedButton2Click();
    EXPECT_EQ(fileLines()[3], "[Text]");
}

TEST_F(DFGroupDialogTest, RenamingAGroupThatIsNotInTheFileFailsAndChangesNothing)
{
    host.answerInput("Fresh");
    // Fresh has no section in the file, so the rename throws and both the file and the shown name
    // stay as they were.
    dialog().sSpeedButton1Click();
    host.answerInput("Renamed");
    EXPECT_THROW(dialog().sSpeedButton2Click(), PlatformError);
    EXPECT_EQ(fileLines().size(), 5u);
    EXPECT_EQ(dialog().comboText(), "Fresh");
}

TEST_F(DFGroupDialogTest, EditWildcardWritesUnderTheKeyOfItsPosition)
{
    // Keys 7 and 3 are out of order to show that the written key comes from the list position, not
    // from the stored key.
    useGroupLines({"[Odd]", "7=*.a", "3=*.b"});
    dialog().setListSelected(1);
    host.answerInput("*.c");
    dialog().sSpeedButton5Click();
    // Position 1 gives key 2, which is not in the file, so it is appended. The list replaces its
    // entry at that position, which drops *.b from view.
    EXPECT_EQ(fileLines(), (Lines{"[Odd]", "7=*.a", "3=*.b", "2=*.c"})) << "a key is added, none replaced";
    EXPECT_EQ(dialog().listItems(), (Lines{"*.a", "*.c"}));

    dialog().setListSelected(0);
    host.answerInput(std::nullopt);  // Cancel writes the old wildcard back
    dialog().sSpeedButton5Click();
    // Position 0 gives key 1 and writes the old value *.a, again as a new line.
    EXPECT_EQ(fileLines(), (Lines{"[Odd]", "7=*.a", "3=*.b", "2=*.c", "1=*.a"}));
    EXPECT_EQ(host.inputs().back().caption, "Enter new wildcard");
}

TEST_F(DFGroupDialogTest, DeletingTheLastWildcardRemovesTheGroup)
{
    dialog().selectGroup(1);
    dialog().sSpeedButton6Click();  // nothing selected: nothing asked
    EXPECT_TRUE(host.messages().empty());
    dialog().setListSelected(0);
    host.answerMessage(MessageAnswer::Ok);
    // After Ok, Images loses its only wildcard, so its header goes too and the combo drops it.
    dialog().sSpeedButton6Click();
    EXPECT_EQ(host.messages().back().text, "Delete wildcard?");
    EXPECT_EQ(host.messages().back().kind, MessageKind::Confirmation);
    EXPECT_EQ(fileLines(), (Lines{"[Text]", "1=*.txt", "2=*.doc"}));
    EXPECT_EQ(dialog().comboItems(), (Lines{"Text"}));
    EXPECT_EQ(panelGroups(), (Lines{"Text   (*.txt,*.doc)"}));
}

TEST_F(DFGroupDialogTest, DeletingTheLastGroupEmptiesDialogAndPanelAndTheSearchAsksForAGroup)
{
    // Cancel keeps both groups. Each later Ok deletes the shown group: Text first, then Images,
    // with the remaining group shown in between.
    host.answerMessage(MessageAnswer::Cancel);
    dialog().sSpeedButton3Click();
    EXPECT_EQ(dialog().comboItems().size(), 2u);
    host.answerMessage(MessageAnswer::Ok);
    dialog().sSpeedButton3Click();
    EXPECT_EQ(dialog().comboText(), "Images");
    host.answerMessage(MessageAnswer::Ok);
    dialog().sSpeedButton3Click();
    EXPECT_TRUE(dialog().comboItems().empty());
    EXPECT_TRUE(dialog().listItems().empty());
    EXPECT_TRUE(panelGroups().empty());
    // With no group left to check, a search that has a path still gets the refusal box.
    addPath("D:\\");
    tool().btnDFSearchClick();
    EXPECT_EQ(host.messages().back().text, "Please enter a path and select file group");
}

TEST_F(DFGroupDialogTest, ClosingTheDialogChecksEveryGroupAgain)
{
    // Every panel check is cleared; the per-row check in panelGroups then shows that closing
    // restored them.
    tool().clbDFGroup().unselectAll();
    EXPECT_EQ(panelGroups().size(), 2u);
}

TEST_F(DFGroupDialogTest, AWriteErrorEndsTheOperationWithTheFilesPath)
{
    // Built first so that FormCreate reads the file while it is still writable.
    dialog();
    // The file is made read-only for its owner, so the dialog's next write to it fails.
    std::filesystem::permissions(prefix.host(groupFile()), std::filesystem::perms::owner_read);
    host.answerInput("*.rtf");
    try {
        dialog().sSpeedButton4Click();
        ADD_FAILURE() << "no error";
    } catch (const PlatformError& error) {
        // The message is "Unable to write to " followed by the path exactly as groupFile gives it.
        EXPECT_EQ(std::string(error.what()), "Unable to write to " + groupFile());
    }
    // Full permissions are restored before the checks so that the file can be read and cleaned up.
    std::filesystem::permissions(prefix.host(groupFile()), std::filesystem::perms::owner_all);
    EXPECT_EQ(fileLines().size(), 5u);
    EXPECT_EQ(dialog().listItems(), (Lines{"*.txt", "*.doc", "*.rtf"})) << "the list keeps the change until a reload";
}

} // namespace
} // namespace tw::test
