#pragma once

#include <functional>
#include <string>
#include <vector>

#include "common/shell/entryidentity.h"
#include "common/shell/securewipe.h"
#include "common/tool/checklist.h"
#include "common/tool/tool.h"

// The file wiper: a list of chosen files (picked one by one or found below a
// folder), whose checked rows are overwritten six times with random bytes and
// then deleted. This class holds the panel's state and implements its handlers.
namespace tw {

class Environment;
class Host;
class TSearchFiles;
struct MainState;

// Which controls of the panel can be used.
struct FileWiperControls {
    // The whole panel: off while a folder search or a wipe runs.
    bool pnlFW = true;
    bool sSpeedButton1 = true;
    bool btnFWDelete = false;
    // "Clear list": usable while the list holds rows.
    bool sBitBtn4 = false;

    bool operator==(const FileWiperControls&) const = default;
};

class FileWiper final : public Tool {
public:
    // Columns of fwLV.
    enum Column { NameColumn, PathColumn, StatusColumn };

    // Status texts of a row.
    static constexpr const char* Waiting = "Waiting";
    static constexpr const char* Deleting = "Deleting";

    FileWiper(Environment& env, Host& host, MainState& state);
    ~FileWiper() override;
    FileWiper(const FileWiper&) = delete;
    FileWiper& operator=(const FileWiper&) = delete;

    Host& host() { return m_host; }

    // --- state shown by the panel ---
    CheckList& fwLV() { return m_files; }
    const CheckList& fwLV() const { return m_files; }
    // The text field with the last chosen path.
    const std::string& sEdit6() const { return m_lastChosen; }
    const FileWiperControls& controls() const { return m_controls; }
    void setChangeCallback(std::function<void()> callback) { m_changed = std::move(callback); }

    // --- the tool contract ---
    bool busy() const override { return m_searching || m_wiping; }
    // Stops a folder search; a wipe runs to its end.
    void stop() override;

    // --- handlers ---
    // "Select a file or folder": lists a chosen file, or every file with a dot in
    // its name below a chosen folder.
    void sSpeedButton1Click();
    // "Delete": after the warning, wipes and deletes every checked file.
    void btnFWDeleteClick();
    // "Clear list": removes every row.
    void sBitBtn4Click();

    // --- events of fwSearcher ---
    void fwSearcherBeginScanDir(TSearchFiles& sender, const std::string& folder);
    void fwSearcherFindFile(TSearchFiles& sender, const std::string& path);
    void fwSearcherProgress(TSearchFiles& sender);

    // The status text a row keeps when its file was not wiped.
    static std::string StatusText(WipeOutcome outcome);
    // Status panel 2 after a wipe that reached a copy-on-write file system.
    static constexpr const char* CopyOnWriteNote =
        "Copy-on-write file system: old copies of wiped data may remain on the disk";

    // --- for tests ---
    // The random source and a call after each flushed pass of every file.
    void setWipeHooks(RandomSource* random, std::function<void(const std::string& file, int pass)> afterPass);
    // Treats every file as lying on a copy-on-write file system.
    void setAssumeCopyOnWrite(bool assume) { m_assumeCopyOnWrite = assume; }

private:
    // The file a row stands for: its folder and its name.
    std::string rowFile(size_t row) const;
    void addRow(const std::string& path);
    void removeRow(size_t row);
    void setLocked(bool locked);
    void notify();

    Environment& m_env;
    Host& m_host;
    MainState& m_state;

    CheckList m_files;
    // The file each row was listed as, in row order: a wipe only writes that file.
    std::vector<EntryIdentity> m_identities;
    std::string m_lastChosen;
    FileWiperControls m_controls;
    bool m_searching = false;
    bool m_wiping = false;
    std::function<void()> m_changed;

    RandomSource* m_random = nullptr;
    std::function<void(const std::string&, int)> m_afterPass;
    bool m_assumeCopyOnWrite = false;
};

} // namespace tw
