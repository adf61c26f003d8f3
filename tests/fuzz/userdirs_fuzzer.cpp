// Feeds arbitrary bytes to the reader of user-dirs.dirs. Besides not crashing,
// a desktop folder it names is absolute and holds no NUL, and the home folder
// goes into it only through "$HOME": read with two homes, the answers differ
// only in the home at their start, and only when the text says "$HOME".

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "common/machine/prefix.h"

namespace {

[[noreturn]] void fail(const char* what, const std::string& desktop)
{
    std::fprintf(stderr, "userdirs_fuzzer: %s: \"%s\"\n", what, desktop.c_str());
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::string home = "/home/fuzz";
    const std::string other = "/srv/other home";
    const std::optional<std::string> desktop = tw::ParseXdgDesktopDir(text, home);
    const std::optional<std::string> elsewhere = tw::ParseXdgDesktopDir(text, other);
    if (desktop.has_value() != elsewhere.has_value())
        fail("the home folder decides whether there is a desktop", desktop.value_or(*elsewhere));
    if (!desktop)
        return 0;
    if (desktop->empty() || (*desktop)[0] != '/' || desktop->find('\0') != std::string::npos)
        fail("a desktop folder that is no absolute path", *desktop);
    if (*desktop == *elsewhere)
        return 0;
    if (text.find("$HOME") == std::string::npos)
        fail("the home folder came in without $HOME", *desktop);
    if (desktop->rfind(home, 0) != 0 || elsewhere->rfind(other, 0) != 0
        || desktop->substr(home.size()) != elsewhere->substr(other.size()))
        fail("the answers differ in more than the home folder", *desktop);
    return 0;
}
