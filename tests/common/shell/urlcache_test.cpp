/*
 * Tests Shell's reading and deleting of a Wine URL cache against a fixture. The fixture's content
 * and cookie index.dat files are copied into the prefix's cache folders, and an empty stored file
 * is written for every listed entry. Results are compared with the fixture's listing.tsv before
 * and after a clear. Listed paths are moved from the fixture's folder to this prefix's Windows
 * folder so they compare. Later tests damage index bytes, plant a link or a read-only file, or
 * hold a Wine server lock, and require that nothing is deleted or rewritten.
 */
#include "common/shell/urlcacheindex.h"

#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "common/base/text.h"
#include "common/fs/filesystem.h"
#include "common/shell/shell.h"
#include "support/hostfiles.h"
#include "support/tempprefix.h"

namespace tw {
namespace {

namespace fs = std::filesystem;
using test::present;
using test::readHostFile;
using test::writeHostFile;

const fs::path Fixture = fs::path(TIDEWICK_FIXTURE_DIR) / "wine-urlcache";
// Where the fixture's cache lay in the prefix Wine wrote it in.
constexpr std::string_view FixtureFolders = "C:\\users\\root\\AppData\\Local\\Microsoft\\Windows\\";

// Eight lowercase hex digits with leading zeros, the form of the listing's type column. For
// example, 0x100000 gives "00100000".
std::string hex8(uint32_t value)
{
    char text[9];
    std::snprintf(text, sizeof text, "%08x", value);
    return text;
}

// The cache of the fixture copied into a test prefix's "Cache" and "Cookies"
// folders, with an empty stored file for every entry the listing names.
class UrlCacheTest : public ::testing::Test {
protected:
    test::TempPrefix prefix;
    Shell& shell = prefix.env().shell();
    std::string cacheFolder = shell.SpecialFolderPath(Csidl::InternetCache);
    std::string cookieFolder = shell.SpecialFolderPath(Csidl::Cookies);
    // Keeps the cache folder's path up to and including its last backslash, which is the folder it
    // lies in.
    std::string windowsFolder = std::string(ExtractFileDirOf(cacheFolder));

    // Without a backslash, rfind returns npos, and npos + 1 wraps to 0, giving an empty string.
    static std::string_view ExtractFileDirOf(std::string_view path) { return path.substr(0, path.rfind('\\') + 1); }

    fs::path contentIndex() { return prefix.host(cacheFolder + "\\Content.IE5\\index.dat"); }
    fs::path cookieIndex() { return prefix.host(cookieFolder + "\\index.dat"); }

    void SetUp() override
    {
        ASSERT_FALSE(cacheFolder.empty());
        ASSERT_FALSE(cookieFolder.empty());
        writeHostFile(contentIndex(), readHostFile(Fixture / "before/INetCache/Content.IE5/index.dat"));
        writeHostFile(cookieIndex(), readHostFile(Fixture / "before/INetCookies/index.dat"));
        // row[3] is a stored file's Windows path. Each file gets content so that later tests can
        // see whether it was deleted.
        for (const auto& row : listing("before"))
            prefix.writeFile(row[3], "stored");
    }

    // The lines of a listing, cells split, with the fixture's folder turned into ours.
    std::vector<std::vector<std::string>> listing(const std::string& which)
    {
        std::vector<std::vector<std::string>> rows;
        std::istringstream in(readHostFile(Fixture / which / "listing.tsv"));
        for (std::string line; std::getline(in, line);) {
            // Drops a trailing CR so a listing saved with CRLF compares equal.
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            std::vector<std::string> cells;
            std::istringstream cellsIn(line);
            for (std::string cell; std::getline(cellsIn, cell, '\t');)
                cells.push_back(cell);
            // Only four-cell rows whose path starts with the fixture's folder are rewritten.
            // FixtureFolders followed by "INetCache\..." becomes windowsFolder followed by
            // "INetCache\...".
            if (cells.size() == 4 && cells[3].starts_with(FixtureFolders))
                cells[3] = windowsFolder + cells[3].substr(FixtureFolders.size());
            rows.push_back(cells);
        }
        return rows;
    }

    std::vector<std::vector<std::string>> enumerate()
    {
        std::vector<std::vector<std::string>> rows;
        for (const UrlCacheEntry& entry : shell.FindUrlCacheEntries())
            rows.push_back({hex8(entry.type), std::to_string(entry.dwSizeLow), entry.sourceUrl, entry.localFile});
        return rows;
    }

    std::vector<std::string> nonCookieUrls()
    {
        std::vector<std::string> urls;
        for (const UrlCacheEntry& entry : shell.FindUrlCacheEntries())
            if (!(entry.type & UrlCacheType::Cookie))
                urls.push_back(entry.sourceUrl);
        return urls;
    }
};

TEST_F(UrlCacheTest, EnumerationEqualsWhatWininetListed)
{
    EXPECT_EQ(enumerate(), listing("before"));
}

TEST_F(UrlCacheTest, ClearingEveryNonCookieEntryLeavesWhatWineLeft)
{
    const auto before = listing("before");
    const std::vector<std::string> urls = nonCookieUrls();
    // The fixture holds five entries without the cookie flag.
    ASSERT_EQ(urls.size(), 5u);
    EXPECT_EQ(shell.DeleteUrlCacheEntries(urls), 5u);

    EXPECT_EQ(enumerate(), listing("after-clear"));
    // The index is the one Wine's own deletion wrote, byte for byte.
    EXPECT_EQ(readHostFile(contentIndex()), readHostFile(Fixture / "after-clear/INetCache/Content.IE5/index.dat"));
    EXPECT_EQ(readHostFile(cookieIndex()), readHostFile(Fixture / "after-clear/INetCookies/index.dat"));
    for (const auto& row : before) {
        // Rows typed 00100000 are taken as cookies. Their stored files must survive, and all
        // others must be gone.
        const bool cookie = row[0] == "00100000";
        EXPECT_EQ(present(prefix.host(row[3])), cookie) << row[3];
    }
}

TEST_F(UrlCacheTest, DeletingOneUrlTwiceDeletesItOnce)
{
    EXPECT_TRUE(shell.DeleteUrlCacheEntry("http://example.org/logo.png"));
    // A second delete of the same URL, and a delete of an uncached URL, both report false.
    EXPECT_FALSE(shell.DeleteUrlCacheEntry("http://example.org/logo.png"));
    EXPECT_FALSE(shell.DeleteUrlCacheEntry("http://example.org/not-cached"));
    // Exactly one entry fewer than before.
    EXPECT_EQ(enumerate().size(), listing("before").size() - 1);
}

TEST_F(UrlCacheTest, AnIndexThatDoesNotParseIsLeftAlone)
{
    struct Case {
        const char* name;
        std::function<void(std::string&)> damage;
    };
    // Each case damages a copy of the good index in one way. Parsing must refuse it, and the shell
    // must neither list, delete nor rewrite it.
    const std::vector<Case> cases = {
        {"truncated", [](std::string& b) { b.resize(0x4100); }},
        {"other signature", [](std::string& b) { b[24] = '9'; }},
        {"hash table outside the file", [](std::string& b) { b[0x22] = 0x7f; }},
        {"slot pointing outside", [](std::string& b) { b[0x497c + 2] = 0x40; }},
        {"url without its end", [](std::string& b) { std::fill(b.begin() + 0x5068, b.begin() + 0x5100, 'x'); }},
        {"hash chain looping", [](std::string& b) { b[0x4008] = 0x00; b[0x4009] = 0x40; }},
    };
    const std::string good = readHostFile(contentIndex());
    for (const Case& c : cases) {
        std::string bytes = good;
        c.damage(bytes);
        writeHostFile(contentIndex(), bytes);
        EXPECT_FALSE(UrlCacheIndex::parse(bytes)) << c.name;
        // Only the cookie container lists anything.
        EXPECT_EQ(enumerate().size(), 1u) << c.name;
        EXPECT_EQ(shell.DeleteUrlCacheEntry("http://example.org/logo.png"), false) << c.name;
        // The damaged bytes stay on disk unchanged.
        EXPECT_EQ(readHostFile(contentIndex()), bytes) << c.name;
    }
}

TEST_F(UrlCacheTest, AStoredNameWithASeparatorNeverReachesOutsideItsFolder)
{
    std::string bytes = readHostFile(contentIndex());
    const size_t at = bytes.find("index[0].html");
    ASSERT_NE(at, std::string::npos);
    // "index[0].html" and "..\canary.txt" are both 13 bytes, so the rename leaves the index layout
    // intact.
    bytes.replace(at, 13, "..\\canary.txt");
    writeHostFile(contentIndex(), bytes);
    const fs::path canary = prefix.writeFile(cacheFolder + "\\Content.IE5\\canary.txt", "keep");

    // The entry is still removed and reported true, but the file one folder up keeps its content.
    EXPECT_TRUE(shell.DeleteUrlCacheEntry("http://example.org/index.html"));
    EXPECT_EQ(readHostFile(canary), "keep");
}

// A sub-folder of the cache that is a link leads out of the cache: the file
// behind it is not deleted, and its entry keeps naming it.
TEST_F(UrlCacheTest, AnEntryBehindALinkedSubFolderKeepsItsFile)
{
    // Replaces the sub-folder holding index.html's stored file with a link to a folder outside the
    // cache.
    const fs::path subFolder = prefix.host(cacheFolder + "\\Content.IE5\\5MIEV2TX");
    const fs::path outside = prefix.root() / "outside";
    writeHostFile(outside / "index[0].html", "not the cache's");
    fs::remove_all(subFolder);
    fs::create_directory_symlink(outside, subFolder);

    // The delete fails and the index keeps the entry unchanged.
    EXPECT_FALSE(shell.DeleteUrlCacheEntry("http://example.org/index.html"));
    EXPECT_EQ(readHostFile(outside / "index[0].html"), "not the cache's");
    EXPECT_EQ(enumerate(), listing("before"));
    // An entry in a real sub-folder still goes.
    EXPECT_TRUE(shell.DeleteUrlCacheEntry("http://example.org/logo.png"));
}

TEST_F(UrlCacheTest, AnEntryWhoseFileCannotBeDeletedStays)
{
    const auto rows = listing("before");
    // A read-only file is not deleted, as on Windows.
    ASSERT_TRUE(prefix.env().fileSystem().SetFileAttributes(rows[5][3], FileAttribute::ReadOnly));
    EXPECT_FALSE(shell.DeleteUrlCacheEntry("http://example.org/logo.png"));
    // A stored file that cannot be deleted keeps its entry in the index.
    EXPECT_EQ(enumerate(), rows);
    EXPECT_TRUE(present(prefix.host(rows[5][3])));
}

// A Wine server of the prefix holds the cache open and writes its own copy back.
TEST_F(UrlCacheTest, NothingIsDeletedWhileAWineServerRunsForThePrefix)
{
    struct stat st {};
    ASSERT_EQ(::stat(prefix.prefixFolder().c_str(), &st), 0);
    char name[64];
    // Names the lock folder server-<dev>-<inode>, taken in hex from the prefix folder, under
    // /tmp/.wine-<uid>.
    std::snprintf(name, sizeof name, "server-%llx-%llx", static_cast<unsigned long long>(st.st_dev),
        static_cast<unsigned long long>(st.st_ino));
    const fs::path userFolder = fs::path("/tmp") / (".wine-" + std::to_string(::getuid()));
    // Remembers whether the user folder existed, so the cleanup removes it only when this test
    // made it.
    const bool madeUserFolder = !fs::exists(userFolder);
    const fs::path serverFolder = userFolder / name;
    fs::create_directories(serverFolder);
    const int fd = ::open((serverFolder / "lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    struct flock request {};
    request.l_type = F_WRLCK;
    request.l_whence = SEEK_SET;
    request.l_start = 0;
    request.l_len = 1;
    // Holds an open-file-description write lock on byte 0 of lock while the deletion runs.
    ASSERT_EQ(::fcntl(fd, F_OFD_SETLK, &request), 0);

    const std::string before = readHostFile(contentIndex());
    // Nothing is deleted, and the index stays byte for byte.
    EXPECT_EQ(shell.DeleteUrlCacheEntries(nonCookieUrls()), 0u);
    EXPECT_EQ(readHostFile(contentIndex()), before);
    EXPECT_EQ(enumerate(), listing("before"));

    ::close(fd);
    fs::remove_all(serverFolder);
    if (madeUserFolder)
        fs::remove(userFolder);
}

} // namespace
} // namespace tw
