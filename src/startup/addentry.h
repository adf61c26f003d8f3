#pragma once

#include <array>
#include <string>
#include <string_view>

// The new start-up entry dialog's state and handlers: a shortcut in one of the
// two start-up folders or a value in one of nine Run-type keys, written straight
// into its source, active. The dialog widget only shows this state.
//
// The "Active" box is shown, unticked, and not read: every new entry is created
// active, as the list shows it right after. The "..." beside Command stays
// disabled; a command is typed.
namespace tw {

class Environment;
class Host;

// The eleven locations of locationCB, in order.
inline constexpr std::array<std::string_view, 11> AddEntryLocations = {
    "StartUp Menu/Current User",
    "StartUp Menu/All Users",
    "Registry\\Current User\\Run",
    "Registry\\Current User\\RunOnce",
    "Registry\\Current User\\RunOnceEx",
    "Registry\\Current User\\RunServices",
    "Registry\\Local machine\\Run",
    "Registry\\Local machine\\RunOnce",
    "Registry\\Local machine\\RunOnceEx",
    "Registry\\Local machine\\RunServices",
    "Registry\\Local machine\\RunServicesOnce",
};

class TfrmAddEntry {
public:
    TfrmAddEntry(Environment& env, Host& host);

    // --- the controls' contents ---
    std::string commandEdit;
    std::string nameEdit;
    int locationCB = 0;
    std::string paramEdit;
    std::string wdEdit;
    bool activeCB = false;
    // Whether the working-directory edit and its "..." button can be used.
    bool wdEnabled() const { return m_wdEnabled; }
    // Whether the dialog has closed (after OK or Cancel).
    bool closed() const { return m_closed; }

    // --- handlers ---
    // Empties every field, selects location 0, unticks "Active".
    void FormCreate();
    // A registry location (index above 1) disables the working directory; a
    // start-up folder location enables it.
    void locationCBChange(int index);
    // "..." beside the working directory: the folder picker's choice replaces it.
    void wdBrowseClick();
    // Adds the entry (nothing when Name or Command is empty), then closes.
    void okBtnClick();
    void cancelBtnClick();

    // Writes one Run-type value: the quoted command, a blank, the parameters
    // (REG_SZ). A key that cannot be opened or created adds nothing, silently.
    void SaveRegistry(bool machineHive, std::string_view keyPath, std::string_view parameters,
                      std::string_view command, std::string_view name);
    // Writes one shortcut and reports the outcome in a box.
    void CreateStartupShortcut(std::string_view target, std::string_view folder, std::string_view name,
                               std::string_view parameters, std::string_view workingDirectory);

private:
    Environment& m_env;
    Host& m_host;
    bool m_wdEnabled = true;
    bool m_closed = false;
};

} // namespace tw
