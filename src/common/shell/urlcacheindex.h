#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// One index.dat of Wine's URL cache ("WINE URLCache Ver 0.2012001"), held as its
// bytes: a header with the cache folders and the block allocation bitmap, a chain
// of hash tables whose slots point at entries, and the entries in 128-byte blocks.
// Parsing checks every offset the enumeration and the deletion rely on; a file
// that fails any check does not parse, and then nothing of it is listed or changed.
namespace tw {

namespace UrlCacheType {
constexpr uint32_t Normal = 0x00000001;
constexpr uint32_t Sticky = 0x00000004;
constexpr uint32_t Cookie = 0x00100000;
} // namespace UrlCacheType

class UrlCacheIndex {
public:
    // One URL entry reachable from a used hash slot, in slot order.
    struct Entry {
        uint32_t slotOffset = 0;  // the hash slot (key, offset) that names the entry
        uint32_t entryOffset = 0;
        uint32_t blocks = 0;
        uint32_t type = 0;
        uint64_t size = 0;        // dwSizeLow and dwSizeHigh
        std::string url;
        // The stored file's name; "" when the entry has none or its name is not a
        // plain file name (so that it can never address anything outside its folder).
        std::string localName;
        // The cache sub-folder ("" for a file lying in the container folder itself).
        std::string folder;
    };

    // nullopt when the bytes are not a cache this code understands.
    static std::optional<UrlCacheIndex> parse(std::string bytes);

    const std::vector<Entry>& entries() const { return m_entries; }
    const std::string& bytes() const { return m_bytes; }
    bool removed(size_t index) const { return index < m_removed.size() && m_removed[index]; }

    // Removes entries()[index] as the cache's owner does: its hash slot is marked
    // deleted, its blocks are freed in the bitmap, the header's block count, its
    // folder's file count and the used or exempt byte count go down. The entry stays
    // listed in entries() until the next parse; removing it twice does nothing.
    void remove(size_t index);

    static constexpr std::string_view Signature = "WINE URLCache Ver 0.2012001";

private:
    std::string m_bytes;
    std::vector<Entry> m_entries;
    std::vector<bool> m_removed;
};

} // namespace tw
