#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// A start-up entry as the start-up manager lists it, the texts that name its
// sources, the split of a Run value's text into Path and Parameters, and the
// line format of the disabled-entry store.
namespace tw {

namespace StartupText {
inline constexpr std::string_view MachineHive = "HKLM";
inline constexpr std::string_view UserHive = "HKCU";
inline constexpr std::string_view AllUsers = "All users";
inline constexpr std::string_view CurrentUser = "Current user";
inline constexpr std::string_view RegistryKind = "key";
inline constexpr std::string_view ShortcutKind = "su";
} // namespace StartupText

// The five Run-type keys, relative to their hive, with the trailing backslash.
enum class RunKey { Run, RunOnce, RunOnceEx, RunServices, RunServicesOnce };
inline constexpr std::array<RunKey, 5> AllRunKeys = {RunKey::Run, RunKey::RunOnce, RunKey::RunOnceEx,
                                                     RunKey::RunServices, RunKey::RunServicesOnce};
std::string_view RunKeyPath(RunKey key);
// The same key in the 32-bit view of a 64-bit machine hive
// ("Software\Wow6432Node\Microsoft\Windows\CurrentVersion\Run\").
std::string_view RunKeyTwinPath(RunKey key);
// Which Run-type key a key path names, compared case-sensitively as written;
// twin is set to whether it is the 32-bit view's key.
std::optional<RunKey> RunKeyOf(std::string_view keyPath, bool* twin = nullptr);

enum class Hive { Machine, User };

// One row of the start-up list, fields in column order.
struct StartupEntry {
    std::string Name;
    std::string Path;
    std::string Parameters;
    std::string Section;
    std::string Source;  // "from": the key path or the start-up folder
    std::string Kind;    // "keyOrStartup": "key" or "su"
    bool active = true;
    // The program's icon as the bytes of an .ico file; "" for the default image.
    std::string icon;
    bool operator==(const StartupEntry&) const = default;
};

// Path and Parameters of a Run value's text.
struct CommandParts {
    std::string path;
    std::string parameters;
    bool operator==(const CommandParts&) const = default;
};
// Splits a value's text: a quoted program, else at the first "/", else at the
// first "-", else the whole text is the path. Parameters are trimmed, the path
// of an unquoted text is not.
CommandParts SplitCommandLine(std::string_view text);

// The value a disabled entry had, kept so that enabling writes it back as it was.
struct StoredValue {
    uint32_t type = 1;  // REG_SZ or REG_EXPAND_SZ
    std::string data;
    bool operator==(const StoredValue&) const = default;
};

// One line of a store file: Name<>"Path"<>Parameters, and after it, in lines
// this program writes, a tab, "<>", a tab, the value's type number, ":" and the
// value's data as it was. Lines without that tail (written by older versions)
// read as before and are written back in the quoted form.
struct StoreLine {
    std::string name;
    std::string path;
    std::string parameters;
    std::optional<StoredValue> value;
    bool operator==(const StoreLine&) const = default;
};
// The line without its tail: what identifies the entry.
std::string StoreLineKey(std::string_view name, std::string_view path, std::string_view parameters);
std::string FormatStoreLine(const StoreLine& line);
// Reads a line; a part that cannot be found stays empty, nothing fails.
StoreLine ParseStoreLine(std::string_view line);
// The identifying part of a stored line (the line less its tail).
std::string_view StoreLineKeyPart(std::string_view line);
// True when a store line reads back with exactly this Name, Path and Parameters:
// none holds a line break, and Name and Path hold no "<>" (which would be taken
// for the separator).
bool StoreLineHolds(std::string_view name, std::string_view path, std::string_view parameters);

// The store file name of a hive and Run-type key ("allRun.ini", "currRunServices.ini",
// "allWow6432NodeRun.ini" for the 32-bit view, "currRunServicesOnce.ini").
std::string StoreFileName(Hive hive, RunKey key, bool twin);

} // namespace tw
