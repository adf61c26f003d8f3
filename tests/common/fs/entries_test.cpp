/*
 * Exercises FileSystem's per-entry operations through a fresh FsTestFolder: file times, existence
 * checks, creating and deleting files and folders, file sizes, line-based text reading and
 * writing, and exclusive opening. Paths are given in DOS form and matched against host names
 * without regard to case. Most tests then check the host side with std::filesystem, stat or
 * extended attributes. Each operation is tried against symbolic links, FIFOs, folders, read-only
 * files, unknown drives and missing entries, and the host is checked to be unchanged after a
 * refusal.
 */
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "common/base/atomicfile.h"
#include "common/fs/dosattributes.h"
#include "common/fs/filesystem.h"
#include "common/fs/filetime.h"
#include "fstestfolder.h"

namespace tw::test {
namespace {

namespace fs = std::filesystem;

// Three moments of 2021 and 2022, each with 100-ns digits.
constexpr FileTime Creation = 132592839671234567ULL;
constexpr FileTime Access = 133000000001111111ULL;
constexpr FileTime Write = 133100000002222222ULL;

TEST(FileTimes, RoundTripWithHundredNanosecondPrecision)
{
    FsTestFolder folder;
    folder.file("t.txt", "x");
    // Times are passed as {creation, lastAccess, lastWrite} in 100-ns ticks since 1601, the unit
    // fileTimeFromUnix produces.
    ASSERT_TRUE(folder.fs().SetFileTimes("C:\\t.txt", {Creation, Access, Write}));
    const auto times = folder.fs().GetFileTimes("C:\\t.txt");
    ASSERT_TRUE(times);
    EXPECT_EQ(times->creation, Creation);
    EXPECT_EQ(times->lastAccess, Access);
    EXPECT_EQ(times->lastWrite, Write);
    const FindData entry = findEntry(folder.fs(), "C:", "t.txt");
    EXPECT_EQ(entry.creationTime, Creation) << "enumeration shows the same times";
    EXPECT_EQ(entry.lastAccessTime, Access);
    EXPECT_EQ(entry.lastWriteTime, Write);
}

TEST(FileTimes, WriteAndAccessAreTheHostTimesAndCreationIsStoredBeside)
{
    FsTestFolder folder;
    const fs::path file = folder.file("t.txt");
    ASSERT_TRUE(folder.fs().SetFileTimes("C:\\t.txt", {Creation, Access, Write}));
    struct stat st {};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    // Write and access land in the host mtime and atime at nanosecond resolution, so the tick
    // values convert back exactly. Creation is stored as text under BirthTimeName instead.
    EXPECT_EQ(fileTimeFromUnix(st.st_mtim.tv_sec, static_cast<uint32_t>(st.st_mtim.tv_nsec)), Write);
    EXPECT_EQ(fileTimeFromUnix(st.st_atim.tv_sec, static_cast<uint32_t>(st.st_atim.tv_nsec)), Access);
    EXPECT_EQ(xattrOf(file, BirthTimeName), "1d7107c345d4007");
}

TEST(FileTimes, ZeroLeavesATimeAlone)
{
    FsTestFolder folder;
    folder.file("t.txt");
    ASSERT_TRUE(folder.fs().SetFileTimes("C:\\t.txt", {Creation, Access, Write}));
    // A zero field leaves that time as it was. Write + 10000000 is one second later, since a tick
    // is 100 ns.
    ASSERT_TRUE(folder.fs().SetFileTimes("C:\\t.txt", {0, 0, Write + 10000000}));
    const auto times = folder.fs().GetFileTimes("C:\\t.txt");
    ASSERT_TRUE(times);
    EXPECT_EQ(times->creation, Creation);
    EXPECT_EQ(times->lastAccess, Access);
    EXPECT_EQ(times->lastWrite, Write + 10000000);
}

TEST(FileTimes, TimesBefore1970AndOfFoldersRoundTrip)
{
    FsTestFolder folder;
    folder.folder("Old");
    const FileTime in1965 = fileTimeFromUnix(-157766400, 500000000); // 1965-01-01 00:00:00.5
    ASSERT_TRUE(folder.fs().SetFileTimes("C:\\Old", {in1965, in1965, in1965}));
    // The lowercase old still finds the folder Old. A time before the Unix epoch, with negative
    // seconds, survives both the host times and the stored creation value.
    const auto times = folder.fs().GetFileTimes("C:\\old");
    ASSERT_TRUE(times);
    EXPECT_EQ(times->lastWrite, in1965);
    EXPECT_EQ(times->creation, in1965);
}

TEST(FileTimes, CreationWithoutStoredTimeIsTheHostBirthOrChangeTime)
{
    FsTestFolder folder;
    const fs::path file = folder.file("new.txt");
    struct statx sx {};
    ASSERT_EQ(::statx(AT_FDCWD, file.c_str(), 0, STATX_BTIME | STATX_CTIME, &sx), 0);
    // Uses the birth time when the host file system reports it in the statx mask, otherwise the
    // status change time. GetFileTimes must give the same when no creation time is stored.
    const statx_timestamp& expected = (sx.stx_mask & STATX_BTIME) ? sx.stx_btime : sx.stx_ctime;
    const auto times = folder.fs().GetFileTimes("C:\\new.txt");
    ASSERT_TRUE(times);
    EXPECT_EQ(times->creation, fileTimeFromUnix(expected.tv_sec, expected.tv_nsec));
}

TEST(FileTimes, MalformedStoredTimeIsIgnored)
{
    FsTestFolder folder;
    const fs::path file = folder.file("t.txt");
    setXattr(file, BirthTimeName, "not hex");
    const auto times = folder.fs().GetFileTimes("C:\\t.txt");
    ASSERT_TRUE(times);
    // An unparsable stored value is passed over in favour of the host time instead of giving 0.
    EXPECT_NE(times->creation, 0u);
}

TEST(FileTimes, ConversionOfTheEpochs)
{
    // 116444736000000000 is the tick count from 1601-01-01 to the Unix epoch, which is 11644473600
    // seconds times 10^7. 15 ticks past it convert to 1500 ns. Write's last seven digits, 2222222
    // ticks, become 222222200 ns. One second before 1601 clamps to tick 1.
    EXPECT_EQ(fileTimeFromUnix(0, 0), 116444736000000000ULL);
    EXPECT_EQ(unixFromFileTime(116444736000000000ULL + 15).tv_nsec, 1500);
    EXPECT_EQ(unixFromFileTime(Write).tv_sec, 1665526400) << "2022-10-11 22:13:20 UTC";
    EXPECT_EQ(unixFromFileTime(Write).tv_nsec, 222222200);
    EXPECT_EQ(fileTimeFromUnix(-11644473601LL, 0), 1u) << "before 1601 clamps to the first tick";
}

TEST(FileTimes, MissingEntriesFail)
{
    FsTestFolder folder;
    folder.fifo("pipe");
    EXPECT_FALSE(folder.fs().SetFileTimes("C:\\missing", {Creation, Access, Write}));
    // A FIFO is refused even when only the access time would change.
    EXPECT_FALSE(folder.fs().SetFileTimes("C:\\pipe", {0, Access, 0}));
    EXPECT_FALSE(folder.fs().GetFileTimes("C:\\missing"));
}

// file and folder are the expected results of FileExists and DirectoryExists; at most one of them
// is true in each case.
struct ExistsCase {
    const char* name;
    const char* path;
    bool file;
    bool folder;
};

class ExistsTests : public ::testing::TestWithParam<ExistsCase> {};

TEST_P(ExistsTests, AreFalseForTheOtherKind)
{
    FsTestFolder folder;
    folder.file("file.txt");
    folder.folder("Folder");
    folder.fifo("pipe");
    // Link targets are relative to the link's folder, and dangling points at an entry that does
    // not exist.
    folder.link("file-link", "file.txt");
    folder.link("folder-link", "Folder");
    folder.link("dangling", "nowhere");
    const ExistsCase& c = GetParam();
    EXPECT_EQ(folder.fs().FileExists(c.path), c.file) << c.path;
    EXPECT_EQ(folder.fs().DirectoryExists(c.path), c.folder) << c.path;
}

// Names match without regard to case. A trailing backslash and the bare drive root still name
// folders. Links are judged by their targets. FIFOs, dangling links, unknown drives and UNC paths
// are neither kind.
const ExistsCase existsCases[] = {
    {"File", "C:\\file.txt", true, false},
    {"FileCaseBlind", "C:\\FILE.TXT", true, false},
    {"Folder", "C:\\Folder", false, true},
    {"FolderWithBackslash", "C:\\Folder\\", false, true},
    {"DriveRoot", "C:\\", false, true},
    {"Missing", "C:\\missing", false, false},
    {"Fifo", "C:\\pipe", false, false},
    {"LinkToFile", "C:\\file-link", true, false},
    {"LinkToFolder", "C:\\folder-link", false, true},
    {"DanglingLink", "C:\\dangling", false, false},
    {"UnknownDrive", "Q:\\file.txt", false, false},
    {"Unc", "\\\\server\\file.txt", false, false},
};

INSTANTIATE_TEST_SUITE_P(Table, ExistsTests, ::testing::ValuesIn(existsCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CreateDirectory, MakesOneLevelOnly)
{
    FsTestFolder folder;
    EXPECT_TRUE(folder.fs().CreateDirectory("C:\\New"));
    EXPECT_TRUE(fs::is_directory(folder.c() / "New"));
    EXPECT_FALSE(folder.fs().CreateDirectory("C:\\New")) << "exists already";
    // CreateDirectory makes no missing parents, so A is not left behind either.
    EXPECT_FALSE(folder.fs().CreateDirectory("C:\\A\\B")) << "the parent is missing";
    EXPECT_FALSE(fs::exists(folder.c() / "A"));
    EXPECT_TRUE(folder.fs().CreateDirectory("C:\\NEW\\Inner")) << "the parent found without regard to case";
    EXPECT_TRUE(fs::is_directory(folder.c() / "New" / "Inner"));
}

TEST(CreateEmptyFile, CreatesAndTruncates)
{
    FsTestFolder folder;
    const fs::path file = folder.file("f.txt", "old content");
    // F.TXT matches the existing f.txt, so that file is truncated rather than a second one
    // created.
    EXPECT_TRUE(folder.fs().CreateEmptyFile("C:\\F.TXT"));
    EXPECT_EQ(fs::file_size(file), 0u);
    EXPECT_TRUE(folder.fs().CreateEmptyFile("C:\\g.txt"));
    EXPECT_TRUE(fs::is_regular_file(folder.c() / "g.txt"));
}

TEST(CreateEmptyFile, RefusesReadOnlyFilesFoldersAndFifos)
{
    FsTestFolder folder;
    const fs::path file = folder.file("ro.txt", "keep");
    ASSERT_EQ(::chmod(file.c_str(), 0444), 0);
    folder.folder("Folder");
    folder.fifo("pipe");
    EXPECT_FALSE(folder.fs().CreateEmptyFile("C:\\ro.txt"));
    // The four bytes of keep stay: a read-only file is left untouched.
    EXPECT_EQ(fs::file_size(file), 4u);
    EXPECT_FALSE(folder.fs().CreateEmptyFile("C:\\Folder"));
    EXPECT_FALSE(folder.fs().CreateEmptyFile("C:\\pipe"));
}

TEST(CreateEmptyFile, NeverWritesThroughALink)
{
    FsTestFolder folder;
    const fs::path target = folder.file("target.txt", "keep");
    folder.link("to-file", "target.txt");
    // Creating through dangling would make created-through-the-link.txt, which the test checks
    // never appears.
    folder.link("dangling", "created-through-the-link.txt");
    EXPECT_FALSE(folder.fs().CreateEmptyFile("C:\\to-file"));
    EXPECT_EQ(fs::file_size(target), 4u);
    EXPECT_FALSE(folder.fs().CreateEmptyFile("C:\\dangling"));
    EXPECT_FALSE(fs::exists(folder.c() / "created-through-the-link.txt"));
}

TEST(DeleteFile, RemovesFilesAndLinksButNeverFolders)
{
    FsTestFolder folder;
    folder.file("f.txt");
    folder.file("Folder/inside.txt");
    folder.file("target.txt");
    folder.link("file-link", "target.txt");
    folder.link("folder-link", "Folder");
    EXPECT_TRUE(folder.fs().DeleteFile("C:\\F.txt"));
    EXPECT_FALSE(fs::exists(folder.c() / "f.txt"));
    // Folder and inside.txt remain: DeleteFile never removes a folder or its contents.
    EXPECT_FALSE(folder.fs().DeleteFile("C:\\Folder"));
    EXPECT_TRUE(fs::exists(folder.c() / "Folder" / "inside.txt"));
    EXPECT_TRUE(folder.fs().DeleteFile("C:\\file-link"));
    EXPECT_FALSE(fs::is_symlink(folder.c() / "file-link"));
    EXPECT_TRUE(fs::exists(folder.c() / "target.txt")) << "the target stays";
    // A link to a folder counts as a file here: the link goes and the folder stays.
    EXPECT_TRUE(folder.fs().DeleteFile("C:\\folder-link"));
    EXPECT_TRUE(fs::exists(folder.c() / "Folder" / "inside.txt")) << "the linked folder stays whole";
}

TEST(DeleteFile, RefusesReadOnlyFilesFifosDanglingLinksAndMissingFiles)
{
    FsTestFolder folder;
    const fs::path readOnly = folder.file("ro.txt");
    ASSERT_EQ(::chmod(readOnly.c_str(), 0444), 0);
    folder.fifo("pipe");
    folder.link("dangling", "nowhere");
    EXPECT_FALSE(folder.fs().DeleteFile("C:\\ro.txt"));
    EXPECT_TRUE(fs::exists(readOnly));
    EXPECT_FALSE(folder.fs().DeleteFile("C:\\pipe"));
    EXPECT_TRUE(fs::exists(folder.c() / "pipe"));
    // A dangling link is refused even though the link itself exists on the host.
    EXPECT_FALSE(folder.fs().DeleteFile("C:\\dangling"));
    EXPECT_TRUE(fs::is_symlink(folder.c() / "dangling"));
    EXPECT_FALSE(folder.fs().DeleteFile("C:\\missing"));
    // Clearing every attribute on the 0444 file adds write where there is read (0222), less umask
    // 022, giving 0644, after which deletion succeeds.
    ASSERT_TRUE(folder.fs().SetFileAttributes("C:\\ro.txt", 0));
    EXPECT_TRUE(folder.fs().DeleteFile("C:\\ro.txt")) << "after its attributes were cleared";
}

TEST(RemoveDirectory, RemovesEmptyFoldersOnly)
{
    FsTestFolder folder;
    folder.folder("Empty");
    folder.file("Full/x.txt");
    folder.file("f.txt");
    EXPECT_TRUE(folder.fs().RemoveDirectory("C:\\EMPTY"));
    EXPECT_FALSE(fs::exists(folder.c() / "Empty"));
    EXPECT_FALSE(folder.fs().RemoveDirectory("C:\\Full"));
    EXPECT_TRUE(fs::exists(folder.c() / "Full" / "x.txt"));
    EXPECT_FALSE(folder.fs().RemoveDirectory("C:\\f.txt"));
    EXPECT_FALSE(folder.fs().RemoveDirectory("C:\\missing"));
}

TEST(RemoveDirectory, OnALinkRemovesTheLinkOnly)
{
    FsTestFolder folder;
    folder.file("Full/x.txt");
    folder.file("f.txt");
    folder.link("folder-link", "Full");
    folder.link("file-link", "f.txt");
    // Only the link is removed; Full and its contents stay.
    EXPECT_TRUE(folder.fs().RemoveDirectory("C:\\folder-link"));
    EXPECT_FALSE(fs::is_symlink(folder.c() / "folder-link"));
    EXPECT_TRUE(fs::exists(folder.c() / "Full" / "x.txt"));
    EXPECT_FALSE(folder.fs().RemoveDirectory("C:\\file-link")) << "not a folder";
    EXPECT_TRUE(fs::is_symlink(folder.c() / "file-link"));
}

TEST(RemoveDirectory, NeverTheDriveRoot)
{
    FsTestFolder folder;
    const fs::path root = folder.addDrive('e');
    EXPECT_FALSE(folder.fs().RemoveDirectory("E:\\"));
    // A path that reaches the root through .. is refused as well, and the host root folder must
    // still exist afterwards.
    EXPECT_FALSE(folder.fs().RemoveDirectory("E:\\sub\\.."));
    EXPECT_TRUE(fs::is_directory(root));
}

TEST(GetFileSize, OfFilesOnly)
{
    FsTestFolder folder;
    folder.file("f.txt", "12345");
    folder.folder("Folder");
    const fs::path big = folder.file("big.bin");
    // (4ULL << 30) + 1 is 4294967297, one past 2^32, so a size kept in 32 bits would read as 1.
    fs::resize_file(big, (4ULL << 30) + 1);
    EXPECT_EQ(folder.fs().GetFileSize("C:\\f.txt"), 5u);
    EXPECT_EQ(folder.fs().GetFileSize("C:\\big.bin"), (4ULL << 30) + 1);
    EXPECT_EQ(folder.fs().GetFileSize("C:\\Folder"), std::nullopt);
    EXPECT_EQ(folder.fs().GetFileSize("C:\\missing"), std::nullopt);
}

TEST(TextLines, ReadAcceptsEveryLineEnd)
{
    FsTestFolder folder;
    folder.file("t.ini", "one\r\ntwo\rthree\nfour");
    // CR LF, a lone CR and a lone LF each end a line, and the last line counts without an ending.
    // T.INI finds t.ini.
    EXPECT_EQ(folder.fs().ReadLines("C:\\T.INI"), (std::vector<std::string>{"one", "two", "three", "four"}));
    folder.file("empty.ini");
    // An empty file yields an empty list, not nullopt, which is kept for failures.
    EXPECT_EQ(folder.fs().ReadLines("C:\\empty.ini"), std::vector<std::string>{});
}

TEST(TextLines, ReadFailsForMissingFilesFoldersAndFifos)
{
    FsTestFolder folder;
    folder.folder("Folder");
    folder.fifo("pipe");
    EXPECT_EQ(folder.fs().ReadLines("C:\\missing.ini"), std::nullopt);
    EXPECT_EQ(folder.fs().ReadLines("C:\\Folder"), std::nullopt);
    EXPECT_EQ(folder.fs().ReadLines("C:\\pipe"), std::nullopt) << "and does not block";
}

TEST(TextLines, WriteEndsEveryLineWithCrLf)
{
    FsTestFolder folder;
    ASSERT_TRUE(folder.fs().WriteLines("C:\\out.ini", {"a", "", "b"}));
    std::string bytes;
    ASSERT_TRUE(readWholeFile(folder.c() / "out.ini", bytes));
    // Every line ends with CR LF, the last and the empty ones included. An empty list writes an
    // empty file rather than failing.
    EXPECT_EQ(bytes, "a\r\n\r\nb\r\n");
    ASSERT_TRUE(folder.fs().WriteLines("C:\\out.ini", {}));
    ASSERT_TRUE(readWholeFile(folder.c() / "out.ini", bytes));
    EXPECT_EQ(bytes, "");
}

TEST(TextLines, WriteReplacesAtomicallyAndLeavesNoTemporaryFile)
{
    FsTestFolder folder;
    folder.file("Config/out.ini", "old\r\n");
    // The mixed-case path resolves to Config/out.ini, so the existing file is replaced under its
    // own name. The folder then holds that one entry, with no temporary file beside it.
    ASSERT_TRUE(folder.fs().WriteLines("C:\\config\\OUT.ini", {"new"}));
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder.c() / "Config"))
        names.push_back(entry.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"out.ini"});
    EXPECT_EQ(folder.fs().ReadLines("C:\\Config\\out.ini"), std::vector<std::string>{"new"});
}

TEST(TextLines, WriteThroughALinkReplacesTheTargetAndKeepsTheLink)
{
    FsTestFolder folder;
    folder.file("real.ini", "old\r\n");
    folder.link("linked.ini", "real.ini");
    // The link stays a symlink and real.ini holds the new content, so the write goes to the target
    // rather than replacing the link.
    ASSERT_TRUE(folder.fs().WriteLines("C:\\linked.ini", {"new"}));
    EXPECT_TRUE(fs::is_symlink(folder.c() / "linked.ini"));
    EXPECT_EQ(folder.fs().ReadLines("C:\\real.ini"), std::vector<std::string>{"new"});
}

TEST(TextLines, WriteKeepsTheStoredAttributes)
{
    FsTestFolder folder;
    folder.file("hidden.ini", "old\r\n");
    ASSERT_TRUE(folder.fs().SetFileAttributes("C:\\hidden.ini", FileAttribute::Hidden));
    ASSERT_TRUE(folder.fs().WriteLines("C:\\hidden.ini", {"new"}));
    // The replaced file still reads as Hidden only, so the stored attribute survives the rewrite.
    EXPECT_EQ(folder.fs().GetFileAttributes("C:\\hidden.ini"), FileAttribute::Hidden);
}

TEST(TextLines, WriteRefusesReadOnlyFilesFoldersAndFifos)
{
    FsTestFolder folder;
    const fs::path readOnly = folder.file("ro.ini", "keep\r\n");
    ASSERT_EQ(::chmod(readOnly.c_str(), 0444), 0);
    folder.folder("Folder");
    folder.fifo("pipe");
    EXPECT_FALSE(folder.fs().WriteLines("C:\\ro.ini", {"lost"}));
    EXPECT_EQ(folder.fs().ReadLines("C:\\ro.ini"), std::vector<std::string>{"keep"});
    EXPECT_FALSE(folder.fs().WriteLines("C:\\Folder", {"x"}));
    EXPECT_FALSE(folder.fs().WriteLines("C:\\pipe", {"x"}));
    // A missing parent folder and an unknown drive fail as well; WriteLines creates no folders.
    EXPECT_FALSE(folder.fs().WriteLines("C:\\Missing\\x.ini", {"x"}));
    EXPECT_FALSE(folder.fs().WriteLines("Q:\\x.ini", {"x"}));
}

TEST(OpenExclusive, LocksTheFileAgainstASecondOpening)
{
    FsTestFolder folder;
    folder.file("f.bin", "data");
    // true opens for writing on a case-blind match. The file is not truncated, so writing DA at
    // offset 0 turns data into DAta.
    const int fd = folder.fs().OpenExclusive("C:\\F.BIN", true);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(::write(fd, "DA", 2), 2);
    EXPECT_EQ(folder.fs().OpenExclusive("C:\\f.bin", false), -1) << "locked by the first";
    ::close(fd);
    const int again = folder.fs().OpenExclusive("C:\\f.bin", false);
    EXPECT_GE(again, 0) << "free once closed";
    ::close(again);
    // ReadLines sees the binary file as one unterminated line.
    EXPECT_EQ(folder.fs().ReadLines("C:\\f.bin"), std::vector<std::string>{"DAta"});
}

TEST(OpenExclusive, RefusesLinksFifosFoldersAndMissingFiles)
{
    FsTestFolder folder;
    folder.file("f.bin");
    folder.link("link.bin", "f.bin");
    folder.fifo("pipe");
    folder.folder("Folder");
    // Links are refused outright, even when they lead to a regular file.
    EXPECT_EQ(folder.fs().OpenExclusive("C:\\link.bin", true), -1);
    EXPECT_EQ(folder.fs().OpenExclusive("C:\\pipe", false), -1);
    EXPECT_EQ(folder.fs().OpenExclusive("C:\\Folder", false), -1);
    EXPECT_EQ(folder.fs().OpenExclusive("C:\\missing", false), -1);
}

TEST(OpenExclusive, FileLockedElsewhereIsRefused)
{
    FsTestFolder folder;
    const fs::path file = folder.file("f.bin");
    const int other = ::open(file.c_str(), O_RDONLY);
    ASSERT_GE(other, 0);
    // A shared lock held through a separate descriptor is enough to make OpenExclusive fail.
    ASSERT_EQ(::flock(other, LOCK_SH), 0);
    EXPECT_EQ(folder.fs().OpenExclusive("C:\\f.bin", true), -1);
    ::close(other);
}

} // namespace
} // namespace tw::test
