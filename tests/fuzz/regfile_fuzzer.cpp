// Feeds arbitrary bytes to the registry backup file (regedit format) reader and
// writer. Input starting with the UTF-16LE byte-order mark is read as it is; any
// other input is taken as the UTF-8 text after the header line (so that the
// fuzzer's text mutations reach the reader's every branch).
// Besides not crashing: a file that reads, written again and read back, gives the
// same keys and values; and keys and values built from the bytes, as a backup
// before a deletion holds them, are written so that they read back equal.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "common/base/text.h"
#include "common/registry/regfile.h"

namespace {

// Shows a written file (UTF-16LE) as UTF-8 text.
[[noreturn]] void fail(const char* what, const std::string& file)
{
    std::u16string units;
    for (size_t i = 2; i + 1 < file.size(); i += 2)
        units.push_back(static_cast<char16_t>(static_cast<uint8_t>(file[i]) | (static_cast<uint8_t>(file[i + 1]) << 8)));
    std::fprintf(stderr, "regfile_fuzzer: %s\n--- written ---\n%s\n---\n", what, tw::toUtf8(units).c_str());
    std::abort();
}

std::string utf16File(std::string_view text)
{
    std::string bytes = "\xff\xfe";
    for (const char16_t unit : tw::toUtf16(text)) {
        bytes += static_cast<char>(unit & 0xff);
        bytes += static_cast<char>(unit >> 8);
    }
    return bytes;
}

// Reads the bytes in turn: small counts, texts up to a NUL, byte blocks.
class Bytes {
public:
    Bytes(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
    bool empty() const { return m_at >= m_size; }
    uint8_t byte() { return empty() ? 0 : m_data[m_at++]; }
    std::string text()
    {
        std::string out;
        while (!empty() && m_data[m_at] != 0)
            out += static_cast<char>(m_data[m_at++]);
        byte();
        return out;
    }
    std::vector<uint8_t> block(size_t length)
    {
        std::vector<uint8_t> out;
        while (out.size() < length && !empty())
            out.push_back(m_data[m_at++]);
        return out;
    }

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_at = 0;
};

// The value data a registry holds for text written by a program: UTF-16LE with a NUL.
std::vector<uint8_t> textData(std::string_view text)
{
    std::vector<uint8_t> data;
    for (const char16_t unit : tw::toUtf16(text)) {
        data.push_back(static_cast<uint8_t>(unit & 0xff));
        data.push_back(static_cast<uint8_t>(unit >> 8));
    }
    data.push_back(0);
    data.push_back(0);
    return data;
}

// Keys as the registry cleaner's backup holds them: a root and a key path, each
// value with a name and any type and data the registry may hold. Names are valid
// UTF-8 (the registry's names are Unicode). A key line has no escapes, so key
// paths with a line break are left out (see keyPathFits).
std::vector<tw::RegFileKey> backupKeys(Bytes& bytes)
{
    std::vector<tw::RegFileKey> keys;
    while (!bytes.empty() && keys.size() < 8) {
        std::string path = "HKEY_CURRENT_USER\\" + tw::toUtf8(tw::toUtf16(bytes.text()));
        tw::RegFileKey key{path, {}};
        const size_t count = bytes.byte() % 5;
        for (size_t i = 0; i < count && !bytes.empty(); ++i) {
            tw::RegFileValue value;
            value.name = tw::toUtf8(tw::toUtf16(bytes.text()));
            const uint8_t kind = bytes.byte();
            value.type = kind % 12;
            if (kind & 0x80)
                value.data = textData(bytes.text());
            else
                value.data = bytes.block(bytes.byte());
            key.values.push_back(std::move(value));
        }
        keys.push_back(std::move(key));
    }
    return keys;
}

bool keyPathFits(const std::string& path) { return path.find_first_of("\r\n") == std::string::npos; }

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::string file = input.starts_with("\xff\xfe")
        ? std::string(input)
        : utf16File("Windows Registry Editor Version 5.00\r\n" + std::string(input));
    const auto parsed = tw::parseRegFile(file);
    if (parsed) {
        const std::string written = tw::writeRegFile(*parsed);
        const auto again = tw::parseRegFile(written);
        if (!again)
            fail(("a file written from one that read does not read: " + again.error()).c_str(), written);
        if (*again != *parsed)
            fail("a file written from one that read reads back otherwise", written);
        if (tw::writeRegFile(*again) != written)
            fail("writing the same keys twice gives other bytes", written);
    }

    Bytes bytes(data, size);
    const std::vector<tw::RegFileKey> keys = backupKeys(bytes);
    for (const tw::RegFileKey& key : keys)
        if (!keyPathFits(key.path))
            return 0;
    const std::string written = tw::writeRegFile(keys);
    const auto read = tw::parseRegFile(written);
    if (!read)
        fail(("a backup does not read: " + read.error()).c_str(), written);
    if (*read != keys)
        fail("a backup reads back otherwise", written);
    return 0;
}
