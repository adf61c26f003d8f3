/*
 * Reads and writes Windows shortcut files. ParseShellLink walks the file's sections in order
 * (header, ID list, LinkInfo, counted texts, extra data blocks) through the bounds-checked Bytes
 * window, advancing one running offset, and then picks a single target from the paths those
 * sections yield. SerializeShellLink writes the same layout the other way round: for a drive path
 * it builds an ID list and a LinkInfo from the target, then UTF-16 texts and a terminal block.
 * ANSI texts pass through the Windows-1252 helpers in both directions. Every parse failure comes
 * back as a Result failure carrying a message.
 */
#include "common/shell/shelllink.h"

#include <array>
#include <cctype>
#include <optional>
#include <vector>

#include "common/base/text.h"
#include "common/base/winpath.h"
#include "common/fs/filesystem.h" // FileAttribute and DriveType values

namespace tw {
namespace {

// --- format constants ---

constexpr uint32_t HeaderSize = 0x4C;
// Compared with bytes 4..19 of a file when reading, and written there when writing; the first
// header field must also equal HeaderSize.
constexpr std::array<uint8_t, 16> LinkClsid = {0x01, 0x14, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00,
                                               0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46};
// Matched at offset 4 of the first ID list item when reading, and written there by idListOf.
constexpr std::array<uint8_t, 16> MyComputerGuid = {0xE0, 0x4F, 0xD0, 0x20, 0xEA, 0x3A, 0x69, 0x10,
                                                    0xA2, 0xD8, 0x08, 0x00, 0x2B, 0x30, 0x30, 0x9D};

namespace LinkFlag {
// Bits of the header flags at offset 0x14. Each Has* bit marks a section that is present; the
// sections are read in the order of these bits.
constexpr uint32_t HasLinkTargetIDList = 0x1;
constexpr uint32_t HasLinkInfo = 0x2;
constexpr uint32_t HasName = 0x4;
constexpr uint32_t HasRelativePath = 0x8;
constexpr uint32_t HasWorkingDir = 0x10;
constexpr uint32_t HasArguments = 0x20;
constexpr uint32_t HasIconLocation = 0x40;
constexpr uint32_t IsUnicode = 0x80;
// When set, LinkInfo is still parsed and checked, but its path is not used as the target.
constexpr uint32_t ForceNoLinkInfo = 0x100;
constexpr uint32_t HasExpString = 0x200;
// Makes the environment block's path win over the LinkInfo path and the ID list path.
constexpr uint32_t PreferEnvironmentPath = 0x2000000;
} // namespace LinkFlag

// LinkInfo flag bits. When both are set, the local path is used and the network link is ignored.
constexpr uint32_t VolumeIDAndLocalBasePath = 0x1;
constexpr uint32_t CommonNetworkRelativeLinkAndPathSuffix = 0x2;
constexpr uint32_t EnvironmentVariableBlock = 0xA0000001;
constexpr uint32_t ExtensionBlockSignature = 0xBEEF0004;

// --- Windows-1252, the code page of ANSI texts ---

// Code points of bytes 0x80..0x9F; 0 where the code page has no character.
constexpr std::array<char16_t, 32> Cp1252High = {
    0x20AC, 0, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0, 0x017D, 0,
    0, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0, 0x017E, 0x0178};

// Bytes below 0x80 and from 0xA0 up keep their value as the code point, so 0x41 becomes U+0041 and
// 0xE9 becomes U+00E9. Bytes 0x80..0x9F take the table entry, or keep their own value where the
// entry is 0.
std::string ansiToUtf8(std::string_view bytes)
{
    // Each byte yields exactly one UTF-16 unit.
    std::u16string wide;
    wide.reserve(bytes.size());
    for (const char c : bytes) {
        const auto b = static_cast<uint8_t>(c);
        if (b >= 0x80 && b < 0xA0)
            wide.push_back(Cp1252High[b - 0x80] != 0 ? Cp1252High[b - 0x80] : char16_t(b));
        else
            wide.push_back(char16_t(b));
    }
    return toUtf8(wide);
}

// The ANSI form of a text: characters outside Windows-1252 become '?'.
std::string utf8ToAnsi(std::string_view text)
{
    std::string out;
    for (const char16_t unit : toUtf16(text)) {
        if (unit < 0x80 || (unit >= 0xA0 && unit <= 0xFF)) {
            out.push_back(static_cast<char>(unit));
            continue;
        }
        // The unit != 0 test keeps the table's empty entries from matching a NUL unit.
        char mapped = '?';
        for (size_t i = 0; i < Cp1252High.size(); ++i)
            if (Cp1252High[i] == unit && unit != 0)
                mapped = static_cast<char>(0x80 + i);
        out.push_back(mapped);
    }
    return out;
}

// Decides whether linkInfoOf adds Unicode offsets and paths. An empty text counts as ASCII.
bool isAscii(std::string_view text)
{
    for (const char c : text)
        if (static_cast<uint8_t>(c) >= 0x80)
            return false;
    return true;
}

// --- bounded reading ---

// A window on the file's bytes; every read is checked against its end.
class Bytes {
public:
    // Holds only a view: the data must outlive this window and every window sub() makes from it.
    explicit Bytes(std::string_view data) : m_data(data) {}

    size_t size() const { return m_data.size(); }
    // Checks offset first, then compares count with the remaining length, so offset + count is
    // never computed and cannot wrap. With 10 bytes: has(8,2) is true, has(8,3) is false,
    // has(10,0) is true and has(11,0) is false.
    bool has(size_t offset, size_t count) const { return offset <= m_data.size() && count <= m_data.size() - offset; }

    std::optional<uint16_t> u16(size_t offset) const
    {
        if (!has(offset, 2))
            return std::nullopt;
        // Little-endian, like every integer in the format.
        return static_cast<uint16_t>(byte(offset) | (byte(offset + 1) << 8));
    }
    std::optional<uint32_t> u32(size_t offset) const
    {
        if (!has(offset, 4))
            return std::nullopt;
        return static_cast<uint32_t>(byte(offset)) | (static_cast<uint32_t>(byte(offset + 1)) << 8)
            | (static_cast<uint32_t>(byte(offset + 2)) << 16) | (static_cast<uint32_t>(byte(offset + 3)) << 24);
    }
    // The returned window's offsets start again at 0, so nested structures are read with offsets
    // relative to their own start.
    std::optional<Bytes> sub(size_t offset, size_t count) const
    {
        if (!has(offset, count))
            return std::nullopt;
        return Bytes(m_data.substr(offset, count));
    }
    // Unchecked: std::string_view::substr clamps count but throws if offset exceeds the size.
    // Callers check the range first.
    std::string_view view(size_t offset, size_t count) const { return m_data.substr(offset, count); }

    // A NUL-terminated ANSI text starting at offset; nullopt without a terminator.
    std::optional<std::string> ansiZ(size_t offset) const
    {
        // An offset sitting on a NUL gives an empty text, not nullopt.
        if (offset >= m_data.size())
            return std::nullopt;
        const size_t end = m_data.find('\0', offset);
        if (end == std::string_view::npos)
            return std::nullopt;
        return ansiToUtf8(m_data.substr(offset, end - offset));
    }
    // A NUL-terminated UTF-16LE text starting at offset; nullopt without a terminator.
    std::optional<std::string> wideZ(size_t offset) const
    {
        std::u16string wide;
        // Steps two bytes at a time until a zero unit; running off the window's end before one is
        // found gives nullopt.
        for (size_t at = offset;; at += 2) {
            const std::optional<uint16_t> unit = u16(at);
            if (!unit)
                return std::nullopt;
            if (*unit == 0)
                break;
            wide.push_back(static_cast<char16_t>(*unit));
        }
        return toUtf8(wide);
    }
    // count UTF-16LE units starting at offset.
    std::optional<std::string> wide(size_t offset, size_t count) const
    {
        // The first test keeps count * 2 from overflowing before has() is asked.
        if (count > m_data.size() / 2 || !has(offset, count * 2))
            return std::nullopt;
        std::u16string text(count, u'\0');
        for (size_t i = 0; i < count; ++i)
            text[i] = static_cast<char16_t>(*u16(offset + 2 * i));
        return toUtf8(text);
    }

private:
    uint32_t byte(size_t offset) const { return static_cast<uint8_t>(m_data[offset]); }
    std::string_view m_data;
};

// Gives every structural failure the same message prefix.
Result<ShellLink> malformed(const std::string& what)
{
    return Result<ShellLink>::failure("not a valid shortcut file: " + what);
}

// --- the ID list ---

// The file-system path of an ID list: My Computer, a drive, then folder and file
// items. nullopt for any other list (a virtual folder, an unknown item).
std::optional<std::string> idListPath(const std::vector<Bytes>& items)
{
    // Each item's bytes include its own 2-byte size, so its type byte sits at offset 2. At least
    // the root item and a drive item are needed.
    if (items.size() < 2)
        return std::nullopt;
    const Bytes& root = items[0];
    // 20 bytes: the size, the type byte, the sort index and the 16-byte GUID.
    if (root.size() < 20)
        return std::nullopt;
    // The type byte 0x1F, a sort index byte, then the folder's GUID.
    if ((*root.u16(2) & 0xFF) != 0x1F || root.view(4, 16) != std::string_view(reinterpret_cast<const char*>(MyComputerGuid.data()), 16))
        return std::nullopt;

    const Bytes& drive = items[1];
    // The drive item's type byte, masked with 0x70, must equal 0x20. Its name at offset 3 is taken
    // as the start of the path.
    if (drive.size() < 4 || (static_cast<uint8_t>(drive.view(2, 1)[0]) & 0x70) != 0x20)
        return std::nullopt;
    std::optional<std::string> path = drive.ansiZ(3);
    if (!path || path->empty())
        return std::nullopt;

    // Every later item must have (type & 0x70) == 0x30; a single item of another kind makes the
    // whole path nullopt.
    for (size_t i = 2; i < items.size(); ++i) {
        const Bytes& item = items[i];
        if (item.size() < 0x0F)
            return std::nullopt;
        const auto type = static_cast<uint8_t>(item.view(2, 1)[0]);
        if ((type & 0x70) != 0x30)
            return std::nullopt;
        // The primary name: UTF-16 when the item says so, else ANSI.
        const bool wideName = (type & 0x04) != 0;
        std::optional<std::string> name = wideName ? item.wideZ(0x0E) : item.ansiZ(0x0E);
        if (!name)
            return std::nullopt;
        // The extension block follows the name. For a UTF-16 name it starts 0x0E + 2 × (units +
        // 1). For an ANSI name it starts just past the first NUL from 0x0E, which exists because
        // ansiZ succeeded. The result is rounded up to even: the ANSI name "DOCS" ends with a NUL
        // at 0x12, so the block starts at 0x13 and then 0x14.
        size_t blockAt = 0x0E + (wideName ? 2 * (toUtf16(*name).size() + 1) : 0);
        if (!wideName) {
            const size_t nul = item.view(0, item.size()).find('\0', 0x0E);
            blockAt = nul + 1;
        }
        if (blockAt % 2 != 0)
            ++blockAt;
        // The long name of a 0xBEEF0004 extension block, when the item has one.
        const std::optional<uint16_t> blockSize = item.u16(blockAt);
        const std::optional<uint16_t> version = item.u16(blockAt + 2);
        const std::optional<uint32_t> signature = item.u32(blockAt + 4);
        // Needs version 3 or later. A block that does not fit inside the item is ignored, and the
        // short name stays.
        if (blockSize && version && signature && *signature == ExtensionBlockSignature && *version >= 3) {
            if (std::optional<Bytes> block = item.sub(blockAt, *blockSize)) {
                // Long-name offset inside the block: 18, plus 18 from version 7, plus 2, plus 4
                // from version 9, plus 4 from version 8. Version 3 gives 20, which is where
                // idListOf writes it; version 9 gives 46.
                size_t nameAt = 18;
                if (*version >= 7)
                    nameAt += 18;
                nameAt += 2;
                if (*version >= 9)
                    nameAt += 4;
                if (*version >= 8)
                    nameAt += 4;
                if (std::optional<std::string> longName = block->wideZ(nameAt); longName && !longName->empty())
                    name = std::move(longName);
            }
        }
        // An item without a name makes the whole path unusable.
        if (name->empty())
            return std::nullopt;
        path = IncludeTrailingBackslash(*path) + *name;
    }
    return path;
}

// --- LinkInfo ---

struct LinkInfoPaths {
    // Left unset when LinkInfo has neither a local path nor a network link, so the target then
    // comes from another source.
    std::optional<std::string> local;
};

// The caller has already checked that info holds at least 0x1C bytes, which covers the reads from
// 4 to 0x18.
Result<LinkInfoPaths> parseLinkInfo(const Bytes& info)
{
    using R = Result<LinkInfoPaths>;
    const uint32_t headerSize = *info.u32(4);
    const std::optional<uint32_t> flags = info.u32(8);
    const std::optional<uint32_t> localBaseOffset = info.u32(0x10);
    const std::optional<uint32_t> networkOffset = info.u32(0x14);
    const std::optional<uint32_t> suffixOffset = info.u32(0x18);
    // The header size may not be below 0x1C or beyond the structure; all offsets count from the
    // start of info.
    if (headerSize < 0x1C || headerSize > info.size() || !flags || !localBaseOffset || !networkOffset || !suffixOffset)
        return R::failure("not a valid shortcut file: the link information header is cut short");

    std::optional<uint32_t> localBaseOffsetUnicode;
    std::optional<uint32_t> suffixOffsetUnicode;
    // The Unicode offsets exist only in a header of 0x24 bytes or more, which is the size
    // linkInfoOf writes for non-ASCII paths.
    if (headerSize >= 0x24) {
        localBaseOffsetUnicode = info.u32(0x1C);
        suffixOffsetUnicode = info.u32(0x20);
    }

    // A nonzero Unicode offset wins. When both offsets are 0, the suffix is empty rather than
    // missing.
    std::optional<std::string> suffix;
    if (suffixOffsetUnicode && *suffixOffsetUnicode != 0)
        suffix = info.wideZ(*suffixOffsetUnicode);
    else if (*suffixOffset != 0)
        suffix = info.ansiZ(*suffixOffset);
    else
        suffix = std::string();
    if (!suffix)
        return R::failure("not a valid shortcut file: the common path suffix lies outside the link information");

    LinkInfoPaths paths;
    if (*flags & VolumeIDAndLocalBasePath) {
        std::optional<std::string> base;
        if (localBaseOffsetUnicode && *localBaseOffsetUnicode != 0)
            base = info.wideZ(*localBaseOffsetUnicode);
        else
            base = info.ansiZ(*localBaseOffset);
        if (!base)
            return R::failure("not a valid shortcut file: the local path lies outside the link information");
        // Base "C:\Docs" and suffix "a.txt" give "C:\Docs\a.txt". linkInfoOf writes the whole path
        // as the base with an empty suffix, so nothing is joined there.
        if (!base->empty() && !suffix->empty() && base->back() != '\\')
            *base += '\\';
        paths.local = *base + *suffix;
    } else if (*flags & CommonNetworkRelativeLinkAndPathSuffix) {
        // A network link shorter than 0x14 bytes cannot hold the offsets read below.
        const std::optional<uint32_t> size = info.u32(*networkOffset);
        if (!size || *size < 0x14)
            return R::failure("not a valid shortcut file: the network link is cut short");
        const std::optional<Bytes> network = info.sub(*networkOffset, *size);
        if (!network)
            return R::failure("not a valid shortcut file: the network link lies outside the link information");
        const uint32_t netNameOffset = *network->u32(8);
        std::optional<std::string> netName;
        // A name offset above 0x14 means the structure also has a Unicode name offset at 0x14, and
        // that one is used. If it is absent, netName stays empty and the parse fails.
        if (netNameOffset > 0x14) {
            const std::optional<uint32_t> unicodeOffset = network->u32(0x14);
            if (unicodeOffset)
                netName = network->wideZ(*unicodeOffset);
        } else {
            netName = network->ansiZ(netNameOffset);
        }
        if (!netName)
            return R::failure("not a valid shortcut file: the network name lies outside the network link");
        paths.local = suffix->empty() ? *netName : *netName + "\\" + *suffix;
    }
    return paths;
}

} // namespace

// The header fields are read without checks because the size was checked against 0x4C just before.
Result<ShellLink> ParseShellLink(std::string_view data)
{
    const Bytes bytes(data);
    if (bytes.size() < HeaderSize || *bytes.u32(0) != HeaderSize
        || bytes.view(4, 16) != std::string_view(reinterpret_cast<const char*>(LinkClsid.data()), 16))
        return Result<ShellLink>::failure("not a shortcut file");

    ShellLink link;
    const uint32_t flags = *bytes.u32(0x14);
    link.iconIndex = static_cast<int32_t>(*bytes.u32(0x38));
    const uint32_t show = *bytes.u32(0x3C);
    // Any other value, including Minimized, becomes Normal.
    link.showCommand = (show == ShowCommand::Maximized || show == ShowCommand::MinNoActive) ? show : ShowCommand::Normal;
    link.hotKey = *bytes.u16(0x40);
    // The running offset. Each present section moves it past itself, so the sections must be read
    // in file order.
    size_t at = HeaderSize;

    std::optional<std::string> idPath;
    // The list is a 2-byte size, then items, each starting with its own 2-byte size; an item size
    // of 0 ends the list. A list that yields no path does not fail the parse.
    if (flags & LinkFlag::HasLinkTargetIDList) {
        const std::optional<uint16_t> listSize = bytes.u16(at);
        if (!listSize)
            return malformed("the item list is cut short");
        const std::optional<Bytes> list = bytes.sub(at + 2, *listSize);
        if (!list)
            return malformed("the item list runs past the end of the file");
        std::vector<Bytes> items;
        size_t itemAt = 0;
        for (;;) {
            const std::optional<uint16_t> itemSize = list->u16(itemAt);
            if (!itemSize)
                return malformed("the item list has no terminator");
            if (*itemSize == 0)
                break;
            std::optional<Bytes> item = list->sub(itemAt, *itemSize);
            // An item needs at least 3 bytes: its size field and its type byte.
            if (*itemSize < 3 || !item)
                return malformed("an item of the item list has a wrong size");
            items.push_back(*item);
            itemAt += *itemSize;
        }
        idPath = idListPath(items);
        // Moves past the declared list size, whatever position the terminator was found at.
        at += 2 + *listSize;
    }

    std::optional<std::string> infoPath;
    if (flags & LinkFlag::HasLinkInfo) {
        // The LinkInfo size includes its own 4-byte size field.
        const std::optional<uint32_t> infoSize = bytes.u32(at);
        if (!infoSize || *infoSize < 0x1C)
            return malformed("the link information is cut short");
        const std::optional<Bytes> info = bytes.sub(at, *infoSize);
        if (!info)
            return malformed("the link information runs past the end of the file");
        Result<LinkInfoPaths> paths = parseLinkInfo(*info);
        if (!paths)
            return Result<ShellLink>::failure(paths.error());
        if (!(flags & LinkFlag::ForceNoLinkInfo))
            infoPath = paths->local;
        at += *infoSize;
    }

    const bool unicode = (flags & LinkFlag::IsUnicode) != 0;
    // The count is in characters: UTF-16 units when IsUnicode is set, bytes otherwise. Both
    // branches move at past the text.
    const auto readString = [&](std::string& into) -> bool {
        const std::optional<uint16_t> count = bytes.u16(at);
        if (!count)
            return false;
        at += 2;
        if (unicode) {
            std::optional<std::string> text = bytes.wide(at, *count);
            if (!text)
                return false;
            into = std::move(*text);
            at += 2 * size_t(*count);
        } else {
            if (!bytes.has(at, *count))
                return false;
            into = ansiToUtf8(bytes.view(at, *count));
            at += *count;
        }
        return true;
    };
    std::string relativePath;
    // Read in the fixed order of the flag bits; SerializeShellLink writes them in the same order.
    const std::pair<uint32_t, std::string*> strings[] = {
        {LinkFlag::HasName, &link.description},        {LinkFlag::HasRelativePath, &relativePath},
        {LinkFlag::HasWorkingDir, &link.workingFolder}, {LinkFlag::HasArguments, &link.arguments},
        {LinkFlag::HasIconLocation, &link.iconLocation}};
    for (const auto& [flag, into] : strings) {
        if ((flags & flag) && !readString(*into))
            return malformed("a text runs past the end of the file");
        // Wine counts a terminating NUL into its texts: a text ends at its first NUL.
        if (const size_t nul = into->find('\0'); nul != std::string::npos)
            into->resize(nul);
    }

    // Blocks run until one whose size is below 4, which is the terminal block. Sizes 4 to 7 are
    // rejected.
    std::optional<std::string> environmentPath;
    for (;;) {
        const std::optional<uint32_t> blockSize = bytes.u32(at);
        if (!blockSize)
            return malformed("the extra data has no terminal block");
        if (*blockSize < 4)
            break;
        const std::optional<Bytes> block = bytes.sub(at, *blockSize);
        if (*blockSize < 8 || !block)
            return malformed("an extra data block has a wrong size");
        // 0x314 bytes are 8 + 260 + 520: the block header, the ANSI field and the UTF-16 field.
        // The UTF-16 text is read first, and the ANSI one is used if that is missing or empty.
        if (*block->u32(4) == EnvironmentVariableBlock && (flags & LinkFlag::HasExpString) && block->size() >= 0x314) {
            std::optional<std::string> wideTarget = block->wideZ(8 + 260);
            if (!wideTarget || wideTarget->empty())
                wideTarget = block->ansiZ(8);
            if (wideTarget && !wideTarget->empty())
                environmentPath = std::move(wideTarget);
        }
        at += *blockSize;
    }

    // The target: LinkInfo, else the ID list, else the environment path (first when
    // the file prefers it), else the relative path.
    if (environmentPath && (flags & LinkFlag::PreferEnvironmentPath))
        link.target = *environmentPath;
    else if (infoPath && !infoPath->empty())
        link.target = *infoPath;
    else if (idPath)
        link.target = *idPath;
    else if (environmentPath)
        link.target = *environmentPath;
    else
        link.target = relativePath;
    return link;
}

namespace {

// --- writing ---

void putU16(std::string& out, uint32_t value)
{
    // Only the low 16 bits are written, low byte first.
    out.push_back(static_cast<char>(value & 0xFF));
    out.push_back(static_cast<char>((value >> 8) & 0xFF));
}

void putU32(std::string& out, uint32_t value)
{
    putU16(out, value & 0xFFFF);
    putU16(out, value >> 16);
}

// Overwrites two bytes that are already written, for sizes known only once an item is finished.
void setU16(std::string& out, size_t at, uint32_t value)
{
    out[at] = static_cast<char>(value & 0xFF);
    out[at + 1] = static_cast<char>((value >> 8) & 0xFF);
}

void putWideZ(std::string& out, std::string_view text)
{
    for (const char16_t unit : toUtf16(text))
        putU16(out, unit);
    putU16(out, 0);
}

// A text as the format counts it: at most 65535 UTF-16 units, never ending in half
// a surrogate pair.
std::u16string countedText(std::string_view text)
{
    // The counts are 16-bit, so at most 65535 units. A cut that would leave a high surrogate last
    // drops it, giving 65534 units.
    std::u16string wide = toUtf16(text);
    if (wide.size() > 0xFFFF) {
        wide.resize(0xFFFF);
        if (wide.back() >= 0xD800 && wide.back() <= 0xDBFF)
            wide.pop_back();
    }
    return wide;
}

// Empty components are dropped: "\Docs\\a.txt" gives "Docs" and "a.txt". Setting start to size + 1
// after the last component ends the loop.
std::vector<std::string> pathComponents(std::string_view path)
{
    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find('\\', start);
        if (end == std::string_view::npos)
            end = path.size();
        if (end > start)
            parts.emplace_back(path.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

// An ID list of a drive path: My Computer, the drive, one item per component, the
// last one a file item, each with a version 3 extension block holding its long name.
std::string idListOf(std::string_view target)
{
    // Requires a drive path (isDrivePath), so target[0] is the letter and substr(2) starts at the
    // first backslash. The root item's 0x14 is 2 + 1 + 1 + 16 bytes.
    std::string list;
    putU16(list, 0x14);
    list.push_back(0x1F);
    list.push_back(0x50);
    list.append(reinterpret_cast<const char*>(MyComputerGuid.data()), MyComputerGuid.size());

    std::string drive = {static_cast<char>(std::toupper(static_cast<unsigned char>(target[0]))), ':', '\\'};
    drive.resize(22, '\0');
    // 0x19 is the size field, the type byte and the 22-byte padded drive text. (0x2F & 0x70) ==
    // 0x20, as idListPath expects.
    putU16(list, 0x19);
    list.push_back(0x2F);
    list += drive;

    const std::vector<std::string> parts = pathComponents(target.substr(2));
    for (size_t i = 0; i < parts.size(); ++i) {
        const bool last = i + 1 == parts.size();
        std::string item;
        putU16(item, 0);
        // (0x31 or 0x32) & 0x70 == 0x30, and bit 0x04 is clear, so idListPath reads the ANSI short
        // name at 0x0E, right after these 14 header bytes.
        item.push_back(last ? 0x32 : 0x31);
        item.push_back(0);
        putU32(item, 0);                 // size
        putU32(item, 0);                 // FAT date and time
        putU16(item, last ? 0 : FileAttribute::Directory);
        // Characters outside Windows-1252 become '?' here. The UTF-16 long name in the block keeps
        // them, and idListPath prefers it.
        item += utf8ToAnsi(parts[i]);
        item.push_back('\0');
        if (item.size() % 2 != 0)
            item.push_back('\0');
        const size_t blockAt = item.size();
        // The version 3 block header is 20 bytes, so the long name sits at offset 20, as
        // idListPath computes. For "Docs": the item header and "Docs" with its NUL take 19 bytes,
        // padded to 20. The block adds 20 bytes, the name 10 and the trailing offset 2. That makes
        // the block 32 bytes and the item 52.
        putU16(item, 0);                 // block size, set below
        putU16(item, 3);                 // version
        putU32(item, ExtensionBlockSignature);
        putU32(item, 0);                 // creation date and time
        putU32(item, 0);                 // access date and time
        putU16(item, 0x14);
        putU16(item, 0);                 // long-string size
        putWideZ(item, parts[i]);
        putU16(item, static_cast<uint32_t>(blockAt));
        setU16(item, blockAt, static_cast<uint32_t>(item.size() - blockAt));
        setU16(item, 0, static_cast<uint32_t>(item.size()));
        list += item;
    }
    putU16(list, 0);
    return list;
}

// LinkInfo with a fixed-drive volume and the local path (with a Unicode copy when
// the path is not plain ASCII).
std::string linkInfoOf(std::string_view target)
{
    // All offsets are relative to the start of the LinkInfo. The Unicode header adds two offsets,
    // which raises it from 0x1C to 0x24.
    const bool unicode = !isAscii(target);
    const uint32_t headerSize = unicode ? 0x24 : 0x1C;
    std::string volume;
    // 0x11 bytes: four 4-byte fields and an empty label, whose NUL lies at the label offset 0x10.
    putU32(volume, 0x11);
    putU32(volume, DriveType::Fixed);
    putU32(volume, 0);                   // serial number
    putU32(volume, 0x10);                // label offset
    volume.push_back('\0');              // empty label

    const std::string ansiPath = utf8ToAnsi(target) + '\0';
    const uint32_t volumeOffset = headerSize;
    const uint32_t baseOffset = volumeOffset + static_cast<uint32_t>(volume.size());
    const uint32_t suffixOffset = baseOffset + static_cast<uint32_t>(ansiPath.size());
    // The extra NUL is the empty ANSI suffix at suffixOffset. For "C:\a": the base is at 28 + 17 =
    // 45, the suffix at 50, and the total size is 51.
    std::string tail = volume + ansiPath + '\0';
    uint32_t baseOffsetUnicode = 0;
    uint32_t suffixOffsetUnicode = 0;
    if (unicode) {
        baseOffsetUnicode = headerSize + static_cast<uint32_t>(tail.size());
        putWideZ(tail, target);
        suffixOffsetUnicode = headerSize + static_cast<uint32_t>(tail.size());
        putU16(tail, 0);
    }

    std::string info;
    putU32(info, headerSize + static_cast<uint32_t>(tail.size()));
    putU32(info, headerSize);
    putU32(info, VolumeIDAndLocalBasePath);
    putU32(info, volumeOffset);
    putU32(info, baseOffset);
    putU32(info, 0);                     // no network link
    putU32(info, suffixOffset);
    if (unicode) {
        putU32(info, baseOffsetUnicode);
        putU32(info, suffixOffsetUnicode);
    }
    return info + tail;
}

// "C:" alone and "C:a" are excluded by the length and backslash tests.
bool isDrivePath(std::string_view path)
{
    return path.size() >= 3 && DriveLetter(path) != 0 && path[2] == '\\';
}

} // namespace

// Always writes IsUnicode. A drive path gets both an ID list and a LinkInfo; any other non-empty
// target is stored as the relative path. Empty texts are left out.
std::string SerializeShellLink(const ShellLink& link)
{
    const bool drivePath = isDrivePath(link.target);
    uint32_t flags = LinkFlag::IsUnicode;
    if (drivePath)
        flags |= LinkFlag::HasLinkTargetIDList | LinkFlag::HasLinkInfo;
    else if (!link.target.empty())
        flags |= LinkFlag::HasRelativePath;
    if (!link.description.empty())
        flags |= LinkFlag::HasName;
    if (!link.workingFolder.empty())
        flags |= LinkFlag::HasWorkingDir;
    if (!link.arguments.empty())
        flags |= LinkFlag::HasArguments;
    if (!link.iconLocation.empty())
        flags |= LinkFlag::HasIconLocation;

    std::string out;
    // The header fields add up to 4 + 16 + 4 + 4 + 24 + 4 + 4 + 4 + 2 + 10 = 0x4C bytes.
    putU32(out, HeaderSize);
    out.append(reinterpret_cast<const char*>(LinkClsid.data()), LinkClsid.size());
    putU32(out, flags);
    putU32(out, 0);                      // file attributes
    out.append(24, '\0');                // creation, access and write times: not set
    putU32(out, 0);                      // file size
    // Stored as raw bits; ParseShellLink casts them back to int32_t.
    putU32(out, static_cast<uint32_t>(link.iconIndex));
    putU32(out, link.showCommand);
    putU16(out, link.hotKey);
    out.append(10, '\0');                // reserved

    if (drivePath) {
        const std::string list = idListOf(link.target);
        putU16(out, static_cast<uint32_t>(list.size()));
        out += list;
        out += linkInfoOf(link.target);
    }

    const auto putString = [&out](std::string_view text) {
        const std::u16string wide = countedText(text);
        putU16(out, static_cast<uint32_t>(wide.size()));
        for (const char16_t unit : wide)
            putU16(out, unit);
    };
    if (flags & LinkFlag::HasName)
        putString(link.description);
    if (flags & LinkFlag::HasRelativePath)
        putString(link.target);
    if (flags & LinkFlag::HasWorkingDir)
        putString(link.workingFolder);
    if (flags & LinkFlag::HasArguments)
        putString(link.arguments);
    if (flags & LinkFlag::HasIconLocation)
        putString(link.iconLocation);
    // A size of 0 is below 4, which ends ParseShellLink's block loop.
    putU32(out, 0);                      // terminal block
    return out;
}

} // namespace tw
