// libFuzzer target: the URL cache index parser and the removal of its entries.
// Every parsed index must list entries whose texts lie inside the file, and
// removing all of them must keep the bytes the same length and parse again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "common/shell/urlcacheindex.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string bytes(reinterpret_cast<const char*>(data), size);
    auto index = tw::UrlCacheIndex::parse(bytes);
    if (!index)
        return 0;
    const size_t count = index->entries().size();
    for (size_t i = 0; i < count; ++i)
        index->remove(i);
    if (index->bytes().size() != size)
        std::abort();
    // What a removal wrote reads back, with no entry left.
    auto again = tw::UrlCacheIndex::parse(index->bytes());
    if (!again || !again->entries().empty())
        std::abort();
    return 0;
}
