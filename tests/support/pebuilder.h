/*
 * Builds in memory the bytes of a minimal 32-bit PE image, for tests that read icons out of
 * programs. A local writer stores little-endian integers at fixed offsets and grows the string
 * with zero bytes, so every structure is placed by offset rather than appended. The resource
 * section is built first because its size goes into the headers. The 0x200-byte header block is
 * filled next, and the section is appended directly after it.
 */
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace tw::test {

// The bytes of a small 32-bit Windows program whose only section holds a
// resource tree: one icon group (id 1) naming the given icon images (ids 1..n),
// each image given by its width and its bytes.
inline std::string BuildProgramWithIcons(const std::vector<std::pair<int, std::string>>& images)
{
    // Writes the low width bytes of value at offset at, least significant byte first; any gap
    // between the old end and at becomes zeros.
    const auto put = [](std::string& out, size_t at, uint32_t value, int width) {
        if (out.size() < at + width)
            out.resize(at + width, '\0');
        for (int i = 0; i < width; ++i)
            out[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
    };
    constexpr uint32_t SectionRva = 0x1000;
    constexpr uint32_t SectionFile = 0x200;

    // The resource section: root, two type directories, name and language
    // directories, data entries, then the data.
    std::string rsrc;
    const uint32_t count = static_cast<uint32_t>(images.size());
    const auto directory = [&](size_t at, const std::vector<std::pair<uint32_t, uint32_t>>& entries) {
        put(rsrc, at + 14, static_cast<uint32_t>(entries.size()), 2);
        for (size_t i = 0; i < entries.size(); ++i) {
            put(rsrc, at + 16 + i * 8, entries[i].first, 4);
            put(rsrc, at + 20 + i * 8, entries[i].second, 4);
        }
        // Returns the offset just past the directory: a 16-byte header holding the entry count at
        // byte 14, plus 8 bytes per entry.
        return at + 16 + entries.size() * 8;
    };
    // Layout offsets.
    const size_t root = 0;
    const size_t iconType = 32;                      // root has 2 entries: 16 + 16
    // With two images: iconType 32, groupType 32+16+16 = 64, iconNames 88, groupName 88+2*24 =
    // 136, dataEntries 160, data 160+3*16 = 208.
    const size_t groupType = iconType + 16 + 8 * count;
    const size_t iconNames = groupType + 24;         // one entry each below
    const size_t groupName = iconNames + count * 24; // language directories of the icons
    const size_t dataEntries = groupName + 24;
    const size_t data = dataEntries + (count + 1) * 16;

    // The root names resource types 3 and 14, the icons and the icon group. The high bit marks a
    // value as the offset of a further directory. The language entries below store a data entry
    // offset without that bit.
    directory(root, {{3, 0x80000000u | iconType}, {14, 0x80000000u | groupType}});
    std::vector<std::pair<uint32_t, uint32_t>> iconIds;
    for (uint32_t i = 0; i < count; ++i)
        iconIds.push_back({i + 1, 0x80000000u | static_cast<uint32_t>(iconNames + i * 24)});
    directory(iconType, iconIds);
    directory(groupType, {{1, 0x80000000u | static_cast<uint32_t>(groupName)}});
    for (uint32_t i = 0; i < count; ++i)
        directory(iconNames + i * 24, {{0x409, static_cast<uint32_t>(dataEntries + i * 16)}});
    directory(groupName, {{0x409, static_cast<uint32_t>(dataEntries + count * 16)}});

    std::string group;
    put(group, 0, 0, 2);
    put(group, 2, 1, 2);
    put(group, 4, count, 2);
    size_t at = data;
    for (uint32_t i = 0; i < count; ++i) {
        const auto& [width, bytes] = images[i];
        const size_t entry = 6 + i * 14;
        // A width of 256 does not fit the one-byte width and height fields, so it is stored as 0.
        put(group, entry, static_cast<uint32_t>(width == 256 ? 0 : width), 1);
        put(group, entry + 1, static_cast<uint32_t>(width == 256 ? 0 : width), 1);
        put(group, entry + 4, 1, 2);
        put(group, entry + 6, 32, 2);
        put(group, entry + 8, static_cast<uint32_t>(bytes.size()), 4);
        put(group, entry + 12, i + 1, 2);
        // Data entries hold addresses as loaded, so the section-relative offset is shifted by
        // SectionRva.
        put(rsrc, dataEntries + i * 16, static_cast<uint32_t>(SectionRva + at), 4);
        put(rsrc, dataEntries + i * 16 + 4, static_cast<uint32_t>(bytes.size()), 4);
        // For the first image this pads from the end of the directories up to data; after that the
        // images sit back to back.
        rsrc.resize(at);
        rsrc += bytes;
        at = rsrc.size();
    }
    // The group's own data entry takes the last slot, index count, and its bytes follow all the
    // images.
    put(rsrc, dataEntries + count * 16, static_cast<uint32_t>(SectionRva + at), 4);
    put(rsrc, dataEntries + count * 16 + 4, static_cast<uint32_t>(group.size()), 4);
    rsrc.resize(at);
    rsrc += group;

    std::string file(SectionFile, '\0');
    file[0] = 'M';
    file[1] = 'Z';
    // The value at 0x3C points to the PE signature at 0x40, and the COFF header follows it at
    // 0x44.
    put(file, 0x3C, 0x40, 4);
    file.replace(0x40, 4, std::string("PE\0\0", 4));
    const size_t coff = 0x44;
    put(file, coff, 0x14C, 2);
    put(file, coff + 2, 1, 2);
    put(file, coff + 16, 224, 2);
    const size_t optional = coff + 20;
    put(file, optional, 0x10B, 2);
    // Sixteen data directories are declared; the third one, resources, points at the section and
    // gives its size.
    put(file, optional + 92, 16, 4);
    put(file, optional + 96 + 16, SectionRva, 4);
    put(file, optional + 96 + 20, static_cast<uint32_t>(rsrc.size()), 4);
    // The section header follows the 224-byte optional header whose size was written at coff+16.
    // It ends at 0x160, inside the 0x200 header block.
    const size_t section = optional + 224;
    file.replace(section, 5, ".rsrc");
    put(file, section + 8, static_cast<uint32_t>(rsrc.size()), 4);
    put(file, section + 12, SectionRva, 4);
    put(file, section + 16, static_cast<uint32_t>(rsrc.size()), 4);
    put(file, section + 20, SectionFile, 4);
    // The section's raw data starts at SectionFile, which is exactly where the header block ends.
    return file + rsrc;
}

} // namespace tw::test
