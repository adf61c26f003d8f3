#include "filetools/duplicatescan.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <exception>
#include <fcntl.h>
#include <sys/mman.h>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <unordered_map>
#include <unordered_set>

#include <xxhash.h>

#include "common/base/text.h"
#include "filetools/mappedcompare.h"
#include "filetools/md5lanes.h"

namespace tw {
namespace {

using Clock = std::chrono::steady_clock;

double millisecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The block read from the start and from the end of each file in the narrowing.
constexpr size_t EdgeBlock = 4096;
// Memory one worker gives to the blocks of the files it compares side by side.
constexpr size_t CompareMemory = 32u << 20;
constexpr size_t MaxChunk = 1u << 20;
constexpr size_t MinChunk = 64u << 10;
// Files are compared through mappings of this many bytes at a time (a multiple
// of the page size), from this size on; smaller ones are read.
constexpr size_t MappedChunk = 8u << 20;
constexpr uint64_t MinMappedSize = 64u << 10;
// Files hashed through a mapping are mapped whole, up to this size.
constexpr uint64_t MaxMappedMessage = 256u << 20;
// Sets of more files than this are read with one opening per block, so that no
// set can exhaust the process's file descriptors.
constexpr size_t MaxOpenPerSet = 256;

// Runs body(index, worker) for every index below count on the given number of
// workers (the calling thread is not one of them); rethrows the first exception.
void parallelFor(size_t count, unsigned workers, const std::function<void(size_t, unsigned)>& body,
                 size_t batch = 16)
{
    std::atomic<size_t> next{0};
    std::exception_ptr error;
    std::mutex errorMutex;
    const auto work = [&](unsigned worker) {
        try {
            for (;;) {
                const size_t first = next.fetch_add(batch);
                if (first >= count)
                    return;
                const size_t last = std::min(count, first + batch);
                for (size_t index = first; index < last; ++index)
                    body(index, worker);
            }
        } catch (...) {
            const std::lock_guard lock(errorMutex);
            if (!error)
                error = std::current_exception();
            next = count;
        }
    };
    std::vector<std::thread> threads;
    for (unsigned worker = 0; worker < workers; ++worker)
        threads.emplace_back(work, worker);
    for (std::thread& thread : threads)
        thread.join();
    if (error)
        std::rethrow_exception(error);
}

// Opens a regular file for reading without following it into a device or FIFO
// and checks that it still has the size the walk saw; -1 otherwise.
int openExpected(const std::string& hostPath, uint64_t size)
{
    const int fd = ::open(hostPath.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return -1;
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || static_cast<uint64_t>(info.st_size) != size) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Reads exactly length bytes at offset; false on an error or an early end.
bool readFully(int fd, unsigned char* buffer, size_t length, uint64_t offset)
{
    while (length > 0) {
        const ssize_t got = ::pread(fd, buffer, length, static_cast<off_t>(offset));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        buffer += got;
        length -= static_cast<size_t>(got);
        offset += static_cast<uint64_t>(got);
    }
    return true;
}

// Thrown inside a comparison whose mapped file shrank: the set is compared again by reading.
struct MappingLost {};

struct FileKey {
    uint64_t size;
    uint64_t edges;
    bool operator==(const FileKey&) const = default;
};

// A set of files of one size whose first and last blocks hash alike.
struct CandidateSet {
    uint64_t size = 0;
    std::vector<uint32_t> files; // indices into the collected files, in collection order
};

// Equal files found so far while a set is read side by side.
struct EqualClass {
    std::vector<uint32_t> members; // positions in the set
};

// Reads the files of one set block by block, splitting them into classes of equal
// content; every class of two or more files is handed on as the indices of its
// files, in collection order.
class SetComparer {
public:
    explicit SetComparer(const std::vector<CollectedFile>& files) : m_files(files) {}

    void compare(const CandidateSet& set, std::vector<std::vector<uint32_t>>& equalFiles)
    {
        // Mapping the page cache's pages saves copying every byte into a buffer;
        // when a mapped file shrinks meanwhile, the set is read instead.
        if (set.files.size() <= MaxOpenPerSet && set.size >= MinMappedSize) {
            try {
                compareWith(set, equalFiles, Access::Map);
                return;
            } catch (const MappingLost&) {
                releaseMappings();
                closeAll();
            }
        }
        compareWith(set, equalFiles, Access::Read);
    }

private:
    enum class Access { Read, Map };

    void compareWith(const CandidateSet& set, std::vector<std::vector<uint32_t>>& equalFiles, Access access)
    {
        const size_t count = set.files.size();
        const bool keepOpen = count <= MaxOpenPerSet;
        m_access = access;
        size_t chunk = access == Access::Map ? MappedChunk : std::clamp(CompareMemory / count, MinChunk, MaxChunk);
        chunk = std::min<uint64_t>(chunk, std::max<uint64_t>(set.size, 1));
        if (access == Access::Read && m_buffer.size() < chunk * count)
            m_buffer.resize(chunk * count);
        m_fds.assign(count, -1);
        m_alive.assign(count, 1);
        m_blocks.assign(count, nullptr);
        m_chunk = chunk;

        std::vector<EqualClass> classes(1);
        for (uint32_t position = 0; position < count; ++position)
            classes[0].members.push_back(position);

        // Every file is opened once before the first block, so a file that cannot
        // be read leaves the set even when it holds no bytes.
        for (uint32_t position = 0; position < count; ++position) {
            const CollectedFile& file = m_files[set.files[position]];
            const int fd = openExpected(file.hostPath, set.size);
            if (fd < 0) {
                m_alive[position] = 0;
                continue;
            }
            if (keepOpen) {
                ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
                m_fds[position] = fd;
            } else {
                ::close(fd);
            }
        }
        classes = splitOffDead(std::move(classes));

        for (uint64_t offset = 0; offset < set.size && !classes.empty(); offset += chunk) {
            const size_t length = static_cast<size_t>(std::min<uint64_t>(chunk, set.size - offset));
            for (const EqualClass& equal : classes) {
                for (uint32_t position : equal.members)
                    readBlock(set, position, offset, length, chunk, keepOpen);
            }
            classes = splitOffDead(std::move(classes));
            std::vector<EqualClass> next;
            for (EqualClass& equal : classes)
                split(equal, length, chunk, next);
            classes = std::move(next);
            releaseMappings();
        }

        for (const EqualClass& equal : classes) {
            std::vector<uint32_t> indices;
            for (uint32_t position : equal.members)
                indices.push_back(set.files[position]);
            equalFiles.push_back(std::move(indices));
        }
        closeAll();
    }

    void closeAll()
    {
        for (int& fd : m_fds) {
            if (fd >= 0)
                ::close(fd);
            fd = -1;
        }
    }

    void releaseMappings()
    {
        for (const auto& [address, length] : m_mappings)
            ::munmap(address, length);
        m_mappings.clear();
    }

    const unsigned char* block(uint32_t position, size_t) const { return m_blocks[position]; }

    void readBlock(const CandidateSet& set, uint32_t position, uint64_t offset, size_t length, size_t chunk,
                   bool keepOpen)
    {
        int fd = m_fds[position];
        if (m_access == Access::Map && fd >= 0) {
            void* address = ::mmap(nullptr, length, PROT_READ, MAP_SHARED | MAP_POPULATE, fd, static_cast<off_t>(offset));
            if (address == MAP_FAILED)
                throw MappingLost();
            m_mappings.emplace_back(address, length);
            m_blocks[position] = static_cast<const unsigned char*>(address);
            return;
        }
        if (!keepOpen)
            fd = openExpected(m_files[set.files[position]].hostPath, set.size);
        if (m_buffer.size() < chunk * m_blocks.size())
            m_buffer.resize(chunk * m_blocks.size());
        unsigned char* target = m_buffer.data() + size_t(position) * chunk;
        m_blocks[position] = target;
        const bool ok = fd >= 0 && readFully(fd, target, length, offset);
        if (!keepOpen && fd >= 0)
            ::close(fd);
        if (!ok)
            drop(position);
    }

    void drop(uint32_t position)
    {
        m_alive[position] = 0;
        if (m_fds[position] >= 0)
            ::close(m_fds[position]);
        m_fds[position] = -1;
    }

    // Takes the unreadable files out of their classes and drops classes of one file.
    std::vector<EqualClass> splitOffDead(std::vector<EqualClass> classes)
    {
        std::vector<EqualClass> kept;
        for (EqualClass& equal : classes) {
            std::erase_if(equal.members, [this](uint32_t position) { return !m_alive[position]; });
            if (equal.members.size() >= 2)
                kept.push_back(std::move(equal));
            else
                for (uint32_t position : equal.members)
                    drop(position);
        }
        return kept;
    }

    // Splits one class by the block just read; the parts of two or more files go to next.
    void split(EqualClass& equal, size_t length, size_t chunk, std::vector<EqualClass>& next)
    {
        const unsigned char* first = block(equal.members[0], chunk);
        std::vector<EqualClass> parts;
        size_t kept = 1;
        for (size_t i = 1; i < equal.members.size(); ++i) {
            const uint32_t position = equal.members[i];
            const unsigned char* data = block(position, chunk);
            if (same(first, data, length)) {
                equal.members[kept++] = position;
                continue;
            }
            auto part = std::find_if(parts.begin(), parts.end(), [&](const EqualClass& p) {
                return same(block(p.members[0], chunk), data, length);
            });
            if (part == parts.end()) {
                parts.push_back({{position}});
            } else {
                part->members.push_back(position);
            }
        }
        equal.members.resize(kept);
        parts.insert(parts.begin(), std::move(equal));
        for (EqualClass& part : parts) {
            if (part.members.size() < 2) {
                for (uint32_t position : part.members)
                    drop(position);
                continue;
            }
            next.push_back(std::move(part));
        }
    }

    bool same(const unsigned char* a, const unsigned char* b, size_t length) const
    {
        if (m_access == Access::Read)
            return std::memcmp(a, b, length) == 0;
        const int order = CompareMapped(a, b, length);
        if (order < 0)
            throw MappingLost();
        return order == 0;
    }

    const std::vector<CollectedFile>& m_files;
    Access m_access = Access::Read;
    size_t m_chunk = 0;
    std::vector<const unsigned char*> m_blocks;
    std::vector<std::pair<void*, size_t>> m_mappings;
    std::vector<unsigned char> m_buffer;
    std::vector<int> m_fds;
    std::vector<char> m_alive;
};

struct IdentityHash {
    size_t operator()(const std::pair<dev_t, ino_t>& id) const
    {
        return std::hash<uint64_t>()(uint64_t(id.first) * 0x9E3779B97F4A7C15ull ^ uint64_t(id.second));
    }
};

// What the narrowing learns of one file: which file it is (device and inode,
// so that two paths of one file count once) and the hash of its first and last
// blocks (of all of it when it is small).
struct EdgeInfo {
    bool readable = false;
    dev_t device = 0;
    ino_t inode = 0;
    uint64_t hash = 0;
};

EdgeInfo edgeInfo(const CollectedFile& file, std::vector<unsigned char>& buffer)
{
    EdgeInfo info;
    const int fd = ::open(file.hostPath.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return info;
    struct stat status {};
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode) || static_cast<uint64_t>(status.st_size) != file.size) {
        ::close(fd);
        return info;
    }
    buffer.resize(2 * EdgeBlock);
    bool ok = true;
    size_t length = 0;
    if (file.size <= 2 * EdgeBlock) {
        length = static_cast<size_t>(file.size);
        ok = readFully(fd, buffer.data(), length, 0);
    } else {
        length = 2 * EdgeBlock;
        ok = readFully(fd, buffer.data(), EdgeBlock, 0) &&
             readFully(fd, buffer.data() + EdgeBlock, EdgeBlock, file.size - EdgeBlock);
    }
    ::close(fd);
    if (ok)
        info = {true, status.st_dev, status.st_ino, XXH3_64bits(buffer.data(), length)};
    return info;
}

// Indices of the files whose size another collected file shares, in collection order.
std::vector<uint32_t> sharedSizes(const std::vector<CollectedFile>& files, const std::vector<uint32_t>& among)
{
    std::unordered_map<uint64_t, uint32_t> perSize;
    perSize.reserve(among.size());
    for (uint32_t index : among)
        ++perSize[files[index].size];
    std::vector<uint32_t> shared;
    for (uint32_t index : among)
        if (perSize[files[index].size] >= 2)
            shared.push_back(index);
    return shared;
}

// The files of a list read as messages of Md5Many, each opened once and, from
// MinMappedSize on, mapped rather than copied.
struct FileMessages {
    std::vector<int> fds;
    std::vector<std::pair<void*, size_t>> maps;
};

Md5Source fileSource(const std::vector<CollectedFile>& files, const std::vector<uint32_t>& indices,
                     FileMessages& state)
{
    Md5Source source;
    state.fds.assign(indices.size(), -1);
    state.maps.assign(indices.size(), {nullptr, 0});
    for (uint32_t index : indices)
        source.sizes.push_back(files[index].size);
    source.open = [&files, &indices, &state](size_t message) {
        const int fd = openExpected(files[indices[message]].hostPath, files[indices[message]].size);
        state.fds[message] = fd;
        if (fd >= 0)
            ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
        return fd >= 0;
    };
    source.map = [&files, &indices, &state](size_t message) -> const unsigned char* {
        const uint64_t size = files[indices[message]].size;
        if (size < MinMappedSize || size > MaxMappedMessage)
            return nullptr;
        void* address = ::mmap(nullptr, size, PROT_READ, MAP_SHARED | MAP_POPULATE, state.fds[message], 0);
        if (address == MAP_FAILED)
            return nullptr;
        state.maps[message] = {address, static_cast<size_t>(size)};
        return static_cast<const unsigned char*>(address);
    };
    source.read = [&state](size_t message, uint64_t offset, unsigned char* buffer, size_t length) {
        return readFully(state.fds[message], buffer, length, offset);
    };
    source.close = [&state](size_t message) {
        if (state.maps[message].first)
            ::munmap(state.maps[message].first, state.maps[message].second);
        state.maps[message] = {nullptr, 0};
        ::close(state.fds[message]);
        state.fds[message] = -1;
    };
    return source;
}

// The digest of one file through a replaced digest; nullopt when it cannot be read.
std::optional<Md5Digest> replacedDigest(const DigestFactory& factory, const CollectedFile& file)
{
    const int fd = openExpected(file.hostPath, file.size);
    if (fd < 0)
        return std::nullopt;
    std::unique_ptr<ContentDigest> digest = factory();
    std::vector<unsigned char> buffer(1u << 20);
    bool ok = true;
    for (uint64_t offset = 0; ok && offset < file.size; offset += buffer.size()) {
        const size_t length = static_cast<size_t>(std::min<uint64_t>(buffer.size(), file.size - offset));
        ok = readFully(fd, buffer.data(), length, offset);
        if (ok)
            digest->update(buffer.data(), length);
    }
    ::close(fd);
    if (!ok)
        return std::nullopt;
    return digest->finish();
}

std::string rowKey(const DuplicateRow& row)
{
    return row.digest + "=" + decimal(static_cast<int64_t>(row.size)) + "=" + row.path;
}

bool keyLess(const std::string& a, const std::string& b)
{
    const int order = compareIgnoreCase(a, b);
    return order != 0 ? order < 0 : a < b;
}

} // namespace

std::string DigestText(const std::array<unsigned char, 16>& digest)
{
    static constexpr char Hex[] = "0123456789ABCDEF";
    std::string text(32, '0');
    for (size_t i = 0; i < digest.size(); ++i) {
        text[2 * i] = Hex[digest[i] >> 4];
        text[2 * i + 1] = Hex[digest[i] & 15];
    }
    return text;
}

bool DuplicateRowLess(const DuplicateRow& a, const DuplicateRow& b)
{
    return keyLess(rowKey(a), rowKey(b));
}

DuplicateScan::DuplicateScan(unsigned threads, DigestFactory digest)
    : m_threads(threads ? threads : std::max(1u, std::thread::hardware_concurrency())), m_digest(std::move(digest))
{
}

std::vector<std::optional<Md5Digest>> DuplicateScan::digestClasses(const std::vector<CollectedFile>& files,
                                                                   const std::vector<std::vector<uint32_t>>& classes)
{
    std::vector<std::optional<Md5Digest>> digests(classes.size());
    if (m_digest) {
        for (size_t c = 0; c < classes.size(); ++c)
            digests[c] = replacedDigest(m_digest, files[classes[c][0]]);
    } else {
        // The classes go to the workers largest first, each to the least loaded one.
        std::vector<size_t> order(classes.size());
        for (size_t c = 0; c < order.size(); ++c)
            order[c] = c;
        std::sort(order.begin(), order.end(), [&](size_t a, size_t b) {
            return files[classes[a][0]].size > files[classes[b][0]].size;
        });
        std::vector<std::vector<size_t>> shares(m_threads);
        std::vector<uint64_t> load(m_threads, 0);
        for (size_t c : order) {
            const size_t worker = static_cast<size_t>(std::min_element(load.begin(), load.end()) - load.begin());
            shares[worker].push_back(c);
            load[worker] += files[classes[c][0]].size + 4096;
        }
        parallelFor(m_threads, m_threads, [&](size_t worker, unsigned) {
            std::vector<uint32_t> indices;
            for (size_t c : shares[worker])
                indices.push_back(classes[c][0]);
            FileMessages state;
            const std::vector<std::optional<Md5Digest>> result = Md5Many(fileSource(files, indices, state));
            for (size_t i = 0; i < indices.size(); ++i)
                digests[shares[worker][i]] = result[i];
        }, 1);
    }
    for (size_t c = 0; c < classes.size(); ++c) {
        for (size_t member = 1; !digests[c] && member < classes[c].size(); ++member) {
            if (m_digest) {
                digests[c] = replacedDigest(m_digest, files[classes[c][member]]);
            } else {
                const std::vector<uint32_t> one = {classes[c][member]};
                FileMessages state;
                digests[c] = Md5Many(fileSource(files, one, state), Md5Engine::OpenSsl)[0];
            }
        }
    }
    return digests;
}

std::vector<DuplicateRow> DuplicateScan::run(const std::vector<CollectedFile>& files, ScanProgress& progress)
{
    m_times = {};
    const Clock::time_point narrowStart = Clock::now();
    progress.step = 2;
    std::vector<uint32_t> all(files.size());
    for (uint32_t index = 0; index < all.size(); ++index)
        all[index] = index;
    // Only files that may share their size are opened; each is opened once for
    // its identity and its first and last blocks.
    const std::vector<uint32_t> candidates = sharedSizes(files, all);
    std::vector<EdgeInfo> edges(candidates.size());
    std::vector<std::vector<unsigned char>> buffers(m_threads);
    parallelFor(candidates.size(), m_threads, [&](size_t i, unsigned worker) {
        edges[i] = edgeInfo(files[candidates[i]], buffers[worker]);
        progress.narrowed.fetch_add(1, std::memory_order_relaxed);
    });
    // A file reached by two paths keeps the first one collected; then sizes that
    // have become lone drop out.
    std::unordered_set<std::pair<dev_t, ino_t>, IdentityHash> seen;
    std::unordered_map<uint32_t, uint64_t> edgeOf;
    std::vector<uint32_t> distinct;
    for (size_t i = 0; i < candidates.size(); ++i) {
        if (!edges[i].readable || !seen.insert({edges[i].device, edges[i].inode}).second)
            continue;
        distinct.push_back(candidates[i]);
        edgeOf[candidates[i]] = edges[i].hash;
    }
    distinct = sharedSizes(files, distinct);

    struct KeyHash {
        size_t operator()(const FileKey& key) const { return XXH3_64bits(&key, sizeof key); }
    };
    std::unordered_map<FileKey, size_t, KeyHash> setOf;
    std::vector<CandidateSet> sets;
    for (uint32_t index : distinct) {
        const auto [place, added] = setOf.try_emplace(FileKey{files[index].size, edgeOf[index]}, sets.size());
        if (added)
            sets.push_back({files[index].size, {}});
        sets[place->second].files.push_back(index);
    }
    std::erase_if(sets, [](const CandidateSet& set) { return set.files.size() < 2; });
    uint64_t compared = 0;
    for (const CandidateSet& set : sets)
        compared += set.files.size();
    progress.candidates = compared;
    m_times.narrowMs = millisecondsSince(narrowStart);

    // Full comparison, the largest sets first so that the workers end together.
    const Clock::time_point hashStart = Clock::now();
    progress.step = 3;
    std::sort(sets.begin(), sets.end(), [](const CandidateSet& a, const CandidateSet& b) {
        const double wa = double(a.size) * double(a.files.size());
        const double wb = double(b.size) * double(b.files.size());
        return wa > wb;
    });
    std::vector<std::vector<std::vector<uint32_t>>> found(sets.size());
    std::vector<std::unique_ptr<SetComparer>> comparers;
    for (unsigned worker = 0; worker < m_threads; ++worker)
        comparers.push_back(std::make_unique<SetComparer>(files));
    parallelFor(sets.size(), m_threads, [&](size_t i, unsigned worker) {
        comparers[worker]->compare(sets[i], found[i]);
        progress.compared.fetch_add(sets[i].files.size(), std::memory_order_relaxed);
    }, 1);
    comparers.clear();
    std::vector<std::vector<uint32_t>> classes;
    for (auto& setClasses : found)
        for (auto& equal : setClasses)
            classes.push_back(std::move(equal));

    // One digest per class of equal files, from its first file (or, should that
    // one fail now, from the next).
    const Clock::time_point digestStart = Clock::now();
    const std::vector<std::optional<Md5Digest>> digests = digestClasses(files, classes);
    m_times.digestMs = millisecondsSince(digestStart);
    std::vector<DuplicateRow> unordered;
    for (size_t c = 0; c < classes.size(); ++c) {
        if (!digests[c])
            continue;
        const std::string text = DigestText(*digests[c]);
        for (uint32_t index : classes[c])
            unordered.push_back({text, files[index].size, files[index].path});
    }

    progress.step = 4;
    std::vector<std::pair<std::string, DuplicateRow>> keyed;
    for (DuplicateRow& row : unordered) {
        std::string key = rowKey(row);
        keyed.emplace_back(std::move(key), std::move(row));
    }
    std::sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return keyLess(a.first, b.first); });
    std::vector<DuplicateRow> rows;
    rows.reserve(keyed.size());
    for (auto& [key, row] : keyed)
        rows.push_back(std::move(row));
    m_times.hashMs = millisecondsSince(hashStart);
    return rows;
}

} // namespace tw
