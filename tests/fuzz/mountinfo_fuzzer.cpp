// Feeds arbitrary bytes to the mountinfo reader. Besides not crashing, the mount
// found for a path must hold that path, and no other mount may hold it more closely.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "common/fs/mountinfo.h"

namespace {

[[noreturn]] void fail(const char* what, const std::string& path)
{
    std::fprintf(stderr, "mountinfo_fuzzer: %s: \"%s\"\n", what, path.c_str());
    std::abort();
}

bool holds(const std::string& folder, const std::string& path)
{
    if (folder == "/")
        return !path.empty() && path[0] == '/';
    return path.compare(0, folder.size(), folder) == 0 && (path.size() == folder.size() || path[folder.size()] == '/');
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::vector<tw::MountEntry> mounts = tw::parseMountInfo(text);
    for (const tw::MountEntry& mount : mounts) {
        tw::isVirtualFileSystemType(mount.fsType);
        for (const std::string& path : {mount.mountPoint, mount.mountPoint + "/below", std::string("/")}) {
            const tw::MountEntry* found = tw::mountOf(mounts, path);
            if (!found)
                continue;
            if (!holds(found->mountPoint, path))
                fail("the mount found does not hold the path", path);
            for (const tw::MountEntry& other : mounts)
                if (holds(other.mountPoint, path) && other.mountPoint.size() > found->mountPoint.size())
                    fail("a closer mount holds the path", path);
        }
    }
    return 0;
}
