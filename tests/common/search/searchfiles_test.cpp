/*
 * Tests TSearchFiles, the recursive file searcher, over a temporary prefix that has only drive D:,
 * and checks it through the log the fixture's event handlers build. Each test creates files with
 * file(), may set attributes, adjusts searcher settings such as DirOption or FileParams, then
 * calls search(). search() clears the log, sets RootDirectory, runs RunSearch and returns the
 * reported paths in report order. The expected walk order comes from the platform's own
 * enumeration rather than a fixed list. Table-driven suites cover hidden and system skipping and
 * file masks, and later tests pin down abort, nested calls, thrown exceptions and MainState
 * defaults.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <ostream>
#include <string>
#include <vector>

#include "common/fs/filesystem.h"
#include "common/search/searchfiles.h"
#include "common/tool/mainstate.h"
#include "support/tempprefix.h"
#include "support/rowname.h"

namespace tw {
namespace {

// A searcher over drive D: of a throw-away prefix that records its events as
// "dir <folder>", "file <path>", "abort".
class SearchFilesTest : public testing::Test {
protected:
    SearchFilesTest()
    {
        // Only D: is added, so Q: in the missing-root test is a drive the prefix does not know.
        prefix.addDrive('D');
        searcher.OnBeginScanDir = [this](TSearchFiles&, const std::string& folder) { log.push_back("dir " + folder); };
        searcher.OnFindFile = [this](TSearchFiles&, const std::string& path) { log.push_back("file " + path); };
        searcher.OnAbort = [this](TSearchFiles&) { log.push_back("abort"); };
        // With only stFileMask active and FileMasks left empty, every file is reported, as the
        // first mask row expects; tests narrow this by setting FileMasks or replacing SearchTypes.
        searcher.FileParams.SearchTypes = {stFileMask};
    }

    FileSystem& fs() { return prefix.env().fileSystem(); }

    // The content is size copies of 'x', so size is the file's byte count, which the size-bound
    // and FindData tests compare against.
    void file(std::string_view path, size_t size = 0) { prefix.writeFile(path, std::string(size, 'x')); }

    void attributes(std::string_view path, uint32_t attributes)
    {
        // An ASSERT inside a void helper only returns from the helper, not from the calling test;
        // the failure is still recorded.
        ASSERT_TRUE(fs().SetFileAttributes(path, attributes)) << "cannot set attributes of " << path;
    }

    // Names of a folder in the platform's enumeration order, "." and ".." left out.
    std::vector<std::string> enumerationOrder(const std::string& folder)
    {
        std::vector<std::string> names;
        FindData entry;
        uint32_t error = 0;
        // The pattern is folder plus "*", so folder must already end in a backslash, as the walk
        // in the first test passes it; if nothing can be listed, the folder contributes only its
        // "dir" line.
        auto find = fs().FindFirstFile(folder + "*", entry, error);
        if (!find)
            return names;
        // The first entry comes from FindFirstFile; next() fills each following one until it
        // returns false.
        do {
            if (entry.name != "." && entry.name != "..")
                names.push_back(entry.name);
        } while (find->next(entry));
        return names;
    }

    std::vector<std::string> found() const
    {
        std::vector<std::string> files;
        for (const std::string& line : log)
            if (line.starts_with("file "))
                files.push_back(line.substr(5));
        return files;
    }

    std::vector<std::string> search(const std::string& root)
    {
        // Clearing first makes each call return only this run's reports, which tests that search
        // several times rely on.
        log.clear();
        searcher.RootDirectory = root;
        // EXPECT rather than ASSERT, so a search that returns false still hands back what it found
        // for the caller's own checks.
        EXPECT_TRUE(searcher.RunSearch()) << "search of " << root << " did not finish";
        return found();
    }

    test::TempPrefix prefix;
    // Declared after prefix because members are built in declaration order and the searcher binds
    // to the prefix's file system.
    TSearchFiles searcher{prefix.env().fileSystem()};
    std::vector<std::string> log;
};

bool contains(const std::vector<std::string>& list, const std::string& item)
{
    return std::find(list.begin(), list.end(), item) != list.end();
}

TEST_F(SearchFilesTest, ReportsAFoldersFilesBeforeItsSubFoldersDepthFirst)
{
    for (const char* path : {"D:\\r1.txt", "D:\\a\\a1.txt", "D:\\a\\x\\ax1.txt", "D:\\a\\y\\ay1.txt", "D:\\b\\b1.txt",
                             "D:\\b\\x\\bx1.txt", "D:\\r2.txt", "D:\\c\\c1.txt"})
        file(path);

    search("D:\\");

    // Expected: the log of a walk that lists a folder's files, then walks its
    // sub-folders one after the other, each completely, in the order met.
    std::vector<std::string> expected;
    // std::function lets the lambda call itself for each sub-folder.
    std::function<void(const std::string&)> walk = [&](const std::string& folder) {
        expected.push_back("dir " + folder);
        std::vector<std::string> subFolders;
        for (const std::string& name : enumerationOrder(folder)) {
            // A folder name is held back and walked only after all of this folder's files are
            // logged, giving the files-first, depth-first order the searcher must match.
            if (fs().DirectoryExists(folder + name))
                subFolders.push_back(name);
            else
                expected.push_back("file " + folder + name);
        }
        for (const std::string& name : subFolders)
            walk(folder + name + "\\");
    };
    // With these files, the expected log begins "dir D:\", then r1.txt and r2.txt in enumeration
    // order, then "dir D:\a\" with a1.txt, then a's sub-folders x and y in full, before "dir
    // D:\b\" starts.
    walk("D:\\");
    EXPECT_EQ(log, expected);
    // Eight is the number of files created, so none was lost or reported twice, whatever the
    // order.
    EXPECT_EQ(found().size(), 8u);
}

TEST_F(SearchFilesTest, BeginScanDirGetsEveryFolderWithATrailingBackslash)
{
    file("D:\\sub\\deeper\\f.txt");
    // The root is given without a trailing backslash, yet OnBeginScanDir gets "D:\sub\" and files
    // come with single separators.
    search("D:\\sub");
    EXPECT_EQ(log, (std::vector<std::string>{"dir D:\\sub\\", "dir D:\\sub\\deeper\\", "file D:\\sub\\deeper\\f.txt"}));
    search("D:\\sub\\");
    EXPECT_EQ(log.front(), "dir D:\\sub\\") << "a trailing backslash is not doubled";
}

TEST_F(SearchFilesTest, ExcludeSubDirsReportsOnlyTheRootsFiles)
{
    file("D:\\top.txt");
    file("D:\\sub\\below.txt");
    // With doExcludeSubDirs the root's files are reported but D:\sub is neither entered nor given
    // a "dir" line.
    searcher.DirOption = doExcludeSubDirs;
    EXPECT_EQ(search("D:\\"), (std::vector<std::string>{"D:\\top.txt"}));
    EXPECT_EQ(log, (std::vector<std::string>{"dir D:\\", "file D:\\top.txt"}));
}

// One row of the skip table: a file to create, the entry whose attributes are set (the file itself
// or one of its folders) and whether the file must be reported.
struct SkipCase {
    const char* label;
    const char* path;        // the file to find
    const char* attributed;  // the entry whose attributes are set ("" for none)
    // Attribute bits applied to attributed; unused when attributed is empty.
    uint32_t attributes;
    bool reported;
};

// Lets gtest print a row as its label when a check fails.
void PrintTo(const SkipCase& c, std::ostream* os)
{
    *os << c.label;
}

// The rows show that only Hidden and System together, with or without ReadOnly, suppress an entry,
// while either bit alone does not; on a folder the pair hides everything below it, even two levels
// down.
const SkipCase skipCases[] = {
    {"plain file", "D:\\plain.tmp", "", 0, true},
    {"hidden file", "D:\\hidden.tmp", "D:\\hidden.tmp", FileAttribute::Hidden, true},
    {"system file without attribute test", "D:\\system.tmp", "D:\\system.tmp", FileAttribute::System, true},
    {"hidden and system file", "D:\\hs.tmp", "D:\\hs.tmp", FileAttribute::Hidden | FileAttribute::System, false},
    {"read-only hidden system file", "D:\\rhs.tmp", "D:\\rhs.tmp",
     FileAttribute::ReadOnly | FileAttribute::Hidden | FileAttribute::System, false},
    {"file in a hidden folder", "D:\\hdir\\in.tmp", "D:\\hdir", FileAttribute::Hidden, true},
    {"file in a system folder", "D:\\sdir\\in.tmp", "D:\\sdir", FileAttribute::System, true},
    {"file in a hidden and system folder", "D:\\hsdir\\in.tmp", "D:\\hsdir",
     FileAttribute::Hidden | FileAttribute::System, false},
    {"file below a hidden and system folder", "D:\\hsdir2\\deep\\in.tmp", "D:\\hsdir2",
     FileAttribute::Hidden | FileAttribute::System, false},
};

class SearchSkipTest : public SearchFilesTest, public testing::WithParamInterface<SkipCase> {};

TEST_P(SearchSkipTest, SkipsOnlyHiddenAndSystemEntries)
{
    const SkipCase& c = GetParam();
    file(c.path);
    // A non-empty attributed string means this row sets attributes; the plain row sets none.
    if (*c.attributed)
        attributes(c.attributed, c.attributes);
    // Each test gets a fresh fixture, so under this mask the row's file is the only candidate.
    searcher.FileParams.FileMasks = {"*.tmp"};
    const std::vector<std::string> files = search("D:\\");
    EXPECT_EQ(contains(files, c.path), c.reported) << c.path;
    // For a suppressed folder row the folder itself must get no "dir" event, showing the walk
    // skipped it instead of entering it and filtering its files.
    if (!c.reported && std::string(c.attributed) != c.path) {
        EXPECT_FALSE(contains(log, "dir " + std::string(c.attributed) + "\\")) << "a hidden and system folder was entered";
    }
}

// One test instance per table row.
INSTANTIATE_TEST_SUITE_P(Table, SearchSkipTest, testing::ValuesIn(skipCases),
                         test::RowName<SkipCase>);

// One link points back into the drive (loop) and one leads out of it (away); neither is entered,
// so only real's file is reported.
TEST_F(SearchFilesTest, NeverDescendsALinkedFolder)
{
    file("D:\\real\\inside.txt");
    const std::filesystem::path outside = prefix.root() / "outside";
    std::filesystem::create_directories(outside);
    std::ofstream(outside / "secret.txt") << "x";
    // The links are made on the host side inside drive D:'s folder, so the searcher meets them as
    // D:\loop and D:\away.
    std::filesystem::create_directory_symlink(prefix.host("D:\\real"), prefix.host("D:\\") / "loop");
    std::filesystem::create_directory_symlink(outside, prefix.host("D:\\") / "away");

    const std::vector<std::string> files = search("D:\\");
    EXPECT_EQ(files, (std::vector<std::string>{"D:\\real\\inside.txt"}));
    EXPECT_FALSE(contains(log, "dir D:\\loop\\"));
    EXPECT_FALSE(contains(log, "dir D:\\away\\"));
}

// Unlike a link met during the walk, a link given as RootDirectory is followed.
TEST_F(SearchFilesTest, FollowsALinkGivenAsTheRoot)
{
    const std::filesystem::path outside = prefix.root() / "target";
    std::filesystem::create_directories(outside);
    std::ofstream(outside / "t.txt") << "x";
    std::filesystem::create_directory_symlink(outside, prefix.host("D:\\") / "link");
    // The reported path keeps the link's name under D:, not the target's host location.
    EXPECT_EQ(search("D:\\link"), (std::vector<std::string>{"D:\\link\\t.txt"}));
}

// A missing folder and an unknown drive both give exactly one OnBeginScanDir, no files, and
// RunSearch still returns true, which search() expects.
TEST_F(SearchFilesTest, AMissingRootBeginsOnceAndFindsNothing)
{
    EXPECT_TRUE(search("D:\\missing").empty());
    EXPECT_EQ(log, (std::vector<std::string>{"dir D:\\missing\\"}));
    EXPECT_TRUE(search("Q:\\").empty()) << "an unknown drive";
    EXPECT_EQ(log, (std::vector<std::string>{"dir Q:\\"}));
}

struct MaskCase {
    const char* label;
    std::vector<std::string> masks;
    std::vector<std::string> reported;  // out of README, a.tmp, B.TMP, x.tmp.bak, twain123.mtx, twain12.mtx, .profile
};

void PrintTo(const MaskCase& c, std::ostream* os)
{
    *os << c.label;
}

// Masks are given in mixed case and the names on disk differ in case; for instance "*.*" drops
// README, which has no dot, but keeps .profile.
const MaskCase maskCases[] = {
    {"empty list reports every file",
     {},
     {"README", "a.tmp", "B.TMP", "x.tmp.bak", "twain123.mtx", "twain12.mtx", ".profile"}},
    {"star alone reports every file",
     {"*"},
     {"README", "a.tmp", "B.TMP", "x.tmp.bak", "twain123.mtx", "twain12.mtx", ".profile"}},
    {"star dot star needs a dot", {"*.*"}, {"a.tmp", "B.TMP", "x.tmp.bak", "twain123.mtx", "twain12.mtx", ".profile"}},
    {"upper-case wildcard finds both cases", {"*.TMP"}, {"a.tmp", "B.TMP"}},
    {"lower-case wildcard finds both cases", {"*.tmp"}, {"a.tmp", "B.TMP"}},
    {"three question marks", {"twain???.mtx"}, {"twain123.mtx"}},
    {"any of several wildcards", {"readme", "*.bak"}, {"README", "x.tmp.bak"}},
    // An empty wildcard matches nothing, so a list of empty entries reports nothing.
    {"one empty wildcard reports nothing", {""}, {}},
    {"an empty wildcard beside another", {"", "*.bak"}, {"x.tmp.bak"}},
};

class SearchMaskTest : public SearchFilesTest, public testing::WithParamInterface<MaskCase> {};

TEST_P(SearchMaskTest, ReportsTheMatchingNames)
{
    // The seven names of the mask table's comment, all in D:\.
    for (const char* name : {"README", "a.tmp", "B.TMP", "x.tmp.bak", "twain123.mtx", "twain12.mtx", ".profile"})
        file("D:\\" + std::string(name));
    searcher.FileParams.FileMasks = GetParam().masks;
    std::vector<std::string> names;
    for (const std::string& path : search("D:\\"))
        names.push_back(path.substr(3));
    std::vector<std::string> expected = GetParam().reported;
    // Both lists are sorted because report order follows the platform's enumeration.
    std::sort(names.begin(), names.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(names, expected);
}

INSTANTIATE_TEST_SUITE_P(Table, SearchMaskTest, testing::ValuesIn(maskCases),
                         test::RowName<MaskCase>);

TEST_F(SearchFilesTest, SizeBoundsAreInclusive)
{
    // Sizes 99, 100 and 101 sit on and beside the single bound of 100.
    file("D:\\s99", 99);
    file("D:\\s100", 100);
    file("D:\\s101", 101);
    TSearchParams& params = searcher.FileParams;
    params.MinSize = 100;
    params.MaxSize = 100;

    // With both bounds at 100, only s100 passes, so both bounds are inclusive.
    params.SearchTypes = {stMinSize, stMaxSize};
    std::vector<std::string> files = search("D:\\");
    EXPECT_EQ(files, (std::vector<std::string>{"D:\\s100"}));

    params.SearchTypes = {stMinSize};
    files = search("D:\\");
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, (std::vector<std::string>{"D:\\s100", "D:\\s101"}));

    params.SearchTypes = {stMaxSize};
    files = search("D:\\");
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, (std::vector<std::string>{"D:\\s100", "D:\\s99"}));

    // MinSize and MaxSize still hold 100, yet with neither test listed all three files are
    // reported.
    params.SearchTypes = {};
    EXPECT_EQ(search("D:\\").size(), 3u) << "bounds without their tests do nothing";
}

TEST_F(SearchFilesTest, AttributeTestExcludesAndIncludes)
{
    file("D:\\plain.txt");
    file("D:\\hidden.txt");
    file("D:\\system.txt");
    attributes("D:\\hidden.txt", FileAttribute::Hidden);
    attributes("D:\\system.txt", FileAttribute::System);
    TSearchParams& params = searcher.FileParams;
    // The attribute test is combined with the mask test; with FileMasks empty the mask lets every
    // file through.
    params.SearchTypes = {stAttribute, stFileMask};

    params.Attributes.setFlag(FileAttribute::System, tsMustBeUnSet);
    std::vector<std::string> files = search("D:\\");
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, (std::vector<std::string>{"D:\\hidden.txt", "D:\\plain.txt"}));

    // System stays MustBeUnSet from the previous step, as flags accumulate, so excluding Hidden as
    // well leaves only plain.txt.
    params.Attributes.setFlag(FileAttribute::Hidden, tsMustBeUnSet);
    EXPECT_EQ(search("D:\\"), (std::vector<std::string>{"D:\\plain.txt"}));

    // Hidden now must be set and System must still be unset, so hidden.txt alone passes.
    params.Attributes.setFlag(FileAttribute::Hidden, tsMustBeSet);
    EXPECT_EQ(search("D:\\"), (std::vector<std::string>{"D:\\hidden.txt"}));

    // One call with both bits resets both to don't-care, and all three files are reported again.
    params.Attributes.setFlag(FileAttribute::Hidden | FileAttribute::System, tsDontCare);
    EXPECT_EQ(search("D:\\").size(), 3u);
}

// Each state moves the bit: MustBeSet puts it in IncludeAttr only, MustBeUnSet in ExcludeAttr
// only, and DontCare removes it from both; flag() reads the state back from the masks.
TEST(SearchAttributes, ThreeStatesMoveTheBitBetweenMasks)
{
    TSearchAttributes attributes;
    attributes.setFlag(FileAttribute::Hidden, tsMustBeSet);
    EXPECT_EQ(attributes.IncludeAttr, FileAttribute::Hidden);
    EXPECT_EQ(attributes.ExcludeAttr, 0u);
    attributes.setFlag(FileAttribute::Hidden, tsMustBeUnSet);
    EXPECT_EQ(attributes.IncludeAttr, 0u);
    EXPECT_EQ(attributes.ExcludeAttr, FileAttribute::Hidden);
    attributes.setFlag(FileAttribute::System, tsMustBeUnSet);
    // Resetting Hidden leaves System's exclusion untouched, so flags are independent per bit.
    attributes.setFlag(FileAttribute::Hidden, tsDontCare);
    EXPECT_EQ(attributes.IncludeAttr, 0u);
    EXPECT_EQ(attributes.ExcludeAttr, FileAttribute::System);
    EXPECT_EQ(attributes.flag(FileAttribute::System), tsMustBeUnSet);
    EXPECT_EQ(attributes.flag(FileAttribute::Hidden), tsDontCare);
}

TEST_F(SearchFilesTest, FindDataDescribesTheReportedFile)
{
    file("D:\\sized.bin", 1234);
    std::string seenName;
    uint64_t seenSize = 0;
    // During OnFindFile the sender's FindData describes the reported entry: the bare name and the
    // 1234 bytes written.
    searcher.OnFindFile = [&](TSearchFiles& sender, const std::string&) {
        seenName = sender.FindData.name;
        seenSize = sender.FindData.size;
    };
    // RunSearch is called directly because the handler here replaces the one search() depends on
    // to collect paths.
    searcher.RootDirectory = "D:\\";
    ASSERT_TRUE(searcher.RunSearch());
    EXPECT_EQ(seenName, "sized.bin");
    EXPECT_EQ(seenSize, 1234u);
}

TEST_F(SearchFilesTest, AbortWithoutASearchFiresNothing)
{
    file("D:\\a.txt");
    // AbortSearch with no search running fires no OnAbort and leaves nothing that stops the next
    // run.
    searcher.AbortSearch();
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(search("D:\\"), (std::vector<std::string>{"D:\\a.txt"})) << "the next search runs normally";
}

TEST_F(SearchFilesTest, AbortDuringASearchStopsAtOnce)
{
    for (int i = 0; i < 5; ++i)
        file("D:\\f" + std::to_string(i) + ".txt");
    file("D:\\sub\\g.txt");
    // The handler aborts on the first file and logs once AbortSearch has returned, which shows
    // when OnAbort fires.
    searcher.OnFindFile = [this](TSearchFiles& sender, const std::string& path) {
        log.push_back("file " + path);
        sender.AbortSearch();
        log.push_back("returned");
    };
    searcher.RootDirectory = "D:\\";
    // An aborted RunSearch returns false.
    EXPECT_FALSE(searcher.RunSearch());
    // The four entries are "dir D:\", the first file, "abort" and "returned"; the other four files
    // and sub are never reported.
    ASSERT_EQ(log.size(), 4u);
    EXPECT_TRUE(log[1].starts_with("file "));
    EXPECT_EQ(log[2], "abort") << "OnAbort fires before AbortSearch returns";
    EXPECT_EQ(log[3], "returned");
    EXPECT_FALSE(searcher.searching());

    // With the plain handler back, all six files (f0 to f4 and sub\g.txt) are reported.
    searcher.OnFindFile = [this](TSearchFiles&, const std::string& path) { log.push_back("file " + path); };
    EXPECT_EQ(search("D:\\").size(), 6u) << "the next search starts normally";
}

// The first OnProgress comes after "dir D:\" for the root's first entry; aborting there yields no
// file event and no sub-folder.
TEST_F(SearchFilesTest, AbortFromProgressEndsBeforeTheEntryIsLookedAt)
{
    file("D:\\a\\one.txt");
    file("D:\\b\\two.txt");
    int progress = 0;
    searcher.OnProgress = [&](TSearchFiles& sender) {
        if (++progress == 1)
            sender.AbortSearch();
    };
    searcher.RootDirectory = "D:\\";
    EXPECT_FALSE(searcher.RunSearch());
    EXPECT_EQ(log, (std::vector<std::string>{"dir D:\\", "abort"}));
}

TEST_F(SearchFilesTest, AbortWhenAFolderBeginsReportsNothingOfIt)
{
    file("D:\\a.txt");
    file("D:\\one\\b.txt");
    file("D:\\two\\c.txt");
    int folders = 0;
    // Call 1 is the root, call 2 the first sub-folder entered, which aborts.
    searcher.OnBeginScanDir = [&](TSearchFiles& sender, const std::string& folder) {
        log.push_back("dir " + folder);
        if (++folders == 2)
            sender.AbortSearch();
    };
    searcher.RootDirectory = "D:\\";
    EXPECT_FALSE(searcher.RunSearch());
    // a.txt is reported because the root's files come before its sub-folders; aborting as the
    // first sub-folder begins keeps its file and the other folder unreported.
    EXPECT_EQ(found(), (std::vector<std::string>{"D:\\a.txt"}));
    // Which sub-folder comes first depends on enumeration, so log[2] is left unchecked.
    ASSERT_EQ(log.size(), 4u) << "root, its file, the first sub-folder, the abort; nothing after";
    EXPECT_EQ(log[0], "dir D:\\");
    EXPECT_EQ(log[3], "abort");
}

TEST_F(SearchFilesTest, ASecondSearchWhileOneRunsReturnsFalse)
{
    file("D:\\a.txt");
    file("D:\\b.txt");
    int nested = 0;
    bool nestedResult = true;
    bool searchingInside = false;
    searcher.OnProgress = [&](TSearchFiles& sender) {
        searchingInside = sender.searching();
        // The post-increment is 0 only on the first call, so the nested RunSearch is tried once;
        // it returns false.
        if (nested++ == 0)
            nestedResult = sender.RunSearch();
    };
    // The outer run still finds both files after the nested attempt.
    EXPECT_EQ(search("D:\\").size(), 2u) << "the running search goes on";
    EXPECT_FALSE(nestedResult);
    EXPECT_TRUE(searchingInside);
    // A single "dir D:\" shows the nested call began no walk of its own.
    EXPECT_EQ(std::count(log.begin(), log.end(), "dir D:\\"), 1) << "the nested call did not walk";
}

TEST_F(SearchFilesTest, ProgressFiresForEveryEntry)
{
    file("D:\\a.txt");
    file("D:\\b.tmp");
    file("D:\\sub\\c.txt");
    // Every entry the platform lists, "." and ".." included, files that fail the
    // filter and folders alike.
    size_t listed = 0;
    for (const char* folder : {"D:\\*", "D:\\sub\\*"}) {
        FindData entry;
        uint32_t error = 0;
        auto find = fs().FindFirstFile(folder, entry, error);
        ASSERT_TRUE(find) << folder;
        do
            ++listed;
        while (find->next(entry));
    }
    size_t progress = 0;
    searcher.OnProgress = [&](TSearchFiles&) { ++progress; };
    // The mask reports only b.tmp, yet progress must still count the entries that fail it.
    searcher.FileParams.FileMasks = {"*.tmp"};
    search("D:\\");
    // Equality means OnProgress fires exactly once per listed entry of both folders, skipped
    // entries and folders included.
    EXPECT_EQ(progress, listed);
    EXPECT_GE(listed, 4u) << "a.txt, b.tmp, sub and c.txt at least";
}

TEST_F(SearchFilesTest, AThrowingEventLeavesTheSearcherUsable)
{
    file("D:\\a.txt");
    // The exception leaves RunSearch; the searcher must then report it is not searching and a new
    // search must run.
    searcher.OnFindFile = [](TSearchFiles&, const std::string&) { throw std::runtime_error("stop"); };
    searcher.RootDirectory = "D:\\";
    EXPECT_THROW(searcher.RunSearch(), std::runtime_error);
    EXPECT_FALSE(searcher.searching());
    searcher.OnFindFile = [this](TSearchFiles&, const std::string& path) { log.push_back("file " + path); };
    EXPECT_EQ(search("D:\\").size(), 1u);
}

TEST_F(SearchFilesTest, MainStateCreatesFourSearchersOverWholeTrees)
{
    // MainState builds four searchers over the fixture's file system; each must walk sub-folders
    // and ignore errors.
    MainState state(fs());
    EXPECT_FALSE(state.SearchStopped);
    for (const TSearchFiles* s : {&state.dcSearcher, &state.dfSearcher, &state.sdSearcher, &state.fwSearcher}) {
        EXPECT_EQ(s->DirOption, doIncludeSubDirs);
        EXPECT_EQ(s->ErrorResponse, erIgnore);
    }
}

TEST_F(SearchFilesTest, AnAttributeFilterWithSystemMustBeUnsetKeepsHiddenFiles)
{
    // The filter the shortcut doctor sets up: hidden shortcuts are reported,
    // system ones are not.
    MainState state(fs());
    // note.txt fails the mask and s.lnk the System rule; h.lnk passes because Hidden is
    // don't-care.
    state.sdSearcher.FileParams.SearchTypes = {stAttribute, stFileMask};
    state.sdSearcher.FileParams.Attributes.setFlag(FileAttribute::System, tsMustBeUnSet);
    state.sdSearcher.FileParams.FileMasks = {"*.lnk"};
    file("D:\\a.lnk");
    file("D:\\h.lnk");
    file("D:\\s.lnk");
    file("D:\\note.txt");
    attributes("D:\\h.lnk", FileAttribute::Hidden);
    attributes("D:\\s.lnk", FileAttribute::System);
    std::vector<std::string> files;
    state.sdSearcher.OnFindFile = [&](TSearchFiles&, const std::string& path) { files.push_back(path); };
    state.sdSearcher.RootDirectory = "D:\\";
    ASSERT_TRUE(state.sdSearcher.RunSearch());
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, (std::vector<std::string>{"D:\\a.lnk", "D:\\h.lnk"}));
}

} // namespace
} // namespace tw
