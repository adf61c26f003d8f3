// Feeds arbitrary bytes to the Windows path parser and resolver over a small
// prefix of its own (drives C: and D:, a few folders in mixed case). Besides not
// crashing, no component may be empty, "." or "..", or hold a separator, and a
// resolved path never leaves the root of its drive.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "common/fs/dosdevices.h"
#include "common/fs/pathresolver.h"

namespace {

namespace fs = std::filesystem;

// Temporary prefix made once by LLVMFuzzerInitialize and only read after that, so every input
// resolves against the same folders and drive links.
fs::path g_prefix;

[[noreturn]] void fail(const char* what, const std::string& path)
{
    std::fprintf(stderr, "windowspath_fuzzer: %s: \"%s\"\n", what, path.c_str());
    std::abort();
}

// Registered with atexit; it uses the error_code overload of remove_all, so a failure while the
// process exits does not throw.
void removePrefix()
{
    std::error_code ec;
    fs::remove_all(g_prefix, ec);
}

// True when path is root itself or continues it with '/'. For root "/t/drive_c", "/t/drive_c/a" is
// below it, but "/t/drive_c2" is not, though it starts with the same characters.
bool below(const std::string& root, const std::string& path)
{
    return path == root || (path.compare(0, root.size(), root) == 0 && path.size() > root.size() && path[root.size()] == '/');
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // mkdtemp replaces the trailing XXXXXX in place, so the pattern must be a writable buffer.
    std::string pattern = (fs::temp_directory_path() / "tidewick-pathfuzz-XXXXXX").string();
    if (!::mkdtemp(pattern.data()))
        std::abort();
    // Made canonical so that drive roots and resolved paths can be compared with it by plain
    // prefix.
    g_prefix = fs::canonical(pattern);
    std::atexit(removePrefix);
    const fs::path c = g_prefix / "drive_c";
    // Names that differ only in case, on a case-sensitive host, give the resolver more than one
    // match to choose from.
    for (const char* folder : {"Windows/System32", "users/Me/Desktop", "Program Files/App", "program files/other"})
        fs::create_directories(c / folder);
    for (const char* file : {"a.txt", "A.TXT", "users/Me/Desktop/x.lnk", "\xc3\x9c" "ber"}) {
        if (std::FILE* created = std::fopen((c / file).c_str(), "w"))
            std::fclose(created);
    }
    fs::create_directories(g_prefix / "dosdevices");
    fs::create_directory_symlink("../drive_c", g_prefix / "dosdevices" / "c:");
    // d: points inside c:'s tree, so D:'s root is a folder below C:'s root.
    fs::create_directory_symlink("../drive_c/users", g_prefix / "dosdevices" / "d:");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::optional<tw::WindowsPathParts> parts = tw::parseWindowsPath(text);
    if (!parts)
        return 0;
    for (std::string_view component : parts->components) {
        if (component.empty() || component == "." || component == ".."
            || component.find_first_of(std::string_view("\\/\0", 3)) != std::string_view::npos)
            fail("a component that is no name", text);
    }
    // Static, so the drive table is built once, on the first input, after initialization has made
    // the links.
    static const tw::DosDevices drives((g_prefix / "dosdevices").string());
    const tw::PathResolver resolver(drives);
    const std::optional<std::string> host = resolver.resolve(text);
    // A path that resolves must belong to a drive with a root. This is checked before root is
    // dereferenced below.
    const std::optional<std::string> root = drives.root(parts->drive);
    if (host && !root)
        fail("a path of an unknown drive resolves", text);
    if (!host)
        return 0;
    if (!below(*root, *host))
        fail("a resolved path leaves its drive", text + " -> " + *host);
    // Walks only the part after the root, so a "." or ".." left in the result is caught even when
    // the text still begins with the root.
    for (const fs::path& step : fs::path(host->substr(root->size())))
        if (step == "." || step == "..")
            fail("a resolved path climbs", text + " -> " + *host);
    return 0;
}
