/*
 * Tests writeRegFile and parseRegFile on UTF-16 .reg files. The main test writes keys holding many
 * value forms, awkward names and an empty key, and expects parsing to give back an equal list. The
 * others check the escaped form of a line break in a value name, and that files with the wrong
 * header, a value outside any key, or bad hex are refused.
 */
#include "common/registry/regfile.h"

#include <gtest/gtest.h>

#include "common/base/text.h"

namespace tw {
namespace {

// Encodes each UTF-16 unit low byte first and adds a two-byte zero terminator, giving string value
// data as stored in a value.
std::vector<uint8_t> text(std::u16string_view units)
{
    std::vector<uint8_t> data;
    for (const char16_t unit : units) {
        data.push_back(static_cast<uint8_t>(unit & 0xff));
        data.push_back(static_cast<uint8_t>(unit >> 8));
    }
    data.push_back(0);
    data.push_back(0);
    return data;
}

TEST(RegFile, EveryValueFormReadsBackAsWritten)
{
    std::vector<uint8_t> longBinary(100);
    for (size_t i = 0; i < longBinary.size(); ++i)
        longBinary[i] = static_cast<uint8_t>(i * 7);
    const std::vector<RegFileKey> keys = {
        {"HKEY_CURRENT_USER\\SOFTWARE\\A \"quoted\" key", {
            {"", 1, text(u"C:\\Tools\\app.exe /s")},
            {"na\"me\\x", 1, text(u"caf\u00e9 \"q\"")},
            {"dw", 4, {0x78, 0x56, 0x34, 0x12}},
            {"bin", 3, longBinary},
            {"expand", 2, text(u"%SystemRoot%\\x")},
            {"multi line", 1, text(u"a\r\nb")},
            {"name on\ntwo lines\r", 1, text(u"x")},
            {"back\\nslash", 3, {1}},
            {"odd", 1, {0x41}},
        }},
        {"HKEY_CLASSES_ROOT\\.abc", {}},
    };
    const std::string bytes = writeRegFile(keys);
    ASSERT_GE(bytes.size(), 2u);
    // The output begins with the UTF-16 little-endian byte order mark.
    EXPECT_EQ(bytes.substr(0, 2), "\xff\xfe");
    const auto parsed = parseRegFile(bytes);
    ASSERT_TRUE(parsed) << parsed.error();
    EXPECT_EQ(*parsed, keys);
}

// A value name with a line break stays on its line, written as Wine's regedit
// writes it ("\n"), so that a backup holding one can still be read.
TEST(RegFile, LineBreaksInNamesAreEscaped)
{
    const std::vector<RegFileKey> keys = {{"HKEY_CURRENT_USER\\X", {{"a\nb", 3, {}}}}};
    const std::string bytes = writeRegFile(keys);
    std::u16string units;
    // Skips the two-byte mark and rebuilds each unit from its little-endian byte pair.
    for (size_t i = 2; i + 1 < bytes.size(); i += 2)
        units.push_back(static_cast<char16_t>(static_cast<uint8_t>(bytes[i]) | (static_cast<uint8_t>(bytes[i + 1]) << 8)));
    EXPECT_NE(toUtf8(units).find("\r\n\"a\\nb\"=hex:\r\n"), std::string::npos) << toUtf8(units);
    const auto parsed = parseRegFile(bytes);
    ASSERT_TRUE(parsed) << parsed.error();
    EXPECT_EQ(*parsed, keys);
}

TEST(RegFile, BadFilesAreRefusedWithTheirLine)
{
    // A REGEDIT4 header is not accepted.
    EXPECT_FALSE(parseRegFile("REGEDIT4\r\n"));
    // Builds UTF-16 little-endian text with the byte order mark and no terminator.
    const auto utf16 = [](std::string_view body) {
        std::string bytes = "\xff\xfe";
        for (const char16_t unit : toUtf16(body)) {
            bytes += static_cast<char>(unit & 0xff);
            bytes += static_cast<char>(unit >> 8);
        }
        return bytes;
    };
    // A value line with no key header before it fails, and the error names its line, 3.
    const auto bad = parseRegFile(utf16("Windows Registry Editor Version 5.00\r\n\r\n\"x\"=\"y\"\r\n"));
    ASSERT_FALSE(bad);
    EXPECT_NE(bad.error().find("line 3"), std::string::npos);
    // hex: followed by non-hex characters is refused.
    EXPECT_FALSE(parseRegFile(utf16("Windows Registry Editor Version 5.00\r\n[K]\r\n\"x\"=hex:zz\r\n")));
}

} // namespace
} // namespace tw
