/*
 * Tests the drive cleaner's junk search from the outside. Each test lays out files on D:, writes
 * the config files it needs (wildcards, folder list, exceptions, removal settings), checks path
 * rows and clicks Search through the fixture. It then reads back the result captions, counters,
 * size labels and the FakeHost's status, message and navigation history. Callbacks hooked to the
 * host's message pump act while the walk is still running: they press Stop, change a setting or
 * click Search again. expectUnlocked is the shared check that the panel returned to idle after a
 * finished, stopped or failed search.
 */
#include "cleaner/drivecleanerfixture.h"

#include <algorithm>

#include "common/base/platformerror.h"
#include "common/fs/filesystem.h"
#include "common/registry/registry.h"
#include "config/checksettings.h"
#include "config/configpaths.h"
#include "config/defaultfiles.h"

namespace tw::test {
namespace {

// Takes the vector by value and sorts that copy, for tests where the walk order across folders is
// not part of what is checked.
std::vector<std::string> sorted(std::vector<std::string> texts)
{
    std::sort(texts.begin(), texts.end());
    return texts;
}

// The panel is back to idle: everything that a search locks is usable again.
void expectUnlocked(const DriveCleaner& tool, const FakeHost& host)
{
    // Every control a search locks must be usable again; Stop is the one control expected to be
    // off once the panel is idle.
    const DriveCleanerControls& controls = tool.controls();
    EXPECT_TRUE(controls.btnDCAddPath);
    EXPECT_TRUE(controls.btnDCRemovePath);
    EXPECT_TRUE(controls.btnDCSearch);
    EXPECT_TRUE(controls.lvDCDrive);
    EXPECT_TRUE(controls.sBitBtn5 && controls.sBitBtn6 && controls.sBitBtn7);
    EXPECT_FALSE(controls.btnDCStop);
    EXPECT_TRUE(host.navigationEnabled());
    EXPECT_FALSE(host.animationActive());
    EXPECT_FALSE(tool.searching());
    EXPECT_TRUE(tool.lvDCDrive().enabled());
}

// Pins the searcher's state as built with the tool, before any search has run.
TEST_F(DriveCleanerTest, TheToolSetsUpTheJunkSearcherForWildcardsOnly)
{
    const TSearchFiles& searcher = state().dcSearcher;
    EXPECT_EQ(searcher.FileParams.SearchTypes, (TSearchTypes{stFileMask}));
    EXPECT_EQ(searcher.FileParams.Attributes.ExcludeAttr, FileAttribute::System);
    EXPECT_EQ(searcher.FileParams.FileMasks, (std::vector<std::string>{""}));
}

TEST_F(DriveCleanerTest, NothingCheckedSearchesNothingAndSaysDone)
{
    // The file exists but is never reached, because no path row gets checked.
    file("D:\\a.tmp");
    search({});
    EXPECT_TRUE(results().empty());
    EXPECT_EQ(host.statusText(StatusPanel::State), "Search done");
    EXPECT_EQ(host.statusText(StatusPanel::Details), "");
    EXPECT_EQ(host.messageTexts(), (std::vector<std::string>{"Complete."}));
    EXPECT_EQ(host.messages().back().kind, MessageKind::Information);
    EXPECT_FALSE(tool().controls().btnDCDelete);
    // With nothing listed, both labels read a bare "0" rather than a size text such as "0 b".
    EXPECT_EQ(tool().lblDCFileCount(), "0");
    EXPECT_EQ(tool().lblDCFileSize(), "0") << "the labels read 0 until a file is listed";
    expectUnlocked(tool(), host);
}

// With no wildcard file, the search first writes the defaults and then searches with them.
TEST_F(DriveCleanerTest, MissingWildcardFileIsWrittenWithDefaultsBeforeTheSearch)
{
    file("D:\\keep.txt");
    file("D:\\old.TMP");
    file("D:\\sub\\Thumbs.db");
    file("D:\\sub\\notes.bup");  // an inactive default line
    search({"D:\\"});
    // The file read back equals the default lines, so it was written before the walk used it.
    EXPECT_EQ(readConfig(ConfigPath::JunkMaskFile), DefaultJunkMaskLines());
    // "old.TMP" is listed, so an active default mask matches regardless of letter case. The exact
    // order is asserted: the root file comes before the one in sub.
    EXPECT_EQ(results(), (std::vector<std::string>{"D:\\old.TMP", "D:\\sub\\Thumbs.db"}));
}

// Sizes are worked through to the labels: 1536 + 10 = 1546 bytes, and 1546 / 1024 = 1.5098, which
// shows as "1.51 Kb".
TEST_F(DriveCleanerTest, ResultRowsCarrySizeTextAndRealSizeAndCountersFollow)
{
    useWildcards({"*.tmp"});
    file("D:\\a.tmp", 1536);
    file("D:\\b.tmp", 10);
    search({"D:\\"});
    ASSERT_EQ(results().size(), 2u);
    const size_t a = resultRow("D:\\a.tmp");
    // The Size column holds the formatted text, while RealSizeColumn keeps the raw byte count as a
    // decimal string.
    EXPECT_EQ(tool().lvDCResult().cell(a, DriveCleaner::SizeColumn), "1.50 Kb");
    EXPECT_EQ(tool().lvDCResult().cell(a, DriveCleaner::RealSizeColumn), "1536");
    // New rows start unchecked, yet Delete becomes usable as soon as one row is listed.
    EXPECT_FALSE(tool().lvDCResult().checked(a));
    EXPECT_EQ(tool().fileCount(), 2);
    EXPECT_EQ(tool().fileSizeSum(), 1546);
    EXPECT_EQ(tool().lblDCFileCount(), "2");
    EXPECT_EQ(tool().lblDCFileSize(), "1.51 Kb");
    EXPECT_TRUE(tool().controls().btnDCDelete);
}

// Each folder visited is announced with its trailing backslash plus "...", and the root and sub
// both appear.
TEST_F(DriveCleanerTest, StatusShowsSearchStartAndEveryFolder)
{
    useWildcards({"*.tmp"});
    file("D:\\sub\\a.tmp");
    search({"D:\\"});
    EXPECT_EQ(host.statusHistory(StatusPanel::State).front(), "Search for junk file...");
    const auto& details = host.statusHistory(StatusPanel::Details);
    EXPECT_NE(std::find(details.begin(), details.end(), "Searching in D:\\..."), details.end());
    EXPECT_NE(std::find(details.begin(), details.end(), "Searching in D:\\sub\\..."), details.end());
    // Navigation is disabled once at the start and re-enabled once at the end, in that order.
    EXPECT_EQ(host.navigationHistory(), (std::vector<bool>{false, true}));
    EXPECT_GT(host.pumpCount(), 0) << "the walk lets window messages run";
}

// Lines are "mask=description=flag". "false" and "FALSE" are both inactive, and with no active
// line at all every file is listed, even one without an extension.
TEST_F(DriveCleanerTest, AllWildcardsInactiveListsEveryFile)
{
    writeConfig(ConfigPath::JunkMaskFile, {"*.tmp=Temporary Files=false", "*.bak=Backup Files=FALSE"});
    file("D:\\a.txt");
    file("D:\\noext");
    file("D:\\sub\\b.tmp");
    search({"D:\\"});
    EXPECT_EQ(sorted(results()), (std::vector<std::string>{"D:\\a.txt", "D:\\noext", "D:\\sub\\b.tmp"}));
}

// The first two lines are active but have empty masks and add no match. The third line's flag "
// TRUE ", padded and in capitals, still counts as active.
TEST_F(DriveCleanerTest, ActiveLineWithEmptyWildcardMatchesNothing)
{
    writeConfig(ConfigPath::JunkMaskFile, {"=nothing=true", "==true", "*.tmp=Temporary Files= TRUE "});
    file("D:\\a.txt");
    file("D:\\b.tmp");
    search({"D:\\"});
    EXPECT_EQ(results(), (std::vector<std::string>{"D:\\b.tmp"}));
}

TEST_F(DriveCleanerTest, OnlyActiveLinesWithEmptyWildcardsListNoFile)
{
    // Unlike a file whose lines are all inactive, which lists every file.
    writeConfig(ConfigPath::JunkMaskFile, {"=nothing=true", "*.tmp=Temporary Files=false"});
    file("D:\\a.txt");
    file("D:\\b.tmp");
    search({"D:\\"});
    EXPECT_TRUE(results().empty()) << "an active line that cannot match must not widen the search to every file";
    // The search still ends normally, with the single "Complete." box.
    EXPECT_EQ(host.messageTexts(), (std::vector<std::string>{"Complete."}));
}

// Both rows reach the same file, so it is listed once per row and counted twice: 2 files and 100 +
// 100 = 200 bytes.
TEST_F(DriveCleanerTest, DriveAndFolderInsideItAreBothSearched)
{
    useWildcards({"*.tmp"});
    file("D:\\inner\\a.tmp", 100);
    // The folder list file is what gives D:\inner a path row that checkPath can find.
    writeConfig(ConfigPath::UserFolderFile, {"D:\\inner"});
    search({"D:\\", "D:\\inner"});
    EXPECT_EQ(results(), (std::vector<std::string>{"D:\\inner\\a.tmp", "D:\\inner\\a.tmp"}));
    EXPECT_EQ(tool().fileCount(), 2);
    EXPECT_EQ(tool().fileSizeSum(), 200);
}

TEST_F(DriveCleanerTest, PathOfTheListIsTrimmedAndAMissingOneYieldsNothing)
{
    useWildcards({"*.tmp"});
    file("D:\\inner\\a.tmp");
    // The row caption keeps its spaces while the searched path is trimmed. The missing folder adds
    // nothing and raises no error box.
    writeConfig(ConfigPath::UserFolderFile, {"  D:\\inner  ", "D:\\gone"});
    search({"  D:\\inner  ", "D:\\gone"});
    EXPECT_EQ(results(), (std::vector<std::string>{"D:\\inner\\a.tmp"}));
    EXPECT_EQ(host.messageTexts(), (std::vector<std::string>{"Complete."}));
}

// One case of the removal-folder suite. The name becomes the test's suffix, folder and skip are
// stored as the removal setting, and listed holds the expected results.
struct RemovalFolderCase {
    const char* name;
    const char* folder;
    bool skip;  // "Do not scan this folder", stored as "Remove scan" 0
    // Compared after sorting, so the order does not matter.
    std::vector<std::string> listed;
};

class DriveCleanerRemovalFolder : public DriveCleanerTest, public ::testing::WithParamInterface<RemovalFolderCase> {};

TEST_P(DriveCleanerRemovalFolder, SkipsOnlyFilesDirectlyInItWhileScanIsOff)
{
    useWildcards({"*.tmp"});
    file("D:\\bin\\a.tmp");
    file("D:\\bin\\sub\\b.tmp");
    file("D:\\c.tmp");
    // Stored before the search starts; the test does not vary the 3 argument.
    SaveRemovalSettings(env(), ProgramFolder, 3, GetParam().folder, GetParam().skip);
    search({"D:\\"});
    EXPECT_EQ(sorted(results()), sorted(GetParam().listed));
}

// Letter case is ignored when matching the folder ("d:\BIN" still matches). "D:\bin\" with a
// backslash never matches, so nothing is skipped. "D:\" matches files directly in the root, so
// only c.tmp goes, and files in subfolders are kept in every case.
INSTANTIATE_TEST_SUITE_P(
    Cases, DriveCleanerRemovalFolder,
    ::testing::Values(
        RemovalFolderCase{"SkippedWhileScanIsOff", "D:\\bin", true, {"D:\\bin\\sub\\b.tmp", "D:\\c.tmp"}},
        RemovalFolderCase{"OtherLetterCase", "d:\\BIN", true, {"D:\\bin\\sub\\b.tmp", "D:\\c.tmp"}},
        RemovalFolderCase{"ListedWhileScanIsOn", "D:\\bin", false, {"D:\\bin\\a.tmp", "D:\\bin\\sub\\b.tmp", "D:\\c.tmp"}},
        RemovalFolderCase{"TrailingBackslashNeverMatches", "D:\\bin\\", true,
                          {"D:\\bin\\a.tmp", "D:\\bin\\sub\\b.tmp", "D:\\c.tmp"}},
        RemovalFolderCase{"DriveRootKeepsItsBackslash", "D:\\", true, {"D:\\bin\\a.tmp", "D:\\bin\\sub\\b.tmp"}}),
    [](const auto& info) { return std::string(info.param.name); });

// The removal setting is read again as files are met. Storing it after the first row is listed
// still drops D:\bin\b.tmp, which is searched later.
TEST_F(DriveCleanerTest, RemovalSettingChangedDuringTheSearchAppliesToLaterFiles)
{
    useWildcards({"*.tmp"});
    file("D:\\first\\a.tmp");
    file("D:\\bin\\b.tmp");
    writeConfig(ConfigPath::UserFolderFile, {"D:\\first", "D:\\bin"});
    // The settings dialog stores the folder while the first row is searched.
    bool changed = false;
    // The pump callback runs many times; the changed flag makes the save happen only once, right
    // after the first result row appears.
    host.onEveryPump([&] {
        if (!changed && tool().lvDCResult().rowCount() == 1) {
            changed = true;
            SaveRemovalSettings(env(), ProgramFolder, 3, "D:\\bin", true);
        }
    });
    search({"D:\\first", "D:\\bin"});
    EXPECT_EQ(results(), (std::vector<std::string>{"D:\\first\\a.tmp"}));
}

// "\TEMP" is matched as a case-blind substring: D:\Temporary, D:\Temp2 and D:\x\temp all contain
// it. D:\tem.tmp does not, so it stays listed along with D:\other\d.tmp.
TEST_F(DriveCleanerTest, FolderExceptionsAreCaseBlindSubstrings)
{
    useWildcards({"*.tmp"});
    writeConfig(ConfigPath::FolderExceptionFile, {"", "\\TEMP"});
    file("D:\\Temporary\\a.tmp");
    file("D:\\Temp2\\b.tmp");
    file("D:\\x\\temp\\c.tmp");
    file("D:\\other\\d.tmp");
    file("D:\\tem.tmp");
    search({"D:\\"});
    EXPECT_EQ(sorted(results()), (std::vector<std::string>{"D:\\other\\d.tmp", "D:\\tem.tmp"}))
        << "an empty exception line excludes nothing";
}

// The whole file name must equal the exception, ignoring case. "mythumbs.db" contains the text but
// is not equal to it, so it stays listed.
TEST_F(DriveCleanerTest, FileExceptionsMatchTheWholeNameWithoutRegardToCase)
{
    useWildcards({"*.db"});
    writeConfig(ConfigPath::FileExceptionFile, {"THUMBS.DB"});
    file("D:\\thumbs.db");
    file("D:\\sub\\Thumbs.Db");
    file("D:\\mythumbs.db");
    search({"D:\\"});
    EXPECT_EQ(results(), (std::vector<std::string>{"D:\\mythumbs.db"}));
}

// Only the file that is both hidden and system is dropped; a file with just one of the two
// attributes is still listed.
TEST_F(DriveCleanerTest, HiddenSystemFilesAreNeverListed)
{
    writeConfig(ConfigPath::JunkMaskFile, {"*=everything=false"});  // inactive: every file passes
    file("D:\\both.tmp");
    file("D:\\hidden.tmp");
    file("D:\\system.tmp");
    FileSystem& fs = env().fileSystem();
    if (!fs.SetFileAttributes("D:\\both.tmp", FileAttribute::Hidden | FileAttribute::System))
        GTEST_SKIP() << "the temporary folder's file system has no user extended attributes";
    ASSERT_TRUE(fs.SetFileAttributes("D:\\hidden.tmp", FileAttribute::Hidden));
    ASSERT_TRUE(fs.SetFileAttributes("D:\\system.tmp", FileAttribute::System));
    search({"D:\\"});
    EXPECT_EQ(sorted(results()), (std::vector<std::string>{"D:\\hidden.tmp", "D:\\system.tmp"}));
}

TEST_F(DriveCleanerTest, StopDuringTheFirstRowSkipsTheOthers)
{
    useWildcards({"*.tmp"});
    // Twenty files keep the walk inside the first folder long enough for the pump to fire after
    // the first row.
    for (int i = 0; i < 20; ++i)
        file("D:\\first\\f" + std::to_string(i) + ".tmp");
    file("D:\\second\\s.tmp");
    writeConfig(ConfigPath::UserFolderFile, {"D:\\first", "D:\\second"});
    bool pressed = false;
    // Stop is pressed once, from inside the pump, as soon as the first result row exists.
    host.onEveryPump([&] {
        if (!pressed && tool().lvDCResult().rowCount() == 1) {
            pressed = true;
            EXPECT_TRUE(tool().controls().btnDCStop) << "Stop is usable during the search";
            tool().btnDCStopClick();
        }
    });
    search({"D:\\first", "D:\\second"});

    // Guards against the callback never running, which would make the checks below meaningless.
    ASSERT_TRUE(pressed);
    EXPECT_EQ(results().size(), 1u) << "the walk ends at the entry after Stop; found rows stay";
    EXPECT_EQ(tool().fileCount(), 1);
    const auto& details = host.statusHistory(StatusPanel::Details);
    // The second folder was never announced, so the stop also skipped the remaining checked rows.
    EXPECT_EQ(std::find(details.begin(), details.end(), "Searching in D:\\second\\..."), details.end());
    EXPECT_EQ(host.statusText(StatusPanel::State), "Canceled by user");
    EXPECT_EQ(host.statusText(StatusPanel::Details), "");
    EXPECT_FALSE(host.shownMessage("Complete."));
    // The stop flag stays set after the search ends, and Delete remains usable because a row was
    // found.
    EXPECT_TRUE(state().SearchStopped);
    EXPECT_TRUE(tool().controls().btnDCDelete);
    expectUnlocked(tool(), host);
}

TEST_F(DriveCleanerTest, ASecondSearchStartsAfresh)
{
    useWildcards({"*.tmp"});
    file("D:\\a.tmp", 5);
    file("D:\\b.tmp", 7);
    search({"D:\\"});
    ASSERT_EQ(tool().fileCount(), 2);
    // This marks every row as checked, so the zero check count below shows that marks do not carry
    // over into a new search.
    tool().sBitBtn15Click();
    // Deleting a.tmp from disk lets the test show that the second list reflects the disk as it is
    // now.
    ASSERT_TRUE(env().fileSystem().DeleteFile("D:\\a.tmp"));
    // A stale stop flag set before the click must not end the new search.
    state().SearchStopped = true;  // left over from another tool's stop

    tool().btnDCSearchClick();
    EXPECT_EQ(results(), (std::vector<std::string>{"D:\\b.tmp"}));
    EXPECT_EQ(tool().lvDCResult().checkedCount(), 0u);
    EXPECT_EQ(tool().fileCount(), 1);
    EXPECT_EQ(tool().fileSizeSum(), 7);
    // 7 bytes stays in bytes: "7 b".
    EXPECT_EQ(tool().lblDCFileSize(), "7 b");
    // Exactly one "Complete." box appears per search, so there are two in total.
    EXPECT_EQ(host.messageTexts(), (std::vector<std::string>{"Complete.", "Complete."}));
}

TEST_F(DriveCleanerTest, SearchWhileLockedAndStopWhileIdleDoNothing)
{
    useWildcards({"*.tmp"});
    file("D:\\a.tmp");
    int nestedRuns = 0;
    // The post-increment makes only the first pump click Search while the walk is already running.
    host.onEveryPump([&] {
        if (nestedRuns++ == 0)
            tool().btnDCSearchClick();  // a queued click while the button is disabled
    });
    search({"D:\\"});
    // A single row and a single box show that the nested click started no second search.
    EXPECT_EQ(results(), (std::vector<std::string>{"D:\\a.tmp"}));
    EXPECT_EQ(host.messageTexts(), (std::vector<std::string>{"Complete."}));

    // Stop pressed while idle must leave the flag untouched.
    tool().btnDCStopClick();
    EXPECT_FALSE(state().SearchStopped) << "Stop is disabled while no search runs";
}

TEST_F(DriveCleanerTest, PlatformErrorDuringTheSearchStillUnlocksThePanel)
{
    useWildcards({"*.tmp"});
    file("D:\\a.tmp");
    auto key = env().registry().openKeyForWrite(RegRoot::CurrentUser, SettingsKey);
    ASSERT_TRUE(key);
    // With the "Remove scan" value gone from the existing settings key, the search throws
    // PlatformError.
    ASSERT_TRUE(key->deleteValue("Remove scan"));

    // The search steps are split here so that the click alone sits inside EXPECT_THROW.
    fillAndCheck({"D:\\"});
    EXPECT_THROW(tool().btnDCSearchClick(), PlatformError);

    expectUnlocked(tool(), host);
    EXPECT_TRUE(results().empty());
    EXPECT_FALSE(tool().controls().btnDCDelete);
    EXPECT_FALSE(host.shownMessage("Complete."));
    // Even after the throw, the panel is unlocked, no rows or "Complete." box remain, and the
    // searcher is free to run again.
    EXPECT_FALSE(state().dcSearcher.searching()) << "the searcher can run again";
}

// Unlike a missing value, a missing key does not throw: the first file found recreates the key
// with "Remove scan" 0 and "Remove method" 1.
TEST_F(DriveCleanerTest, MissingSettingsKeyIsCreatedWithDefaultsByTheFirstFoundFile)
{
    useWildcards({"*.tmp"});
    file("D:\\a.tmp");
    ASSERT_TRUE(env().registry().deleteKey(RegRoot::CurrentUser, SettingsKey));
    search({"D:\\"});
    EXPECT_EQ(results(), (std::vector<std::string>{"D:\\a.tmp"}));
    auto key = env().registry().openKey(RegRoot::CurrentUser, SettingsKey);
    ASSERT_TRUE(key);
    EXPECT_EQ(key->readInteger("Remove scan"), 0u);
    EXPECT_EQ(key->readInteger("Remove method"), 1u);
}

TEST_F(DriveCleanerTest, UnwritableWildcardFileEndsTheSearchUnlocked)
{
    // A folder where the file should be: the defaults cannot be written.
    prefix.makeFolder(ConfigPath::configFile(ProgramFolder, ConfigPath::JunkMaskFile));
    file("D:\\a.tmp");
    fillAndCheck({"D:\\"});
    // Failing to write the defaults throws before any file is listed, and the panel is still
    // unlocked afterwards.
    EXPECT_THROW(tool().btnDCSearchClick(), PlatformError);
    expectUnlocked(tool(), host);
    EXPECT_TRUE(results().empty());
}

TEST_F(DriveCleanerTest, CheckMarkCommandsBelowThePathListWaitForTheFirstSearch)
{
    useWildcards({"*.tmp"});
    file("D:\\a.tmp");
    file("D:\\b.tmp");
    // These commands are disabled before the first search, and a click on them then changes
    // nothing the test later relies on.
    EXPECT_FALSE(tool().controls().sBitBtn5);
    tool().sBitBtn5Click();
    search({"D:\\"});
    ASSERT_EQ(results().size(), 2u);

    // One step of the table: a handler on the tool, the check marks set on rows 0 and 1 first, and
    // the marks expected after the call.
    struct Step {
        void (DriveCleaner::*handler)();
        std::vector<bool> before;
        std::vector<bool> after;
    };
    // Read from the rows: handlers 5 and 15 check both rows, 6 and 16 clear both, and 7 and 17
    // invert each mark, so {true, false} becomes {false, true}.
    const Step steps[] = {
        {&DriveCleaner::sBitBtn5Click, {false, false}, {true, true}},
        {&DriveCleaner::sBitBtn6Click, {true, true}, {false, false}},
        {&DriveCleaner::sBitBtn7Click, {true, false}, {false, true}},
        {&DriveCleaner::sBitBtn15Click, {false, true}, {true, true}},
        {&DriveCleaner::sBitBtn16Click, {true, false}, {false, false}},
        {&DriveCleaner::sBitBtn17Click, {false, true}, {true, false}},
    };
    CheckList& list = tool().lvDCResult();
    for (const Step& step : steps) {
        list.setChecked(0, step.before[0]);
        list.setChecked(1, step.before[1]);
        (tool().*step.handler)();
        EXPECT_EQ((std::vector<bool>{list.checked(0), list.checked(1)}), step.after);
    }
    EXPECT_EQ(tool().fileCount(), 2) << "check marks leave the counters alone";
}

} // namespace
} // namespace tw::test
