// Feeds arbitrary bytes as the lines of the browser's profiles.ini to the reader
// of its profile list. Besides not crashing: no folder it gives has a ".." part;
// a relative profile lies strictly inside the Profiles folders (never one of them
// itself); any other profile is a Path of the file as written; and there is one
// profile per section that names one, in file order.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "common/base/text.h"
#include "common/fs/profiletext.h"
#include "system/firefoxprofiles.h"

namespace {

constexpr const char* AppData = "C:\\users\\fuzz\\AppData\\Roaming";
constexpr const char* LocalAppData = "C:\\users\\fuzz\\AppData\\Local";

[[noreturn]] void fail(const char* what, const std::string& folder)
{
    std::fprintf(stderr, "firefoxprofiles_fuzzer: %s (\"%s\")\n", what, folder.c_str());
    std::abort();
}

// The parts of a Windows path as a walk would take them: empty parts and "." dropped.
std::vector<std::string> folded(const std::string& path)
{
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        const size_t end = path.find_first_of("\\/", start);
        const std::string part = path.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (part == "..")
            fail("a folder climbs", path);
        if (!part.empty() && part != ".")
            parts.push_back(part);
        if (end == std::string::npos)
            return parts;
        start = end + 1;
    }
}

// True when path lies strictly below folder (more parts, folder's parts first).
bool strictlyInside(const std::string& path, const std::string& folder)
{
    const std::vector<std::string> inner = folded(path);
    const std::vector<std::string> outer = folded(folder);
    if (inner.size() <= outer.size())
        return false;
    for (size_t i = 0; i < outer.size(); ++i)
        if (inner[i] != outer[i])
            return false;
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::vector<std::string> lines = tw::splitLines(std::string_view(reinterpret_cast<const char*>(data), size));
    const std::vector<tw::FirefoxProfileFolders> profiles = tw::FirefoxProfiles(lines, AppData, LocalAppData);

    const std::string roaming = std::string(AppData) + "\\Mozilla\\Firefox\\Profiles";
    const std::string local = std::string(LocalAppData) + "\\Mozilla\\Firefox\\Profiles";
    // The Paths of the sections that may list a profile, in file order.
    const tw::ProfileText ini(lines);
    std::vector<std::string> paths;
    for (const std::string& section : ini.sectionNames())
        if (!tw::equalsIgnoreCase(section, "General"))
            if (const auto path = ini.value(section, "Path"); path && !path->empty())
                paths.push_back(*path);
    if (profiles.size() > paths.size())
        fail("more profiles than sections with a Path", std::to_string(profiles.size()));

    size_t next = 0;
    size_t listedPlain = 0;
    for (const tw::FirefoxProfileFolders& profile : profiles) {
        folded(profile.cacheFolder);
        folded(profile.fileFolder);
        const auto names = [&](const std::string& path) {
            return path.starts_with("Profiles/") ? profile.fileFolder == roaming + "\\" + path.substr(9)
                                                 : profile.fileFolder == path;
        };
        while (next < paths.size() && !names(paths[next]))
            ++next;
        if (next == paths.size())
            fail("a profile that no section names, or out of order", profile.fileFolder);
        if (paths[next].starts_with("Profiles/")) {
            if (!strictlyInside(profile.fileFolder, roaming))
                fail("a relative profile's files are not inside the Profiles folder", profile.fileFolder);
            if (!strictlyInside(profile.cacheFolder, local))
                fail("a relative profile's cache is not inside the local Profiles folder", profile.cacheFolder);
        } else if (profile.cacheFolder != profile.fileFolder + "\\cache") {
            fail("a profile's cache is not its own cache folder", profile.cacheFolder);
        } else {
            ++listedPlain;
        }
        ++next;
    }

    // A Path without ".." parts is always listed (file order kept above).
    size_t plain = 0;
    for (const std::string& path : paths) {
        bool climbs = false;
        size_t start = 0;
        for (;;) {
            const size_t end = path.find_first_of("\\/", start);
            climbs |= path.substr(start, end == std::string::npos ? std::string::npos : end - start) == "..";
            if (end == std::string::npos)
                break;
            start = end + 1;
        }
        if (!climbs && !path.starts_with("Profiles/"))
            ++plain;
    }
    if (listedPlain < plain)
        fail("a profile with a plain Path is missing", std::to_string(plain - listedPlain));
    return 0;
}
