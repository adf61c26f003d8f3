/*
 * Tests for the shortcut checker panel, run against a temporary prefix with extra drives D: and E:
 * and a fake host that answers dialogs and records status texts and messages. The fixture builds
 * the shared main state, saves settings, fills the drive list and then opens the panel, which
 * builds the place list every test reads. Each test writes .lnk files through the shell-link
 * writer, checks places with the click helper, runs the search and compares the sorted link column
 * of the result list. Drives have to exist before the drive list is built, and the panel has to
 * open after it.
 */
#include <gtest/gtest.h>

#include <memory>

#include "cleaner/drivecleaner.h"
#include "common/shell/shell.h"
#include "common/shell/shelllink.h"
#include "common/tool/drivelist.h"
#include "common/tool/mainstate.h"
#include "config/checksettings.h"
#include "config/configpaths.h"
#include "filetools/shortcutdoctor.h"
#include "support/fakehost.h"
#include "support/hostfiles.h"
#include "support/tempprefix.h"

namespace tw::test {
namespace {

// Program folder of the main state; the added-folder test also reads the user folder file under
// it.
constexpr std::string_view ProgramFolder = "C:\\Program Files\\Tidewick";

class ShortcutDoctorTest : public ::testing::Test {
protected:
    // The steps run in a fixed order: the drives are added before BuildDriveList so D: and E:
    // become place rows, and the panel opens last so its place list sees both the drives and the
    // desktop folder.
    ShortcutDoctorTest()
    {
        prefix.addDrive('D');
        prefix.addDrive('E');
        prefix.makeFolder(ProgramFolder);
        m_state = std::make_unique<MainState>(prefix.env().fileSystem());
        m_state->ProgramFolder = std::string(ProgramFolder);
        EnsureSettingsKey(prefix.env(), ProgramFolder);
        SaveRemovalSettings(prefix.env(), ProgramFolder, 2, "", false);
        BuildDriveList(prefix.env().fileSystem(), m_state->drives);
        m_tool = std::make_unique<ShortcutDoctor>(prefix.env(), host, *m_state);
        desktop = prefix.env().shell().SpecialFolderPath(Csidl::Desktop);
        prefix.makeFolder(desktop);
        tool().sSpeedButton3Click();
    }

    ShortcutDoctor& tool() { return *m_tool; }
    MainState& state() { return *m_state; }

    // A shortcut file at a Windows path that points at target.
    void shortcut(const std::string& path, const std::string& target)
    {
        // ExtractFileDirOf keeps the text before the last backslash, so "D:\\s\\a.lnk" gives
        // "D:\\s"; a path with no backslash comes back whole.
        prefix.makeFolder(std::string(ExtractFileDirOf(path)));
        ShellLink link;
        link.target = target;
        ASSERT_TRUE(WriteShellLink(prefix.env().fileSystem(), path, link)) << path;
    }
    static std::string_view ExtractFileDirOf(std::string_view path) { return path.substr(0, path.rfind('\\')); }

    // Index of the place row with this caption.
    size_t place(std::string_view caption)
    {
        // Linear scan of the caption column; on a miss it records a non-fatal failure and returns
        // row 0, the special folder row, so later clicks would act on that row.
        for (size_t row = 0; row < tool().lvSDPath().rowCount(); ++row)
            if (tool().lvSDPath().cell(row, ShortcutDoctor::PathCaption) == caption)
                return row;
        ADD_FAILURE() << "no place " << caption;
        return 0;
    }
    // Checks places the way a click does, with the exclusion rule after it.
    void click(size_t row)
    {
        // The check mark is flipped before the mouse-up handler runs, so the handler sees the new
        // state when it applies the exclusion rule.
        tool().lvSDPath().setChecked(row, !tool().lvSDPath().checked(row));
        tool().lvSDPathMouseUp(row);
    }
    // Sorted, so the comparisons do not depend on the order in which the search found the
    // shortcuts.
    std::vector<std::string> links() const
    {
        std::vector<std::string> out;
        for (size_t row = 0; row < m_tool->lvSDRes().rowCount(); ++row)
            out.emplace_back(m_tool->lvSDRes().cell(row, ShortcutDoctor::LinkColumn));
        std::sort(out.begin(), out.end());
        return out;
    }

    TempPrefix prefix;
    FakeHost host;
    std::string desktop;

private:
    // Declared after prefix and host, so the tool and the state are destroyed before the prefix
    // they were built from.
    std::unique_ptr<MainState> m_state;
    std::unique_ptr<ShortcutDoctor> m_tool;
};

// The searcher looks only at "*.lnk" files, skips any file with the system attribute and ignores
// the hidden attribute.
TEST_F(ShortcutDoctorTest, SearcherTakesShortcutsWithoutTheSystemAttribute)
{
    const TSearchFiles& searcher = state().sdSearcher;
    EXPECT_EQ(searcher.FileParams.SearchTypes, TSearchTypes({stAttribute, stFileMask}));
    EXPECT_EQ(searcher.FileParams.Attributes.flag(FileAttribute::System), tsMustBeUnSet);
    EXPECT_EQ(searcher.FileParams.Attributes.flag(FileAttribute::Hidden), tsDontCare);
    EXPECT_EQ(searcher.FileParams.FileMasks, std::vector<std::string>({"*.lnk"}));
}

// Only the first column is visible at width 270; the others have zero width and hold data the
// tests read, such as the type.
TEST_F(ShortcutDoctorTest, PlaceListHoldsTheSpecialFolderCheckedAndTheDrives)
{
    const CheckList& places = tool().lvSDPath();
    ASSERT_GE(places.rowCount(), 4u);
    EXPECT_EQ(places.cell(0, 0), "Only special folder");
    EXPECT_TRUE(places.checked(0));
    EXPECT_FALSE(places.checked(place("D:\\")));
    EXPECT_EQ(places.cell(place("D:\\"), ShortcutDoctor::TypeColumn), "3");
    EXPECT_EQ(places.columns()[0].width, 270);
    for (size_t column = 1; column < places.columnCount(); ++column)
        EXPECT_EQ(places.columns()[column].width, 0);
}

// A shortcut is listed only when the last part of its target has a three-letter extension and no
// file exists there: app.exe is missing and is listed, page.html has four letters and x.py two,
// Folder has no extension, and in gone.old\readme the dot is in a folder name. folder.dir exists
// but is a folder, so it still counts as broken.
TEST_F(ShortcutDoctorTest, OnlyShortcutsWithAThreeLetterExtensionAndNoFileAreBroken)
{
    prefix.writeFile("D:\\present\\tool.exe", "x");
    prefix.makeFolder("D:\\folder.dir");
    struct Case {
        const char* shortcut;
        const char* target;
        bool listed;
    };
    const Case cases[] = {
        {"D:\\s\\missing-exe.lnk", "D:\\gone\\app.exe", true},
        {"D:\\s\\missing-html.lnk", "D:\\gone\\page.html", false},
        {"D:\\s\\missing-folder.lnk", "D:\\gone\\Folder", false},
        {"D:\\s\\present.lnk", "D:\\present\\tool.exe", false},
        {"D:\\s\\folder-with-extension.lnk", "D:\\folder.dir", true},
        {"D:\\s\\two-letters.lnk", "D:\\gone\\x.py", false},
        {"D:\\s\\dot-in-folder.lnk", "D:\\gone.old\\readme", false},
    };
    for (const Case& c : cases)
        shortcut(c.shortcut, c.target);
    // A .lnk that is not a shortcut at all is neither listed nor able to stop the search.
    prefix.writeFile("D:\\s\\garbage.lnk", "not a shortcut at all");

    click(place("D:\\"));
    tool().btnSDSearchClick();
    std::vector<std::string> expected;
    for (const Case& c : cases)
        if (c.listed)
            expected.push_back(c.shortcut);
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(links(), expected);

    const CheckList& results = tool().lvSDRes();
    for (size_t row = 0; row < results.rowCount(); ++row) {
        EXPECT_EQ(results.cell(row, ShortcutDoctor::FileColumn), "file not exist");
        EXPECT_FALSE(results.checked(row));
    }
    // The test does not assume a row order; the other listed row is folder-with-extension.lnk.
    size_t exeRow = results.cell(0, 0) == "missing-exe.lnk" ? 0 : 1;
    EXPECT_EQ(results.cell(exeRow, ShortcutDoctor::ShortcutColumn), "missing-exe.lnk");
    EXPECT_EQ(results.cell(exeRow, ShortcutDoctor::LocationColumn), "D:\\gone\\app.exe");
    EXPECT_EQ(host.statusText(StatusPanel::State), "Search done");
    // The count of 2 matches the two listed cases; the four leading spaces are part of the text.
    EXPECT_EQ(host.statusText(StatusPanel::Details), "    2 invalid shortcuts found");
    EXPECT_TRUE(host.shownMessage("Complete."));
    // After a finished search, Delete and Repair are enabled and Stop is disabled.
    EXPECT_TRUE(tool().controls().btnSDDelete);
    EXPECT_TRUE(tool().controls().btnSDRepare);
    EXPECT_FALSE(tool().controls().btnSDStop);
}

// Per the searcher's attribute rule, the system shortcut is never opened, while the hidden one is
// checked like any other.
TEST_F(ShortcutDoctorTest, SystemShortcutIsNotExaminedAndHiddenOneIs)
{
    shortcut("D:\\system.lnk", "D:\\gone\\a.exe");
    shortcut("D:\\hidden.lnk", "D:\\gone\\b.exe");
    FileSystem& fileSystem = prefix.env().fileSystem();
    ASSERT_TRUE(fileSystem.SetFileAttributes("D:\\system.lnk", FileAttribute::System));
    ASSERT_TRUE(fileSystem.SetFileAttributes("D:\\hidden.lnk", FileAttribute::Hidden));
    click(place("D:\\"));
    tool().btnSDSearchClick();
    EXPECT_EQ(links(), std::vector<std::string>({"D:\\hidden.lnk"}));
}

// Trace: checking D: or E: clears the special folder. Unchecking D: while E: is still checked
// keeps it cleared, and unchecking E:, the last drive, checks it again. Checking the special
// folder unchecks D:, and unchecking it then leaves nothing checked.
TEST_F(ShortcutDoctorTest, CheckMarksOfThePlacesExcludeEachOther)
{
    const CheckList& places = tool().lvSDPath();
    const size_t d = place("D:\\");
    const size_t e = place("E:\\");
    click(d);
    EXPECT_FALSE(places.checked(0));
    click(e);
    EXPECT_FALSE(places.checked(0));
    click(d);
    EXPECT_FALSE(places.checked(0)) << "E: is still checked";
    click(e);
    EXPECT_TRUE(places.checked(0)) << "the last unchecked drive brings the special folder back";

    click(d);
    click(0);
    EXPECT_TRUE(places.checked(0));
    EXPECT_FALSE(places.checked(d));
    click(0);
    EXPECT_FALSE(places.checked(0));
    EXPECT_FALSE(places.checked(d));
}

// setChecked skips the mouse-up rule, so the special folder and D: are both checked. The search
// then covers only the desktop, subfolders included, and skips D:.
TEST_F(ShortcutDoctorTest, OnlySpecialFolderSearchesTheDesktopWhateverElseIsChecked)
{
    shortcut(desktop + "\\sub\\desk.lnk", "C:\\gone\\a.exe");
    shortcut("D:\\drive.lnk", "C:\\gone\\b.exe");
    tool().lvSDPath().setChecked(place("D:\\"), true);
    ASSERT_TRUE(tool().lvSDPath().checked(0));
    tool().btnSDSearchClick();
    EXPECT_EQ(links(), std::vector<std::string>({desktop + "\\sub\\desk.lnk"}));
}

// The desktop becomes a symlink into a Linux home; inside it, "linked" points at another folder.
// The search enters the symlinked desktop itself but does not follow the symlinked folder below
// it.
TEST_F(ShortcutDoctorTest, DesktopLinkedIntoTheHomeIsSearchedButNoLinkBelowIt)
{
    namespace fs = std::filesystem;
    const fs::path hostDesktop = prefix.host(desktop);
    fs::remove_all(hostDesktop);
    const fs::path linuxDesktop = prefix.root() / "linux-home" / "Desktop";
    const fs::path elsewhere = prefix.root() / "elsewhere";
    fs::create_directories(linuxDesktop);
    fs::create_directories(elsewhere);
    fs::create_directory_symlink(linuxDesktop, hostDesktop);
    fs::create_directory_symlink(elsewhere, linuxDesktop / "linked");
    shortcut(desktop + "\\on-desktop.lnk", "C:\\gone\\a.exe");
    ShellLink link;
    link.target = "C:\\gone\\b.exe";
    // Written straight to the host path, because the link lives outside the prefix's drives.
    writeHostFile(elsewhere / "behind-link.lnk", SerializeShellLink(link));

    tool().btnSDSearchClick();
    EXPECT_EQ(links(), std::vector<std::string>({desktop + "\\on-desktop.lnk"}));
}

// The folder dialog answer is queued before the click. The new row is appended last with type "-1"
// and no check mark, and is saved as the only line of the user folder file.
TEST_F(ShortcutDoctorTest, AddedFolderIsListedUncheckedStoredAndShownByTheDriveCleaner)
{
    prefix.makeFolder("D:\\mine");
    host.answerFolder("D:\\mine");
    tool().btnSDAddPathClick();
    const CheckList& places = tool().lvSDPath();
    const size_t row = places.rowCount() - 1;
    EXPECT_EQ(places.cell(row, 0), "D:\\mine");
    EXPECT_EQ(places.cell(row, ShortcutDoctor::TypeColumn), "-1");
    EXPECT_FALSE(places.checked(row));
    EXPECT_EQ(prefix.env().fileSystem().ReadLines(ConfigPath::configFile(ProgramFolder, ConfigPath::UserFolderFile)),
              std::vector<std::string>({"D:\\mine"}));

    // The drive cleaner shares the same main state and reads the saved folder into its own drive
    // list.
    DriveCleaner cleaner(prefix.env(), host, state());
    cleaner.sSpeedButton1Click();
    bool listed = false;
    for (size_t r = 0; r < cleaner.lvDCDrive().rowCount(); ++r)
        listed = listed || cleaner.lvDCDrive().cell(r, 0) == "D:\\mine";
    EXPECT_TRUE(listed);

    // Opening the panel again rebuilds the list without it.
    tool().sSpeedButton3Click();
    for (size_t r = 0; r < places.rowCount(); ++r)
        EXPECT_NE(places.cell(r, 0), "D:\\mine");
}

// Clicking the remove button leaves both the rows and their check marks as they were.
TEST_F(ShortcutDoctorTest, RemoveDoesNothing)
{
    click(place("D:\\"));
    tool().lvSDPath().setSelectedRow(place("D:\\"));
    const size_t before = tool().lvSDPath().rowCount();
    tool().btnSDRemovePathClick();
    EXPECT_EQ(tool().lvSDPath().rowCount(), before);
    EXPECT_TRUE(tool().lvSDPath().checked(place("D:\\")));
}

// The roots are searched in place-list order: D:, then E:, then the added C:\third.
TEST_F(ShortcutDoctorTest, StopInTheSecondOfThreeRootsSkipsTheThird)
{
    prefix.makeFolder("C:\\third");
    shortcut("D:\\one.lnk", "C:\\gone\\a.exe");
    shortcut("E:\\two.lnk", "C:\\gone\\b.exe");
    shortcut("C:\\third\\three.lnk", "C:\\gone\\c.exe");
    host.answerFolder("C:\\third");
    tool().btnSDAddPathClick();
    click(place("D:\\"));
    click(place("E:\\"));
    click(place("C:\\third"));
    // The second root is E:, found after D: in the list; stop on its first entry.
    host.onEveryPump([this] {
        // Stops only while the Stop button is enabled and the searcher is on E:, so D: finishes
        // and C:\third is never started.
        if (state().sdSearcher.RootDirectory == "E:\\" && tool().controls().btnSDStop)
            tool().btnSDStopClick();
    });
    tool().btnSDSearchClick();
    EXPECT_EQ(links(), std::vector<std::string>({"D:\\one.lnk"}));
    EXPECT_EQ(host.statusText(StatusPanel::State), "Canceled by user");
    EXPECT_EQ(host.statusText(StatusPanel::Details), "    1 invalid shortcuts found");
    EXPECT_FALSE(host.shownMessage("Complete."));
    // After a cancel, the animation is stopped and navigation is enabled again, just as after a
    // finished search.
    EXPECT_FALSE(host.animationActive());
    EXPECT_TRUE(host.navigationEnabled());
}

// Three broken shortcuts. Answering No leaves every row; a partial delete removes only the checked
// row; a full delete empties the list and removes the files from disk.
TEST_F(ShortcutDoctorTest, DeleteEveryRowOrSome)
{
    shortcut("D:\\a.lnk", "C:\\gone\\a.exe");
    shortcut("D:\\b.lnk", "C:\\gone\\b.exe");
    shortcut("D:\\c.lnk", "C:\\gone\\c.exe");
    click(place("D:\\"));
    tool().btnSDSearchClick();
    ASSERT_EQ(tool().lvSDRes().rowCount(), 3u);

    // No: nothing happens.
    tool().sBitBtn18Click();
    host.answerMessage(MessageAnswer::No);
    tool().btnSDDeleteClick();
    EXPECT_EQ(tool().lvSDRes().rowCount(), 3u);

    // Some rows: the message says some remain even though every checked one went.
    tool().sBitBtn19Click();
    tool().lvSDRes().setChecked(0, true);
    // The link path is saved before the delete because the rows shift afterwards.
    const std::string first(tool().lvSDRes().cell(0, ShortcutDoctor::LinkColumn));
    host.answerMessage(MessageAnswer::Yes);
    tool().btnSDDeleteClick();
    EXPECT_EQ(tool().lvSDRes().rowCount(), 2u);
    // present looks at the host disk, so this checks that the file itself was removed and not just
    // its row.
    EXPECT_FALSE(present(prefix.host(first)));
    EXPECT_EQ(host.messages().back().text, "Complete. Some files can not be deleted.");

    // Every row.
    tool().sBitBtn20Click();
    host.answerMessage(MessageAnswer::Yes);
    tool().btnSDDeleteClick();
    EXPECT_TRUE(tool().lvSDRes().empty());
    EXPECT_EQ(host.messages().back().text, "Complete.");
    EXPECT_FALSE(present(prefix.host("D:\\b.lnk")));
}

TEST_F(ShortcutDoctorTest, ShortcutsWrittenByWine)
{
    namespace fs = std::filesystem;
    const fs::path fixtures = fs::path(TIDEWICK_FIXTURE_DIR) / "wine-lnk";
    // makeFolder returns the host path, so the fixtures are copied straight into the prefix.
    const fs::path folder = prefix.makeFolder("D:\\wine");
    for (const char* name : {"sample.lnk", "missing-target.lnk", "folder.lnk", "document.lnk", "unicode.lnk"})
        fs::copy_file(fixtures / name, folder / name);
    // These files exist so that the sample and document shortcuts have live targets.
    prefix.writeFile("C:\\Program Files\\Sample App\\sample.exe", "x");
    prefix.writeFile("C:\\windows\\win.ini", "[windows]");
    click(place("D:\\"));
    tool().btnSDSearchClick();
    // The removed program and the Unicode one (its folder does not exist here)
    // are broken; the folder and the two present files are not.
    EXPECT_EQ(links(), std::vector<std::string>({"D:\\wine\\missing-target.lnk", "D:\\wine\\unicode.lnk"}));
    // Both rows are checked against either location, because the row order is not fixed.
    for (size_t row = 0; row < tool().lvSDRes().rowCount(); ++row) {
        const std::string_view location = tool().lvSDRes().cell(row, ShortcutDoctor::LocationColumn);
        EXPECT_TRUE(location == "C:\\Program Files\\Removed App\\removed.exe" ||
                    location == "C:\\\u00dcn\u00efcode Ordner\\prog.exe")
            << location;
    }
}

// The extension includes the dot and comes from the last dot of the last path part. A dot in a
// folder name gives "", "x.tar.gz" gives ".gz", and an empty path gives "".
TEST(ShortcutTargetExtension, LastDotOfTheLastComponent)
{
    EXPECT_EQ(ShortcutDoctor::TargetExtension("C:\\a\\app.exe"), ".exe");
    EXPECT_EQ(ShortcutDoctor::TargetExtension("C:\\a.b\\readme"), "");
    EXPECT_EQ(ShortcutDoctor::TargetExtension("C:\\a\\x.tar.gz"), ".gz");
    EXPECT_EQ(ShortcutDoctor::TargetExtension(""), "");
}

} // namespace
} // namespace tw::test
