// Feeds arbitrary bytes to the reader of "ext.ini" mask lines. Besides not
// crashing, a row written from a line must split into the same fields again,
// and the active masks are exactly the wildcards of the active lines.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "common/base/text.h"
#include "config/junkmaskline.h"

namespace {

[[noreturn]] void fail(const char* what, const std::string& line)
{
    std::fprintf(stderr, "junkmask_fuzzer: %s: \"%s\"\n", what, line.c_str());
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::vector<std::string> lines = tw::splitLines(text);
    size_t active = 0;
    for (const std::string& line : lines) {
        const tw::JunkMaskLine split = tw::JunkMaskLine::split(line);
        if (split.wildcard.size() + split.description.size() + split.flag.size() > line.size())
            fail("the fields are longer than the line", line);
        if (tw::isActiveForSearch(split.flag))
            ++active;
        // A row as the settings dialog holds it, written and read again.
        const tw::JunkMaskRow row{split.wildcard, split.description, tw::isCheckedInSettings(split.flag)};
        if (row.wildcard.find('=') != std::string::npos || row.description.find('=') != std::string::npos)
            continue;
        const tw::JunkMaskLine again = tw::JunkMaskLine::split(tw::JunkMaskText(row));
        if (again.wildcard != row.wildcard || again.description != row.description
            || tw::isCheckedInSettings(again.flag) != row.checked || tw::isActiveForSearch(again.flag) != row.checked)
            fail("a written row reads back otherwise", line);
    }
    if (tw::ActiveJunkMasks(lines).size() != active)
        fail("the active masks are not those of the active lines", text);
    return 0;
}
