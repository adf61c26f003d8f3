#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

// The registry cleaner's search: a walk of the classes root (one level) and of
// "\SOFTWARE" of the local machine and the current user (every level), examining
// each key for an empty file-extension key or a string value naming a missing
// file. It polls the shared Running flag at the start of each walk, before each
// subkey and at the start of each examination.
namespace tw {

class Environment;
enum class RegRoot;

// One row of the result list: caption, "Value", "Parameter", "Key" and the
// value's name (a cell no column shows).
struct RegistryFinding {
    std::string errorType;
    std::string value;
    std::string parameter;
    std::string key;
    std::string valueName;
};

inline constexpr std::string_view InvalidExtension = "Invalid extension";
inline constexpr std::string_view InvalidLinkToFile = "Invalid link to file";

// The name cut before its extension (the text from its last "." on); the name
// unchanged when it has none.
std::string StripExtension(std::string_view name);

// The file path a value text names, or nullopt when the text is no such path:
// "C:\Tools\app.exe /s" is tested as "C:\Tools\app.exe", "C:\Lib\icons.dll,3" as
// "C:\Lib\icons.dll".
std::optional<std::string> NormalizeValuePath(std::string_view text);

// The name the walk uses for the subkey listed at index: an empty name becomes
// the index written with at least four digits ("%.04d": 3 gives "0003").
std::string WalkName(std::string_view listed, size_t index);

// "HKCR", "HKLM", "HKCU" and back.
std::string_view RootAbbreviation(RegRoot root);
std::optional<RegRoot> RootFromAbbreviation(std::string_view text);

class RegistryScan {
public:
    using FindingSink = std::function<void(RegistryFinding)>;
    RegistryScan(Environment& env, const std::atomic<uint8_t>& running, FindingSink found);

    // The volume serial number of the drive's root; 0 when the drive is absent,
    // not ready or not a drive letter. Asked once per drive and scan.
    uint32_t DriveVolumeSerial(char letter);
    // Walks the subkeys of path (absolute, "" for the top of the classes root):
    // each one is examined, and walked in turn when descend is set. A link key is
    // not walked.
    void ScanKeyTree(RegRoot root, const std::string& path, bool descend);
    // Examines one key (its full path and its own name).
    void CheckKey(const std::string& path, const std::string& name, RegRoot root);

private:
    bool running() const { return m_running.load(std::memory_order_relaxed) != 0; }

    Environment& m_env;
    const std::atomic<uint8_t>& m_running;
    FindingSink m_found;
    std::array<std::optional<uint32_t>, 26> m_serials;
};

} // namespace tw
