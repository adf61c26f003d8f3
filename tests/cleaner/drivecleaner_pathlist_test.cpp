/*
 * GoogleTest cases for the drive cleaner's path list, run through the DriveCleanerTest fixture,
 * which supplies the tool, its state, the prefix, config file helpers and a host whose folder
 * picker is answered in advance. sSpeedButton1Click fills the list with drive rows of type 3 from
 * state().drives, then one folder row per line of the user folder file, in file order, creating
 * the file if absent. Add appends the picked folder to both the list and the file. Remove rewrites
 * the file from the list's remaining folder rows. The tests fill the list first, because Add and
 * Remove work on what it holds.
 */
#include "cleaner/drivecleanerfixture.h"

#include <unistd.h>

#include <filesystem>

#include "common/base/platformerror.h"
#include "config/configpaths.h"
#include "support/unprivileged.h"

namespace tw::test {
namespace {

// Every field is fixed except the root and the type, so column formatting can be checked.
// TotalSize 2048 is shown as "2.00 Kb", while FreeSize 1024 stays "1024 b".
TDriveInfo drive(std::string root, int32_t type)
{
    TDriveInfo info;
    info.RootPath = std::move(root);
    info.VolumeLabel = "Label";
    info.FileSystem = "ext4";
    info.SerialText = "1234-ABCD";
    info.TotalSize = 2048;
    info.FreeSize = 1024;
    info.DriveType = type;
    return info;
}

TEST_F(DriveCleanerTest, DiskCleanListsFixedDrivesOnlyThenUserFoldersInFileOrder)
{
    // Only type 3 is listed, so A: (2) and N: (4) are dropped, and C: and X: keep their order.
    state().drives = {drive("A:\\", 2), drive("C:\\", 3), drive("N:\\", 4), drive("X:\\", 3)};
    // The duplicate line in the file is kept, giving two D:\work rows.
    writeConfig(ConfigPath::UserFolderFile, {"D:\\work", "C:\\temp", "D:\\work"});

    tool().sSpeedButton1Click();

    EXPECT_EQ(paths(), (std::vector<std::string>{"C:\\", "X:\\", "D:\\work", "C:\\temp", "D:\\work"}));
    const CheckList& list = tool().lvDCDrive();
    EXPECT_EQ(list.cell(0, DriveCleaner::LabelColumn), "Label");
    EXPECT_EQ(list.cell(0, DriveCleaner::SerialColumn), "1234-ABCD");
    EXPECT_EQ(list.cell(0, DriveCleaner::TotalColumn), "2.00 Kb");
    EXPECT_EQ(list.cell(0, DriveCleaner::FreeColumn), "1024 b");
    EXPECT_EQ(list.cell(0, DriveCleaner::TypeColumn), "3");
    EXPECT_EQ(list.icon(0), DriveCleaner::FixedDriveIcon);
    // Folder rows carry type -1 and an empty label.
    EXPECT_EQ(list.cell(2, DriveCleaner::TypeColumn), "-1");
    EXPECT_EQ(list.cell(2, DriveCleaner::LabelColumn), "");
    EXPECT_EQ(list.icon(2), DriveCleaner::FolderIcon);
    EXPECT_EQ(list.checkedCount(), 0u);
}

TEST_F(DriveCleanerTest, DiskCleanDoesNotOfferTheDriveOfTheHostRoot)
{
    // Z: is mapped to the host root, and the drive list is rebuilt so that it appears in it.
    prefix.addDrive('Z', "/");
    state().drives.clear();
    BuildDriveList(env().fileSystem(), state().drives);
    ASSERT_EQ(state().drives.back().RootPath, "Z:\\") << "Z: is a drive of the drive list";

    tool().sSpeedButton1Click();

    EXPECT_EQ(paths(), (std::vector<std::string>{"C:\\", "D:\\"}));
}

TEST_F(DriveCleanerTest, DiskCleanShowsThePanelBetweenTheDriveRowsAndTheFolderRows)
{
    writeConfig(ConfigPath::UserFolderFile, {"D:\\work"});
    tool().sSpeedButton1Click();
    std::vector<std::string> listedWhenShown;
    // This overload runs the callback when the panel is shown. At that moment only the drive rows
    // are listed.
    tool().sSpeedButton1Click([&] { listedWhenShown = paths(); });
    EXPECT_EQ(listedWhenShown, (std::vector<std::string>{"C:\\", "D:\\"}));
    EXPECT_EQ(paths(), (std::vector<std::string>{"C:\\", "D:\\", "D:\\work"}));
}

TEST_F(DriveCleanerTest, DiskCleanCreatesTheUserFolderFileAndClearsCheckMarks)
{
    ASSERT_FALSE(env().fileSystem().FileExists(ConfigPath::configFile(ProgramFolder, ConfigPath::UserFolderFile)));
    tool().sSpeedButton1Click();
    EXPECT_TRUE(env().fileSystem().FileExists(ConfigPath::configFile(ProgramFolder, ConfigPath::UserFolderFile)));

    // A checked row must not survive the refill.
    checkPath("D:\\");
    tool().sSpeedButton1Click();
    EXPECT_EQ(tool().lvDCDrive().checkedCount(), 0u) << "a refill starts without check marks";
    EXPECT_EQ(paths(), (std::vector<std::string>{"C:\\", "D:\\"}));
}

TEST_F(DriveCleanerTest, AddListsThePickedFolderAndAppendsItToTheFile)
{
    writeConfig(ConfigPath::UserFolderFile, {"D:\\one"});
    tool().sSpeedButton1Click();
    // Answering a folder already in the list still appends it.
    host.answerFolder("D:\\one");
    tool().btnDCAddPathClick();

    EXPECT_EQ(paths().back(), "D:\\one") << "duplicates are not refused";
    const size_t last = tool().lvDCDrive().rowCount() - 1;
    EXPECT_FALSE(tool().lvDCDrive().checked(last));
    EXPECT_EQ(tool().lvDCDrive().icon(last), DriveCleaner::FolderIcon);
    EXPECT_EQ(readConfig(ConfigPath::UserFolderFile), (std::vector<std::string>{"D:\\one", "D:\\one"}));
}

TEST_F(DriveCleanerTest, AddCancelledChangesNothing)
{
    tool().sSpeedButton1Click();
    const auto before = paths();
    // A cancelled picker adds no row and writes nothing, so the file stays empty.
    host.answerFolder(std::nullopt);
    tool().btnDCAddPathClick();
    EXPECT_EQ(paths(), before);
    EXPECT_TRUE(readConfig(ConfigPath::UserFolderFile).empty());
}

TEST_F(DriveCleanerTest, AddNeverWritesOverAUserFolderFileItCannotRead)
{
    writeConfig(ConfigPath::UserFolderFile, {"D:\\one", "D:\\two"});
    const std::filesystem::path file = prefix.host(ConfigPath::configFile(ProgramFolder, ConfigPath::UserFolderFile));
    // Removes every permission. The lambda below reports 2 if the file could still be read, 3 if
    // Add finished without a PlatformError, and 0 if it threw as expected.
    std::filesystem::permissions(file, std::filesystem::perms::none);
    host.answerFolder("D:\\three");
    // Run as a user whom the missing permission stops (root would read the file).
    const int answer = RunUnprivileged(prefix.root(), [&] {
        if (env().fileSystem().ReadLines(ConfigPath::configFile(ProgramFolder, ConfigPath::UserFolderFile)))
            return 2;
        try {
            tool().btnDCAddPathClick();
        } catch (const PlatformError&) {
            return 0;
        }
        return 3;
    });
    EXPECT_EQ(answer, 0) << "2: the file was readable; 3: Add went on without an error";
    // Restores read and write access so readConfig can check that the two lines are untouched.
    std::filesystem::permissions(file, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    EXPECT_EQ(readConfig(ConfigPath::UserFolderFile), (std::vector<std::string>{"D:\\one", "D:\\two"}));
}

TEST_F(DriveCleanerTest, RemoveRewritesTheFileFromThisListsFolderRowsOnly)
{
    writeConfig(ConfigPath::UserFolderFile, {"D:\\a", "D:\\b"});
    tool().sSpeedButton1Click();
    // Another tool appends a folder after this list was filled.
    writeConfig(ConfigPath::UserFolderFile, {"D:\\a", "D:\\b", "D:\\c"});

    // Rows are C:\, D:\, D:\a and D:\b, so row 3 is D:\b.
    tool().lvDCDrive().setSelectedRow(3);  // C:\, D:\, D:\a, D:\b
    ASSERT_EQ(tool().lvDCDrive().cell(3, DriveCleaner::PathColumn), "D:\\b");
    tool().btnDCRemovePathClick();

    EXPECT_EQ(paths(), (std::vector<std::string>{"C:\\", "D:\\", "D:\\a"}));
    EXPECT_EQ(readConfig(ConfigPath::UserFolderFile), (std::vector<std::string>{"D:\\a"}));
}

// name becomes the test suffix. selected is the row to select, with nullopt meaning no selection.
struct RemoveNoOpCase {
    const char* name;
    std::optional<size_t> selected;
};

class DriveCleanerRemoveNoOp : public DriveCleanerTest, public ::testing::WithParamInterface<RemoveNoOpCase> {};

// With no selection, or with a drive row (1 is D:\) selected, Remove changes neither the list nor
// the file.
TEST_P(DriveCleanerRemoveNoOp, LeavesListAndFileAlone)
{
    writeConfig(ConfigPath::UserFolderFile, {"D:\\a"});
    tool().sSpeedButton1Click();
    tool().lvDCDrive().setSelectedRow(GetParam().selected);
    tool().btnDCRemovePathClick();
    EXPECT_EQ(paths(), (std::vector<std::string>{"C:\\", "D:\\", "D:\\a"}));
    EXPECT_EQ(readConfig(ConfigPath::UserFolderFile), (std::vector<std::string>{"D:\\a"}));
}

// Names each instance after its case name.
INSTANTIATE_TEST_SUITE_P(Rows, DriveCleanerRemoveNoOp,
                         ::testing::Values(RemoveNoOpCase{"NothingSelected", std::nullopt},
                                           RemoveNoOpCase{"DriveSelected", 1}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace tw::test
