#pragma once

#include <array>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "common/tool/tool.h"

// "Internet clean": a fixed tree of eighteen nodes, one branch per browser
// (Internet Explorer, Opera, Firefox), and "Clean", which removes at once every
// checked item of every checked browser, then says "Cleaned!". Everything runs on
// the window thread.
namespace tw {

class Environment;
class Host;
struct MainState;

// One node of the tree List.
struct InternetNode {
    std::string text;
    bool browser = false;  // a browser node gates the items below it
    bool defaultChecked = false;
    bool checked = false;
};

// One thing Clean removes (or would remove): the node that removes it, what it is
// ("file", "folder", "key") and its Windows path or key path.
struct InternetCleanItem {
    std::string item;
    std::string kind;
    std::string path;
};

class InternetClean final : public Tool {
public:
    static constexpr size_t NodeCount = 18;
    // Node positions in the fully expanded tree.
    enum Node {
        IE = 0, IETemporaryFiles, IEHistory, IEAutocomplete, IETypedUrls, IEIndexDat, IEDownloadLocation, IECookies,
        Opera, OperaCache, OperaHistory, OperaCookies,
        Firefox, FirefoxCache, FirefoxHistory, FirefoxDownloads, FirefoxForms, FirefoxCookies,
    };

    InternetClean(Environment& env, Host& host, MainState& state);

    Host& host() { return m_host; }
    const std::array<InternetNode, NodeCount>& List() const { return m_nodes; }
    bool checked(size_t node) const { return m_nodes.at(node).checked; }
    void setChecked(size_t node, bool checked);

    // --- the tool contract ---
    bool busy() const override { return m_cleaning; }
    void stop() override {}
    void open(const std::function<void()>& showPanel) override { sSpeedButton4Click(showPanel); }
    void setChangeCallback(std::function<void()> callback) { m_changed = std::move(callback); }

    // --- handlers ---
    // "Internet clean": shows the panel and resets every node to its default.
    void sSpeedButton4Click(const std::function<void()>& showPanel = {});
    // "Clean": the checked items of each checked browser, then "Cleaned!".
    void sBitBtn21Click();

    // What "Clean" with the current check states would remove, in the order it
    // would remove it, without removing anything.
    std::vector<InternetCleanItem> planClean();

    // --- the steps ---
    // Internet Explorer's items, in the order they run. "Autocomplete Form
    // History" deletes the saved form entries (the key IntelliForms\Storage1);
    // "Delete Index.dat files" deletes the index.dat of the History container.
    struct IEItems {
        bool temporaryFiles, history, cookies, typedUrls, downloadLocation, autocomplete, indexDat;
    };
    void CleanInternetExplorer(const IEItems& items);
    void CleanOpera(bool cache, bool history, bool cookies);
    void CleanFirefox(bool cache, bool history, bool downloads, bool forms, bool cookies);
    // Empties a folder: files (attributes cleared first) and sub-folders, except
    // sub-folders whose name has a "." among its first two characters; removes the
    // folder itself too when removeFolder is Yes. A link is removed as a link, a
    // mount point is not entered; an empty path is never emptied.
    enum class RemoveFolder { No, Yes };
    void EmptyFolder(const std::string& folder, RemoveFolder removeFolder);

private:
    void notify();
    void deleteFile(const std::string& path);
    void deleteKeyIfPresent(const std::string& key);
    std::string currentItem() const;

    Environment& m_env;
    Host& m_host;
    MainState& m_state;
    std::array<InternetNode, NodeCount> m_nodes;
    bool m_cleaning = false;
    // While planning: where the removals are written instead of being done.
    std::vector<InternetCleanItem>* m_plan = nullptr;
    size_t m_currentNode = 0;
    std::function<void()> m_changed;
};

} // namespace tw
