/*
 * Extracts an .ico image from a Windows program by walking its PE headers and resource tree
 * through bounded positional reads. ProgramIconFile opens the host file and hands a PeFile over
 * the descriptor to iconOf. iconOf checks the MZ and PE signatures, loads the section table into
 * Resources, maps the resource directory's address to a file offset, and finds the group-icon and
 * icon type directories. From the first group it scores each image, looks up the icon resource
 * with the chosen id, and wraps its bytes in a one-image .ico header. Any failed read or check
 * gives an empty string.
 */
#include "common/shell/programicon.h"

#include <algorithm>
#include <cstdlib>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "common/fs/filesystem.h"

namespace tw {
namespace {

constexpr uint32_t ResourceTypeIcon = 3;
constexpr uint32_t ResourceTypeGroupIcon = 14;
// Upper bound for one resource leaf read by firstLeaf; a larger declared size is treated as
// malformed, so one header field cannot make a read allocate more than 1 MiB.
constexpr uint32_t MaxIconBytes = 1024 * 1024;
// Cap on the entries read from one directory, whatever its counts claim: at 8 bytes each, one
// directory read stays within 32 KiB.
constexpr uint32_t MaxDirectoryEntries = 4096;

// Reads little-endian fields of a host file at given offsets, each read bounded.
class PeFile {
public:
    // Borrows the descriptor and never closes it, so it must not outlive the descriptor opened in
    // ProgramIconFile.
    explicit PeFile(int fd, uint64_t size) : m_fd(fd), m_size(size) {}

    std::optional<std::string> bytes(uint64_t offset, uint32_t count) const
    {
        // Compares count with m_size - offset rather than offset + count with m_size, so the sum
        // cannot wrap: size 100, offset 98, count 4 fails.
        if (offset > m_size || count > m_size - offset)
            return std::nullopt;
        std::string data(count, '\0');
        size_t done = 0;
        while (done < count) {
            const ssize_t got = ::pread(m_fd, data.data() + done, count - done, static_cast<off_t>(offset + done));
            // End of file (0) or an error (-1) fails the whole read; a short positive read is
            // continued from where it stopped.
            if (got <= 0)
                return std::nullopt;
            done += static_cast<size_t>(got);
        }
        return data;
    }
    std::optional<uint32_t> u32(uint64_t offset) const { return number(offset, 4); }
    std::optional<uint32_t> u16(uint64_t offset) const { return number(offset, 2); }

private:
    // Assembles the bytes least significant first: bytes 01 02 give 0x0201.
    std::optional<uint32_t> number(uint64_t offset, uint32_t width) const
    {
        const std::optional<std::string> data = bytes(offset, width);
        if (!data)
            return std::nullopt;
        uint32_t value = 0;
        for (uint32_t i = 0; i < width; ++i)
            value |= static_cast<uint32_t>(static_cast<uint8_t>((*data)[i])) << (8 * i);
        return value;
    }
    int m_fd;
    uint64_t m_size;
};

struct Section {
    uint32_t virtualAddress = 0;
    uint32_t virtualSize = 0;
    uint32_t rawSize = 0;
    uint32_t rawOffset = 0;
};

struct Resources {
    const PeFile& file;
    std::vector<Section> sections;
    uint64_t root = 0; // file offset of the resource directory

    // Maps a relative address to a file offset through the section whose larger of virtual and raw
    // size spans it; an address past the raw data has no bytes in the file. With the section at
    // 0x1000 and raw offset 0x400, 0x1010 gives 0x410.
    std::optional<uint64_t> fileOffset(uint32_t rva) const
    {
        for (const Section& section : sections) {
            const uint32_t span = std::max(section.virtualSize, section.rawSize);
            if (rva >= section.virtualAddress && rva - section.virtualAddress < span) {
                const uint32_t inside = rva - section.virtualAddress;
                if (inside >= section.rawSize)
                    return std::nullopt;
                return uint64_t(section.rawOffset) + inside;
            }
        }
        return std::nullopt;
    }

    // The entries (id or name field, offset field) of a directory at an offset below the root.
    std::vector<std::pair<uint32_t, uint32_t>> entries(uint32_t directory) const
    {
        std::vector<std::pair<uint32_t, uint32_t>> list;
        // Directory header: the named-entry count at +12 and the id-entry count at +14, both
        // 16-bit, followed by 8-byte entries from +16.
        const std::optional<uint32_t> named = file.u16(root + directory + 12);
        const std::optional<uint32_t> ids = file.u16(root + directory + 14);
        if (!named || !ids)
            return list;
        const uint32_t count = std::min(*named + *ids, MaxDirectoryEntries);
        const std::optional<std::string> raw = file.bytes(root + directory + 16, count * 8);
        if (!raw)
            return list;
        for (uint32_t i = 0; i < count; ++i) {
            const auto field = [&](uint32_t at) {
                uint32_t value = 0;
                for (int b = 0; b < 4; ++b)
                    value |= static_cast<uint32_t>(static_cast<uint8_t>((*raw)[at + b])) << (8 * b);
                return value;
            };
            list.emplace_back(field(i * 8), field(i * 8 + 4));
        }
        return list;
    }

    // The data of the first leaf below a directory entry's offset field (any language).
    std::optional<std::string> firstLeaf(uint32_t offsetField, int depth) const
    {
        // Callers start at depth 1, so a tree nested deeper than three levels below the type
        // entry, or offsets that loop, stop here.
        if (depth > 3)
            return std::nullopt;
        // With the high bit set, the low 31 bits are a subdirectory offset from root, and its
        // first entry is followed; with it clear, they point to a data entry of address and size.
        if (offsetField & 0x80000000u) {
            const auto below = entries(offsetField & 0x7FFFFFFFu);
            if (below.empty())
                return std::nullopt;
            return firstLeaf(below.front().second, depth + 1);
        }
        const std::optional<uint32_t> rva = file.u32(root + offsetField);
        const std::optional<uint32_t> size = file.u32(root + offsetField + 4);
        if (!rva || !size || *size == 0 || *size > MaxIconBytes)
            return std::nullopt;
        const std::optional<uint64_t> at = fileOffset(*rva);
        if (!at)
            return std::nullopt;
        return file.bytes(*at, *size);
    }

    // The directory entry of a resource type, as its offset field.
    std::optional<uint32_t> typeDirectory(uint32_t type) const
    {
        // Only numeric ids count (high bit clear), and the type's entry must point to a
        // subdirectory.
        for (const auto& [id, offset] : entries(0))
            if (!(id & 0x80000000u) && id == type && (offset & 0x80000000u))
                return offset & 0x7FFFFFFFu;
        return std::nullopt;
    }
};

// Callers keep at + width within data: the 6-byte check, the loop bound and the 40-byte section
// reads ensure it.
uint32_t le(const std::string& data, size_t at, int width)
{
    uint32_t value = 0;
    for (int i = 0; i < width; ++i)
        value |= static_cast<uint32_t>(static_cast<uint8_t>(data[at + i])) << (8 * i);
    return value;
}

void put(std::string& out, uint32_t value, int width)
{
    for (int i = 0; i < width; ++i)
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

std::string iconOf(const PeFile& file)
{
    const std::optional<uint32_t> peOffset = file.u32(0x3C);
    const std::optional<std::string> mz = file.bytes(0, 2);
    // The file must start with MZ; the 32-bit field at 0x3C gives the offset of the PE signature.
    if (!mz || *mz != "MZ" || !peOffset)
        return {};
    const std::optional<std::string> signature = file.bytes(*peOffset, 4);
    if (!signature || *signature != std::string("PE\0\0", 4))
        return {};
    // The COFF header follows the 4-byte signature: the section count is at +2, the optional
    // header size at +16, and the optional header itself at +20.
    const uint64_t coff = uint64_t(*peOffset) + 4;
    const std::optional<uint32_t> sectionCount = file.u16(coff + 2);
    const std::optional<uint32_t> optionalSize = file.u16(coff + 16);
    const uint64_t optional = coff + 20;
    const std::optional<uint32_t> magic = file.u16(optional);
    if (!sectionCount || !optionalSize || !magic)
        return {};
    // The data directories start 112 bytes into the optional header when its magic is 0x20B and 96
    // otherwise; their count is the field just before them.
    const uint64_t directories = optional + (*magic == 0x20B ? 112 : 96);
    const std::optional<uint32_t> directoryCount = file.u32(directories - 4);
    if (!directoryCount || *directoryCount < 3)
        return {};
    // The resource directory is the third 8-byte directory entry, which is why at least 3 entries
    // are required.
    const std::optional<uint32_t> resourceRva = file.u32(directories + 2 * 8);
    if (!resourceRva || *resourceRva == 0)
        return {};

    Resources resources{file, {}, 0};
    // Section headers follow the optional header at its declared size, 40 bytes each, and at most
    // 96 are read.
    const uint64_t table = optional + *optionalSize;
    for (uint32_t i = 0; i < std::min<uint32_t>(*sectionCount, 96); ++i) {
        const std::optional<std::string> raw = file.bytes(table + i * 40, 40);
        if (!raw)
            return {};
        // Virtual address +12, virtual size +8, raw size +16 and raw offset +20, in the order of
        // Section's fields.
        resources.sections.push_back({le(*raw, 12, 4), le(*raw, 8, 4), le(*raw, 16, 4), le(*raw, 20, 4)});
    }
    const std::optional<uint64_t> root = resources.fileOffset(*resourceRva);
    if (!root)
        return {};
    // Set only now: entries and firstLeaf read relative to root.
    resources.root = *root;

    const std::optional<uint32_t> groups = resources.typeDirectory(ResourceTypeGroupIcon);
    const std::optional<uint32_t> icons = resources.typeDirectory(ResourceTypeIcon);
    if (!groups || !icons)
        return {};
    const auto groupEntries = resources.entries(*groups);
    if (groupEntries.empty())
        return {};
    // Only the first group is used, in whichever language comes first.
    const std::optional<std::string> group = resources.firstLeaf(groupEntries.front().second, 1);
    if (!group || group->size() < 6)
        return {};
    // Group data is a 6-byte header with the image count at +4, then 14-byte entries; the loop
    // also stops at the end of the data, whatever the count says.
    const uint32_t count = le(*group, 4, 2);
    // The image nearest to 16 by 16, the one with more colours among equals.
    std::optional<size_t> best;
    int bestScore = 0;
    for (uint32_t i = 0; i < count && 6 + (i + 1) * 14 <= group->size(); ++i) {
        const size_t at = 6 + i * 14;
        const int width = static_cast<uint8_t>((*group)[at]) == 0 ? 256 : static_cast<uint8_t>((*group)[at]);
        const int bits = static_cast<int>(le(*group, at + 6, 2));
        // Distance from 16 outweighs colour depth: width 16 at 4 bits scores 4, while width 32 at
        // 32 bits scores -1568.
        const int score = -std::abs(width - 16) * 100 + bits;
        // A strict comparison, so among equal scores the earlier entry stays.
        if (!best || score > bestScore) {
            best = at;
            bestScore = score;
        }
    }
    if (!best)
        return {};
    // The icon resource id is the last two bytes of the 14-byte group entry.
    const uint32_t id = le(*group, *best + 12, 2);
    for (const auto& [iconId, offset] : resources.entries(*icons)) {
        if ((iconId & 0x80000000u) || iconId != id)
            continue;
        // A matching id whose data cannot be read ends the search with an empty result; later
        // entries are not tried.
        const std::optional<std::string> image = resources.firstLeaf(offset, 1);
        if (!image)
            return {};
        std::string ico;
        // The .ico header: reserved 0, type 1, one image.
        put(ico, 0, 2);
        put(ico, 1, 2);
        put(ico, 1, 2);
        // Then the size, and offset 22, which is the 6-byte header plus one 16-byte entry.
        ico.append(group->substr(*best, 8)); // width, height, colours, reserved, planes, bit count
        put(ico, static_cast<uint32_t>(image->size()), 4);
        put(ico, 22, 4);
        ico += *image;
        return ico;
    }
    return {};
}

} // namespace

std::string ProgramIconFile(const FileSystem& fileSystem, std::string_view windowsPath)
{
    const std::optional<std::filesystem::path> host = fileSystem.hostPath(windowsPath);
    if (!host)
        return {};
    // O_NONBLOCK keeps a FIFO from making the open wait; the fstat check below then reads only a
    // regular file.
    const int fd = ::open(host->c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return {};
    struct stat st {};
    std::string icon;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode))
        icon = iconOf(PeFile(fd, static_cast<uint64_t>(st.st_size)));
    ::close(fd);
    return icon;
}

} // namespace tw
