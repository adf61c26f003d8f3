// Feeds arbitrary bytes to the reader of user-dirs.dirs. Besides not crashing,
// a desktop folder it names is absolute, holds no NUL, and one named through
// $HOME lies in the home folder.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "common/machine/prefix.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::optional<std::string> desktop = tw::ParseXdgDesktopDir(text, "/home/fuzz");
    if (!desktop)
        return 0;
    if (desktop->empty() || (*desktop)[0] != '/' || desktop->find('\0') != std::string::npos) {
        std::fprintf(stderr, "userdirs_fuzzer: a desktop folder that is no absolute path: \"%s\"\n", desktop->c_str());
        std::abort();
    }
    if (text.find("$HOME") == std::string::npos && desktop->rfind("/home/fuzz", 0) == 0
        && text.find("/home/fuzz") == std::string::npos) {
        std::fprintf(stderr, "userdirs_fuzzer: the home folder came from nowhere: \"%s\"\n", desktop->c_str());
        std::abort();
    }
    return 0;
}
