/*
 * Runs the drive cleaner's search over the command-line paths and prints its result list, row
 * count and search time.
 */
#include "report/junkreport.h"

#include <chrono>

#include "cleaner/drivecleaner.h"
#include "common/tool/mainstate.h"
#include "report/headlesshost.h"
#include "report/reportcontext.h"

namespace tw {

int RunJunkReport(ReportContext& context)
{
    // No paths is a usage error (exit 2). Any path that does not exist or does not map fails with
    // exit 1 before the tool is built.
    if (context.args.empty()) {
        std::fputs("usage: tidewick-report junk PATH...\n", context.err);
        return 2;
    }
    const Result<std::vector<std::string>> roots = WindowsPathArguments(context.env, context.args);
    if (!roots) {
        std::fprintf(context.err, "%s\n", roots.error().c_str());
        return 1;
    }

    DriveCleaner tool(context.env, context.host, context.state);
    // The path list holds exactly the given paths, checked, in order: the search
    // walks the checked rows of that list.
    CheckList& paths = tool.lvDCDrive();
    // Clearing first keeps any rows the list already held out of the search.
    paths.clear();
    for (const std::string& root : *roots)
        paths.setChecked(paths.append({root}, DriveCleaner::FolderIcon), true);

    const auto start = std::chrono::steady_clock::now();
    tool.btnDCSearchClick();
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();

    PrintCheckList(context.out, tool.lvDCResult());
    std::fprintf(context.err, "rows: %zu\n", tool.lvDCResult().rowCount());
    PrintStageTime(context.err, "search", ms);
    return 0;
}

} // namespace tw
