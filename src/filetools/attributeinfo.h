#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "filetools/localtime.h"

// The info dialog of the attribute manager without its window: one item's
// location, size, attributes and time stamps.
namespace tw {

class Environment;

class AttributeInfo {
public:
    // The dialog for an item's full Windows path and its size in bytes.
    AttributeInfo(Environment& env, std::string path, uint64_t size);

    // FormShow: fills the fields from the item.
    void FormShow();

    const std::string& sEdit1() const { return m_location; }
    // "Size:": SizeText of a file's size; empty for a folder or a missing item.
    const std::string& sLabel3() const { return m_size; }
    bool readOnly = false;
    bool archive = false;
    bool system = false;
    bool hidden = false;
    // Created, Modified, Accessed as local moments (even seconds); nullopt keeps
    // the label's "0".
    std::optional<LocalDateTime> sLabel7;
    std::optional<LocalDateTime> sLabel8;
    std::optional<LocalDateTime> sLabel9;

private:
    Environment& m_env;
    std::string m_path;
    uint64_t m_bytes;
    std::string m_location;
    std::string m_size;
};

} // namespace tw
