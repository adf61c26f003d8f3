/*
 * Tests the drive-list helpers: DriveRow and FolderRow turn a drive or a folder into the same
 * seven cell texts, BuildDriveList appends the drives of a file system, and OfferedInDriveRows
 * decides whether a drive gets a row. Each BuildDriveList test sets up a throwaway TempPrefix,
 * adds drive letters to it and passes prefix.env().fileSystem() in, so only the drives made here
 * are seen next to C:.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "common/fs/filesystem.h"
#include "common/tool/drivelist.h"
#include "support/tempprefix.h"

namespace tw {
namespace {

TEST(DriveRow, CellsAreRootLabelFileSystemSerialSizesAndType)
{
    TDriveInfo drive;
    drive.RootPath = "C:\\";
    drive.VolumeLabel = "System";
    drive.FileSystem = "NTFS";
    drive.SerialText = "1A2B-3C4D";
    // 5 << 30 bytes shows as "5.00 Gb" and 1536 = 1.5 × 1024 shows as "1.50 Kb", so the sizes are
    // counted in units of 1024 with two decimals.
    drive.TotalSize = 5ll << 30;
    drive.FreeSize = 1536;
    drive.DriveType = 3;
    EXPECT_EQ(DriveRow(drive),
              (std::vector<std::string>{"C:\\", "System", "NTFS", "1A2B-3C4D", "5.00 Gb", "1.50 Kb", "3"}));
}

TEST(DriveRow, UnreadableDriveShowsEmptyTextsAndZeroSizes)
{
    TDriveInfo drive;
    drive.RootPath = "E:\\";
    drive.SerialText = "0000-0000";
    drive.DriveType = 2;
    // Texts that were never set stay empty, and a size of zero shows as "0 b" with no decimals.
    EXPECT_EQ(DriveRow(drive), (std::vector<std::string>{"E:\\", "", "", "0000-0000", "0 b", "0 b", "2"}));
}

TEST(FolderRow, PathFiveEmptyCellsAndMinusOne)
{
    // A folder row has the same seven cells as a drive row: the path, five empty cells and "-1" in
    // the type column.
    EXPECT_EQ(FolderRow("D:\\Data\\Old"), (std::vector<std::string>{"D:\\Data\\Old", "", "", "", "", "", "-1"}));
}

TEST(BuildDriveList, ListsEveryDriveInLetterOrder)
{
    test::TempPrefix prefix;
    // M is added before D, yet the expected order is C, D, M: the list is sorted by letter, not by
    // the order in which drives were added.
    prefix.addDrive('M');
    prefix.addDrive('D');
    std::vector<TDriveInfo> drives;
    BuildDriveList(prefix.env().fileSystem(), drives);

    std::vector<std::string> roots;
    for (const TDriveInfo& drive : drives)
        roots.push_back(drive.RootPath);
    EXPECT_EQ(roots, (std::vector<std::string>{"C:\\", "D:\\", "M:\\"}));
    // Four upper-case hex digits, a dash, then four more.
    const std::regex serial("[0-9A-F]{4}-[0-9A-F]{4}");
    for (const TDriveInfo& drive : drives) {
        EXPECT_EQ(drive.DriveType, 3) << drive.RootPath << " is a folder of a local disk";
        EXPECT_TRUE(std::regex_match(drive.SerialText, serial)) << drive.SerialText;
        EXPECT_GT(drive.TotalSize, 0) << drive.RootPath;
        EXPECT_LE(drive.FreeSize, drive.TotalSize) << drive.RootPath;
    }
}

TEST(BuildDriveList, SerialIsTwoUpperCaseHexGroupsHighHalfFirst)
{
    test::TempPrefix prefix;
    const std::filesystem::path root = prefix.addDrive('D');
    // The serial file holds seven lower-case hex digits; the expected "0A1B-2C3D" shows that the
    // value is zero-padded to eight digits, upper-cased and split in half. The newline in the
    // label file does not reach VolumeLabel.
    std::ofstream(root / ".windows-serial") << "a1b2c3d\n";
    std::ofstream(root / ".windows-label") << "Backup\n";
    std::vector<TDriveInfo> drives;
    BuildDriveList(prefix.env().fileSystem(), drives);
    // C: plus the added D:, with D: second by letter.
    ASSERT_EQ(drives.size(), 2u);
    EXPECT_EQ(drives[1].RootPath, "D:\\");
    EXPECT_EQ(drives[1].SerialText, "0A1B-2C3D");
    EXPECT_EQ(drives[1].VolumeLabel, "Backup");
}

TEST(BuildDriveList, LeavesOutADriveWithoutRoot)
{
    test::TempPrefix prefix;
    // A drive link whose target is gone, as Wine leaves one for an unplugged disk.
    std::filesystem::create_directory_symlink(prefix.root() / "not-there", prefix.prefixFolder() / "dosdevices" / "e:");
    prefix.reopen();
    // Precondition: the dangling link must not read as a fixed drive, otherwise the count below
    // would prove nothing.
    ASSERT_NE(prefix.env().fileSystem().GetDriveType("E:\\"), DriveType::Fixed);
    std::vector<TDriveInfo> drives;
    BuildDriveList(prefix.env().fileSystem(), drives);
    ASSERT_EQ(drives.size(), 1u);
    EXPECT_EQ(drives[0].RootPath, "C:\\");
}

TEST(BuildDriveList, AppendsToTheList)
{
    test::TempPrefix prefix;
    // One entry is already present; BuildDriveList appends after it and does not clear the vector.
    std::vector<TDriveInfo> drives(1);
    drives[0].RootPath = "kept";
    BuildDriveList(prefix.env().fileSystem(), drives);
    ASSERT_EQ(drives.size(), 2u);
    EXPECT_EQ(drives[0].RootPath, "kept");
    EXPECT_EQ(drives[1].RootPath, "C:\\");
}

TEST(OfferedInDriveRows, TheDriveOfTheHostRootIsNotOffered)
{
    test::TempPrefix prefix;
    prefix.addDrive('D');
    // Reached through a second link too: a link to "/" is the host's root all the same.
    std::filesystem::create_directory_symlink("/", prefix.root() / "slash");
    prefix.addDrive('Y', prefix.root() / "slash");
    prefix.addDrive('Z', "/");
    const FileSystem& fs = prefix.env().fileSystem();

    struct Case {
        const char* root;
        bool offered;
    };
    // Q: has no drive at all and is still offered; only a drive whose root resolves to the host
    // root is left out.
    for (const Case& c : {Case{"C:\\", true}, Case{"D:\\", true}, Case{"Y:\\", false}, Case{"Z:\\", false},
                          Case{"Q:\\", true}}) {
        TDriveInfo drive;
        drive.RootPath = c.root;
        drive.DriveType = 3;
        EXPECT_EQ(OfferedInDriveRows(fs, drive), c.offered) << c.root;
    }
    // It stays a drive for paths.
    EXPECT_EQ(fs.hostPath("Z:\\etc"), std::filesystem::path("/etc"));
}

} // namespace
} // namespace tw
