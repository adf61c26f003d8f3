// Feeds arbitrary bytes to the readers of a trash folder's texts: an info file
// and the directorysizes cache. Besides not crashing, what reads must write back
// to a text that reads the same, and no cached name may leave the folder.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "common/shell/trashformat.h"

namespace {

[[noreturn]] void fail(const char* what)
{
    std::fprintf(stderr, "trashformat_fuzzer: %s\n", what);
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);

    if (const std::optional<tw::TrashInfo> info = tw::parseTrashInfo(text)) {
        if (info->path.empty() || info->path.find('\0') != std::string::npos)
            fail("an info file reads with an empty path or one with a NUL");
        if (tw::parseTrashInfo(tw::formatTrashInfo(*info)) != info)
            fail("a written info file reads back otherwise");
    }

    const tw::DirectorySizes sizes = tw::parseDirectorySizes(text);
    for (const auto& [name, size] : sizes)
        if (!tw::isTrashItemName(name))
            fail("a cached name leaves the trash folder");
    if (tw::parseDirectorySizes(tw::formatDirectorySizes(sizes)) != sizes)
        fail("a written cache reads back otherwise");

    if (const std::optional<std::string> decoded = tw::percentDecode(text))
        if (tw::percentDecode(tw::percentEncode(*decoded)) != decoded)
            fail("an escaped text decodes otherwise");
    return 0;
}
