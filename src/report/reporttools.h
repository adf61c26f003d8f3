#pragma once

#include <vector>

namespace tw {

struct ReportContext;

// One tool of the headless report: its name on the command line, its usage
// line, and the run that prints its list. A run returns the program's exit
// code: 0 success, 1 bad input (with a one-line error), 2 a usage error.
struct ReportTool {
    const char* name;
    const char* usage;
    int (*run)(ReportContext& context);
};

// Every tool of the report, in the order the usage text lists them.
const std::vector<ReportTool>& ReportTools();

} // namespace tw
