/*
 * Tests FolderSize on folders of drive D:, a drive added by the fixture. fill() puts three files
 * totalling 600 bytes into a folder. The tests check that FolderSize adds file sizes through plain
 * subfolders only: folders with any attribute, and linked folders, add nothing. A missing folder
 * or drive sums to 0, a trailing backslash changes nothing, sizes past 32 bits are kept, and the
 * user's Trash adds nothing.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "common/fs/filesystem.h"
#include "common/search/foldersize.h"
#include "support/tempprefix.h"

namespace tw {
namespace {

class FolderSizeTest : public testing::Test {
protected:
    // Each test works on drive D:, added to the sandbox before the test body runs.
    FolderSizeTest() { prefix.addDrive('D'); }

    FileSystem& fs() { return prefix.env().fileSystem(); }
    // Writes size bytes of 'x', so the file's length is exactly size.
    void file(std::string_view path, size_t size) { prefix.writeFile(path, std::string(size, 'x')); }
    // Three files of 100, 200 and 300 bytes in the folder.
    void fill(const std::string& folder)
    {
        file(folder + "\\a.bin", 100);
        file(folder + "\\b", 200);
        file(folder + "\\.c", 300);
    }

    test::TempPrefix prefix;
};

TEST_F(FolderSizeTest, SumsFilesOfPlainSubFolders)
{
    fill("D:\\f\\plain");
    file("D:\\f\\top.txt", 7);
    file("D:\\f\\plain\\deeper\\d.bin", 1000);
    // top.txt plus the three plain files plus the deeper one: 7 + 600 + 1000.
    EXPECT_EQ(FolderSize(fs(), "D:\\f"), 7u + 600u + 1000u);
}

TEST_F(FolderSizeTest, AHiddenSubFolderIsNotEntered)
{
    fill("D:\\f\\secret");
    ASSERT_TRUE(fs().SetFileAttributes("D:\\f\\secret", FileAttribute::Hidden));
    // The only files are inside the hidden folder, so the sum is 0.
    EXPECT_EQ(FolderSize(fs(), "D:\\f"), 0u);
}

TEST_F(FolderSizeTest, ASubFolderWithAnyOtherAttributeIsNotEntered)
{
    fill("D:\\f\\system");
    fill("D:\\f\\archive");
    fill("D:\\f\\plain");
    ASSERT_TRUE(fs().SetFileAttributes("D:\\f\\system", FileAttribute::System));
    ASSERT_TRUE(fs().SetFileAttributes("D:\\f\\archive", FileAttribute::Archive));
    // Of the three filled folders only plain, with no attribute set, counts: 600.
    EXPECT_EQ(FolderSize(fs(), "D:\\f"), 600u);
}

TEST_F(FolderSizeTest, ALinkedFolderIsNotEntered)
{
    const std::filesystem::path outside = prefix.root() / "outside";
    std::filesystem::create_directories(outside);
    std::ofstream(outside / "big.bin") << std::string(5000, 'y');
    file("D:\\f\\own.bin", 10);
    std::filesystem::create_directory_symlink(outside, prefix.host("D:\\f") / "link");
    // The loop link points back at its own folder; entering it would recurse without end.
    std::filesystem::create_directory_symlink(prefix.host("D:\\f"), prefix.host("D:\\f") / "loop");
    EXPECT_EQ(FolderSize(fs(), "D:\\f"), 10u);
}

TEST_F(FolderSizeTest, AMissingFolderIsZero)
{
    EXPECT_EQ(FolderSize(fs(), "D:\\missing"), 0u);
    // An unknown drive letter also sums to 0.
    EXPECT_EQ(FolderSize(fs(), "Q:\\nowhere"), 0u);
}

TEST_F(FolderSizeTest, ATrailingBackslashGivesTheSameSum)
{
    fill("D:\\f\\plain");
    EXPECT_EQ(FolderSize(fs(), "D:\\f\\"), 600u);
}

TEST_F(FolderSizeTest, SizesAboveFourGibibytesAreKept)
{
    prefix.makeFolder("D:\\big");
    // A sparse file takes no room but has its full 64-bit size.
    std::filesystem::resize_file(prefix.writeFile("D:\\big\\sparse.bin"), 5ull << 30);
    file("D:\\big\\small.bin", 3);
    EXPECT_EQ(FolderSize(fs(), "D:\\big"), (5ull << 30) + 3u);
}

TEST_F(FolderSizeTest, TheRecycleBinCountsNothing)
{
    // Drive H: is mapped onto the sandbox home so its Trash can be reached by a Windows path.
    prefix.addDrive('H', prefix.home());
    const std::filesystem::path trash = prefix.homeTrash();
    std::filesystem::create_directories(trash / "files");
    std::filesystem::create_directories(trash / "info");
    std::ofstream(trash / "files" / "gone.bin") << std::string(500, 'x');
    file("H:\\.local\\share\\kept.bin", 10);
    // The 500-byte file inside Trash is left out; only kept.bin's 10 bytes count.
    EXPECT_EQ(FolderSize(fs(), "H:\\.local\\share"), 10u);
    EXPECT_EQ(FolderSize(fs(), "H:\\.local\\share\\Trash"), 0u);
}

} // namespace
} // namespace tw
