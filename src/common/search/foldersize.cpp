#include "common/search/foldersize.h"

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "common/fs/filesystem.h"

namespace tw {
namespace {

// The folders entered so far (and the Recycle Bin's, entered never), by device
// and inode: a folder reached two ways (a bind mount) counts once.
using Entered = std::set<std::pair<uint64_t, uint64_t>>;

bool firstVisit(Entered& entered, const FileIdentity& identity)
{
    // An entry whose identity could not be read is walked like any other.
    if (identity == FileIdentity{})
        return true;
    return entered.insert({identity.device, identity.inode}).second;
}

void addFolder(const FileSystem& fileSystem, const std::string& folder, uint64_t& sum, Entered& entered,
               bool isRoot = false)
{
    std::vector<std::string> subFolders;
    {
        FindData entry;
        uint32_t error = 0;
        std::unique_ptr<FindHandle> find = fileSystem.FindFirstFile(folder + "\\*.*", entry, error);
        if (!find)
            return;
        do {
            // The root's own identity ("." comes first): a root that is a
            // Recycle Bin folder is not walked at all.
            if (isRoot && entry.name == ".") {
                if (!firstVisit(entered, entry.identity))
                    return;
                continue;
            }
            // Only a folder with no other attribute is entered: hidden, system or
            // read-only folders, and links (reparse point), count as their own
            // recorded size, which is 0 for a folder.
            if (entry.attributes == FileAttribute::Directory) {
                if (entry.name != "." && entry.name != ".." && firstVisit(entered, entry.identity))
                    subFolders.push_back(entry.name);
            } else {
                sum += entry.size;
            }
        } while (find->next(entry));
    }
    // Walked after the enumeration is closed, so open folders never pile up.
    for (const std::string& name : subFolders)
        addFolder(fileSystem, folder + "\\" + name, sum, entered);
}

} // namespace

uint64_t FolderSize(const FileSystem& fileSystem, std::string_view folder)
{
    uint64_t sum = 0;
    Entered entered;
    for (const FileIdentity& identity : fileSystem.UnwalkedFolders())
        entered.insert({identity.device, identity.inode});
    addFolder(fileSystem, std::string(folder), sum, entered, true);
    return sum;
}

} // namespace tw
