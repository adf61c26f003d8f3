#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "common/base/result.h"
#include "startup/startupentry.h"

// The sources of start-up entries (the Run-type keys and the two start-up
// folders), the disabled-entry store under the program folder, and the
// operations on one entry: list, disable, enable, delete.
//
// The 32-bit view: on a 64-bit prefix (one whose machine hive holds
// "Software\Wow6432Node") 32-bit programs register under the Wow6432Node twin of
// each machine Run-type key. Those rows show Section "HKLM" and the twin's path
// as their Source, and disable, enable and delete act on the twin, with store
// files of their own ("allWow6432NodeRun.ini", ...) next to the nine.
//
// The current user's RunServicesOnce key has a store file of its own as well
// ("currRunServicesOnce.ini", made on its first disable), so that its entries can
// be disabled and enabled like every other Run-type value.
namespace tw {

class Environment;

class StartupSources {
public:
    using Sink = std::function<void(StartupEntry&&)>;

    StartupSources(Environment& env, std::string programFolder);

    // Runs the config folder set-up, then creates each of the nine store files
    // that is missing, empty.
    void EnsureStoreFiles();
    // True on a 64-bit prefix: the machine Run-type keys have 32-bit twins.
    bool hasWow64View() const;

    // One active row per named value of a Run-type key, in the registry's order.
    // A value that is not text throws PlatformError "Invalid data type for '<name>'".
    void ListRunKey(Hive hive, std::string_view keyPath, const Sink& sink);
    // One active row per shortcut of a start-up folder whose target path reads
    // (also when the target is missing: that is what the user needs to see).
    void ListStartupFolder(std::string_view folder, std::string_view section, const Sink& sink);
    // One disabled row per non-empty line of the store file of a hive and key.
    void ListDisabledValues(Hive hive, std::string_view keyPath, const Sink& sink);
    // One disabled row per shortcut of the store folder of a section.
    void ListDisabledShortcuts(std::string_view section, const Sink& sink);

    // Moves a value from its key into the store. The store line is saved first and
    // keeps the value's type and data; when the value cannot be deleted the line
    // is taken back and the result is a failure, so an active entry never also
    // shows as disabled.
    Result<void> DisableRunValue(Hive hive, std::string_view keyPath, std::string_view name, std::string_view path,
                                 std::string_view parameters);
    // Writes the value back (as it was, when its line kept it; else as the quoted
    // path, a blank and the parameters, REG_SZ) and removes the line.
    Result<void> EnableRunValue(Hive hive, std::string_view keyPath, std::string_view name, std::string_view path,
                                std::string_view parameters);
    // Move a shortcut between its start-up folder and the store folder of its
    // section. A file of the same name already at the destination is never
    // replaced: that would lose the other shortcut.
    Result<void> DisableShortcut(const StartupEntry& entry);
    Result<void> EnableShortcut(const StartupEntry& entry);
    // Removes an active entry from its source, a disabled one from the store
    // (files are deleted for good, not sent to the Recycle Bin).
    Result<void> DeleteStartupEntry(const StartupEntry& entry);

    // The start-up folder (CSIDL_STARTUP or CSIDL_COMMON_STARTUP) of a section text.
    std::string startupFolder(std::string_view section) const;
    // The store folder of a section, without trailing backslash.
    std::string shortcutStoreFolder(std::string_view section) const;
    // The store file of a hive and key path; nullopt for a key that is not Run-type.
    std::optional<std::string> storeFile(Hive hive, std::string_view keyPath) const;

private:
    void listShortcuts(std::string_view folder, std::string_view section, std::string_view source, bool active,
                       const Sink& sink);
    std::vector<std::string> readStore(const std::string& file) const;
    Result<void> moveShortcut(const StartupEntry& entry, const std::string& fromFolder, const std::string& toFolder);

    Environment& m_env;
    std::string m_programFolder;
};

// The hive of a marker text: "HKLM" is the machine hive, anything else the user's.
Hive HiveOfSection(std::string_view section);
std::string_view HiveMarker(Hive hive);

} // namespace tw
