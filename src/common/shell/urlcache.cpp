#include <map>

#include "common/base/atomicfile.h"
#include "common/base/winpath.h"
#include "common/fs/filesystem.h"
#include "common/registry/registry.h"
#include "common/shell/shell.h"
#include "common/shell/urlcacheindex.h"

// The Internet cache service over Wine's URL cache: the index.dat of each
// container folder of the user, read and changed by UrlCacheIndex.
namespace tw {
namespace {

// A container: its folder (a Windows path) and the URL prefix of its entries.
struct Container {
    std::string folder;
    std::string_view urlPrefix;
};

// In the order the cache lists them: cookies, history, content. The content
// container takes every URL that no other prefix claims.
std::vector<Container> containersOf(const Shell& shell)
{
    std::vector<Container> containers;
    const auto add = [&](int csidl, std::string_view subfolder, std::string_view prefix) {
        const std::string base = shell.SpecialFolderPath(csidl);
        if (!base.empty())
            containers.push_back({subfolder.empty() ? base : base + "\\" + std::string(subfolder), prefix});
    };
    add(Csidl::Cookies, "", "Cookie:");
    add(Csidl::History, "History.IE5", "Visited:");
    add(Csidl::InternetCache, "Content.IE5", "");
    return containers;
}

std::optional<UrlCacheIndex> loadIndex(const FileSystem& fileSystem, const std::string& folder,
    std::filesystem::path* hostFile = nullptr)
{
    const std::string indexPath = folder + "\\index.dat";
    if (!fileSystem.FileExists(indexPath))
        return std::nullopt;
    const std::optional<std::filesystem::path> host = fileSystem.hostPath(indexPath);
    std::string bytes;
    if (!host || !readWholeFile(*host, bytes))
        return std::nullopt;
    if (hostFile)
        *hostFile = *host;
    return UrlCacheIndex::parse(std::move(bytes));
}

std::string localFileOf(const std::string& folder, const UrlCacheIndex::Entry& entry)
{
    if (entry.localName.empty())
        return {};
    std::string path = folder + "\\";
    if (!entry.folder.empty())
        path += entry.folder + "\\";
    return path + entry.localName;
}

// Whether an entry's file lies in the container's own folders: a sub-folder that
// is a link leads out of the cache, and what lies there is not the cache's to delete.
bool inContainer(const FileSystem& fileSystem, const std::string& folder, const UrlCacheIndex::Entry& entry)
{
    if (entry.folder.empty())
        return true;
    const std::optional<uint32_t> attributes = fileSystem.GetFileAttributes(folder + "\\" + entry.folder);
    return !attributes || !(*attributes & FileAttribute::ReparsePoint);
}

} // namespace

std::vector<UrlCacheEntry> Shell::FindUrlCacheEntries() const
{
    std::vector<UrlCacheEntry> found;
    for (const Container& container : containersOf(*this)) {
        const std::optional<UrlCacheIndex> index = loadIndex(m_fileSystem, container.folder);
        if (!index)
            continue;
        for (const UrlCacheIndex::Entry& entry : index->entries())
            found.push_back({entry.type, static_cast<uint32_t>(entry.size), entry.url,
                localFileOf(container.folder, entry)});
    }
    return found;
}

size_t Shell::DeleteUrlCacheEntries(const std::vector<std::string>& urls)
{
    if (urls.empty() || m_registry.runningWineServer())
        return 0;
    const std::vector<Container> containers = containersOf(*this);
    // Each URL belongs to the first container whose prefix it starts with.
    std::map<size_t, std::vector<std::string_view>> byContainer;
    for (const std::string& url : urls)
        for (size_t c = 0; c < containers.size(); ++c)
            if (std::string_view(url).substr(0, containers[c].urlPrefix.size()) == containers[c].urlPrefix) {
                byContainer[c].push_back(url);
                break;
            }

    size_t deleted = 0;
    for (const auto& [c, wanted] : byContainer) {
        const std::string& folder = containers[c].folder;
        std::filesystem::path hostFile;
        std::optional<UrlCacheIndex> index = loadIndex(m_fileSystem, folder, &hostFile);
        if (!index)
            continue;  // a cache that does not parse is never rewritten
        size_t removedHere = 0;
        for (const std::string_view url : wanted) {
            for (size_t i = 0; i < index->entries().size(); ++i) {
                const UrlCacheIndex::Entry& entry = index->entries()[i];
                if (entry.url != url || index->removed(i))
                    continue;
                // The file goes first; an entry whose file stays keeps naming it.
                const std::string file = localFileOf(folder, entry);
                if (!file.empty() && !inContainer(m_fileSystem, folder, entry))
                    break;
                if (!file.empty() && m_fileSystem.FileExists(file) && !m_fileSystem.DeleteFile(file))
                    break;
                index->remove(i);
                ++removedHere;
                break;
            }
        }
        if (removedHere > 0 && writeFileAtomically(hostFile, index->bytes()))
            deleted += removedHere;
    }
    return deleted;
}

} // namespace tw
