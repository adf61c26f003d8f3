// Feeds arbitrary bytes to the start-up manager's disabled-entry store lines.
// 1. Every line of the input, read as a store line, written back and read again
//    gives the same entry, and the written line is found again by the entry's
//    Name, Path and Parameters (as enabling and deleting look it up).
// 2. The input's first line, taken as a Run value's text with the second line as
//    its name, is disabled the way the start-up manager does it: the line written
//    must read back with the same Name, Path and Parameters wherever the store
//    line can hold them (only a Name or Path with "<>" cannot be), and with the
//    value's text as it was or without any.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "common/base/text.h"
#include "startup/startupentry.h"

namespace {

[[noreturn]] void fail(const char* what, const std::string& line)
{
    std::fprintf(stderr, "startupstore_fuzzer: %s\n--- line ---\n%s\n---\n", what, line.c_str());
    std::abort();
}

void checkWrittenLine(const tw::StoreLine& entry, const std::string& written)
{
    if (written.find_first_of("\r\n") != std::string::npos)
        fail("a written store line holds a line break", written);
    if (tw::StoreLineKeyPart(written) != tw::StoreLineKey(entry.name, entry.path, entry.parameters))
        fail("a written line is not found by its Name, Path and Parameters", written);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::vector<std::string> lines = tw::splitLines(std::string_view(reinterpret_cast<const char*>(data), size));
    for (const std::string& line : lines) {
        const tw::StoreLine entry = tw::ParseStoreLine(line);
        const std::string written = tw::FormatStoreLine(entry);
        checkWrittenLine(entry, written);
        if (tw::ParseStoreLine(written) != entry)
            fail("a store line written back reads as another entry", line + "\n--- written ---\n" + written);
    }

    if (lines.empty())
        return 0;
    // Disabling: the entry's Path and Parameters come from the value's text.
    const std::string& text = lines[0];
    const std::string name = lines.size() > 1 ? lines[1] : std::string("fuzz");
    const tw::CommandParts parts = tw::SplitCommandLine(text);
    const tw::StoreLine disabled{name, parts.path, parts.parameters, tw::StoredValue{1, text}};
    const std::string written = tw::FormatStoreLine(disabled);
    // Only a Name or Path with "<>" in it cannot be told from the separators (the
    // start-up manager then leaves the entry active).
    const bool holds = tw::StoreLineHolds(name, parts.path, parts.parameters);
    if (holds == (name.find("<>") != std::string::npos || parts.path.find("<>") != std::string::npos))
        fail(holds ? "a store line is said to hold a Name or Path with \"<>\"" : "a store line is said not to hold an entry",
             name + "\n" + text);
    if (!holds)
        return 0;
    checkWrittenLine(disabled, written);
    const tw::StoreLine read = tw::ParseStoreLine(written);
    if (read.name != disabled.name || read.path != disabled.path || read.parameters != disabled.parameters)
        fail("a disabled entry reads back with another Name, Path or Parameters", written);
    if (read.value && read.value != disabled.value)
        fail("a disabled entry reads back with another value", written);
    return 0;
}
