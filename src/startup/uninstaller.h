#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "common/tool/checklist.h"
#include "common/tool/tool.h"

// The uninstaller: the software registered for removal, its details, starting
// its uninstall command and deleting its registry entry. Rows come from the
// machine's Uninstall key, then its 32-bit view under Wow6432Node, then the
// current user's Uninstall key (per-user installs); each row remembers the key it
// came from, and "Delete entry" deletes that key.
namespace tw {

class Environment;
class Host;
struct MainState;
enum class RegRoot;

// Where a row's entry lives in the registry.
struct UninstallSource {
    RegRoot root;
    std::string keyPath; // the entry's own key
};

class Uninstaller final : public Tool {
public:
    enum Column { SoftwareColumn, LocationColumn, IconColumn, VersionColumn, DateColumn, PublisherColumn,
                  SizeColumn, KeyColumn };

    Uninstaller(Environment& env, Host& host, MainState& state);

    Host& host() { return m_host; }

    // --- state shown by the panel ---
    CheckList& lvUI() { return m_list; }
    const CheckList& lvUI() const { return m_list; }
    // Texts of the five detail fields: "Name:", "Version:", "Install date:", "Publisher:", "Size:".
    struct Details {
        std::string name, version, installDate, publisher, size;
        bool operator==(const Details&) const = default;
    };
    const Details& details() const { return m_details; }
    const UninstallSource& sourceOf(size_t row) const { return m_sources.at(row); }

    // --- the tool contract ---
    bool busy() const override { return false; }
    void stop() override {}
    // "Uninstaller": shows the panel and fills the list.
    void open(const std::function<void()>& showPanel) override;
    void setChangeCallback(std::function<void()> callback) { m_changed = std::move(callback); }

    // --- handlers ---
    // Clears and refills the list; a text value of another type ends the fill with
    // PlatformError "Invalid data type for '<name>'", the rows before it stay.
    void FillUninstallList();
    // The selection changed: a selected row's fields go into the details.
    void lvUIChange();
    // "Uninstall": starts the selected row's command; refills when it started.
    void sBitBtn1Click();
    // "Delete entry": asks, deletes the row's key with its subkeys, refills.
    void sBitBtn2Click();

private:
    void listKey(RegRoot root, const std::string& uninstallKey);
    void notify();

    Environment& m_env;
    Host& m_host;
    MainState& m_state;
    CheckList m_list;
    std::vector<UninstallSource> m_sources;
    Details m_details;
    std::function<void()> m_changed;
};

} // namespace tw
