/*
 * Tests the copy, move and delete actions on the duplicate finder's result list. Each test writes
 * files on an emulated D: drive, searches through the fixture, checks rows and queues the host's
 * folder and message answers before clicking. The tests check both the files, through the tool's
 * own file system, and the rows left in lvDFRes. Delete takes its removal method from stored
 * settings, so tests that delete write those settings first with SaveRemovalSettings.
 */
#include "filetools/duplicatefinderfixture.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "common/fs/filesystem.h"
#include "config/checksettings.h"

namespace tw::test {
namespace {

namespace fs = std::filesystem;

// Adds helpers for a standard four-file listing, for checking rows by path and for reading the
// closing message box.
class DuplicateActions : public DuplicateFinderTest {
protected:
    // Lists D:\a\same.txt and D:\b\same.txt ("one") and D:\c.txt and D:\d.txt ("two!").
    void listFour()
    {
        file("D:\\a\\same.txt", "one");
        file("D:\\b\\same.txt", "one");
        file("D:\\c.txt", "two!");
        file("D:\\d.txt", "two!");
        search({"D:\\"});
        // Later tests rely on this order: the "two!" pair comes first, then the "one" pair, each
        // pair sorted by path.
        ASSERT_EQ(rows(), (std::vector<std::string>{"D:\\c.txt", "D:\\d.txt", "D:\\a\\same.txt", "D:\\b\\same.txt"}));
    }
    // row(path) finds the row index from its full path, so tests need not hard-code positions.
    void check(std::string_view path) { tool().lvDFRes().setChecked(row(path), true); }
    bool exists(std::string_view path) { return env().fileSystem().FileExists(path); }
    // An action that completes ends with one Ok information box; this returns its text.
    std::string closingBox()
    {
        const RecordedMessage& last = host.messages().back();
        EXPECT_EQ(last.kind, MessageKind::Information);
        EXPECT_EQ(last.buttons, MessageButtons::Ok);
        return last.text;
    }
    std::string target()
    {
        // The folder must exist, because a picked folder that is missing is ignored (see
        // CancelledOrMissingFolderDoesNothing).
        prefix.makeFolder("D:\\target");
        return "D:\\target";
    }
};

TEST_F(DuplicateActions, TheActionsAreDisabledUntilTheFirstSearchEnds)
{
    EXPECT_FALSE(tool().controls().btnDFCopy);
    EXPECT_FALSE(tool().controls().btnDFMove);
    EXPECT_FALSE(tool().controls().btnDFDelete);
    // While the action is disabled, the click shows no confirmation at all.
    tool().btnDFDeleteClick();
    EXPECT_TRUE(host.messages().empty()) << "a disabled Delete asks nothing";
}

TEST_F(DuplicateActions, CopyOfTwoSameNamedFilesLeavesOneAndChangesNoRow)
{
    listFour();
    const std::string folder = target();
    tool().lvDFRes().selectAll();
    host.answerFolder(folder);
    tool().btnDFCopyClick();
    EXPECT_EQ(closingBox(), "Complete.");
    // Both same.txt files map to one target name, so the target ends up with one same.txt. The
    // sources stay, and so do the rows and their checks.
    EXPECT_TRUE(exists("D:\\target\\same.txt") && exists("D:\\target\\c.txt") && exists("D:\\target\\d.txt"));
    EXPECT_TRUE(exists("D:\\a\\same.txt") && exists("D:\\b\\same.txt"));
    EXPECT_EQ(tool().lvDFRes().rowCount(), 4u);
    EXPECT_EQ(tool().lvDFRes().checkedCount(), 4u);
}

TEST_F(DuplicateActions, MoveThenDeleteRemovesTheRowsThoughTheFilesAreGone)
{
    listFour();
    const std::string folder = target();
    check("D:\\c.txt");
    check("D:\\d.txt");
    host.answerFolder(folder);
    tool().btnDFMoveClick();
    EXPECT_FALSE(exists("D:\\c.txt") || exists("D:\\d.txt"));
    EXPECT_TRUE(exists("D:\\target\\c.txt") && exists("D:\\target\\d.txt"));
    EXPECT_EQ(tool().lvDFRes().rowCount(), 4u) << "the rows still name the old places";

    // Method 2 with no removal folder, the pairing that the parameterised test calls Permanently.
    SaveRemovalSettings(env(), ProgramFolder, 2, "", false);
    host.answerMessage(MessageAnswer::Yes);
    // Delete still removes the checked rows, even though their files were moved away.
    tool().btnDFDeleteClick();
    EXPECT_EQ(closingBox(), "Complete.");
    EXPECT_EQ(rows(), (std::vector<std::string>{"D:\\a\\same.txt", "D:\\b\\same.txt"}));
}

TEST_F(DuplicateActions, CancelledOrMissingFolderDoesNothing)
{
    listFour();
    tool().lvDFRes().selectAll();
    host.answerFolder(std::nullopt);
    tool().btnDFCopyClick();
    host.answerFolder("D:\\nowhere");
    tool().btnDFMoveClick();
    // Neither the cancelled picker nor the missing folder shows a box, so only the search's box is
    // recorded.
    EXPECT_EQ(host.messageTexts(), (std::vector<std::string>{"Complete."})) << "only the search's box";
    EXPECT_TRUE(exists("D:\\c.txt"));
}

TEST_F(DuplicateActions, DeleteAnsweredNoRemovesNothingAndAsksAlsoWithNothingChecked)
{
    listFour();
    host.answerMessage(MessageAnswer::No);
    // The confirmation appears even though no row is checked; No leaves all four rows.
    tool().btnDFDeleteClick();
    EXPECT_EQ(host.messages().back().text, "Delete files?");
    EXPECT_EQ(host.messages().back().kind, MessageKind::Confirmation);
    EXPECT_EQ(host.messages().back().buttons, MessageButtons::YesNo);
    EXPECT_EQ(tool().lvDFRes().rowCount(), 4u);
}

// Every checked file goes: nothing keeps one copy of a group back.
TEST_F(DuplicateActions, DeleteWithEveryRowOfAGroupCheckedRemovesAllCopies)
{
    listFour();
    SaveRemovalSettings(env(), ProgramFolder, 2, "", false);
    check("D:\\c.txt");
    check("D:\\d.txt");
    host.answerMessage(MessageAnswer::Yes);
    tool().btnDFDeleteClick();
    EXPECT_FALSE(exists("D:\\c.txt") || exists("D:\\d.txt"));
    EXPECT_EQ(rows(), (std::vector<std::string>{"D:\\a\\same.txt", "D:\\b\\same.txt"}));
    EXPECT_TRUE(tool().controls().btnDFDelete) << "the list is not left locked";
}

// name only labels the generated test; method is the stored removal method under test.
struct MethodCase {
    const char* name;
    int32_t method;
};

class DuplicateDeleteMethods : public DuplicateActions, public ::testing::WithParamInterface<MethodCase> {};

TEST_P(DuplicateDeleteMethods, DeleteUsesTheStoredRemovalMethod)
{
    // The trailing separator lets removal + "same.txt" name the file directly.
    const std::string removal = std::string(ProgramFolder) + "\\deleted\\";
    listFour();
    SaveRemovalSettings(env(), ProgramFolder, GetParam().method, removal, false);
    check("D:\\a\\same.txt");
    host.answerMessage(MessageAnswer::Yes);
    tool().btnDFDeleteClick();
    EXPECT_EQ(closingBox(), "Complete.");
    EXPECT_FALSE(exists("D:\\a\\same.txt"));
    EXPECT_TRUE(exists("D:\\b\\same.txt"));
    // Only the checked row leaves the list; its twin stays listed as well as on disk.
    EXPECT_EQ(rows().size(), 3u);
    switch (GetParam().method) {
    case 1: {
        // The Recycle Bin of the test's own home holds it, with a record of where it was.
        size_t trashed = 0;
        for (const auto& entry : fs::directory_iterator(prefix.homeTrash() / "files"))
            trashed += entry.path().filename() == "same.txt";
        EXPECT_EQ(trashed, 1u);
        break;
    }
    case 2:
        // Permanent deletion leaves no copy in the removal folder.
        EXPECT_FALSE(exists(removal + "same.txt"));
        break;
    case 3:
        // Method 3 moves the file into the removal folder under its own name.
        EXPECT_TRUE(exists(removal + "same.txt"));
        break;
    }
}

INSTANTIATE_TEST_SUITE_P(Methods, DuplicateDeleteMethods,
                         ::testing::Values(MethodCase{"RecycleBin", 1}, MethodCase{"Permanently", 2},
                                           MethodCase{"RemovalFolder", 3}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DuplicateActions, DoubleClickWithoutAHighlightedRowDoesNothing)
{
    listFour();
    // With no row highlighted, the double click opens nothing, so only the search's one box is
    // recorded.
    tool().lvDFRes().setSelectedRow(std::nullopt);
    tool().lvDFResDblClick();
    EXPECT_EQ(host.messages().size(), 1u);
}

} // namespace
} // namespace tw::test
