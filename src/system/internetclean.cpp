/*
 * Runs the Internet clean tool: a fixed tree of browser nodes with checkboxes, and the deletion of
 * cache folders, history files and registry keys for each checked item. The Clean* methods serve
 * two runs. sBitBtn21Click deletes for real, while planClean points m_plan at a list so that
 * deleteFile, deleteKeyIfPresent and EmptyFolder record each item instead of deleting it.
 * m_currentNode is set before each item so that currentItem can label the record with its browser
 * and node. m_cleaning stops a reset or a second clean from starting while a real clean runs.
 */
#include "system/internetclean.h"

#include "common/base/text.h"
#include "common/fs/filesystem.h"
#include "common/machine/environment.h"
#include "common/registry/registry.h"
#include "common/shell/entryidentity.h"
#include "common/tool/host.h"
#include "common/tool/knownfolders.h"
#include "common/tool/mainstate.h"
#include "system/firefoxprofiles.h"

namespace tw {
namespace {

// One node of the tree: its text, whether it heads a browser group, and whether it starts checked.
struct NodeSpec {
    const char* text;
    bool browser;
    bool checked;
};

// The order must match the Node enum, which indexes this table. A browser node heads the nodes
// after it up to the next browser node, and currentItem relies on that.
constexpr NodeSpec Nodes[InternetClean::NodeCount] = {
    {"Internet Explorer", true, true},
    {"Temporary Internet Files", false, true},
    {"History", false, true},
    {"Autocomplete Form History", false, false},
    {"Recently Typed URLs", false, false},
    {"Delete Index.dat files", false, false},
    {"Last Download Location", false, true},
    {"Cookies(!)", false, false},
    {"Opera", true, true},
    {"Internet Cache", false, true},
    {"Internet History", false, true},
    {"Cookies(!)", false, false},
    {"Firefox", true, true},
    {"Internet Cache", false, true},
    {"Internet History", false, true},
    {"Download History", false, true},
    {"Saved Form Information", false, false},
    {"Cookies(!)", false, false},
};

constexpr std::string_view TypedUrlsKey = "Software\\Microsoft\\Internet Explorer\\TypedURLs";
constexpr std::string_view DownloadKeys[] = {
    "Software\\Microsoft\\Internet Explorer\\Download Directory",
    "Software\\Microsoft\\Internet Explorer\\Main\\Save Directory",
    "Software\\Microsoft\\Internet Explorer\\IntelliForms\\SPW",
};
constexpr std::string_view FormDataKey = "Software\\Microsoft\\Internet Explorer\\IntelliForms\\Storage1";

} // namespace

InternetClean::InternetClean(Environment& env, Host& host, MainState& state)
    : m_env(env), m_host(host), m_state(state)
{
    // Each node starts with its default check, and a copy of that default is kept so that
    // sSpeedButton4Click can restore it.
    for (size_t i = 0; i < NodeCount; ++i)
        m_nodes[i] = {Nodes[i].text, Nodes[i].browser, Nodes[i].checked, Nodes[i].checked};
}

void InternetClean::notify()
{
    if (m_changed)
        m_changed();
}

void InternetClean::setChecked(size_t node, bool checked)
{
    // at throws for an index of NodeCount or more.
    m_nodes.at(node).checked = checked;
}

void InternetClean::sSpeedButton4Click(const std::function<void()>& showPanel)
{
    // This is ignored while a clean runs. Otherwise it shows the panel and resets every checkbox
    // to its default.
    if (m_cleaning)
        return;
    if (showPanel)
        showPanel();
    m_host.pumpEvents();
    for (InternetNode& node : m_nodes)
        node.checked = node.defaultChecked;
    notify();
}

std::string InternetClean::currentItem() const
{
    // This walks back to the nearest browser node at or before the current one, stopping at node
    // 0. For example, node 2 gives "Internet Explorer: History", and node 8 gives just "Opera".
    size_t browser = m_currentNode;
    while (browser > 0 && !m_nodes[browser].browser)
        --browser;
    if (browser == m_currentNode)
        return m_nodes[browser].text;
    return m_nodes[browser].text + ": " + m_nodes[m_currentNode].text;
}

void InternetClean::deleteFile(const std::string& path)
{
    FileSystem& files = m_env.fileSystem();
    // A missing file is skipped in both runs, so a plan lists only files that exist.
    if (!files.FileExists(path))
        return;
    if (m_plan) {
        m_plan->push_back({currentItem(), "file", path});
        return;
    }
    // A link goes as a link; clearing attributes through it would change its target.
    // A file with further names keeps its attributes too: they belong to every name,
    // and the others lie outside the folder being emptied.
    const std::optional<uint32_t> attributes = files.GetFileAttributes(path);
    const std::optional<EntryIdentity> identity = IdentifyEntry(files, path);
    // Setting the attributes to 0 clears a read-only flag before the delete. This is skipped when
    // the attributes or identity cannot be read.
    if (attributes && !(*attributes & FileAttribute::ReparsePoint) && identity && identity->linkCount <= 1)
        files.SetFileAttributes(path, 0);
    // A failed delete is not reported.
    files.DeleteFile(path);
}

void InternetClean::deleteKeyIfPresent(const std::string& key)
{
    Registry& registry = m_env.registry();
    // Only keys under the current user's hive are handled.
    if (!registry.keyExists(RegRoot::CurrentUser, key))
        return;
    if (m_plan) {
        m_plan->push_back({currentItem(), "key", "HKCU\\" + key});
        return;
    }
    registry.deleteKey(RegRoot::CurrentUser, key);
}

void InternetClean::EmptyFolder(const std::string& folder, RemoveFolder removeFolder)
{
    // An unknown folder arrives as "" and is left alone, so no path is built from the bare
    // separator.
    if (folder.empty())
        return;
    FileSystem& files = m_env.fileSystem();
    FindData entry;
    uint32_t error = 0;
    std::vector<FindData> entries;
    // All entries are collected first so that deleting does not run during the enumeration. A
    // failed find lists nothing, but the folder itself is still removed when asked.
    if (const std::unique_ptr<FindHandle> find = files.FindFirstFile(folder + "\\*.*", entry, error)) {
        do
            entries.push_back(entry);
        while (find->next(entry));
    }
    for (const FindData& item : entries) {
        const std::string path = folder + "\\" + item.name;
        if (item.attributes & FileAttribute::Directory) {
            // This skips "." and "..", and also any directory with a dot in its first two
            // characters.
            if (item.name.substr(0, 2).find('.') != std::string::npos)
                continue;
            if (item.attributes & FileAttribute::ReparsePoint) {
                // A link to a folder: the link goes, what it points to stays.
                if (m_plan)
                    m_plan->push_back({currentItem(), "folder", path});
                else
                    files.RemoveDirectory(path);
                continue;
            }
            // A mount point is neither emptied nor removed, so the volume behind it is left
            // intact.
            if (files.IsMountPoint(path))
                continue;
            // Subfolders are always emptied and removed; removeFolder applies only to the top
            // folder. In a plan, a folder's contents are listed before the folder.
            EmptyFolder(path, RemoveFolder::Yes);
        } else {
            deleteFile(path);
        }
    }
    if (removeFolder == RemoveFolder::Yes) {
        if (m_plan)
            m_plan->push_back({currentItem(), "folder", folder});
        else
            files.RemoveDirectory(folder);
    }
}

// Each item sets m_currentNode before its work so that plan records carry the right label.
void InternetClean::CleanInternetExplorer(const IEItems& items)
{
    const KnownFolders& known = m_state.knownFolders;
    if (items.temporaryFiles) {
        m_currentNode = IETemporaryFiles;
        EmptyFolder(known.Cache, RemoveFolder::No);
    }
    if (items.history) {
        m_currentNode = IEHistory;
        EmptyFolder(known.History, RemoveFolder::No);
    }
    if (items.cookies) {
        m_currentNode = IECookies;
        EmptyFolder(known.Cookies, RemoveFolder::No);
    }
    if (items.typedUrls) {
        m_currentNode = IETypedUrls;
        deleteKeyIfPresent(std::string(TypedUrlsKey));
    }
    if (items.downloadLocation) {
        m_currentNode = IEDownloadLocation;
        for (const std::string_view key : DownloadKeys)
            deleteKeyIfPresent(std::string(key));
    }
    if (items.autocomplete) {
        m_currentNode = IEAutocomplete;
        deleteKeyIfPresent(std::string(FormDataKey));
    }
    // The History container's index; Wine writes a new, empty one when it needs it.
    // While a Wine server runs it holds the index open, so it stays.
    if (items.indexDat && !known.History.empty() && !m_env.registry().runningWineServer()) {
        m_currentNode = IEIndexDat;
        // The index lies in the History.IE5 container under the History folder.
        deleteFile(known.History + "\\History.IE5\\index.dat");
    }
}

void InternetClean::CleanOpera(bool cache, bool history, bool cookies)
{
    const std::string& appData = m_state.knownFolders.APPDATA;
    const std::string& programs = m_state.knownFolders.Programfiles;
    // An unknown base folder yields "", which the loops below skip, so no path is rooted at the
    // drive.
    const auto existing = [&](const std::string& base, const char* rest) {
        return base.empty() ? std::string() : base + rest;
    };
    if (cache) {
        m_currentNode = OperaCache;
        for (const std::string& folder :
             {existing(appData, "\\Opera\\Opera 9.5 beta\\profile\\cache4"), existing(appData, "\\Opera\\Opera\\profile\\cache4"),
              existing(programs, "\\Opera 9.5 beta\\profile\\cache4\\"), existing(programs, "\\Opera\\profile\\cache4\\")})
            if (!folder.empty() && m_env.fileSystem().DirectoryExists(folder))
                EmptyFolder(folder, RemoveFolder::No);
    }
    if (history) {
        m_currentNode = OperaHistory;
        for (const std::string& file :
             {existing(appData, "\\Opera\\Opera 9.5 beta\\profile\\global.dat"), existing(appData, "\\Opera\\Opera\\profile\\global.dat"),
              existing(programs, "\\Opera 9.5 beta\\profile\\global.dat"), existing(programs, "\\Opera\\profile\\global.dat")})
            if (!file.empty())
                deleteFile(file);
    }
    if (cookies) {
        m_currentNode = OperaCookies;
        for (const std::string& file :
             {existing(appData, "\\Opera\\Opera 9.5 beta\\profile\\cookies4.dat"), existing(appData, "\\Opera\\Opera\\profile\\cookies4.dat"),
              existing(programs, "\\Opera\\Opera 9.5 beta\\profile\\cookies4.dat"), existing(programs, "\\Opera\\profile\\cookies4.dat")})
            if (!file.empty())
                deleteFile(file);
    }
}

void InternetClean::CleanFirefox(bool cache, bool history, bool downloads, bool forms, bool cookies)
{
    const KnownFolders& known = m_state.knownFolders;
    // Without an APPDATA folder there is no profiles.ini to read.
    if (known.APPDATA.empty())
        return;
    const std::string ini = known.APPDATA + "\\Mozilla\\Firefox\\profiles.ini";
    FileSystem& files = m_env.fileSystem();
    if (!files.FileExists(ini))
        return;
    // An unreadable profiles.ini counts as empty and yields no profiles.
    const std::vector<std::string> lines = files.ReadLines(ini).value_or(std::vector<std::string>());
    for (const FirefoxProfileFolders& profile : FirefoxProfiles(lines, known.APPDATA, known.LocalAppData)) {
        const std::string& cacheFolder = profile.cacheFolder;
        const std::string& fileFolder = profile.fileFolder;
        if (cache) {
            m_currentNode = FirefoxCache;
            // The cacheFolder is "" when localAppData is unknown, and EmptyFolder then does
            // nothing.
            EmptyFolder(cacheFolder, RemoveFolder::No);
        }
        // Each wanted step names a file in the profile folder. The order here is the order in
        // which files are deleted or listed.
        const std::pair<bool, std::pair<Node, const char*>> steps[] = {
            {history, {FirefoxHistory, "\\history.dat"}},
            {downloads, {FirefoxDownloads, "\\downloads.rdf"}},
            {cookies, {FirefoxCookies, "\\cookies.txt"}},
            {forms, {FirefoxForms, "\\formhistory.dat"}},
        };
        for (const auto& [wanted, step] : steps) {
            if (!wanted)
                continue;
            m_currentNode = step.first;
            deleteFile(fileFolder + step.second);
        }
    }
}

std::vector<InternetCleanItem> InternetClean::planClean()
{
    std::vector<InternetCleanItem> plan;
    // m_plan points at this local list only for this call. The destructor of Reset nulls it even
    // when an exception escapes, so a later real clean does not record into a dead vector.
    m_plan = &plan;
    struct Reset {
        std::vector<InternetCleanItem>*& plan;
        ~Reset() { plan = nullptr; }
    } reset{m_plan};
    // These node checks must stay the same as in sBitBtn21Click, so that a plan shows what a real
    // clean would do.
    const auto on = [&](Node node) { return m_nodes[node].checked; };
    if (on(IE))
        CleanInternetExplorer({on(IETemporaryFiles), on(IEHistory), on(IECookies), on(IETypedUrls),
            on(IEDownloadLocation), on(IEAutocomplete), on(IEIndexDat)});
    if (on(Opera))
        CleanOpera(on(OperaCache), on(OperaHistory), on(OperaCookies));
    if (on(Firefox))
        CleanFirefox(on(FirefoxCache), on(FirefoxHistory), on(FirefoxDownloads), on(FirefoxForms), on(FirefoxCookies));
    return plan;
}

void InternetClean::sBitBtn21Click()
{
    if (m_cleaning)
        return;
    m_cleaning = true;
    {
        struct Done {
            bool& flag;
            ~Done() { flag = false; }
        } done{m_cleaning};
        const auto on = [&](Node node) { return m_nodes[node].checked; };
        if (on(IE))
            CleanInternetExplorer({on(IETemporaryFiles), on(IEHistory), on(IECookies), on(IETypedUrls),
                on(IEDownloadLocation), on(IEAutocomplete), on(IEIndexDat)});
        if (on(Opera))
            CleanOpera(on(OperaCache), on(OperaHistory), on(OperaCookies));
        if (on(Firefox))
            CleanFirefox(on(FirefoxCache), on(FirefoxHistory), on(FirefoxDownloads), on(FirefoxForms),
                on(FirefoxCookies));
    }
    // This is reached only when no exception escaped. It shows even when nothing was checked or a
    // delete failed.
    m_host.messageBox(MessageKind::Plain, "Cleaned!", MessageButtons::Ok);
}

} // namespace tw
