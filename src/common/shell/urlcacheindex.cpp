/*
 * Reads a cache index file from its bytes, checks it, lists its URL entries, and edits the same
 * bytes to delete entries. parse checks the header, the folder table and every hash table in the
 * chain, and reads each URL entry that a used slot points to. Any bad offset or count rejects the
 * whole file. remove then works only on the bytes parse kept, at the offsets stored in each Entry.
 * A caller writes bytes() back to save the result.
 */
#include "common/shell/urlcacheindex.h"

#include <cstring>
#include <unordered_set>

namespace tw {
namespace {

// Header layout.
constexpr uint32_t FileSizeField = 0x1c;
constexpr uint32_t HashTableField = 0x20;
constexpr uint32_t CapacityField = 0x24;
constexpr uint32_t BlocksInUseField = 0x28;
constexpr uint32_t CacheUsageField = 0x38;
constexpr uint32_t ExemptUsageField = 0x40;
constexpr uint32_t DirectoryCountField = 0x48;
constexpr uint32_t DirectoryTable = 0x4c;
constexpr uint32_t DirectoryRecordSize = 12;  // file count, 8-character name
constexpr uint32_t DirectoryNameLength = 8;
constexpr uint32_t MaxDirectories = 32;
constexpr uint32_t AllocationTable = 0x250;
constexpr uint32_t EntryStart = 0x4000;
constexpr uint32_t BlockSize = 0x80;
// The bitmap runs from AllocationTable to EntryStart, with one bit per block: (0x4000 - 0x250) * 8
// = 15792 * 8 = 126336 blocks at most.
constexpr uint32_t MaxBlocks = (EntryStart - AllocationTable) * 8;

// Hash tables.
constexpr uint32_t HashSlots = 448;
constexpr uint32_t HashSlotSize = 8;
constexpr uint32_t HashHeaderSize = 16;  // signature, blocks, next table, id
// 16 + 448 * 8 = 3600 bytes, all of which must lie inside the allocated blocks.
constexpr uint32_t HashTableSize = HashHeaderSize + HashSlots * HashSlotSize;
constexpr uint32_t SlotFlagMask = 0x3f;
constexpr uint32_t SlotDeleted = 1;
constexpr uint32_t SlotFree = 3;
constexpr uint32_t MaxHashTables = 1024;

// URL entries.
constexpr uint32_t UrlSizeLow = 0x20;
constexpr uint32_t UrlSizeHigh = 0x24;
constexpr uint32_t UrlUrlOffset = 0x34;
constexpr uint32_t UrlCacheDir = 0x38;
constexpr uint32_t UrlLocalNameOffset = 0x3c;
constexpr uint32_t UrlType = 0x40;
constexpr uint32_t UrlFixedSize = 0x68;
constexpr uint8_t NoSubfolder = 0xfe;

// Little-endian: bytes 01 02 03 04 at `at` give 0x04030201. The caller must keep at + 3 inside
// bytes.
uint32_t read32(const std::string& bytes, uint32_t at)
{
    uint32_t value = 0;
    for (int i = 3; i >= 0; --i)
        value = (value << 8) | static_cast<uint8_t>(bytes[at + i]);
    return value;
}

uint64_t read64(const std::string& bytes, uint32_t at)
{
    return read32(bytes, at) | (static_cast<uint64_t>(read32(bytes, at + 4)) << 32);
}

void write32(std::string& bytes, uint32_t at, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = static_cast<char>((value >> (8 * i)) & 0xff);
}

void write64(std::string& bytes, uint32_t at, uint64_t value)
{
    write32(bytes, at, static_cast<uint32_t>(value));
    write32(bytes, at + 4, static_cast<uint32_t>(value >> 32));
}

bool hasSignature(const std::string& bytes, uint32_t at, std::string_view signature)
{
    return bytes.compare(at, signature.size(), signature) == 0;
}

// The NUL-terminated text at entry + offset, which must end inside the entry.
std::optional<std::string> textInEntry(const std::string& bytes, uint32_t entry, uint32_t entryLength, uint32_t offset)
{
    // The text must start after the entry's fixed fields and inside the entry.
    if (offset < UrlFixedSize || offset >= entryLength)
        return std::nullopt;
    const char* begin = bytes.data() + entry + offset;
    // The search stops at the entry's end, so a string with no NUL inside the entry is refused
    // rather than read past it.
    const void* end = std::memchr(begin, '\0', entryLength - offset);
    if (!end)
        return std::nullopt;
    return std::string(begin, static_cast<const char*>(end));
}

// A name that addresses one entry of its folder: no separators, no drive, not "." or "..".
bool isPlainName(std::string_view name)
{
    // Control characters are refused along with separators and drive colons.
    if (name.empty() || name == "." || name == "..")
        return false;
    for (const char c : name)
        if (c == '\\' || c == '/' || c == ':' || static_cast<unsigned char>(c) < 0x20)
            return false;
    return true;
}

} // namespace

std::optional<UrlCacheIndex> UrlCacheIndex::parse(std::string bytes)
{
    // With at least EntryStart bytes, every header field, the folder table and the bitmap can be
    // read without further checks.
    if (bytes.size() < EntryStart || bytes.size() > UINT32_MAX || !hasSignature(bytes, 0, Signature)
        || bytes[Signature.size()] != '\0')
        return std::nullopt;
    const uint32_t size = read32(bytes, FileSizeField);
    // The declared size may be shorter than the buffer but not longer, and it must end on a block
    // boundary.
    if (size < EntryStart || size > bytes.size() || (size - EntryStart) % BlockSize != 0)
        return std::nullopt;
    const uint32_t capacity = read32(bytes, CapacityField);
    // This is done in 64 bits, so a large capacity cannot wrap around and pass the check.
    if (capacity > MaxBlocks || EntryStart + static_cast<uint64_t>(capacity) * BlockSize > size)
        return std::nullopt;
    const uint32_t directoryCount = read32(bytes, DirectoryCountField);
    // 32 records of 12 bytes from 0x4c end at 0x1cc, which is before the bitmap.
    if (directoryCount > MaxDirectories)
        return std::nullopt;

    UrlCacheIndex index;
    std::vector<std::string> folders;
    for (uint32_t d = 0; d < directoryCount; ++d) {
        // Each record holds a 4-byte file count and then the name. strnlen handles a name that
        // fills all 8 bytes with no NUL.
        const char* name = bytes.data() + DirectoryTable + d * DirectoryRecordSize + 4;
        const std::string folder(name, strnlen(name, DirectoryNameLength));
        if (!isPlainName(folder))
            return std::nullopt;
        folders.push_back(folder);
    }

    const uint64_t blocksEnd = EntryStart + static_cast<uint64_t>(capacity) * BlockSize;
    std::unordered_set<uint32_t> tables;
    std::unordered_set<uint32_t> entriesSeen;
    // The next table's offset is at table + 8. A chain ends at offset 0.
    for (uint32_t table = read32(bytes, HashTableField); table != 0; table = read32(bytes, table + 8)) {
        // The set rejects a chain that loops back to a table it has already visited, and
        // MaxHashTables limits the length of a chain that does not loop.
        if (table < EntryStart || (table - EntryStart) % BlockSize != 0 || table + uint64_t{HashTableSize} > blocksEnd
            || !hasSignature(bytes, table, "HASH") || !tables.insert(table).second || tables.size() > MaxHashTables)
            return std::nullopt;
        for (uint32_t s = 0; s < HashSlots; ++s) {
            const uint32_t slot = table + HashHeaderSize + s * HashSlotSize;
            const uint32_t key = read32(bytes, slot);
            // A slot is skipped when its whole key or its low six flag bits mark it free or
            // deleted.
            if (key == SlotFree || key == SlotDeleted || (key & SlotFlagMask) == SlotFree
                || (key & SlotFlagMask) == SlotDeleted)
                continue;
            const uint32_t entry = read32(bytes, slot + 4);
            // Only the first block is checked here, because that is enough to read the signature,
            // the block count and the fixed fields below 0x68.
            if (entry < EntryStart || (entry - EntryStart) % BlockSize != 0 || entry + uint64_t{BlockSize} > blocksEnd)
                return std::nullopt;
            if (!hasSignature(bytes, entry, "URL "))
                continue;  // redirects and leaked entries are not listed
            const uint32_t blocks = read32(bytes, entry + 4);
            // entriesSeen rejects two slots that point to the same entry, so remove can never free
            // the same blocks twice.
            if (blocks == 0 || blocks > capacity || entry + static_cast<uint64_t>(blocks) * BlockSize > blocksEnd
                || !entriesSeen.insert(entry).second)
                return std::nullopt;
            // blocks is at most capacity, which is at most 126336, so the product fits in 32 bits.
            const uint32_t length = blocks * BlockSize;
            Entry item;
            item.slotOffset = slot;
            item.entryOffset = entry;
            item.blocks = blocks;
            item.type = read32(bytes, entry + UrlType);
            item.size = read64(bytes, entry + UrlSizeLow);
            static_assert(UrlSizeHigh == UrlSizeLow + 4);
            const auto url = textInEntry(bytes, entry, length, read32(bytes, entry + UrlUrlOffset));
            if (!url)
                return std::nullopt;
            item.url = *url;
            // The entry is still listed when its name is unusable. Only localName and folder stay
            // empty.
            if (const uint32_t nameOffset = read32(bytes, entry + UrlLocalNameOffset); nameOffset != 0) {
                const auto name = textInEntry(bytes, entry, length, nameOffset);
                if (!name)
                    return std::nullopt;
                const uint8_t dir = static_cast<uint8_t>(bytes[entry + UrlCacheDir]);
                // dir indexes the folders that were read, or is the marker for the container
                // folder itself.
                const bool knownFolder = dir == NoSubfolder || dir < folders.size();
                if (isPlainName(*name) && knownFolder) {
                    item.localName = *name;
                    item.folder = dir == NoSubfolder ? std::string() : folders[dir];
                }
            }
            index.m_entries.push_back(std::move(item));
        }
    }
    // m_removed starts with one false flag for each entry.
    index.m_bytes = std::move(bytes);
    index.m_removed.assign(index.m_entries.size(), false);
    return index;
}

void UrlCacheIndex::remove(size_t index)
{
    // An out-of-range index, or a second call for the same entry, changes nothing.
    if (index >= m_entries.size() || m_removed[index])
        return;
    m_removed[index] = true;
    const Entry& entry = m_entries[index];
    // Marking the slot deleted is enough to make the next parse skip the entry.
    write32(m_bytes, entry.slotOffset, SlotDeleted);

    const uint8_t dir = static_cast<uint8_t>(m_bytes[entry.entryOffset + UrlCacheDir]);
    // The folder's file count is only lowered when dir names a folder in the table. NoSubfolder
    // (0xfe) is never below the count, which is at most 32.
    if (dir < read32(m_bytes, DirectoryCountField)) {
        const uint32_t countAt = DirectoryTable + dir * DirectoryRecordSize;
        if (const uint32_t files = read32(m_bytes, countAt); files > 0)
            write32(m_bytes, countAt, files - 1);
    }
    // Sticky entries are counted in the exempt usage total, and all others in the cache usage
    // total. Both totals are clamped at zero.
    const uint32_t usageAt = (entry.type & UrlCacheType::Sticky) ? ExemptUsageField : CacheUsageField;
    const uint64_t usage = read64(m_bytes, usageAt);
    write64(m_bytes, usageAt, usage > entry.size ? usage - entry.size : 0);

    // An entry at 0x4100 with 3 blocks gives first = 0x100 / 0x80 = 2. The loop then clears bits
    // 2, 3 and 4 of the first bitmap byte.
    const uint32_t first = (entry.entryOffset - EntryStart) / BlockSize;
    for (uint32_t block = first; block < first + entry.blocks; ++block)
        m_bytes[AllocationTable + block / 8] = static_cast<char>(
            static_cast<uint8_t>(m_bytes[AllocationTable + block / 8]) & ~(1u << (block % 8)));
    const uint32_t inUse = read32(m_bytes, BlocksInUseField);
    write32(m_bytes, BlocksInUseField, inUse > entry.blocks ? inUse - entry.blocks : 0);
}

} // namespace tw
