#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// The analysis of the duplicate finder after the walk: from the collected files to
// the rows of the result list. The result equals what the plain method gives (sort
// by size, drop lone sizes, MD5 of every remaining file, drop lone digests), with
// three corrections: one file reached by two paths (a link and its target, two
// hard links, a folder searched twice) counts once; a file that cannot be read is
// left out; and files are listed together only when their contents are equal byte
// for byte, not merely their digests.
//
// How it gets there quickly: files are narrowed by size, then by a fast hash (XXH3)
// of a block at the start and one at the end; the files still sharing both are
// compared side by side, block by block, through mappings of the page cache
// (read into buffers where mapping does not serve), so each is looked at once;
// the MD5 digest is computed only for one file of each set of equal files,
// sixteen files at a time where the processor allows (md5lanes.h). The work is
// shared among worker threads; the order of the rows does not depend on it.
namespace tw {

// One file of step 1: its Windows path (as listed), the host path the analysis
// reads and the size the walk reported.
struct CollectedFile {
    std::string path;
    std::string hostPath;
    uint64_t size = 0;
};

// One row of the result: the digest text (32 upper-case hex digits), the size and
// the Windows path.
struct DuplicateRow {
    std::string digest;
    uint64_t size = 0;
    std::string path;
};

// Counters the analysis advances while it runs, read by the window thread for
// its progress texts.
struct ScanProgress {
    std::atomic<uint64_t> narrowed{0};  // files looked at in the narrowing
    std::atomic<uint64_t> candidates{0}; // files left for the full comparison
    std::atomic<uint64_t> compared{0};  // files of the full comparison done
    std::atomic<int> step{2};           // 2 narrowing, 3 reading, 4 ordering
};

// Time spent in each stage of the last run, in milliseconds.
struct ScanTimes {
    double narrowMs = 0; // identities, sizes, first and last blocks
    double hashMs = 0;   // full comparison, digests, order of the rows
    double digestMs = 0; // of which the digests
};

// The digest of a whole content fed in pieces, for a test that replaces MD5.
class ContentDigest {
public:
    virtual ~ContentDigest() = default;
    virtual void update(const unsigned char* data, size_t length) = 0;
    virtual std::array<unsigned char, 16> finish() = 0;
};
// Makes a new digest; an empty factory means MD5 (Md5Many, see md5lanes.h).
using DigestFactory = std::function<std::unique_ptr<ContentDigest>()>;

// The 16 digest bytes as 32 upper-case hexadecimal digits, in digest order.
std::string DigestText(const std::array<unsigned char, 16>& digest);

class DuplicateScan {
public:
    // threads 0: one per processor.
    explicit DuplicateScan(unsigned threads = 0, DigestFactory digest = {});

    // The rows of the duplicates among the files, in list order: groups of equal
    // files in ascending order of their digest text, the rows of a group in
    // ascending order of path (both without regard to letter case). Files that
    // share no size, no content, or cannot be read give no row.
    std::vector<DuplicateRow> run(const std::vector<CollectedFile>& files, ScanProgress& progress);

    const ScanTimes& times() const { return m_times; }

private:
    std::vector<std::optional<std::array<unsigned char, 16>>> digestClasses(
        const std::vector<CollectedFile>& files, const std::vector<std::vector<uint32_t>>& classes);

    unsigned m_threads;
    DigestFactory m_digest;
    ScanTimes m_times;
};

// The order of the result list: by the text "digest=size=path" without regard to
// letter case (the exact bytes decide between texts that differ only in case).
bool DuplicateRowLess(const DuplicateRow& a, const DuplicateRow& b);

} // namespace tw
