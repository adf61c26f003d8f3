/*
 * Converts between lists of registry keys with their raw values and the text of a regedit export
 * file. writeRegFile builds the text key by key, picking for each value the first form that can
 * hold it (quoted text, then dword, then hex) and encodes the whole as UTF-16LE after a byte-order
 * mark. parseRegFile goes the other way: it decodes the units, checks the header, joins continued
 * hex lines and turns each line back into a RegFileValue. The text it reads is turned back into
 * the same bytes the writer started from, terminating NUL included.
 */
#include "common/registry/regfile.h"

#include <cstdio>

#include "common/base/text.h"

namespace tw {
namespace {

constexpr std::string_view Header = "Windows Registry Editor Version 5.00";
constexpr uint32_t TypeSz = 1;
constexpr uint32_t TypeBinary = 3;
constexpr uint32_t TypeDword = 4;
constexpr size_t HexLineWidth = 76;

// A name or text in quotes: backslash and quote escaped with a backslash, and the
// line breaks as \n and \r (as Wine's regedit writes them), so that a value name
// holding one stays on its line.
std::string quoted(std::string_view text)
{
    std::string out = "\"";
    for (const char c : text) {
        if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else {
            if (c == '\\' || c == '"')
                out += '\\';
            out += c;
        }
    }
    return out + "\"";
}

// A text value that the string form can hold: whole UTF-16 units ending in one
// NUL, no NUL or line break before it.
bool plainText(const RegFileValue& value, std::string& text)
{
    // Only REG_SZ with a whole number of UTF-16 units qualifies; anything else (odd length, other
    // types, REG_EXPAND_SZ) falls through to dword or hex in appendValue.
    if (value.type != TypeSz || value.data.size() < 2 || value.data.size() % 2 != 0)
        return false;
    std::u16string units;
    for (size_t i = 0; i + 1 < value.data.size(); i += 2)
        units.push_back(static_cast<char16_t>(value.data[i] | (value.data[i + 1] << 8)));
    // The string form always gets its NUL added back by textData on reading, so a value lacking
    // the final NUL could not come back the same and must go as hex.
    if (units.back() != u'\0')
        return false;
    units.pop_back();
    for (const char16_t unit : units)
        if (unit == u'\0' || unit == u'\r' || unit == u'\n')
            return false;
    text = toUtf8(units);
    return toUtf16(text) == units;  // unpaired surrogates go as hex
}

void appendValue(std::string& out, const RegFileValue& value)
{
    std::string line = value.name.empty() ? "@=" : quoted(value.name) + "=";
    std::string text;
    if (plainText(value, text)) {
        out += line + quoted(text) + "\r\n";
        return;
    }
    if (value.type == TypeDword && value.data.size() == 4) {
        char digits[9];
        // Bytes are little-endian: data {0x78,0x56,0x34,0x12} prints "12345678". The top byte is
        // widened to uint32_t because 0xff shifted by 24 as a promoted int would not fit.
        std::snprintf(digits, sizeof digits, "%08x",
            value.data[0] | (value.data[1] << 8) | (value.data[2] << 16) | (static_cast<uint32_t>(value.data[3]) << 24));
        out += line + "dword:" + digits + "\r\n";
        return;
    }
    if (value.type == TypeBinary) {
        line += "hex:";
    } else {
        char type[16];
        // The type is written in hex, as the parser reads it: type 2 gives "hex(2):", type 11
        // gives "hex(b):".
        std::snprintf(type, sizeof type, "hex(%x):", value.type);
        line += type;
    }
    for (size_t i = 0; i < value.data.size(); ++i) {
        char byte[4];
        std::snprintf(byte, sizeof byte, "%02x", value.data[i]);
        line += byte;
        if (i + 1 < value.data.size()) {
            line += ',';
            // The break only comes after a comma and never after the last byte, so no line ends in
            // a bare byte; the next line starts with two spaces, which the parser's trim removes
            // when it joins the lines.
            if (line.size() >= HexLineWidth) {
                out += line + "\\\r\n";
                line = "  ";
            }
        }
    }
    out += line + "\r\n";
}

// Reads a quoted text from pos (at the opening quote); pos ends after the closing one.
// "\n" and "\r" are line breaks; a backslash before any other character keeps it.
bool readQuoted(std::string_view line, size_t& pos, std::string& text)
{
    if (pos >= line.size() || line[pos] != '"')
        return false;
    text.clear();
    for (++pos; pos < line.size(); ++pos) {
        // A backslash as the very last character is not an escape; it is kept as text, and the
        // missing closing quote then makes the read fail.
        if (line[pos] == '\\' && pos + 1 < line.size()) {
            const char escaped = line[++pos];
            text += escaped == 'n' ? '\n' : escaped == 'r' ? '\r' : escaped;
        } else if (line[pos] == '"') {
            ++pos;
            return true;
        } else {
            text += line[pos];
        }
    }
    return false;
}

// Reads pairs of hex digits separated by any run of spaces and commas; an empty or all-separator
// text gives no bytes and succeeds, and a lone trailing digit fails.
bool readHexBytes(std::string_view text, std::vector<uint8_t>& bytes)
{
    bytes.clear();
    size_t pos = 0;
    while (pos < text.size()) {
        while (pos < text.size() && (text[pos] == ' ' || text[pos] == ','))
            ++pos;
        if (pos >= text.size())
            break;
        if (pos + 1 >= text.size())
            return false;
        const int high = hexDigitValue(text[pos]);
        const int low = hexDigitValue(text[pos + 1]);
        if (high < 0 || low < 0)
            return false;
        bytes.push_back(static_cast<uint8_t>(high * 16 + low));
        pos += 2;
    }
    return true;
}

// Inverse of plainText: UTF-16LE units of the text plus a two-byte terminating NUL, so "A" becomes
// {0x41,0,0,0}.
std::vector<uint8_t> textData(std::string_view text)
{
    std::vector<uint8_t> data;
    for (const char16_t unit : toUtf16(text)) {
        data.push_back(static_cast<uint8_t>(unit & 0xff));
        data.push_back(static_cast<uint8_t>(unit >> 8));
    }
    data.push_back(0);
    data.push_back(0);
    return data;
}

} // namespace

std::string writeRegFile(const std::vector<RegFileKey>& keys)
{
    // The blank line after the header and the one after each key block follow regedit's layout;
    // the parser skips empty lines, so it does not depend on them.
    std::string text = std::string(Header) + "\r\n\r\n";
    for (const RegFileKey& key : keys) {
        text += "[" + key.path + "]\r\n";
        for (const RegFileValue& value : key.values)
            appendValue(text, value);
        text += "\r\n";
    }
    // The text is built in UTF-8 and only then encoded, with FF FE as the little-endian byte-order
    // mark.
    std::string bytes = "\xff\xfe";
    for (const char16_t unit : toUtf16(text)) {
        bytes += static_cast<char>(unit & 0xff);
        bytes += static_cast<char>(unit >> 8);
    }
    return bytes;
}

Result<std::vector<RegFileKey>> parseRegFile(std::string_view bytes)
{
    using R = Result<std::vector<RegFileKey>>;
    // An odd byte count cannot be whole UTF-16 units, so it is rejected along with a missing mark.
    if (bytes.size() < 2 || bytes.size() % 2 != 0 || static_cast<uint8_t>(bytes[0]) != 0xff
        || static_cast<uint8_t>(bytes[1]) != 0xfe)
        return R::failure("not a UTF-16 registry file (no byte-order mark)");
    std::u16string units;
    for (size_t i = 2; i + 1 < bytes.size(); i += 2)
        units.push_back(static_cast<char16_t>(static_cast<uint8_t>(bytes[i]) | (static_cast<uint8_t>(bytes[i + 1]) << 8)));
    const std::vector<std::string> lines = splitLines(toUtf8(units));
    if (lines.empty() || lines[0] != Header)
        return R::failure("line 1: not \"" + std::string(Header) + "\"");

    std::vector<RegFileKey> keys;
    for (size_t n = 1; n < lines.size(); ++n) {
        std::string line = lines[n];
        // Line numbers are 1-based and computed before continuation lines are joined, so an error
        // in a continued value names its first line.
        const std::string where = "line " + std::to_string(n + 1) + ": ";
        if (line.empty())
            continue;
        if (line.front() == '[') {
            if (line.back() != ']')
                return R::failure(where + "a key without its closing \"]\"");
            keys.push_back({line.substr(1, line.size() - 2), {}});
            continue;
        }
        if (keys.empty())
            return R::failure(where + "a value before the first key");
        // Each trailing backslash is dropped and the next line, trimmed, appended; n advances so
        // the joined lines are not read again.
        while (!line.empty() && line.back() == '\\' && n + 1 < lines.size())
            line = line.substr(0, line.size() - 1) + std::string(trim(lines[++n]));
        RegFileValue value;
        size_t pos = 0;
        // "@" leaves the name empty, which is how the default value is stored.
        if (line[0] == '@') {
            pos = 1;
        } else if (!readQuoted(line, pos, value.name)) {
            return R::failure(where + "a value name without its closing quote");
        }
        if (pos >= line.size() || line[pos] != '=')
            return R::failure(where + "no \"=\" after the value name");
        const std::string_view data = std::string_view(line).substr(pos + 1);
        if (!data.empty() && data[0] == '"') {
            size_t at = pos + 1;
            std::string text;
            // The closing quote must end the line; trailing text after it is refused.
            if (!readQuoted(line, at, text) || at != line.size())
                return R::failure(where + "a text without its closing quote");
            value.type = TypeSz;
            value.data = textData(text);
        } else if (data.starts_with("dword:") && data.size() == 14) {
            std::vector<uint8_t> big;
            if (!readHexBytes(std::string(data.substr(6, 2)) + "," + std::string(data.substr(8, 2)) + ","
                        + std::string(data.substr(10, 2)) + "," + std::string(data.substr(12, 2)), big)
                || big.size() != 4)
                return R::failure(where + "a dword that is not eight hex digits");
            value.type = TypeDword;
            value.data = {big[3], big[2], big[1], big[0]};
        } else if (data.starts_with("hex:")) {
            value.type = TypeBinary;
            if (!readHexBytes(data.substr(4), value.data))
                return R::failure(where + "bad hex bytes");
        } else if (data.starts_with("hex(")) {
            const size_t close = data.find("):");
            int64_t type = 0;
            if (close == std::string_view::npos)
                return R::failure(where + "bad hex type");
            type = 0;
            for (const char c : data.substr(4, close - 4)) {
                const int digit = hexDigitValue(c);
                // Checking before the shift keeps the type within 32 bits: at most 0xfffffff times
                // 16 plus 15 is 0xffffffff.
                if (digit < 0 || type > 0xfffffff)
                    return R::failure(where + "bad hex type");
                type = type * 16 + digit;
            }
            value.type = static_cast<uint32_t>(type);
            // close == 4 means nothing stood between the parentheses, as in "hex():".
            if (close == 4 || !readHexBytes(data.substr(close + 2), value.data))
                return R::failure(where + "bad hex bytes");
        } else {
            return R::failure(where + "a value form that is not understood");
        }
        keys.back().values.push_back(std::move(value));
    }
    return keys;
}

} // namespace tw
