#include "system/firefoxprofiles.h"

#include "common/base/text.h"
#include "common/fs/profiletext.h"

namespace tw {
namespace {

constexpr std::string_view RelativeStart = "Profiles/";

// The parts of a path between its separators ("\" and "/").
std::vector<std::string_view> parts(std::string_view path)
{
    std::vector<std::string_view> found;
    size_t start = 0;
    for (;;) {
        const size_t end = path.find_first_of("\\/", start);
        found.push_back(path.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
        if (end == std::string_view::npos)
            return found;
        start = end + 1;
    }
}

// A profile path that climbs out of the folder it is joined to is not a profile.
bool climbs(std::string_view path)
{
    for (const std::string_view part : parts(path))
        if (part == "..")
            return true;
    return false;
}

// True when the path names a folder below the one it is joined to: some part is
// neither empty nor ".". Without one, "Profiles/" would be the Profiles folder itself.
bool namesAFolder(std::string_view path)
{
    for (const std::string_view part : parts(path))
        if (!part.empty() && part != ".")
            return true;
    return false;
}

} // namespace

std::vector<FirefoxProfileFolders> FirefoxProfiles(const std::vector<std::string>& iniLines, std::string_view appData,
                                                   std::string_view localAppData)
{
    std::vector<FirefoxProfileFolders> profiles;
    if (appData.empty())
        return profiles;
    const ProfileText ini(iniLines);
    for (const std::string& section : ini.sectionNames()) {
        if (equalsIgnoreCase(section, "General"))
            continue;
        const std::string path = ini.value(section, "Path").value_or(std::string());
        if (path.empty() || climbs(path))
            continue;
        FirefoxProfileFolders folders;
        if (path.starts_with(RelativeStart)) {
            const std::string name = path.substr(RelativeStart.size());
            if (!namesAFolder(name))
                continue;
            if (!localAppData.empty())
                folders.cacheFolder = std::string(localAppData) + "\\Mozilla\\Firefox\\Profiles\\" + name + "\\Cache\\";
            folders.fileFolder = std::string(appData) + "\\Mozilla\\Firefox\\Profiles\\" + name;
        } else {
            folders.cacheFolder = path + "\\cache";
            folders.fileFolder = path;
        }
        profiles.push_back(std::move(folders));
    }
    return profiles;
}

} // namespace tw
