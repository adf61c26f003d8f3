/*
 * Tests the duplicate search: which files reach the result list, how rows are filled and ordered,
 * and how options, groups, folders, cancellation and file-system oddities change the outcome. A
 * table of SearchCase values drives one parameterised test that writes files, adjusts
 * DuplicateFinderOptions, searches, then checks rows, status panels and the closing box together.
 * The remaining tests cover the searcher's setup, row columns, refusals, the path list, the stop
 * button pressed from the host's message pump, links, vanishing and unreadable files, and 64-bit
 * sizes. Hash column text is compared against the upper-case digest constants.
 */
#include "filetools/duplicatefinderfixture.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include "common/fs/filesystem.h"
#include "support/unprivileged.h"

namespace tw::test {
namespace {

// Upper-case hex as the hash column shows it; each name gives the content the tests pair it with.
constexpr std::string_view Md5OfA = "0CC175B9C0F1B6A831C399E269772661";
constexpr std::string_view Md5OfAbc = "900150983CD24FB0D6963F7D28E17F72";
constexpr std::string_view Md5OfNothing = "D41D8CD98F00B204E9800998ECF8427E";

using Files = std::vector<std::pair<std::string, std::string>>;

// One search over files on D:, with options, and the rows it must give.
struct SearchCase {
    // Becomes the generated test's name suffix.
    const char* name;
    Files files;
    // Applied to the tool's options before the search; an empty function keeps the defaults.
    std::function<void(DuplicateFinderOptions&)> options;
    // Empty means the whole D: root.
    std::vector<std::string> folders;
    // Full paths in the order the list must show them.
    std::vector<std::string> expected;
};

class DuplicateSearchCases : public DuplicateFinderTest, public ::testing::WithParamInterface<SearchCase> {};

TEST_P(DuplicateSearchCases, ListsExactlyTheDuplicates)
{
    const SearchCase& c = GetParam();
    for (const auto& [path, bytes] : c.files)
        file(path, bytes);
    if (c.options)
        c.options(tool().options());
    // Every case searches; the folders list is only replaced by "D:\" when empty.
    search(c.folders.empty() ? std::vector<std::string>{"D:\\"} : c.folders);
    EXPECT_EQ(rows(), c.expected);
    EXPECT_EQ(host.statusText(StatusPanel::State), "Search done");
    // Four leading spaces, then the row count, with "duplicate" singular whatever the count.
    EXPECT_EQ(host.statusText(StatusPanel::Details), "    " + std::to_string(c.expected.size()) + " duplicate found");
    EXPECT_TRUE(host.shownMessage("Complete."));
}

// 1023 and 1024 bytes straddle a 1 KB bound; Kb1024 + "x" gives 1025.
const std::string Kb1023(1023, 'k');
const std::string Kb1024(1024, 'k');

// Size rules: zero-length files are left out unless sCheckBox4 is set. A minimum of 1 Kilobytes
// keeps 1024 bytes and drops 1023, so it is inclusive. A maximum of 1 with the default unit keeps
// 1024 and drops 1025. Negative bounds impose nothing. Paths containing "=" are listed whole.
// Without sCheckBox2 sub-folders are skipped. A folder given twice, or a folder plus its
// sub-folder, still yields each file once, so no file pairs with itself. A checked folder that is
// missing is skipped.
INSTANTIATE_TEST_SUITE_P(
    Cases, DuplicateSearchCases,
    ::testing::Values(
        SearchCase{"OneFile", {{"D:\\a.bin", "abc"}}, {}, {}, {}},
        SearchCase{"TwoSizes", {{"D:\\a.bin", "abc"}, {"D:\\b.bin", "abcd"}}, {}, {}, {}},
        SearchCase{"EqualSizeOtherContent", {{"D:\\a.bin", "abc"}, {"D:\\b.bin", "abd"}}, {}, {}, {}},
        SearchCase{"ThreeOfOneSizeTwoEqual",
                   {{"D:\\a.bin", "abc"}, {"D:\\b.bin", "xyz"}, {"D:\\c.bin", "abc"}}, {}, {},
                   {"D:\\a.bin", "D:\\c.bin"}},
        SearchCase{"EmptyFilesLeftOut", {{"D:\\a.bin", ""}, {"D:\\b.bin", ""}}, {}, {}, {}},
        SearchCase{"EmptyFilesWithZeroSize",
                   {{"D:\\a.bin", ""}, {"D:\\b.bin", ""}, {"D:\\c.bin", ""}},
                   [](DuplicateFinderOptions& o) { o.sCheckBox4 = true; }, {},
                   {"D:\\a.bin", "D:\\b.bin", "D:\\c.bin"}},
        SearchCase{"MinimumOneKbKeeps1024Drops1023",
                   {{"D:\\a.bin", Kb1023}, {"D:\\b.bin", Kb1023}, {"D:\\c.bin", Kb1024}, {"D:\\d.bin", Kb1024}},
                   [](DuplicateFinderOptions& o) { o.fSizeMinEdit = 1; o.fSizeMinCB = SizeUnit::Kilobytes; }, {},
                   {"D:\\c.bin", "D:\\d.bin"}},
        SearchCase{"MaximumOneKbKeeps1024Drops1025",
                   {{"D:\\a.bin", Kb1024}, {"D:\\b.bin", Kb1024}, {"D:\\c.bin", Kb1024 + "x"}, {"D:\\d.bin", Kb1024 + "x"}},
                   [](DuplicateFinderOptions& o) { o.fSizeMaxEdit = 1; }, {},
                   {"D:\\a.bin", "D:\\b.bin"}},
        SearchCase{"BoundsBelowZeroAreNoBounds",
                   {{"D:\\a.bin", "abc"}, {"D:\\b.bin", "abc"}},
                   [](DuplicateFinderOptions& o) { o.fSizeMinEdit = -5; o.fSizeMaxEdit = -1; }, {},
                   {"D:\\a.bin", "D:\\b.bin"}},
        SearchCase{"EqualsSignInPath",
                   {{"D:\\x=y\\a=b.bin", "abc"}, {"D:\\c.bin", "abc"}}, {}, {},
                   {"D:\\c.bin", "D:\\x=y\\a=b.bin"}},
        SearchCase{"WithoutSubfolders",
                   {{"D:\\a.bin", "abc"}, {"D:\\sub\\b.bin", "abc"}, {"D:\\c.bin", "abc"}},
                   [](DuplicateFinderOptions& o) { o.sCheckBox2 = false; }, {},
                   {"D:\\a.bin", "D:\\c.bin"}},
        SearchCase{"SameFolderTwiceCollectsEachFileOnce",
                   {{"D:\\f\\a.bin", "abc"}, {"D:\\f\\b.bin", "abc"}, {"D:\\f\\alone.bin", "xyz"}}, {},
                   {"D:\\f", "D:\\f"}, {"D:\\f\\a.bin", "D:\\f\\b.bin"}},
        SearchCase{"FolderAndItsSubfolderCollectEachFileOnce",
                   {{"D:\\f\\sub\\a.bin", "abc"}, {"D:\\f\\alone.bin", "xyz"}, {"D:\\f\\b.bin", "abc"}}, {},
                   {"D:\\f", "D:\\f\\sub"}, {"D:\\f\\b.bin", "D:\\f\\sub\\a.bin"}},
        SearchCase{"CheckedFolderThatDoesNotExistIsSkipped",
                   {{"D:\\f\\a.bin", "abc"}, {"D:\\f\\b.bin", "abc"}}, {},
                   {"D:\\f", "D:\\gone"}, {"D:\\f\\a.bin", "D:\\f\\b.bin"}}),
    [](const ::testing::TestParamInfo<SearchCase>& info) { return std::string(info.param.name); });

TEST_F(DuplicateFinderTest, TheToolSetsUpTheDuplicateSearcher)
{
    // The tool configures this searcher before any search runs.
    const TSearchFiles& searcher = state().dfSearcher;
    EXPECT_EQ(searcher.FileParams.SearchTypes, (TSearchTypes{stAttribute, stFileMask}));
    EXPECT_EQ(searcher.FileParams.Attributes.flag(FileAttribute::System), tsMustBeUnSet);
    // A single empty mask until a search sets the checked groups' wildcards.
    EXPECT_EQ(searcher.FileParams.FileMasks, (std::vector<std::string>{""}));
}

TEST_F(DuplicateFinderTest, RowsCarryNameExtFolderSizeDigestAndRealSize)
{
    file("D:\\dir\\copy.of.x.TXT", "abc");
    file("D:\\noext", "abc");
    search({"D:\\"});
    ASSERT_EQ(rows(), (std::vector<std::string>{"D:\\dir\\copy.of.x.TXT", "D:\\noext"}));
    const CheckList& list = tool().lvDFRes();
    // The extension runs from the last dot and keeps the dot. The folder drops the trailing
    // separator except at the root, "D:\". The last column is the byte count.
    const std::vector<std::string> first = {"copy.of.x.TXT", ".TXT", "D:\\dir", "3 b", std::string(Md5OfAbc), "3"};
    const std::vector<std::string> second = {"noext", "", "D:\\", "3 b", std::string(Md5OfAbc), "3"};
    for (size_t c = 0; c < first.size(); ++c) {
        EXPECT_EQ(list.cell(0, c), first[c]) << "column " << c;
        EXPECT_EQ(list.cell(1, c), second[c]) << "column " << c;
    }
    // Rows start unchecked.
    EXPECT_FALSE(list.checked(0));
    EXPECT_EQ(tool().FilesLoaded(), 2);
    const auto& titles = list.columns();
    ASSERT_EQ(titles.size(), 6u);
    EXPECT_EQ(titles[0].title, "File name");
    EXPECT_EQ(titles[4].title, "hash");
    // A zero width hides the hash column while keeping its text for grouping and tests.
    EXPECT_EQ(titles[4].width, 0);
    EXPECT_EQ(titles[5].title, "real sized");
    EXPECT_EQ(titles[5].width, 0);
}

TEST_F(DuplicateFinderTest, GroupsFollowTheirDigestsAndRowsTheirPathsWithoutRegardToCase)
{
    file("D:\\b.x", "abc");
    file("D:\\A.x", "abc");
    file("D:\\c.x", "a");
    file("D:\\B2.x", "a");
    file("D:\\e.x", "");
    file("D:\\d.x", "");
    tool().options().sCheckBox4 = true;
    search({"D:\\"});
    // 0CC1... (of "a") < 9001... (of "abc") < D41D... (of nothing).
    EXPECT_EQ(rows(), (std::vector<std::string>{"D:\\B2.x", "D:\\c.x", "D:\\A.x", "D:\\b.x", "D:\\d.x", "D:\\e.x"}));
    // The row order above follows this column: groups sorted by digest, rows within a group by
    // path, ignoring case.
    EXPECT_EQ(tool().lvDFRes().cell(0, DuplicateFinder::HashColumn), Md5OfA);
    EXPECT_EQ(tool().lvDFRes().cell(5, DuplicateFinder::HashColumn), Md5OfNothing);
}

TEST_F(DuplicateFinderTest, NoPathOrNoCheckedGroupIsRefusedAfterClearingTheResults)
{
    file("D:\\a.bin", "abc");
    file("D:\\b.bin", "abc");
    search({"D:\\"});
    ASSERT_EQ(rows().size(), 2u);
    // With no group checked, the search clears the earlier results and then refuses.
    tool().clbDFGroup().unselectAll();
    tool().btnDFSearchClick();
    EXPECT_EQ(host.messages().back().text, "Please enter a path and select file group");
    EXPECT_EQ(host.messages().back().kind, MessageKind::Information);
    EXPECT_TRUE(rows().empty());

    tool().clbDFGroup().selectAll();
    // sBitBtn11Click empties the path list, so this refusal comes from the missing path.
    tool().sBitBtn11Click();
    tool().btnDFSearchClick();
    EXPECT_EQ(host.messages().back().text, "Please enter a path and select file group");
}

TEST_F(DuplicateFinderTest, FoldersListedButNoneCheckedEndsDoneWithZero)
{
    file("D:\\a.bin", "abc");
    file("D:\\b.bin", "abc");
    addPath("D:\\");
    // A listed but unchecked path is not refused; the search runs over nothing and ends normally.
    tool().lvDFPath().unselectAll();
    tool().btnDFSearchClick();
    EXPECT_TRUE(rows().empty());
    EXPECT_EQ(host.statusText(StatusPanel::State), "Search done");
    EXPECT_EQ(host.statusText(StatusPanel::Details), "    0 duplicate found");
    EXPECT_EQ(host.messageTexts(), (std::vector<std::string>{"Complete."}));
    // The actions are usable from the end of the first search on.
    EXPECT_TRUE(tool().controls().btnDFCopy && tool().controls().btnDFMove && tool().controls().btnDFDelete);
}

TEST_F(DuplicateFinderTest, OnlyTheWildcardsOfCheckedGroupsSelectFiles)
{
    useGroupLines({"[Text]", "1=*.txt", "[Images]", "1=*.png", "2=*.gif"});
    ASSERT_EQ(tool().clbDFGroup().rowCount(), 2u);
    // The panel shows each group as its name, three spaces and its wildcards in brackets.
    EXPECT_EQ(tool().clbDFGroup().cell(1, 0), "Images   (*.png,*.gif)");
    file("D:\\a.txt", "abc");
    file("D:\\b.TXT", "abc");
    file("D:\\c.png", "abc");
    file("D:\\d.gif", "abc");
    // Unchecking Text leaves only the Images wildcards, so neither text file is considered.
    tool().clbDFGroup().setChecked(0, false);
    search({"D:\\"});
    EXPECT_EQ(rows(), (std::vector<std::string>{"D:\\c.png", "D:\\d.gif"}));
    // The searcher's masks are the checked groups' wildcards, in file order.
    EXPECT_EQ(state().dfSearcher.FileParams.FileMasks, (std::vector<std::string>{"*.png", "*.gif"}));
}

TEST_F(DuplicateFinderTest, AnEmptyGroupLetsEveryFileThrough)
{
    useGroupLines({"[Empty]", "[Text]", "1=*.txt"});
    // The section without keys still is an item of the list; check only it.
    ASSERT_EQ(tool().clbDFGroup().rowCount(), 2u);
    // A section with no keys lists as "()"; as the only checked group, it adds no mask, so no file
    // is filtered out.
    EXPECT_EQ(tool().clbDFGroup().cell(0, 0), "Empty   ()");
    tool().clbDFGroup().setChecked(1, false);
    file("D:\\a.bin", "abc");
    file("D:\\b.dat", "abc");
    search({"D:\\"});
    EXPECT_EQ(rows(), (std::vector<std::string>{"D:\\a.bin", "D:\\b.dat"}));
}

// The Windows folder's path is looked for letter case included.
TEST_F(DuplicateFinderTest, ProtectSystemFoldersSkipsTheWindowsFolderAsSpelled)
{
    file("C:\\windows\\dups\\a.bin", "abc");
    file("C:\\windows\\dups\\b.bin", "abc");
    search({"C:\\windows\\dups"});
    EXPECT_TRUE(rows().empty());
    // Zero loaded shows the folder was skipped before any file was collected, not filtered later.
    EXPECT_EQ(tool().FilesLoaded(), 0);

    // The path list is cleared first, so the next search covers only the newly added folder.
    tool().sBitBtn11Click();
    search({"C:\\WINDOWS\\dups"});
    EXPECT_EQ(rows(), (std::vector<std::string>{"C:\\WINDOWS\\dups\\a.bin", "C:\\WINDOWS\\dups\\b.bin"}));

    tool().sBitBtn11Click();
    // sCheckBox1 is the protect-system-folders switch; turned off, the lower-case spelling is
    // searched too.
    tool().options().sCheckBox1 = false;
    search({"C:\\windows\\dups"});
    EXPECT_EQ(rows(), (std::vector<std::string>{"C:\\windows\\dups\\a.bin", "C:\\windows\\dups\\b.bin"}));
}

TEST_F(DuplicateFinderTest, HiddenFilesAreLeftOutOnlyWhileTheHiddenBoxIsChecked)
{
    file("D:\\a.bin", "abc");
    // A leading dot makes this file hidden, so sCheckBox3 removes it and leaves a.bin without a
    // partner.
    file("D:\\.b.bin", "abc");
    search({"D:\\"});
    EXPECT_EQ(rows().size(), 2u);
    tool().options().sCheckBox3 = true;
    // Reruns over the same path list with the new option.
    tool().btnDFSearchClick();
    EXPECT_TRUE(rows().empty());
}

TEST_F(DuplicateFinderTest, AddPathKeepsTheListSortedAndChecksTheNewEntry)
{
    prefix.makeFolder("D:\\b");
    prefix.makeFolder("D:\\C");
    prefix.makeFolder("D:\\a");
    addPath("D:\\b");
    addPath("D:\\C");
    tool().lvDFPath().unselectAll();
    addPath("D:\\a");
    // The order is case-insensitive (a, b, C). "+" marks a checked entry: unselectAll cleared the
    // older checks, and only the new entry is checked.
    EXPECT_EQ(pathEntries(), (std::vector<std::string>{"+D:\\a", "D:\\b", "D:\\C"}));
    addPath("D:\\b");
    // Adding an existing folder again makes a second entry; it is not merged.
    EXPECT_EQ(pathEntries(), (std::vector<std::string>{"+D:\\a", "D:\\b", "+D:\\b", "D:\\C"}));
    tool().lvDFPath().setSelectedRow(1);
    // Removes the highlighted row and leaves no row selected, so the next click does nothing.
    tool().sBitBtn10Click();
    EXPECT_EQ(pathEntries(), (std::vector<std::string>{"+D:\\a", "+D:\\b", "D:\\C"}));
    tool().sBitBtn10Click();  // nothing selected: nothing happens
    EXPECT_EQ(pathEntries().size(), 3u);
    host.answerFolder(std::nullopt);
    tool().sBitBtn9Click();
    EXPECT_EQ(pathEntries().size(), 3u);
}

TEST_F(DuplicateFinderTest, StopDuringTheWalkListsWhatWasCollectedAndSaysCanceled)
{
    file("D:\\a\\1.bin", "abc");
    file("D:\\a\\2.bin", "abc");
    file("D:\\b\\3.bin", "xyz");
    file("D:\\b\\4.bin", "xyz");
    addPath("D:\\a");
    addPath("D:\\b");
    bool clicked = false;
    // The callback runs whenever the search processes messages. Once both files of D:\a are
    // loaded, it checks the running state and presses Stop.
    host.onEveryPump([&] {
        if (!clicked && tool().FilesLoaded() == 2) {
            clicked = true;
            EXPECT_TRUE(tool().controls().btnDFStop);
            EXPECT_FALSE(tool().controls().btnDFSearch);
            EXPECT_FALSE(host.navigationEnabled());
            tool().btnDFStopClick();
        }
    });
    tool().btnDFSearchClick();
    EXPECT_TRUE(clicked);
    // The files collected before the stop are still grouped and listed; D:\b was never walked.
    EXPECT_EQ(rows(), (std::vector<std::string>{"D:\\a\\1.bin", "D:\\a\\2.bin"}));
    EXPECT_EQ(host.statusText(StatusPanel::State), "Canceled by user");
    EXPECT_EQ(host.statusText(StatusPanel::Details), "    2 duplicate found");
    const auto& states = host.statusHistory(StatusPanel::State);
    // "Canceled by user..." is shown while stopping, before the final text.
    EXPECT_NE(std::find(states.begin(), states.end(), "Canceled by user..."), states.end());
    EXPECT_FALSE(host.shownMessage("Complete."));
    EXPECT_FALSE(tool().controls().btnDFStop);
    EXPECT_TRUE(tool().controls().btnDFSearch);
    EXPECT_TRUE(host.navigationEnabled());
    EXPECT_FALSE(host.animationActive());
}

// A link is listed as what it points to: deleting the "duplicate" target would
// leave the link dangling and lose the only copy.
TEST_F(DuplicateFinderTest, ALinkAndItsTargetAreOneFile)
{
    const auto target = prefix.writeFile("D:\\target.bin", "abc");
    std::filesystem::create_symlink(target, target.parent_path() / "link.bin");
    search({"D:\\"});
    // Both paths are loaded, but they resolve to one file, so they do not pair.
    EXPECT_EQ(tool().FilesLoaded(), 2);
    EXPECT_TRUE(rows().empty());

    file("D:\\z-copy.bin", "abc");
    tool().btnDFSearchClick();
    // A real copy pairs with the linked file, which takes one row.
    EXPECT_EQ(rows().size(), 2u);
    EXPECT_EQ(rows().back(), "D:\\z-copy.bin");
}

TEST_F(DuplicateFinderTest, TwoHardLinksAreOneFile)
{
    const auto first = prefix.writeFile("D:\\one.bin", "abc");
    std::filesystem::create_hard_link(first, first.parent_path() / "two.bin");
    search({"D:\\"});
    // Both names point to one file, so no pair is formed.
    EXPECT_TRUE(rows().empty());
}

TEST_F(DuplicateFinderTest, AFileThatVanishesBeforeItIsReadIsLeftOut)
{
    file("D:\\f\\a.bin", "abc");
    file("D:\\f\\b.bin", "abc");
    file("D:\\f\\c.bin", "abc");
    // The walk lists a folder's files before it enters its sub-folders, so the
    // three files are collected when the sub-folder's walk processes messages.
    prefix.makeFolder("D:\\f\\sub");
    addPath("D:\\f");
    bool removed = false;
    host.onEveryPump([&] {
        // The removal comes after collection but before the digests are read.
        if (!removed && tool().FilesLoaded() == 3) {
            removed = true;
            std::filesystem::remove(prefix.host("D:\\f\\b.bin"));
        }
    });
    tool().btnDFSearchClick();
    ASSERT_TRUE(removed);
    EXPECT_EQ(rows(), (std::vector<std::string>{"D:\\f\\a.bin", "D:\\f\\c.bin"}));
}

TEST_F(DuplicateFinderTest, AnUnreadableFileIsLeftOut)
{
    file("D:\\a.bin", "abc");
    file("D:\\b.bin", "abc");
    const auto locked = prefix.writeFile("D:\\c.bin", "abc");
    // No permission bits at all, so a non-root reader fails to open the file.
    std::filesystem::permissions(locked, std::filesystem::perms::none);
    addPath("D:\\");
    // Run as a user whom the missing permission stops (root would read the file).
    const int answer = RunUnprivileged(prefix.root(), [&] {
        tool().btnDFSearchClick();
        // Three loaded shows the locked file was collected and only left out when it could not be
        // read.
        if (tool().FilesLoaded() != 3)
            return 2;
        return rows() == std::vector<std::string>{"D:\\a.bin", "D:\\b.bin"} ? 0 : 3;
    });
    EXPECT_EQ(answer, 0) << "2: the file was not collected; 3: other rows than the two readable files";
}

// Sizes are 64-bit: a 5 GiB file is keyed, shown and compared by its true size,
// not mixed with a 1 GiB file that shares the low 32 bits of its size.
TEST_F(DuplicateFinderTest, FilesOfFiveGibibytesAreKeyedByTheirTrueSize)
{
    constexpr uint64_t Gib = 1ull << 30;
    // Writes four bytes and extends the file to the given size, so equal sizes give equal content.
    const auto sparse = [&](std::string_view path, uint64_t size) {
        const auto host = prefix.writeFile(path, "head");
        std::filesystem::resize_file(host, size);
    };
    sparse("D:\\big.bin", 5 * Gib);
    sparse("D:\\big-copy.bin", 5 * Gib);
    // 5 GiB is 5368709120; minus 2^32 leaves 1073741824, exactly 1 GiB, so 32-bit sizes would
    // wrongly pair this file.
    sparse("D:\\small.bin", 1 * Gib);
    search({"D:\\"});
    ASSERT_EQ(rows(), (std::vector<std::string>{"D:\\big-copy.bin", "D:\\big.bin"}));
    EXPECT_EQ(tool().lvDFRes().cell(0, DuplicateFinder::RealSizeColumn), "5368709120");
    // The real size column holds raw bytes; the size column formats with two decimals and a unit.
    EXPECT_EQ(tool().lvDFRes().cell(0, DuplicateFinder::SizeColumn), "5.00 Gb");
}

TEST_F(DuplicateFinderTest, AMinimumOfGigabytesIsNotTruncated)
{
    // 4096 MB is 4096 << 20 = 4294967296 = 2^32. Truncated to 32 bits, this would become 0 and
    // impose no minimum.
    tool().options().fSizeMinEdit = 4096;  // 4 GiB
    tool().options().fSizeMinCB = SizeUnit::Megabytes;
    file("D:\\a.bin", "abc");
    file("D:\\b.bin", "abc");
    search({"D:\\"});
    EXPECT_EQ(state().dfSearcher.FileParams.MinSize, 4096ull << 20);
    // The three-byte files fall below the 4 GiB minimum, so nothing is listed.
    EXPECT_TRUE(rows().empty());
}

} // namespace
} // namespace tw::test
