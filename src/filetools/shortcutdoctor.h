#pragma once

#include <functional>
#include <string>

#include "common/tool/checklist.h"
#include "common/tool/tool.h"

// The shortcut doctor: a place list ("Only special folder", the drives, folders
// added by the user), a search of the checked places for shortcut files whose
// target file is gone, and removal of the checked findings by the stored removal
// method. This class holds the panel's state and implements its handlers.
namespace tw {

class Environment;
class Host;
class TSearchFiles;
struct MainState;

// Which controls of the panel can be used.
struct ShortcutDoctorControls {
    bool btnSDAddPath = true;
    bool btnSDRemovePath = true;
    bool btnSDSearch = true;
    bool btnSDStop = false;
    bool btnSDDelete = false;
    // The hidden "Repair", which has no action.
    bool btnSDRepare = false;
    bool lvSDPath = true;
    bool sBitBtn18 = true;
    bool sBitBtn19 = true;
    bool sBitBtn20 = true;

    bool operator==(const ShortcutDoctorControls&) const = default;
};

class ShortcutDoctor final : public Tool {
public:
    // Columns of the place list.
    enum PathColumn { PathCaption, LabelColumn, FileSystemColumn, SerialColumn, TotalColumn, FreeColumn, TypeColumn };
    // Columns of the result list.
    enum ResultColumn { ShortcutColumn, LocationColumn, FileColumn, LinkColumn };
    enum PathIcon { FixedDriveIcon = 0, FolderIcon = 1 };

    static constexpr const char* OnlySpecialFolder = "Only special folder";

    ShortcutDoctor(Environment& env, Host& host, MainState& state);
    ~ShortcutDoctor() override;
    ShortcutDoctor(const ShortcutDoctor&) = delete;
    ShortcutDoctor& operator=(const ShortcutDoctor&) = delete;

    Host& host() { return m_host; }

    // --- state shown by the panel ---
    CheckList& lvSDPath() { return m_places; }
    CheckList& lvSDRes() { return m_results; }
    const CheckList& lvSDPath() const { return m_places; }
    const CheckList& lvSDRes() const { return m_results; }
    const ShortcutDoctorControls& controls() const { return m_controls; }
    bool searching() const { return m_searching; }
    void setChangeCallback(std::function<void()> callback) { m_changed = std::move(callback); }

    // --- the tool contract ---
    bool busy() const override { return m_searching || m_deleting; }
    void stop() override;
    void open(const std::function<void()>& showPanel) override { sSpeedButton3Click(showPanel); }

    // --- handlers ---
    // "Shortcut doctor": rebuilds the place list, then shows the panel.
    void sSpeedButton3Click(const std::function<void()>& showPanel = {});
    // "Add": a picked folder joins the list unchecked and the user folder file.
    void btnSDAddPathClick();
    // "Remove": has no action.
    void btnSDRemovePathClick() {}
    // The user changed the check mark of a place row (after the list toggled it):
    // "Only special folder" and the other rows exclude each other.
    void lvSDPathMouseUp(size_t row);
    // "Search": lists the broken shortcuts below the checked places.
    void btnSDSearchClick();
    // "Stop": ends the search; no further place is searched.
    void btnSDStopClick();
    // "Delete": removes the checked shortcuts by the removal method.
    void btnSDDeleteClick();
    // "Select All", "Unselect All", "Invert All" of the result list.
    void sBitBtn18Click() { m_results.selectAll(); }
    void sBitBtn19Click() { m_results.unselectAll(); }
    void sBitBtn20Click() { m_results.invertAll(); }

    // --- events of sdSearcher ---
    void sdSearcherBeginScanDir(TSearchFiles& sender, const std::string& folder);
    void sdSearcherFindFile(TSearchFiles& sender, const std::string& path);
    void sdSearcherAbort(TSearchFiles& sender);
    void sdSearcherProgress(TSearchFiles& sender);

    // The extension of a target path: from the last dot of its last component on,
    // dot included; empty without one.
    static std::string TargetExtension(std::string_view target);

private:
    void setLocked(bool locked);
    void notify();
    // The drive is the host's root folder (Wine's Z:): not offered as a place.
    bool isHostRoot(const std::string& root) const;

    Environment& m_env;
    Host& m_host;
    MainState& m_state;
    CheckList m_places;
    CheckList m_results;
    ShortcutDoctorControls m_controls;
    bool m_searching = false;
    bool m_deleting = false;
    std::function<void()> m_changed;
};

} // namespace tw
