#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "common/tool/checklist.h"
#include "common/tool/tool.h"

// "System clean" (panel "Other clean"): five fixed places of the system with the
// space each takes, and "Clean" of the checked ones: the prefetch files, the
// recent documents and the temp folder go to the Recycle Bin, the Internet cache
// loses every entry that is not a cookie, and the Recycle Bin is emptied after the
// shell's question. Everything runs on the window thread.
namespace tw {

class Environment;
class Host;
struct MainState;

class SystemClean final : public Tool {
public:
    // The rows, addressed by position.
    enum Row { PrefetchRow, RecentRow, TempRow, InternetCacheRow, RecycleBinRow, RowCount };
    enum Column { FolderColumn, SizeColumn };

    SystemClean(Environment& env, Host& host, MainState& state);

    Host& host() { return m_host; }
    CheckList& lvOC() { return m_rows; }
    const CheckList& lvOC() const { return m_rows; }

    // --- the tool contract ---
    bool busy() const override { return m_working; }
    // Measuring and cleaning run to their end.
    void stop() override {}
    void open(const std::function<void()>& showPanel) override { sSpeedButton2Click(showPanel); }
    // Called after the rows' sizes changed.
    void setChangeCallback(std::function<void()> callback) { m_changed = std::move(callback); }

    // --- handlers ---
    // "System clean": shows the panel, measures the five places afresh and checks every row.
    void sSpeedButton2Click(const std::function<void()>& showPanel = {});
    // "Clean": cleans the checked rows in order, then unchecks every row. A temp
    // sub-folder the shell cannot remove ends it with PlatformError
    // ("System Error.  Code: ..."); the rows after it stay as they were.
    void btnOCCleanClick();
    void sBitBtn3Click() { m_rows.selectAll(); }
    void sBitBtn8Click() { m_rows.unselectAll(); }
    void sBitBtn14Click() { m_rows.invertAll(); }

    // Writes each row's size; messages are processed after each of rows 0 to 3
    // when pumpEvents is Pump::Yes.
    enum class Pump { No, Yes };
    void measureRows(Pump pump);

    // --- the places ---
    std::string WindowsFolder() const;
    std::string RecentFolder() const;
    // TEMP when TMP and TEMP are both set and TEMP names a folder below a drive
    // root; otherwise the user's local temp folder ("Local AppData\Temp"), or the
    // Windows temp folder when there is none. Never a drive root, the program
    // folder or the current folder. "" when no such folder can be named.
    std::string TempFolder() const;
    uint64_t UrlCacheSize() const;
    void ClearUrlCache();
    uint64_t RecycleBinSize() const;
    // Each file directly in folder (which ends in a backslash) matching mask goes
    // to the Recycle Bin; a link goes as a link.
    void RecycleFilesInFolder(std::string_view folder, std::string_view mask);
    // The folder (or a link standing for one, as a link) goes to the Recycle Bin;
    // PlatformError when the shell refuses.
    void RecycleFolder(std::string_view folder);

private:
    void notify();
    uint64_t rowSize(int row) const;
    void cleanTempFolder(const std::string& temp);

    Environment& m_env;
    Host& m_host;
    MainState& m_state;
    CheckList m_rows;
    bool m_working = false;
    std::function<void()> m_changed;
};

} // namespace tw
