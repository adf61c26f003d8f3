// Feeds arbitrary bytes to the profile (INI) file reader as the lines of a file.
// Besides not crashing, every name it lists must be found again, and a change
// through it must read back: a key set reads its new value, a removed key or
// section is gone, and the lines of other sections stay as they were.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "common/base/text.h"
#include "common/fs/profiletext.h"

namespace {

[[noreturn]] void fail(const char* what, const std::string& section, const std::string& key)
{
    std::fprintf(stderr, "profile_fuzzer: %s (section \"%s\", key \"%s\")\n", what, section.c_str(), key.c_str());
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    const tw::ProfileText profile(tw::splitLines(text));
    const std::vector<std::string> sections = profile.sectionNames();
    for (const std::string& section : sections) {
        for (const std::string& key : profile.keyNames(section))
            if (!profile.value(section, key))
                fail("a listed key has no value", section, key);
        profile.entries(section);
    }
    if (sections.empty())
        return 0;

    const std::string& section = sections.front();
    const std::vector<std::string> keys = profile.keyNames(section);
    const std::string key = keys.empty() ? std::string("fuzz") : keys.front();
    tw::ProfileText changed = profile;
    changed.setValue(section, key, "set by the fuzzer");
    if (changed.value(section, key) != "set by the fuzzer")
        fail("a value that was set does not read back", section, key);
    const tw::ProfileText reread(tw::splitLines(tw::joinLinesCrLf(changed.lines())));
    if (reread.value(section, key) != "set by the fuzzer")
        fail("a value that was set does not read back from the written lines", section, key);
    for (const std::string& other : sections) {
        if (tw::equalsIgnoreCase(other, section))
            continue;
        if (reread.entries(other) != profile.entries(other))
            fail("setting a value changed another section", other, key);
    }

    changed.removeKey(section, key);
    if (changed.value(section, key))
        fail("a removed key still reads", section, key);
    changed.removeSection(section);
    for (const std::string& left : changed.sectionNames())
        if (tw::equalsIgnoreCase(left, section))
            fail("a removed section is still listed", section, key);
    return 0;
}
