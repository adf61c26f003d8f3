/*
 * Exercises Trash in a temporary prefix. Each fixture builds a Trash whose home trash lies in the
 * prefix and whose second argument lists the prefix root as its only root. Tests put files,
 * folders and links from a work folder into it, then read the resulting files/, info/ and
 * directorysizes entries straight from the host disk. Helpers read an item's info file into a key
 * map and move modification times back, so repair's age check can be tested. Parameterised suites
 * cover the percent-encoding of the stored Path and the choice of trash folder on a second file
 * system, whose layout each case prepares before its Trash is built.
 */
#include "common/shell/trash.h"

#include <ctime>
#include <fcntl.h>
#include <fstream>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>

#include <gtest/gtest.h>

#include "common/base/text.h"
#include "common/shell/hosttree.h"
#include "support/hostfiles.h"
#include "support/tempprefix.h"

namespace tw {
namespace {

namespace fs = std::filesystem;
using test::readHostFile;
using test::writeHostFile;

// Returns only the permission bits of path itself, with the 07777 mask keeping the setuid, setgid,
// sticky and rwx bits. lstat does not follow a final link. A failed lstat records a failure but
// still returns the bits of the zeroed stat, which are 0.
mode_t modeOf(const fs::path& path)
{
    struct stat st {};
    EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
    return st.st_mode & 07777;
}

// The lines of an info file as a map key -> value (the first line kept as "").
std::map<std::string, std::string> infoOf(const fs::path& trash, const std::string& item)
{
    std::map<std::string, std::string> fields;
    const std::vector<std::string> lines = splitLines(readHostFile(trash / "info" / (item + ".trashinfo")));
    // A missing or empty info file records a failure and returns an empty map, so a later .at() in
    // the caller throws instead of reading lines[0].
    EXPECT_FALSE(lines.empty()) << "no info file for " << item;
    if (lines.empty())
        return fields;
    // The header line is kept under the empty key so tests can check it. Later lines without '='
    // are skipped.
    fields[""] = lines[0];
    for (size_t i = 1; i < lines.size(); ++i) {
        // Splits at the first '=', so a value may itself contain '='. A repeated key keeps its
        // last value.
        const size_t eq = lines[i].find('=');
        if (eq != std::string::npos)
            fields[lines[i].substr(0, eq)] = lines[i].substr(eq + 1);
    }
    return fields;
}

// Member initialisers run in declaration order, so prefix exists before work, home and trash are
// derived from it. The only root given to trash is the prefix root, which holds work.
class TrashTest : public ::testing::Test {
protected:
    test::TempPrefix prefix;
    fs::path work = prefix.root() / "work";
    fs::path home = prefix.homeTrash();
    Trash trash{home, {prefix.root()}};

    // Only work is created before each test. The trash folders are not made here.
    void SetUp() override { fs::create_directories(work); }
};

TEST_F(TrashTest, PutMovesTheFileAndWritesItsInfoFileFirst)
{
    const fs::path file = work / "a.txt";
    writeHostFile(file, "hello");
    std::string error;
    // Passing the error string lets a failing put show its message in the assertion.
    ASSERT_TRUE(trash.put(file, &error)) << error;

    EXPECT_FALSE(fs::exists(file));
    EXPECT_EQ(readHostFile(home / "files" / "a.txt"), "hello");
    const auto info = infoOf(home, "a.txt");
    EXPECT_EQ(info.at(""), "[Trash Info]");
    EXPECT_EQ(info.at("Path"), file.string());

    // DeletionDate: local time, YYYY-MM-DDThh:mm:ss, and it is now.
    tm parsed {};
    const std::string date = info.at("DeletionDate");
    // YYYY-MM-DDThh:mm:ss is 4+1+2+1+2+1+2+1+2+1+2 = 19 characters.
    ASSERT_EQ(date.size(), 19u) << date;
    const char* end = ::strptime(date.c_str(), "%Y-%m-%dT%H:%M:%S", &parsed);
    // end must reach the terminator, so any trailing text after the seconds fails the parse.
    ASSERT_TRUE(end && *end == '\0') << date;
    // tm_isdst = -1 lets mktime decide daylight saving for the local time. A leftover 0 could
    // shift the result by an hour and break the 60-second check.
    parsed.tm_isdst = -1;
    EXPECT_LE(std::abs(std::difftime(std::mktime(&parsed), std::time(nullptr))), 60.0) << date;

    // The trash folder and its files/ and info/ folders must be owner-only (0700), and the info
    // file owner read/write only (0600).
    EXPECT_EQ(modeOf(home), 0700u);
    EXPECT_EQ(modeOf(home / "files"), 0700u);
    EXPECT_EQ(modeOf(home / "info"), 0700u);
    EXPECT_EQ(modeOf(home / "info" / "a.txt.trashinfo"), 0600u);
}

TEST_F(TrashTest, SameNamesGetNumberedNamesAndNothingIsOverwritten)
{
    // Each file lies in its own subfolder 0, 1 or 2, so all three share the name same.txt.
    for (int i = 0; i < 3; ++i) {
        const fs::path file = work / std::to_string(i) / "same.txt";
        writeHostFile(file, "content " + std::to_string(i));
        ASSERT_TRUE(trash.put(file)) << i;
    }
    // The first item keeps its name. Later ones get _1 and _2 appended after the whole name,
    // extension included.
    const std::string names[] = {"same.txt", "same.txt_1", "same.txt_2"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(readHostFile(home / "files" / names[i]), "content " + std::to_string(i)) << names[i];
        // Each numbered item's info file records its own original path, so numbering never pairs
        // an item with another's origin.
        EXPECT_EQ(infoOf(home, names[i]).at("Path"), (work / std::to_string(i) / "same.txt").string());
    }
    EXPECT_EQ(trash.itemCount(), 3u);
}

// Junk of many folders often shares one name (Thumbs.db); numbered names run
// out, and trying them all each time would make every put slower than the last.
TEST_F(TrashTest, ManyItemsOfOneNameAllFindAFreeName)
{
    // Takes same.txt and every name same.txt_1 to same.txt_9999 in files/, none with an info file,
    // so put cannot use any name of the plain sequence up to 9999.
    writeHostFile(home / "files" / "same.txt", "first");
    for (int i = 1; i < 10000; ++i)
        writeHostFile(home / "files" / ("same.txt_" + std::to_string(i)), "");
    writeHostFile(work / "same.txt", "newest");
    std::string error;
    ASSERT_TRUE(trash.put(work / "same.txt", &error)) << error;
    // The existing item is not overwritten even though it has no info file.
    EXPECT_EQ(readHostFile(home / "files" / "same.txt"), "first");
    size_t infoFiles = 0;
    // The test does not fix which number put picks. It only requires exactly one info file, named
    // same.txt_ followed by something, pairing with the moved content and the original path.
    for (const auto& entry : fs::directory_iterator(home / "info")) {
        // stem() strips only the final .trashinfo, leaving the item name, dots included.
        const std::string item = entry.path().stem().string();
        ++infoFiles;
        EXPECT_EQ(item.rfind("same.txt_", 0), 0u) << item;
        EXPECT_EQ(readHostFile(home / "files" / item), "newest");
        EXPECT_EQ(infoOf(home, item).at("Path"), (work / "same.txt").string());
    }
    EXPECT_EQ(infoFiles, 1u);
}

// An info file alone already claims its name. put must skip x, take x_1, and leave the old info
// file byte for byte.
TEST_F(TrashTest, AnExistingInfoFileWithoutItsItemIsNotReused)
{
    writeHostFile(home / "info" / "x.trashinfo", "[Trash Info]\nPath=/elsewhere/x\n");
    writeHostFile(work / "x", "new");
    ASSERT_TRUE(trash.put(work / "x"));
    EXPECT_EQ(readHostFile(home / "info" / "x.trashinfo"), "[Trash Info]\nPath=/elsewhere/x\n");
    EXPECT_EQ(readHostFile(home / "files" / "x_1"), "new");
    EXPECT_EQ(infoOf(home, "x_1").at("Path"), (work / "x").string());
}

// Sets a file's modification time the given number of seconds into the past.
void makeOlder(const fs::path& file, int seconds)
{
    struct stat st {};
    ASSERT_EQ(::lstat(file.c_str(), &st), 0) << file;
    // Sets both access and modification time to the old mtime minus seconds, in whole seconds.
    // AT_SYMLINK_NOFOLLOW changes a link itself rather than its target.
    const timespec times[2] = {{st.st_mtim.tv_sec - seconds, 0}, {st.st_mtim.tv_sec - seconds, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << file;
}

TEST_F(TrashTest, RepairRemovesOldInfoFilesWithoutItemsAndKeepsEverythingElse)
{
    writeHostFile(work / "kept", "k");
    ASSERT_TRUE(trash.put(work / "kept"));
    // Left by a put that ended before its rename (an empty info file, too) and by
    // an empty that ended between the item and its info file.
    writeHostFile(home / "info" / "interrupted.trashinfo", "");
    writeHostFile(home / "info" / "emptied.trashinfo", "[Trash Info]\nPath=/x/emptied\n");
    // A put in progress in another program: its info file is brand new.
    writeHostFile(home / "info" / "inprogress.trashinfo", "[Trash Info]\nPath=/x/inprogress\n");
    // An item without an info file may still hold data: it stays.
    writeHostFile(home / "files" / "stray", "s");
    // Only these three are aged by an hour. inprogress keeps its fresh mtime, so the default grace
    // period treats it as a put still running.
    for (const char* name : {"kept.trashinfo", "interrupted.trashinfo", "emptied.trashinfo"})
        makeOlder(home / "info" / name, 3600);

    // Removes interrupted and emptied, which are old and have no item: 2. kept has its item,
    // inprogress is young, and stray has no info file to judge it by.
    EXPECT_EQ(trash.repair(), 2u);
    EXPECT_TRUE(test::present(home / "info" / "kept.trashinfo"));
    EXPECT_EQ(readHostFile(home / "files" / "kept"), "k");
    EXPECT_FALSE(test::present(home / "info" / "interrupted.trashinfo"));
    EXPECT_FALSE(test::present(home / "info" / "emptied.trashinfo"));
    EXPECT_TRUE(test::present(home / "info" / "inprogress.trashinfo"));
    EXPECT_EQ(readHostFile(home / "files" / "stray"), "s");

    // Without a grace the young one goes too; usage() repairs on its way.
    EXPECT_EQ(trash.repair(std::chrono::seconds(0)), 1u);
    writeHostFile(home / "info" / "late.trashinfo", "");
    makeOlder(home / "info" / "late.trashinfo", 3600);
    // late.trashinfo is old and has no item, so usage() must remove it while counting the single
    // item, kept.
    EXPECT_EQ(trash.usage().items, 1u);
    EXPECT_FALSE(test::present(home / "info" / "late.trashinfo"));
}

// label names the generated test. name is the file created in work, and encoded is what the info
// file's Path must hold after work's path and a '/'.
struct EncodingCase {
    const char* label;
    std::string name;
    std::string encoded;
};

class TrashEncodingTest : public TrashTest, public ::testing::WithParamInterface<EncodingCase> {};

TEST_P(TrashEncodingTest, PathIsPercentEncodedExceptUnreservedBytes)
{
    const EncodingCase& c = GetParam();
    writeHostFile(work / c.name, "x");
    std::string error;
    ASSERT_TRUE(trash.put(work / c.name, &error)) << error;
    // Only the last component is checked against encoded. Work's path is compared as it stands, so
    // this passes only when that path contains nothing that gets encoded.
    EXPECT_EQ(infoOf(home, c.name).at("Path"), work.string() + "/" + c.encoded);
}

// Space becomes %20 and '%' becomes %25. Letters, digits and -._~ stay. Each UTF-8 byte and the
// invalid byte 0xFF become uppercase %XX, and reserved signs, newline, quote, backslash and colon
// are encoded too.
INSTANTIATE_TEST_SUITE_P(Names, TrashEncodingTest,
    ::testing::Values(
        EncodingCase{"blank_and_percent", "a b%.txt", "a%20b%25.txt"},
        EncodingCase{"unreserved_kept", "Az09-._~", "Az09-._~"},
        EncodingCase{"utf8_bytes_upper_hex", "\xc3\xbcml\xc3\xa4ut", "%C3%BCml%C3%A4ut"},
        EncodingCase{"reserved_signs", "q?&=+#;,", "q%3F%26%3D%2B%23%3B%2C"},
        EncodingCase{"newline_and_quote", "two\nlines\"", "two%0Alines%22"},
        EncodingCase{"invalid_utf8_byte", "raw\xff", "raw%FF"},
        EncodingCase{"backslash_colon", "c:\\x", "c%3A%5Cx"}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(TrashTest, AFolderIsTrashedWholeWithOneInfoFileAndACacheLine)
{
    writeHostFile(work / "tree" / "a.txt", std::string(5000, 'a'));
    writeHostFile(work / "tree" / "sub" / "b.txt", std::string(100, 'b'));
    ASSERT_TRUE(trash.put(work / "tree"));

    EXPECT_FALSE(fs::exists(work / "tree"));
    EXPECT_EQ(readHostFile(home / "files" / "tree" / "sub" / "b.txt"), std::string(100, 'b'));
    // One info file for the whole folder, none for the files inside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(home / "info"), fs::directory_iterator()), 1);
    struct stat info {};
    ASSERT_EQ(::stat((home / "info" / "tree.trashinfo").c_str(), &info), 0);
    // The cache line is "size mtime name": size is the disk usage of the moved folder, and mtime
    // is the whole-second mtime of the folder's info file.
    const std::string expected = std::to_string(hostDiskUsage(home / "files" / "tree")) + " "
        + std::to_string(info.st_mtime) + " tree\n";
    EXPECT_EQ(readHostFile(home / "directorysizes"), expected);
}

TEST_F(TrashTest, ALinkIsTrashedAsALinkAndItsTargetStaysUntouched)
{
    writeHostFile(work / "target" / "keep.txt", "keep");
    fs::create_symlink(work / "target", work / "folderlink");
    fs::create_symlink(work / "target" / "keep.txt", work / "filelink");
    ASSERT_TRUE(trash.put(work / "folderlink"));
    ASSERT_TRUE(trash.put(work / "filelink"));

    EXPECT_TRUE(fs::is_symlink(home / "files" / "folderlink"));
    EXPECT_EQ(fs::read_symlink(home / "files" / "folderlink"), work / "target");
    EXPECT_TRUE(fs::is_symlink(home / "files" / "filelink"));
    EXPECT_EQ(readHostFile(work / "target" / "keep.txt"), "keep");
    // A link counts with its own size, never with what it points to.
    const uint64_t linkSizes = (work / "target").string().size() + (work / "target" / "keep.txt").string().size();
    EXPECT_EQ(trash.totalSize(), linkSizes);
    // A link to a folder gets no directorysizes line: the file is either absent or empty.
    EXPECT_FALSE(fs::exists(home / "directorysizes") && !readHostFile(home / "directorysizes").empty());

    ASSERT_TRUE(trash.emptyAll());
    // symlink_status is needed here, because exists() would follow the link and report on the
    // still present target.
    EXPECT_FALSE(fs::exists(fs::symlink_status(home / "files" / "folderlink")));
    EXPECT_EQ(readHostFile(work / "target" / "keep.txt"), "keep");
}

TEST_F(TrashTest, UsageAddsFileSizesAndFolderDiskUsage)
{
    writeHostFile(work / "small", std::string(100, 's'));
    writeHostFile(work / "large", std::string(250, 'l'));
    writeHostFile(work / "folder" / "inner", std::string(9000, 'i'));
    for (const char* name : {"small", "large", "folder"})
        ASSERT_TRUE(trash.put(work / name)) << name;
    const Trash::Usage usage = trash.usage();
    EXPECT_EQ(usage.items, 3u);
    // Plain files count by their byte length (100 + 250), the folder by its disk usage. The next
    // line requires that usage to exceed the 9000 bytes of content.
    EXPECT_EQ(usage.size, 350u + hostDiskUsage(home / "files" / "folder"));
    EXPECT_GT(hostDiskUsage(home / "files" / "folder"), 9000u);
}

TEST_F(TrashTest, DirectorySizesCacheIsUsedWhileCurrentAndRefreshedOtherwise)
{
    writeHostFile(work / "folder" / "inner", std::string(9000, 'i'));
    ASSERT_TRUE(trash.put(work / "folder"));
    const fs::path info = home / "info" / "folder.trashinfo";
    struct stat st {};
    ASSERT_EQ(::stat(info.c_str(), &st), 0);
    const uint64_t real = hostDiskUsage(home / "files" / "folder");

    // A current line (matching mtime) is believed, even when its size is made up;
    // a line of an item that is gone is dropped.
    writeHostFile(home / "directorysizes", "123 " + std::to_string(st.st_mtime) + " folder\n77 1 ghost\n");
    // totalSize also rewrites the cache, keeping the current line as it is and dropping ghost's.
    EXPECT_EQ(trash.totalSize(), 123u);
    EXPECT_EQ(readHostFile(home / "directorysizes"), "123 " + std::to_string(st.st_mtime) + " folder\n");

    // The info file changed since: the size is computed again and the line renewed.
    const utimbuf older{st.st_atime - 1000, st.st_mtime - 1000};
    ASSERT_EQ(::utime(info.c_str(), &older), 0);
    EXPECT_EQ(trash.totalSize(), real);
    EXPECT_EQ(readHostFile(home / "directorysizes"), std::to_string(real) + " " + std::to_string(st.st_mtime - 1000) + " folder\n");
}

TEST_F(TrashTest, CacheNamesArePercentEncoded)
{
    writeHostFile(work / "my folder%" / "x", "x");
    ASSERT_TRUE(trash.put(work / "my folder%"));
    const std::string cache = readHostFile(home / "directorysizes");
    // The cached name is encoded like Path (space %20, '%' %25). It must decode back on reading,
    // or totalSize would not find the folder's line.
    EXPECT_NE(cache.find(" my%20folder%25\n"), std::string::npos) << cache;
    EXPECT_EQ(trash.totalSize(), hostDiskUsage(home / "files" / "my folder%"));
}

TEST_F(TrashTest, EmptyRemovesItemsInfoFilesStraysAndCacheLines)
{
    writeHostFile(work / "file", "f");
    writeHostFile(work / "folder" / "locked" / "deep.txt", "d");
    ASSERT_TRUE(trash.put(work / "file"));
    ASSERT_TRUE(trash.put(work / "folder"));
    ::chmod((home / "files" / "folder" / "locked").c_str(), 0500);
    // An item without an info file and an info file without an item: emptyAll removes both as
    // well.
    writeHostFile(home / "files" / "stray", "no info file");
    writeHostFile(home / "info" / "orphan.trashinfo", "[Trash Info]\nPath=/gone\n");
    ASSERT_FALSE(readHostFile(home / "directorysizes").empty());

    ASSERT_TRUE(trash.emptyAll());
    EXPECT_TRUE(fs::is_empty(home / "files"));
    EXPECT_TRUE(fs::is_empty(home / "info"));
    // The cache file stays but holds no lines.
    EXPECT_EQ(readHostFile(home / "directorysizes"), "");
    EXPECT_EQ(trash.usage().items, 0u);
    EXPECT_EQ(trash.usage().size, 0u);
}

TEST_F(TrashTest, InfoFileNamesThatWouldLeaveFilesAreIgnored)
{
    writeHostFile(home / "files" / "keep", "x");
    // Once the suffix is stripped, these would name the items "." and "..".
    writeHostFile(home / "info" / "..trashinfo", "[Trash Info]\n");
    writeHostFile(home / "info" / "...trashinfo", "[Trash Info]\n");
    // Neither counts, and keep has no info file, so the count is zero.
    EXPECT_EQ(trash.itemCount(), 0u);
    // The result is not checked. Only the survival of both folders matters.
    trash.emptyAll();
    // "files/." and "files/.." were never taken for items: the trash itself stays.
    EXPECT_TRUE(fs::is_directory(home / "files"));
    EXPECT_TRUE(fs::is_directory(home / "info"));
}

TEST_F(TrashTest, AFailedMoveTakesItsInfoFileBack)
{
    // The data folder holds the trash: moving it into the trash cannot work.
    const fs::path data = prefix.home() / ".local";
    writeHostFile(work / "warmup", "w");
    ASSERT_TRUE(trash.put(work / "warmup"));
    std::string error;
    EXPECT_FALSE(trash.put(data, &error));
    EXPECT_FALSE(error.empty());
    EXPECT_TRUE(fs::is_directory(data));
    // put writes the info file before moving the item. When the move fails, that info file must be
    // removed again.
    EXPECT_FALSE(fs::exists(home / "info" / ".local.trashinfo"));
    EXPECT_EQ(trash.itemCount(), 1u);
}

TEST_F(TrashTest, MissingItemIsReported)
{
    std::string error;
    EXPECT_FALSE(trash.put(work / "nothing", &error));
    EXPECT_NE(error.find("nothing"), std::string::npos) << error;
    // No info file is left behind, whether or not info/ was created.
    EXPECT_FALSE(fs::exists(home / "info") && !fs::is_empty(home / "info"));
}

TEST_F(TrashTest, LongNamesAreCutSoThatTheInfoFileFits)
{
    // 200 n, 25 x, the two-byte UTF-8 é at bytes 225 and 226, then 23 y: 250 bytes.
    const std::string name = std::string(200, 'n') + std::string(25, 'x') + "\xc3\xa9" + std::string(23, 'y');
    ASSERT_EQ(name.size(), 250u);
    writeHostFile(work / name, "long");
    std::string error;
    ASSERT_TRUE(trash.put(work / name, &error)) << error;
    std::vector<std::string> items;
    for (const auto& entry : fs::directory_iterator(home / "files"))
        items.push_back(entry.path().filename().string());
    ASSERT_EQ(items.size(), 1u);
    // The item name plus ".trashinfo" (10 bytes) must fit in 255 bytes, a common limit on one name
    // component.
    EXPECT_LE(items[0].size() + 10, 255u);
    // The cut must not split the two-byte é, which lies across the point a plain byte cut could
    // hit.
    EXPECT_TRUE(isValidUtf8(items[0]));
    // The Path keeps the original name. Its first 200 bytes after "work/" are checked.
    EXPECT_EQ(infoOf(home, items[0]).at("Path").substr(work.string().size() + 1, 200), std::string(200, 'n'));
}

// --- trash folders of other file systems ---

struct TopdirCase {
    const char* label;
    // Builds a case's layout at the file system's top folder before the Trash is created.
    void (*prepare)(const fs::path& topdir);
    const char* expectedTrash; // relative to topdir, "%u" for the uid
};

// Replaces only the first "%u" with the effective uid. For euid 1000, ".Trash-%u" becomes
// ".Trash-1000".
std::string withUid(std::string text)
{
    const size_t at = text.find("%u");
    if (at != std::string::npos)
        text.replace(at, 2, std::to_string(::geteuid()));
    return text;
}

class TopdirTrashTest : public TrashTest, public ::testing::WithParamInterface<TopdirCase> {};

TEST_P(TopdirTrashTest, ItemsOfAnotherFileSystemGoToItsTopdirTrash)
{
    const TopdirCase& c = GetParam();
    const fs::path volume = prefix.root() / "volume";
    fs::create_directories(volume / "data");
    c.prepare(volume);
    // volume is listed as a second root, so items under it belong to that file system and go to a
    // trash at its top, not to home.
    Trash confined(home, {prefix.root(), volume});
    writeHostFile(volume / "data" / "doc.txt", "doc");

    std::string error;
    ASSERT_TRUE(confined.put(volume / "data" / "doc.txt", &error)) << error;
    const fs::path expected = volume / withUid(c.expectedTrash);
    EXPECT_EQ(readHostFile(expected / "files" / "doc.txt"), "doc");
    EXPECT_EQ(infoOf(expected, "doc.txt").at("Path"), (volume / "data" / "doc.txt").string());
    // The chosen trash folder is owner-only.
    EXPECT_EQ(modeOf(expected), 0700u);
    EXPECT_FALSE(fs::exists(home / "files" / "doc.txt"));

    const std::vector<fs::path> folders = confined.trashFolders();
    EXPECT_NE(std::find(folders.begin(), folders.end(), expected), folders.end());
    EXPECT_EQ(confined.itemCount(), 1u);
    EXPECT_TRUE(confined.emptyAll());
    EXPECT_TRUE(fs::is_empty(expected / "files"));
}

// A shared .Trash counts only when it is a real folder with the sticky bit (01777). The per-user
// .Trash/uid inside it is then used. Without the sticky bit, when the uid entry is a dangling
// link, or when .Trash is itself a link, .Trash-uid beside it is used.
INSTANTIATE_TEST_SUITE_P(Topdirs, TopdirTrashTest,
    ::testing::Values(
        TopdirCase{"no_shared_trash", [](const fs::path&) {}, ".Trash-%u"},
        TopdirCase{"sticky_shared_trash",
                   [](const fs::path& top) {
                       fs::create_directory(top / ".Trash");
                       ::chmod((top / ".Trash").c_str(), 01777);
                   },
                   ".Trash/%u"},
        TopdirCase{"shared_trash_without_sticky_bit",
                   [](const fs::path& top) {
                       fs::create_directory(top / ".Trash");
                       ::chmod((top / ".Trash").c_str(), 0777);
                   },
                   ".Trash-%u"},
        TopdirCase{"own_entry_in_shared_trash_is_a_dangling_link",
                   [](const fs::path& top) {
                       fs::create_directory(top / ".Trash");
                       ::chmod((top / ".Trash").c_str(), 01777);
                       fs::create_symlink(top / "nowhere", top / ".Trash" / std::to_string(::geteuid()));
                   },
                   ".Trash-%u"},
        TopdirCase{"shared_trash_is_a_link",
                   [](const fs::path& top) {
                       fs::create_directory(top / "elsewhere");
                       ::chmod((top / "elsewhere").c_str(), 01777);
                       fs::create_directory_symlink(top / "elsewhere", top / ".Trash");
                   },
                   ".Trash-%u"}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(TrashTest, UsageAndEmptyCoverEveryTrashFolder)
{
    const fs::path volume = prefix.root() / "volume";
    Trash confined(home, {prefix.root(), volume});
    writeHostFile(work / "home.txt", std::string(10, 'h'));
    writeHostFile(volume / "vol.txt", std::string(20, 'v'));
    ASSERT_TRUE(confined.put(work / "home.txt"));
    ASSERT_TRUE(confined.put(volume / "vol.txt"));
    EXPECT_EQ(confined.usage().items, 2u);
    // 10 bytes in the home trash plus 20 in the volume's trash.
    EXPECT_EQ(confined.usage().size, 30u);
    EXPECT_TRUE(confined.emptyAll());
    EXPECT_EQ(confined.usage().items, 0u);
}

TEST_F(TrashTest, AnItemOutsideEveryKnownFileSystemIsRefused)
{
    // The only root is a folder that does not contain work, so no trash can take the file, and it
    // stays where it is.
    Trash confined(home, {prefix.root() / "elsewhere"});
    writeHostFile(work / "file", "f");
    std::string error;
    EXPECT_FALSE(confined.put(work / "file", &error));
    EXPECT_TRUE(fs::exists(work / "file"));
    EXPECT_FALSE(error.empty());
}

// A folder with a file system mounted somewhere inside it stays where it is:
// moving it would carry the mounted file system into the trash.
TEST_F(TrashTest, AFolderHoldingAMountPointIsRefused)
{
    // The mount point lies two levels below the trashed folder, so the check must look through the
    // whole tree.
    const fs::path mounted = work / "folder" / "sub" / "mnt";
    fs::create_directories(mounted);
    // Mounting needs privileges. Where it fails, the test is skipped rather than failed.
    if (::mount("tidewick-test", mounted.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "size=64k") != 0)
        GTEST_SKIP() << "mounting a tmpfs is not permitted here";
    // Detaches the tmpfs on every way out of the test, including failed assertions.
    struct Unmount {
        fs::path folder;
        ~Unmount() { ::umount2(folder.c_str(), MNT_DETACH); }
    } unmount{mounted};
    writeHostFile(mounted / "stick.txt", "on the stick");
    std::string error;
    EXPECT_FALSE(trash.put(work / "folder", &error));
    // The error message must name the cause with the word "mounted".
    EXPECT_NE(error.find("mounted"), std::string::npos) << error;
    EXPECT_EQ(readHostFile(mounted / "stick.txt"), "on the stick");
    EXPECT_FALSE(fs::exists(home / "files" / "folder"));
    // A folder beside it, with nothing mounted inside, still goes.
    writeHostFile(work / "plain" / "file", "f");
    EXPECT_TRUE(trash.put(work / "plain", &error)) << error;
}

// An unset or relative XDG_DATA_HOME falls back to .local/share under home. Only an absolute value
// replaces it, with Trash appended.
TEST(TrashFolderTest, HomeTrashFollowsXdgDataHome)
{
    test::TempPrefix prefix;
    // In the environment TempPrefix sets up, the home trash already lies under the prefix's home.
    EXPECT_EQ(Trash::homeTrashFolder(), prefix.home() / ".local" / "share" / "Trash");
    ::unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(Trash::homeTrashFolder(), prefix.home() / ".local" / "share" / "Trash");
    ::setenv("XDG_DATA_HOME", "relative/ignored", 1);
    EXPECT_EQ(Trash::homeTrashFolder(), prefix.home() / ".local" / "share" / "Trash");
    ::setenv("XDG_DATA_HOME", (prefix.root() / "data").c_str(), 1);
    EXPECT_EQ(Trash::homeTrashFolder(), prefix.root() / "data" / "Trash");
}

} // namespace
} // namespace tw
