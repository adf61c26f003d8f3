#pragma once

#include <string>
#include <vector>

#include "common/fs/filesystem.h"
#include "common/search/searchfiles.h"
#include "common/tool/drivelist.h"
#include "common/tool/knownfolders.h"

namespace tw {

// What the main window shares with the tools for the whole run.
struct MainState {
    // The four searchers of the window; each tool sets up the filters of its
    // own searcher (wildcards, attribute states) when it is created.
    explicit MainState(const FileSystem& fileSystem)
        : dcSearcher(fileSystem), dfSearcher(fileSystem), sdSearcher(fileSystem), fwSearcher(fileSystem)
    {
    }
    MainState(const MainState&) = delete;
    MainState& operator=(const MainState&) = delete;

    // Folder of the executable as a Windows path, without trailing backslash.
    std::string ProgramFolder;
    KnownFolders knownFolders;
    // Built at the first display of the window, in drive-letter order.
    std::vector<TDriveInfo> drives;
    // The stop request of the junk search, the duplicate finder and the shortcut doctor.
    bool SearchStopped = false;
    TSearchFiles dcSearcher;
    TSearchFiles dfSearcher;
    TSearchFiles sdSearcher;
    TSearchFiles fwSearcher;
};

} // namespace tw
