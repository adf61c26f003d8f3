// Feeds arbitrary bytes to the Windows command-line splitter. Besides not
// crashing: the arguments never hold more bytes than the line; and the arguments,
// quoted again by the rules the splitter reads and joined with blanks, split into
// the same arguments.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "common/shell/startprogram.h"

namespace {

[[noreturn]] void fail(const char* what, const std::string& line, const std::string& joined)
{
    std::fprintf(stderr, "commandline_fuzzer: %s\n--- line ---\n%s\n--- joined ---\n%s\n---\n", what, line.c_str(),
                 joined.c_str());
    std::abort();
}

bool hasBlank(const std::string& text) { return text.find_first_of(" \t") != std::string::npos; }

// An argument after the program, quoted so that the splitter gives it back: in
// quotes when it is empty or holds a blank or a quote; backslashes doubled before
// a quote and before the closing quote; a quote as \".
std::string quoteArgument(const std::string& argument)
{
    if (!argument.empty() && !hasBlank(argument) && argument.find('"') == std::string::npos)
        return argument;
    std::string out = "\"";
    size_t slashes = 0;
    for (const char c : argument) {
        if (c == '\\') {
            ++slashes;
            continue;
        }
        if (c == '"') {
            out.append(slashes * 2 + 1, '\\');
            out += '"';
        } else {
            out.append(slashes, '\\');
            out += c;
        }
        slashes = 0;
    }
    out.append(slashes * 2, '\\');
    return out + "\"";
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string line(reinterpret_cast<const char*>(data), size);
    const std::vector<std::string> arguments = tw::SplitWindowsCommandLine(line);
    size_t total = 0;
    for (const std::string& argument : arguments)
        total += argument.size();
    if (total > line.size())
        fail("the arguments hold more bytes than the line", line, "");
    if (arguments.empty())
        return 0;

    // The program is taken as written up to a blank, or between two quotes: it
    // cannot hold a quote and a blank at once, and a quoted one no quote at all.
    const std::string& program = arguments[0];
    std::string joined;
    if (program.empty() || hasBlank(program)) {
        if (program.find('"') != std::string::npos)
            fail("the program holds a blank and a quote", line, "");
        joined = "\"" + program + "\"";
    } else {
        joined = program;
    }
    for (size_t i = 1; i < arguments.size(); ++i)
        joined += " " + quoteArgument(arguments[i]);
    if (tw::SplitWindowsCommandLine(joined) != arguments)
        fail("the arguments joined again split differently", line, joined);
    return 0;
}
