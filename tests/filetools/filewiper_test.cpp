/*
 * Tests the file wiper tool through its list, its buttons and the fake host: a file is chosen in
 * the picker, rows are checked, the warning is answered and the wipe runs. The fixture keeps one
 * state and one tool over a temporary prefix. Helpers read names and statuses from the list, whose
 * row order follows the host's folder order. The tests check that each of six passes overwrites
 * the content at its size and that the file is then removed. They also check that links, hard
 * links, FIFOs, replaced, locked and read-only files, and a failing random source, stop the wipe
 * and keep their rows with a status.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <map>
#include <memory>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "common/shell/securewipe.h"
#include "common/tool/mainstate.h"
#include "filetools/filewiper.h"
#include "support/fakehost.h"
#include "support/hostfiles.h"
#include "support/tempprefix.h"

namespace tw::test {
namespace {

namespace fs = std::filesystem;

// A random source that fails from a given call on (counted from 1).
class FailingRandom : public RandomSource {
public:
    // Every successful call fills the buffer with a single byte value, the call number times 37
    // plus 11, so the first call writes 48 and a test can predict the content.
    explicit FailingRandom(int failFrom) : m_failFrom(failFrom) {}
    bool fill(std::span<unsigned char> buffer) override
    {
        // The counter is raised before the check, so with failFrom 1 the very first call fails,
        // and with 2 only the first call succeeds.
        if (++m_calls >= m_failFrom)
            return false;
        for (unsigned char& byte : buffer)
            byte = static_cast<unsigned char>(m_calls * 37 + 11);
        return true;
    }

private:
    int m_failFrom;
    int m_calls = 0;
};

class FileWiperTest : public ::testing::Test {
protected:
    FileWiperTest()
    {
        m_state = std::make_unique<MainState>(prefix.env().fileSystem());
        m_tool = std::make_unique<FileWiper>(prefix.env(), host, *m_state);
    }

    FileWiper& tool() { return *m_tool; }
    CheckList& rows() { return m_tool->fwLV(); }

    // Chooses a path in the picker.
    void choose(const std::string& windowsPath)
    {
        // The answer is queued before the click so that the picker it opens returns this path.
        host.answerFileOrFolder(windowsPath);
        tool().sSpeedButton1Click();
    }
    // Checks every row and answers the warning with OK.
    void wipeAll()
    {
        rows().selectAll();
        // The OK answer is queued for the warning that is shown before any file is touched.
        host.answerMessage(MessageAnswer::Ok);
        tool().btnFWDeleteClick();
    }
    std::vector<std::string> names() const
    {
        std::vector<std::string> out;
        for (size_t row = 0; row < m_tool->fwLV().rowCount(); ++row)
            out.emplace_back(m_tool->fwLV().cell(row, FileWiper::NameColumn));
        return out;
    }
    // The row of a file name (the folder order of the host decides the row order).
    size_t rowOf(std::string_view name)
    {
        for (size_t row = 0; row < rows().rowCount(); ++row)
            if (rows().cell(row, FileWiper::NameColumn) == name)
                return row;
        ADD_FAILURE() << "no row " << name;
        return 0;
    }
    std::string status(size_t row) { return std::string(rows().cell(row, FileWiper::StatusColumn)); }

    TempPrefix prefix;
    FakeHost host;

private:
    std::unique_ptr<MainState> m_state;
    std::unique_ptr<FileWiper> m_tool;
};

TEST_F(FileWiperTest, SearcherTakesNamesWithADotOnly)
{
    // A separate state and wiper built here show that construction alone sets the searcher's file
    // mask.
    MainState state(prefix.env().fileSystem());
    FileWiper wiper(prefix.env(), host, state);
    EXPECT_EQ(state.fwSearcher.FileParams.SearchTypes, TSearchTypes({stFileMask}));
    EXPECT_EQ(state.fwSearcher.FileParams.FileMasks, std::vector<std::string>({"*.*"}));
}

TEST_F(FileWiperTest, EveryPassReplacesTheContentAndKeepsTheSize)
{
    struct Case {
        const char* name;
        size_t size;
    };
    for (const Case& c : {Case{"empty.bin", 0}, Case{"small.bin", 1000}, Case{"three-blocks.bin", 3 * 1024 * 1024 + 5}}) {
        SCOPED_TRACE(c.name);
        const std::string path = std::string("C:\\data\\") + c.name;
        const fs::path onHost = prefix.writeFile(path, std::string(c.size, 'q'));
        choose(path);
        ASSERT_EQ(names(), std::vector<std::string>({c.name}));
        EXPECT_EQ(status(0), "Waiting");

        std::string previous = readHostFile(onHost);
        std::vector<int> passes;
        // The second hook runs after each pass with the file and the pass number. It checks that
        // the size is kept, that the row shows Deleting meanwhile, and that the content differs
        // from the pass before.
        tool().setWipeHooks(nullptr, [&](const std::string& file, int pass) {
            EXPECT_EQ(file, path);
            passes.push_back(pass);
            EXPECT_EQ(fs::file_size(onHost), c.size) << "size changed in pass " << pass;
            EXPECT_EQ(rows().cell(0, FileWiper::StatusColumn), "Deleting");
            const std::string now = readHostFile(onHost);
            // An empty file has no bytes that can change, so only the nonempty cases require each
            // pass to alter the content.
            if (c.size > 0)
                EXPECT_NE(now, previous) << "pass " << pass << " left the content as it was";
            previous = now;
        });
        wipeAll();
        // Six passes run in order, then the file is gone, its row is removed and a plain
        // "Complete." message is shown.
        EXPECT_EQ(passes, std::vector<int>({1, 2, 3, 4, 5, 6}));
        EXPECT_FALSE(present(onHost));
        EXPECT_TRUE(rows().empty());
        ASSERT_FALSE(host.messages().empty());
        EXPECT_EQ(host.messages().back().text, "Complete.");
        EXPECT_EQ(host.messages().back().kind, MessageKind::Plain);
        EXPECT_TRUE(tool().controls().btnFWDelete);
    }
}

TEST_F(FileWiperTest, FolderSearchListsNamesWithADotAndAFileChosenDirectlyIsListed)
{
    prefix.writeFile("C:\\data\\README", "r");
    prefix.writeFile("C:\\data\\a.txt", "a");
    prefix.writeFile("C:\\data\\sub\\b.log", "b");
    choose("C:\\data");
    // README has no dot, so the folder search skips it. b.log from the subfolder is found, with
    // its own folder in the path column.
    EXPECT_EQ(names(), std::vector<std::string>({"a.txt", "b.log"}));
    EXPECT_EQ(rows().cell(1, FileWiper::PathColumn), "C:\\data\\sub");
    EXPECT_EQ(tool().sEdit6(), "C:\\data");
    EXPECT_EQ(host.statusText(StatusPanel::Details), "Complete...");
    EXPECT_EQ(host.statusText(StatusPanel::State), "");
    // The state panel showed the searching text during the search and is cleared at the end.
    EXPECT_EQ(host.statusHistory(StatusPanel::State).front(), "Searching for files...");
    EXPECT_TRUE(host.navigationEnabled());
    EXPECT_TRUE(tool().controls().btnFWDelete);
    EXPECT_TRUE(tool().controls().pnlFW);

    choose("C:\\data\\README");
    // Chosen directly, README is added even without a dot, behind the earlier rows.
    EXPECT_EQ(names(), std::vector<std::string>({"a.txt", "b.log", "README"}));
}

TEST_F(FileWiperTest, SameFileTwiceLeavesTheUpperRowWaiting)
{
    const fs::path file = prefix.writeFile("C:\\twice.txt", "content");
    choose("C:\\twice.txt");
    choose("C:\\twice.txt");
    ASSERT_EQ(rows().rowCount(), 2u);
    // A file at the drive root shows the root as its path.
    EXPECT_EQ(rows().cell(0, FileWiper::PathColumn), "C:\\");
    wipeAll();
    EXPECT_FALSE(present(file));
    // One row's wipe removes the file. The other row then finds it missing and stays in the list
    // as Waiting.
    ASSERT_EQ(rows().rowCount(), 1u);
    EXPECT_EQ(status(0), "Waiting");
}

TEST_F(FileWiperTest, CancelChangesNothing)
{
    const fs::path file = prefix.writeFile("C:\\keep.txt", "keep me");
    choose("C:\\keep.txt");
    rows().selectAll();
    host.answerMessage(MessageAnswer::Cancel);
    tool().btnFWDeleteClick();
    EXPECT_EQ(readHostFile(file), "keep me");
    EXPECT_EQ(status(0), "Waiting");
    // Only the warning was shown: the cancel ends the command before anything is written.
    EXPECT_EQ(host.messageTexts(), std::vector<std::string>({"Delete files? Deleted files can not be restored!"}));
    EXPECT_EQ(host.messages().front().kind, MessageKind::Warning);
    EXPECT_EQ(host.messages().front().buttons, MessageButtons::OkCancel);
}

TEST_F(FileWiperTest, UncheckedRowsAreLeftAloneAndClearListEmptiesTheList)
{
    const fs::path a = prefix.writeFile("C:\\d\\a.txt", "aaa");
    const fs::path b = prefix.writeFile("C:\\d\\b.txt", "bbb");
    choose("C:\\d");
    ASSERT_EQ(rows().rowCount(), 2u);
    // Picks the row of b.txt, whatever order the host listed the two files in.
    rows().setChecked(names()[0] == "b.txt" ? 0 : 1, true);
    host.answerMessage(MessageAnswer::Ok);
    tool().btnFWDeleteClick();
    EXPECT_EQ(names(), std::vector<std::string>({"a.txt"}));
    EXPECT_EQ(readHostFile(a), "aaa");
    EXPECT_FALSE(present(b));

    EXPECT_TRUE(tool().controls().sBitBtn4);
    tool().sBitBtn4Click();
    EXPECT_TRUE(rows().empty());
    // With the list empty, both the delete button and the clear button are disabled.
    EXPECT_FALSE(tool().controls().btnFWDelete);
    EXPECT_FALSE(tool().controls().sBitBtn4);
}

// Files that must never be written: each row stays with its own status and the
// bytes at the target stay as they were.
TEST_F(FileWiperTest, LinkToACanaryIsNotWrittenThrough)
{
    const fs::path canary = prefix.root() / "canary.txt";
    writeHostFile(canary, "canary");
    prefix.makeFolder("C:\\links");
    // The link names the canary by its host path, so writing through it would change the canary's
    // bytes.
    fs::create_symlink(canary, prefix.host("C:\\links") / "link.txt");
    choose("C:\\links");
    ASSERT_EQ(names(), std::vector<std::string>({"link.txt"}));
    wipeAll();
    EXPECT_EQ(readHostFile(canary), "canary");
    // The link itself is also left in place.
    EXPECT_TRUE(present(prefix.host("C:\\links\\link.txt")));
    ASSERT_EQ(rows().rowCount(), 1u);
    EXPECT_EQ(status(0), "Link, not wiped");
}

TEST_F(FileWiperTest, FileSwappedForALinkAfterListingIsNotWrittenThrough)
{
    const fs::path canary = prefix.root() / "canary.txt";
    writeHostFile(canary, "canary");
    const fs::path file = prefix.writeFile("C:\\swap.txt", "x");
    choose("C:\\swap.txt");
    // The file is swapped after listing, so only a check made at wipe time can see the link.
    fs::remove(file);
    fs::create_symlink(canary, file);
    wipeAll();
    EXPECT_EQ(readHostFile(canary), "canary");
    EXPECT_EQ(status(0), "Link, not wiped");
}

TEST_F(FileWiperTest, HardLinkedFileIsNotWiped)
{
    const fs::path file = prefix.writeFile("C:\\hard.txt", "shared data");
    // This gives a second name to the same data, so overwriting through one name would change what
    // the other shows.
    fs::create_hard_link(file, prefix.root() / "other-name.txt");
    choose("C:\\hard.txt");
    wipeAll();
    EXPECT_EQ(readHostFile(file), "shared data");
    EXPECT_EQ(readHostFile(prefix.root() / "other-name.txt"), "shared data");
    EXPECT_EQ(status(0), "Has other hard links");
}

TEST_F(FileWiperTest, FifoPutInPlaceOfAListedFileDoesNotHang)
{
    const fs::path file = prefix.writeFile("C:\\pipe.txt", "x");
    choose("C:\\pipe.txt");
    fs::remove(file);
    // Opening a FIFO for writing blocks until a reader appears, so a wipe that opened it would
    // hang.
    ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
    wipeAll();
    ASSERT_EQ(rows().rowCount(), 1u);
    // The file system does not list a FIFO at all: the row counts as missing.
    EXPECT_EQ(status(0), "Waiting");
    EXPECT_TRUE(present(file));
}

TEST_F(FileWiperTest, WipeOfAFifoOrAFolderRefusesWithoutOpening)
{
    const fs::path fifo = prefix.host("C:\\pipe");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    prefix.makeFolder("C:\\folder");
    FileSystem& fileSystem = prefix.env().fileSystem();
    for (const char* path : {"C:\\pipe", "C:\\folder"}) {
        const std::optional<EntryIdentity> identity = IdentifyEntry(fileSystem, path);
        ASSERT_TRUE(identity) << path;
        // Identification succeeds for both entries, but WipeFileContent refuses each one with
        // NotAFile.
        EXPECT_EQ(WipeFileContent(fileSystem, path, *identity).outcome, WipeOutcome::NotAFile) << path;
    }
}

TEST_F(FileWiperTest, FileReplacedAfterListingIsNotWiped)
{
    const fs::path file = prefix.writeFile("C:\\moved.txt", "old");
    choose("C:\\moved.txt");
    fs::remove(file);
    // A new file at the same path is not the listed file, and its content must survive.
    writeHostFile(file, "new file of another program");
    wipeAll();
    EXPECT_EQ(readHostFile(file), "new file of another program");
    EXPECT_EQ(status(0), "Changed since listed");
}

TEST_F(FileWiperTest, LockedAndReadOnlyFilesKeepTheirRows)
{
    const fs::path locked = prefix.writeFile("C:\\w\\locked.txt", "locked");
    const fs::path readOnly = prefix.writeFile("C:\\w\\readonly.txt", "readonly");
    ASSERT_TRUE(prefix.env().fileSystem().SetFileAttributes("C:\\w\\readonly.txt", FileAttribute::ReadOnly));
    choose("C:\\w");
    ASSERT_EQ(rows().rowCount(), 2u);
    const int holder = ::open(locked.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(holder, 0);
    // flock locks belong to the open file description, so this exclusive lock also conflicts with
    // a descriptor the wiper opens in the same process.
    ASSERT_EQ(::flock(holder, LOCK_EX), 0);
    wipeAll();
    ::close(holder);
    EXPECT_EQ(readHostFile(locked), "locked");
    EXPECT_EQ(readHostFile(readOnly), "readonly");
    EXPECT_EQ(status(rowOf("locked.txt")), "Locked");
    EXPECT_EQ(status(rowOf("readonly.txt")), "Read-only");
}

TEST_F(FileWiperTest, FailingRandomSourceLeavesTheFileUntouched)
{
    const fs::path file = prefix.writeFile("C:\\secret.txt", std::string(5000, 's'));
    choose("C:\\secret.txt");
    FailingRandom random(1);
    // No pass hook is set; only the random source is replaced.
    tool().setWipeHooks(&random, {});
    wipeAll();
    // The very first fill fails, so no byte is written.
    EXPECT_EQ(readHostFile(file), std::string(5000, 's'));
    EXPECT_EQ(status(0), "No random data");
}

TEST_F(FileWiperTest, RandomSourceFailingMidwayStopsWritingAndKeepsTheFile)
{
    const fs::path file = prefix.writeFile("C:\\secret.txt", std::string(3000, 's'));
    // A small file takes one block per pass: the first pass takes one fill, the second pass's fill fails.
    FailingRandom random(2);
    tool().setWipeHooks(&random, {});
    choose("C:\\secret.txt");
    wipeAll();
    ASSERT_TRUE(present(file));
    const std::string content = readHostFile(file);
    EXPECT_EQ(content.size(), 3000u);
    // Only random bytes of the first pass reached the file; nothing predictable was written after.
    EXPECT_EQ(content, std::string(3000, static_cast<char>(1 * 37 + 11)));
    EXPECT_EQ(status(0), "No random data");
}

TEST_F(FileWiperTest, CopyOnWriteNoteAfterAWipe)
{
    prefix.writeFile("C:\\cow.txt", "x");
    choose("C:\\cow.txt");
    // Forces the copy-on-write case whatever file system the prefix is on, so the note appears
    // after the wipe.
    tool().setAssumeCopyOnWrite(true);
    wipeAll();
    EXPECT_EQ(host.statusText(StatusPanel::Details), FileWiper::CopyOnWriteNote);
}

TEST(CopyOnWriteFileSystems, MagicNumbers)
{
    const std::map<uint64_t, bool> cases = {
        {0x9123683E, true},  // btrfs
        {0xCA451A4E, true},  // bcachefs
        {0x2FC12FC1, true},  // ZFS
        {0xEF53, false},     // ext4
        {0x58465342, false}, // XFS
        {0x01021994, false}, // tmpfs
    };
    for (const auto& [magic, cow] : cases)
        EXPECT_EQ(IsCopyOnWriteFileSystem(magic), cow) << std::hex << magic;
}

} // namespace
} // namespace tw::test
