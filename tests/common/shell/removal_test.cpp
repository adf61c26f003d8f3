/*
 * Checks RunFileOperation, which removes one file from the prefix in one of four modes: to the
 * desktop Trash, deleted for good, moved into a folder, or copied into a folder. Each test starts
 * with drive D holding D:\work\junk.tmp ("junk") and an empty D:\dest, and checks files through
 * the prefix's file system, their contents through the host paths, and the Trash under
 * $XDG_DATA_HOME. A table of bad calls must each answer false and leave every file, the Trash and
 * D:\nowhere as they were.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <string>

#include "common/base/atomicfile.h"
#include "common/machine/environment.h"
#include "common/shell/removal.h"
#include "support/tempprefix.h"
#include "support/rowname.h"

namespace tw {
namespace {

namespace fsys = std::filesystem;

class RemovalTest : public testing::Test {
protected:
    RemovalTest()
    {
        // The drive is added before the files, since both paths lie on D.
        prefix.addDrive('D');
        prefix.writeFile("D:\\work\\junk.tmp", "junk");
        prefix.makeFolder("D:\\dest");
    }

    bool exists(std::string_view path) { return prefix.env().fileSystem().FileExists(path); }
    // A file or a folder.
    bool anything(std::string_view path)
    {
        // DirectoryExists is asked only when FileExists says no, so a folder such as D:\nowhere
        // also counts.
        return exists(path) || prefix.env().fileSystem().DirectoryExists(path);
    }
    std::string content(std::string_view path)
    {
        std::string bytes;
        readWholeFile(prefix.host(path), bytes);
        return bytes;
    }
    // Names of the files kept in the user's Trash.
    size_t trashed(const std::string& name)
    {
        // If XDG_DATA_HOME is unset, the path becomes the relative Trash/files.
        const char* dataHome = std::getenv("XDG_DATA_HOME");
        const fsys::path files = fsys::path(dataHome ? dataHome : "") / "Trash" / "files";
        size_t count = 0;
        std::error_code error;
        // With the error_code overload a missing Trash folder gives no entries, so the count is 0
        // and nothing is thrown.
        for (const auto& entry : fsys::directory_iterator(files, error))
            count += entry.path().filename().string().starts_with(name.substr(0, name.find('.')));
        return count;
    }

    test::TempPrefix prefix;
};

TEST_F(RemovalTest, ModeOneSendsTheFileToTheRecycleBin)
{
    const std::string host = prefix.host("D:\\work\\junk.tmp").string();
    EXPECT_TRUE(RunFileOperation(prefix.env().shell(), "D:\\work\\junk.tmp", "", RemoveMode::RecycleBin));
    EXPECT_FALSE(exists("D:\\work\\junk.tmp"));
    EXPECT_EQ(trashed("junk.tmp"), 1u);

    // A file manager restores it from the info file's original path.
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    const fsys::path info = fsys::path(dataHome ? dataHome : "") / "Trash" / "info" / "junk.tmp.trashinfo";
    std::string record;
    ASSERT_TRUE(readWholeFile(info, record)) << info;
    // The Path= line must hold the file's host path on a line of its own.
    EXPECT_NE(record.find("\nPath=" + host + "\n"), std::string::npos) << record;
}

TEST_F(RemovalTest, ModeTwoDeletesForGood)
{
    EXPECT_TRUE(RunFileOperation(prefix.env().shell(), "D:\\work\\junk.tmp", "D:\\dest", RemoveMode::Delete));
    EXPECT_FALSE(exists("D:\\work\\junk.tmp"));
    // In delete mode the folder argument has no effect, and nothing lands in the Trash.
    EXPECT_FALSE(exists("D:\\dest\\junk.tmp")) << "the folder is ignored";
    EXPECT_EQ(trashed("junk.tmp"), 0u);
}

TEST_F(RemovalTest, ModeThreeMovesIntoTheFolderReplacingAFileOfTheSameName)
{
    prefix.writeFile("D:\\dest\\junk.tmp", "older");
    EXPECT_TRUE(RunFileOperation(prefix.env().shell(), "D:\\work\\junk.tmp", "D:\\dest", RemoveMode::MoveToFolder));
    EXPECT_FALSE(exists("D:\\work\\junk.tmp"));
    // The content "junk" shows the moved file replaced "older".
    EXPECT_EQ(content("D:\\dest\\junk.tmp"), "junk");
}

TEST_F(RemovalTest, ModeThreeIntoTheDefaultRemovalFolderWithItsBackslash)
{
    prefix.makeFolder("C:\\tidewick\\deleted");
    // The trailing backslash must be accepted as the same folder.
    EXPECT_TRUE(RunFileOperation(prefix.env().shell(), "D:\\work\\junk.tmp", "C:\\tidewick\\deleted\\", RemoveMode::MoveToFolder));
    EXPECT_EQ(content("C:\\tidewick\\deleted\\junk.tmp"), "junk");
}

TEST_F(RemovalTest, ModeFourCopiesReplacingAFileOfTheSameName)
{
    prefix.writeFile("D:\\dest\\junk.tmp", "older");
    EXPECT_TRUE(RunFileOperation(prefix.env().shell(), "D:\\work\\junk.tmp", "D:\\dest", RemoveMode::CopyToFolder));
    // Copy mode keeps the source and overwrites the older copy in the folder.
    EXPECT_EQ(content("D:\\work\\junk.tmp"), "junk");
    EXPECT_EQ(content("D:\\dest\\junk.tmp"), "junk");
}

struct FailCase {
    const char* label;
    const char* file;
    const char* folder;
    // An int rather than RemoveMode, so the table can hold the out-of-range values 0, 5 and -1,
    // which are cast only at the call.
    int mode;
};

// Lets gtest print a row by its label instead of its raw bytes.
void PrintTo(const FailCase& c, std::ostream* os)
{
    *os << c.label;
}

// Each must answer false and leave D:\work\junk.tmp and D:\dest as they were.
const FailCase failCases[] = {
    {"mode one on a missing file", "D:\\work\\gone.tmp", "", 1},
    {"mode two on a missing file", "D:\\work\\gone.tmp", "", 2},
    {"mode three on a missing file", "D:\\work\\gone.tmp", "D:\\dest", 3},
    {"mode four on a missing file", "D:\\work\\gone.tmp", "D:\\dest", 4},
    {"unknown method zero", "D:\\work\\junk.tmp", "D:\\dest", 0},
    {"unknown method five", "D:\\work\\junk.tmp", "D:\\dest", 5},
    {"unknown method minus one", "D:\\work\\junk.tmp", "D:\\dest", -1},
    {"move without a folder", "D:\\work\\junk.tmp", "", 3},
    {"copy without a folder", "D:\\work\\junk.tmp", "", 4},
    {"move into a missing folder", "D:\\work\\junk.tmp", "D:\\nowhere", 3},
    {"copy into a missing folder", "D:\\work\\junk.tmp", "D:\\nowhere", 4},
    {"move onto a file", "D:\\work\\junk.tmp", "D:\\dest\\plain.txt", 3},
    // A found file may lie in the removal folder itself: it must not be replaced by itself.
    {"move into its own folder", "D:\\work\\junk.tmp", "D:\\work", 3},
    {"copy into its own folder", "D:\\work\\junk.tmp", "D:\\work\\", 4},
    {"move into its own folder spelt otherwise", "d:\\WORK\\JUNK.TMP", "D:\\Work", 3},
    {"folder as the file", "D:\\work", "", 2},
};

// Inherits the fixture, so each row starts from the same D:\work and D:\dest.
class RemovalFailTest : public RemovalTest, public testing::WithParamInterface<FailCase> {};

TEST_P(RemovalFailTest, AnswersFalseAndTouchesNothing)
{
    const FailCase& c = GetParam();
    // Written before the call so that "move onto a file" has a file as its folder, and every row
    // can check that this file is unchanged.
    prefix.writeFile("D:\\dest\\plain.txt", "plain");
    EXPECT_FALSE(RunFileOperation(prefix.env().shell(), c.file, c.folder, static_cast<RemoveMode>(c.mode)));
    EXPECT_EQ(content("D:\\work\\junk.tmp"), "junk");
    EXPECT_EQ(content("D:\\dest\\plain.txt"), "plain");
    // Checks that no row creates the missing folder on its way to moving or copying.
    EXPECT_FALSE(anything("D:\\nowhere"));
    EXPECT_FALSE(exists("D:\\dest\\junk.tmp"));
    EXPECT_EQ(trashed("junk.tmp"), 0u);
}

INSTANTIATE_TEST_SUITE_P(Table, RemovalFailTest, testing::ValuesIn(failCases),
                         test::RowName<FailCase>);

} // namespace
} // namespace tw
