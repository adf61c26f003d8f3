#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "common/tool/checklist.h"
#include "common/tool/tool.h"
#include "system/registryscan.h"

// The registry cleaner ("Registry clean"): a search on a worker thread for empty
// file-extension keys and string values that name missing files, and "Delete" of
// the checked findings on the window thread, after a backup of everything it is
// about to remove.
namespace tw {

class Environment;
class Host;
struct MainState;

// The search's worker. Running is shared with the window: set when the search
// starts, cleared at its end or by "Stop"; the scan polls it. Every finding,
// status text and the end step go to the window thread through the sinks, in
// the order they happen.
class TCleanThread {
public:
    struct Sinks {
        std::function<void(RegistryFinding)> row;
        std::function<void(std::string)> status;
        // Step 5's count and step 6 (buttons, animation, navigation) on the window.
        std::function<void()> end;
    };
    TCleanThread(Environment& env, Sinks sinks);
    ~TCleanThread();
    TCleanThread(const TCleanThread&) = delete;
    TCleanThread& operator=(const TCleanThread&) = delete;

    std::atomic<uint8_t> Running{0};
    uint8_t ScanClassesRoot = 0;
    uint8_t ScanSoftware = 0;

    // Sets Running and runs Execute on a thread of its own. Running is set before
    // the thread starts, so that a "Stop" pressed at once is not overwritten.
    void Start();
    // The search body, on the worker.
    void Execute();
    // Sets Running and runs the body on the calling thread (the report).
    void RunHere();
    // Waits for the thread's end (Execute has returned).
    void Join();

private:
    Environment& m_env;
    Sinks m_sinks;
    std::thread m_thread;
};

struct RegistryCleanerControls {
    bool sBitBtn22 = true;   // "Search"
    bool sBitBtn24 = false;  // "Stop"
    bool sBitBtn23 = false;  // "Delete"
    bool sBitBtn25 = true;   // "Select All"
    bool sBitBtn26 = true;   // "Unselect All"
    bool sBitBtn27 = true;   // "Invert All"
    bool operator==(const RegistryCleanerControls&) const = default;
};

class RegistryCleaner final : public Tool {
public:
    enum Column { ErrorTypeColumn, ValueColumn, ParameterColumn, KeyColumn, ValueNameColumn };

    RegistryCleaner(Environment& env, Host& host, MainState& state);
    ~RegistryCleaner() override;
    RegistryCleaner(const RegistryCleaner&) = delete;
    RegistryCleaner& operator=(const RegistryCleaner&) = delete;

    Host& host() { return m_host; }
    CheckList& sListView1() { return m_rows; }
    const CheckList& sListView1() const { return m_rows; }
    const RegistryCleanerControls& controls() const { return m_controls; }
    bool searching() const { return m_worker != nullptr; }
    // The backup file the last Delete wrote ("" before any).
    const std::string& lastBackup() const { return m_lastBackup; }

    // --- the tool contract ---
    bool busy() const override { return m_worker != nullptr || m_deleting; }
    void stop() override;
    void open(const std::function<void()>& showPanel) override { sSpeedButton5Click(showPanel); }
    void setChangeCallback(std::function<void()> callback) { m_changed = std::move(callback); }
    // Called before each checked row of "Delete" (the panel pauses 10 ms there).
    void setRowPause(std::function<void()> pause) { m_rowPause = std::move(pause); }

    // --- handlers ---
    // "Registry clean": shows the panel and empties status panel 2; the rows stay.
    void sSpeedButton5Click(const std::function<void()>& showPanel = {});
    // "Search": starts the worker and returns at once.
    void sBitBtn22Click();
    // "Stop": asks the worker to end at its next poll; does not wait.
    void sBitBtn24Click();
    // "Delete": writes the backup, removes the checked findings (each changed
    // hive saved once), marks the removed ones "Fixed", drops the checked rows
    // and says "Cleaned!". A backup that cannot be written ends it with an error
    // box before anything is removed.
    void sBitBtn23Click();
    void sBitBtn25Click();
    void sBitBtn26Click();
    void sBitBtn27Click();

    // Waits until a running worker's thread has ended (its end step may still be
    // waiting on the window thread).
    void joinWorker();

private:
    void notify();
    void workerEnded();
    std::string backupFolder();

    Environment& m_env;
    Host& m_host;
    MainState& m_state;
    CheckList m_rows;
    RegistryCleanerControls m_controls;
    bool m_deleteBeforeSearch = false;
    bool m_deleting = false;
    std::unique_ptr<TCleanThread> m_worker;
    std::string m_lastBackup;
    std::function<void()> m_changed;
    std::function<void()> m_rowPause;
    // Work posted by the worker checks this before touching the tool.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace tw
