/*
 * Tests the duplicate scan over real files in a per-test temporary folder, checking its digests
 * against OpenSSL's MD5 and which files it reports as duplicates. The fixture writes each file and
 * records it with a Windows-style name, its host path and its size. It then runs a scan and
 * returns the rows' paths in result order. Other tests cover digest collisions, differences deep
 * inside large files, many equal files, and files that vanish or change after collection. A mapped
 * comparison must also answer rather than crash when its file is truncated.
 */
#include "filetools/duplicatescan.h"
#include "filetools/mappedcompare.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <random>

namespace tw::test {
namespace {

namespace fs = std::filesystem;

// A folder of host files for the analysis alone, removed at the end.
class DuplicateScanTest : public ::testing::Test {
protected:
    DuplicateScanTest()
    {
        // The process id and the test name keep the folders of parallel runs and of different
        // tests apart.
        m_folder = fs::temp_directory_path() / ("tw-dupscan-" + std::to_string(::getpid()) + "-" +
                                                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(m_folder);
    }
    ~DuplicateScanTest() override { fs::remove_all(m_folder); }

    // Writes a file and adds it to the collected files under the Windows name "X:\name".
    void add(const std::string& name, const std::string& bytes)
    {
        const fs::path path = m_folder / name;
        std::ofstream(path, std::ios::binary) << bytes;
        // The recorded size is the size at collection time, so a file that grows afterwards no
        // longer matches its record.
        files.push_back({"X:\\" + name, path.string(), bytes.size()});
    }
    std::vector<std::string> run(DuplicateScan scan = DuplicateScan())
    {
        ScanProgress progress;
        result = scan.run(files, progress);
        std::vector<std::string> paths;
        for (const DuplicateRow& row : result)
            paths.push_back(row.path);
        return paths;
    }
    const fs::path& folder() const { return m_folder; }

    std::vector<CollectedFile> files;
    std::vector<DuplicateRow> result;

private:
    fs::path m_folder;
};

std::string openSslMd5(const std::string& bytes)
{
    unsigned char digest[16];
    unsigned int length = 0;
    EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_md5(), nullptr);
    std::array<unsigned char, 16> copy{};
    std::copy(digest, digest + 16, copy.begin());
    return DigestText(copy);
}

std::string randomBytes(size_t size, unsigned seed)
{
    // A fixed seed makes the bytes reproducible, so a test can rebuild a file's content from its
    // seed alone.
    std::mt19937 random(seed);
    std::string bytes(size, '\0');
    for (char& c : bytes)
        c = static_cast<char>(random());
    return bytes;
}

// A digest that gives every content the same value, as colliding contents would.
class ConstantDigest final : public ContentDigest {
public:
    void update(const unsigned char*, size_t) override {}
    std::array<unsigned char, 16> finish() override { return {}; }
};

TEST_F(DuplicateScanTest, FilesWhoseDigestsCollideButWhoseContentsDifferAreNotDuplicates)
{
    add("a", "content one");
    add("b", "content two");
    add("c", "content two");
    // Every file gets a ConstantDigest from the factory, so all digests match and only the byte
    // comparison can separate "a" from "b" and "c".
    const DuplicateScan scan(2, [] { return std::make_unique<ConstantDigest>(); });
    // Equal contents still share the replaced digest: only the bytes tell the sets apart.
    EXPECT_EQ(run(scan), (std::vector<std::string>{"X:\\b", "X:\\c"}));
    // The reported digest is the replaced one, not an MD5 of the content.
    EXPECT_EQ(result[0].digest, std::string(32, '0'));
}

// Contents that differ only in their middle pass the narrowing by the first and
// last blocks; the comparison block by block splits them, each part with its own digest.
TEST_F(DuplicateScanTest, FilesThatDifferDeepInsideSplitIntoTheirOwnGroups)
{
    const std::string base = randomBytes(3 << 20, 1);
    std::string other = base;
    // Flipping one bit at byte 1572871, the middle of the 3 MiB content, leaves the first and last
    // bytes equal to base.
    other[(3 << 20) / 2 + 7] ^= 1;
    add("a1", base);
    add("b1", other);
    add("a2", base);
    add("b2", other);
    // File c differs from base at byte 1048581 and so also from other. It has no partner, so only
    // four of the five files become rows.
    add("c", [&] { std::string third = base; third[(1 << 20) + 5] ^= 2; return third; }());
    run();
    ASSERT_EQ(result.size(), 4u);
    const std::string digestA = openSslMd5(base);
    const std::string digestB = openSslMd5(other);
    for (const DuplicateRow& row : result) {
        const bool isA = row.path == "X:\\a1" || row.path == "X:\\a2";
        EXPECT_EQ(row.digest, isA ? digestA : digestB) << row.path;
        EXPECT_EQ(row.size, base.size());
    }
    EXPECT_TRUE(std::is_sorted(result.begin(), result.end(), DuplicateRowLess));
}

TEST_F(DuplicateScanTest, DigestsEqualOpenSslOnRandomContentsOfManySizes)
{
    // Sizes 55, 56, 63, 64 and 65 sit on the MD5 padding and 64-byte block bounds. Each size is
    // added twice so every content has a duplicate, giving 20 rows in all.
    for (size_t size : {1u, 55u, 56u, 63u, 64u, 65u, 4095u, 8193u, 100000u, (1u << 20) + 3}) {
        const std::string bytes = randomBytes(size, static_cast<unsigned>(size));
        add("x" + std::to_string(size), bytes);
        add("y" + std::to_string(size), bytes);
    }
    run();
    ASSERT_EQ(result.size(), 20u);
    for (const DuplicateRow& row : result) {
        // Each size was its own seed, so the row's size alone rebuilds the exact bytes to hash
        // with OpenSSL.
        const std::string bytes = randomBytes(row.size, static_cast<unsigned>(row.size));
        EXPECT_EQ(row.digest, openSslMd5(bytes)) << row.path;
    }
}

// More files of one content than are kept open at once: each is opened per block.
TEST_F(DuplicateScanTest, ManyEqualFilesAreAllListed)
{
    const std::string bytes = randomBytes(200000, 9);
    for (int i = 0; i < 300; ++i)
        add("f" + std::to_string(1000 + i), bytes);
    run();
    ASSERT_EQ(result.size(), 300u);
    EXPECT_EQ(result.front().path, "X:\\f1000");
    EXPECT_EQ(result.back().path, "X:\\f1299");
}

TEST_F(DuplicateScanTest, FilesThatAreGoneOrNotRegularOrChangedAreLeftOut)
{
    add("a", "same");
    add("b", "same");
    add("gone", "same");
    // The file is removed after collection, so the scan still finds it in the list.
    fs::remove(folder() / "gone");
    ASSERT_EQ(::mkfifo((folder() / "fifo").c_str(), 0600), 0);
    files.push_back({"X:\\fifo", (folder() / "fifo").string(), 4});
    add("grown", "same");
    // Appending makes the file 8 bytes long while its record still says 4.
    std::ofstream(folder() / "grown", std::ios::app) << "more";
    EXPECT_EQ(run(), (std::vector<std::string>{"X:\\a", "X:\\b"}));
}

TEST_F(DuplicateScanTest, OnlyOneOfTwoPathsOfOneFileCounts)
{
    add("a", "same");
    // The copy keeps the host path of "a" under a second Windows name, so both entries are one
    // file and no duplicate pair remains.
    files.push_back(files.back());
    files.back().path = "X:\\again\\a";
    EXPECT_TRUE(run().empty());
}

} // namespace
} // namespace tw::test

namespace tw::test {
namespace {

TEST(MappedCompare, AFileThatShrankUnderItsMappingGivesAnAnswerNotACrash)
{
    const std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("tw-mapped-" + std::to_string(::getpid()));
    std::ofstream(path, std::ios::binary) << std::string(3 * 4096, 'x');
    const int fd = ::open(path.c_str(), O_RDWR);
    ASSERT_GE(fd, 0);
    // This is a shared read-only mapping of the whole file. After the file is truncated below it,
    // touching the mapped bytes raises SIGBUS, and the test expects an answer instead of a crash.
    void* address = ::mmap(nullptr, 3 * 4096, PROT_READ, MAP_SHARED, fd, 0);
    ASSERT_NE(address, MAP_FAILED);
    const auto* mapped = static_cast<const unsigned char*>(address);
    const std::string same(3 * 4096, 'x');
    EXPECT_EQ(CompareMapped(mapped, reinterpret_cast<const unsigned char*>(same.data()), same.size()), 0);
    // A difference in the compared bytes gives 1.
    EXPECT_EQ(CompareMapped(mapped, reinterpret_cast<const unsigned char*>("xxy"), 3), 1);
    ASSERT_EQ(::ftruncate(fd, 0), 0);
    // With the file now empty both reads fault, and the guard turns each fault into -1.
    EXPECT_EQ(CompareMapped(mapped + 4096, reinterpret_cast<const unsigned char*>(same.data()), 4096), -1);
    EXPECT_EQ(CompareMapped(mapped + 8192, reinterpret_cast<const unsigned char*>(same.data()), 4096), -1)
        << "the guard works more than once";
    struct Touch {
        const unsigned char* at;
        static void run(void* context)
        {
            // The volatile read keeps the compiler from dropping the access, so the call really
            // faults and RunOnMapped reports false.
            volatile unsigned char byte = *static_cast<Touch*>(context)->at;
            (void)byte;
        }
    } touch{mapped + 4096};
    EXPECT_FALSE(RunOnMapped(&Touch::run, &touch));
    ::munmap(address, 3 * 4096);
    ::close(fd);
    std::filesystem::remove(path);
}

} // namespace
} // namespace tw::test
