#pragma once

#include <string>
#include <string_view>
#include <vector>

// The profile list of the browser's profiles.ini, turned into the folders the
// Internet clean tool empties and deletes files from. Only text in, text out:
// the caller reads the file.
namespace tw {

struct FirefoxProfileFolders {
    // The folder whose contents are the profile's cache; "" when there is none.
    std::string cacheFolder;
    // The folder holding the profile's history, cookie and form files.
    std::string fileFolder;
    bool operator==(const FirefoxProfileFolders&) const = default;
};

// One entry per section other than "General" whose Path names a profile, in file
// order. "Profiles/NAME" (as the browser writes a relative profile) is NAME under
// appData's and localAppData's "Mozilla\Firefox\Profiles" folders, the cache in
// "Cache" of the latter; any other Path is the profile folder itself, its cache
// in "cache". A Path with a ".." part, or a "Profiles/" one that names no folder
// below "Profiles", is not a profile and is skipped.
std::vector<FirefoxProfileFolders> FirefoxProfiles(const std::vector<std::string>& iniLines, std::string_view appData,
                                                   std::string_view localAppData);

} // namespace tw
