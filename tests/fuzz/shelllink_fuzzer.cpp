// Feeds arbitrary bytes to the shortcut-file reader. Besides not crashing or
// reading outside the bytes, a file that reads must, when written by us and read
// again, give the same shortcut; and our writing of that shortcut must be stable.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "common/shell/shelllink.h"

namespace {

[[noreturn]] void fail(const char* what, const tw::ShellLink& link)
{
    std::fprintf(stderr,
                 "shelllink_fuzzer: %s\n target=%s\n arguments=%s\n workingFolder=%s\n description=%s\n"
                 " iconLocation=%s\n iconIndex=%d hotKey=%u showCommand=%u\n",
                 what, link.target.c_str(), link.arguments.c_str(), link.workingFolder.c_str(),
                 link.description.c_str(), link.iconLocation.c_str(), link.iconIndex, unsigned(link.hotKey),
                 unsigned(link.showCommand));
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const tw::Result<tw::ShellLink> link = tw::ParseShellLink(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!link.ok())
        return 0;
    const std::string written = tw::SerializeShellLink(*link);
    const tw::Result<tw::ShellLink> again = tw::ParseShellLink(written);
    if (!again.ok())
        fail(("what we wrote does not read: " + again.error()).c_str(), *link);
    if (!(*again == *link))
        fail("what we wrote reads as another shortcut", *link);
    if (tw::SerializeShellLink(*again) != written)
        fail("writing the same shortcut twice gives other bytes", *link);
    return 0;
}
