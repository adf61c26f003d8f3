#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/base/result.h"

// Registry files as regedit exports them ("Windows Registry Editor Version
// 5.00", UTF-16LE with a byte-order mark, CR LF lines): keys as "[HKEY_...\path]"
// and values as "name"= or @= with a string, "dword:" or "hex:"/"hex(N):" form,
// long hex lines continued with a backslash. "wine regedit /s FILE" imports them.
namespace tw {

struct RegFileValue {
    std::string name;  // "" is the default value (@)
    uint32_t type = 0;
    // Raw data as the registry holds it (text types: UTF-16LE with the final NUL).
    std::vector<uint8_t> data;
    bool operator==(const RegFileValue&) const = default;
};

struct RegFileKey {
    std::string path;  // "HKEY_LOCAL_MACHINE\SOFTWARE\X"
    std::vector<RegFileValue> values;
    bool operator==(const RegFileKey&) const = default;
};

// The file's bytes: byte-order mark, header, one block per key in the given order.
std::string writeRegFile(const std::vector<RegFileKey>& keys);

// Reads a file of that format (UTF-16LE with its mark); the error names the line
// that could not be read.
Result<std::vector<RegFileKey>> parseRegFile(std::string_view bytes);

} // namespace tw
