/*
 * Runs the start-up manager's and uninstaller's fills and dumps shortcut files. The two list
 * reports share runFill, which times the fill and prints the list. The shortcut report reads each
 * file itself and prints one line per readable file.
 */
#include "report/startupreport.h"

#include <chrono>

#include "common/base/platformerror.h"
#include "common/base/text.h"
#include "common/machine/environment.h"
#include "common/shell/shelllink.h"
#include "common/tool/mainstate.h"
#include "report/headlesshost.h"
#include "report/reportcontext.h"
#include "startup/startupmanager.h"
#include "startup/uninstaller.h"

namespace tw {
namespace {

double millisecondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// Runs a fill; a platform error that ends it prints the rows before it, then the error.
template <class Fill>
int runFill(ReportContext& context, const CheckList& list, Fill fill)
{
    // Only PlatformError is caught here. The rows filled before the error are still printed, but
    // the rows and fill_ms lines are not, and the exit code is 1. Any other exception reaches
    // main's catch.
    const auto start = std::chrono::steady_clock::now();
    try {
        fill();
    } catch (const PlatformError& error) {
        PrintCheckList(context.out, list);
        std::fprintf(context.err, "%s\n", error.message().c_str());
        return 1;
    }
    const double ms = millisecondsSince(start);
    PrintCheckList(context.out, list);
    std::fprintf(context.err, "rows: %zu\n", list.rowCount());
    PrintStageTime(context.err, "fill", ms);
    return 0;
}

} // namespace

int RunStartupReport(ReportContext& context)
{
    // -1 stands for no NODE given. A second argument, text that is not an integer, or a value
    // outside 0 to StartupNodeCount - 1 prints the usage and exits 2.
    int64_t node = -1;
    if (context.args.size() > 1
        || (context.args.size() == 1 && (!parseInt64(context.args[0], node) || node < 0 || node >= StartupNodeCount))) {
        std::fputs("usage: tidewick-report startup [NODE]   (NODE 0..15)\n", context.err);
        return 2;
    }
    StartupManager tool(context.env, context.host, context.state);
    return runFill(context, tool.lvSU(), [&] {
        if (node < 0)
            tool.FillFirstDisplay();
        else
            tool.FillStartupList(static_cast<int>(node));
    });
}

int RunUninstallReport(ReportContext& context)
{
    if (!context.args.empty()) {
        std::fputs("usage: tidewick-report uninstall\n", context.err);
        return 2;
    }
    Uninstaller tool(context.env, context.host, context.state);
    return runFill(context, tool.lvUI(), [&] { tool.FillUninstallList(); });
}

int RunLnkReport(ReportContext& context)
{
    if (context.args.empty()) {
        std::fputs("usage: tidewick-report lnk FILE...\n", context.err);
        return 2;
    }
    // The caption line is printed before any file is read, so it appears even when every file
    // fails.
    std::fputs("file\ttarget\targuments\tworking folder\tdescription\tshow command\ticon location\n", context.out);
    int exitCode = 0;
    size_t rows = 0;
    // A file that does not map or cannot be read prints its error and is skipped while the rest
    // still run. The exit code becomes 1 if any failed, and rows counts only the printed files.
    for (const std::string& argument : context.args) {
        const Result<std::string> path = WindowsPathArgument(context.env, argument);
        if (!path) {
            std::fprintf(context.err, "%s\n", path.error().c_str());
            exitCode = 1;
            continue;
        }
        const Result<ShellLink> link = ReadShellLink(context.env.fileSystem(), *path);
        if (!link) {
            std::fprintf(context.err, "%s\n", link.error().c_str());
            exitCode = 1;
            continue;
        }
        std::fprintf(context.out, "%s\t%s\t%s\t%s\t%s\t%u\t%s\n", path->c_str(), link->target.c_str(),
                     link->arguments.c_str(), link->workingFolder.c_str(), link->description.c_str(),
                     link->showCommand, link->iconLocation.c_str());
        ++rows;
    }
    std::fprintf(context.err, "rows: %zu\n", rows);
    return exitCode;
}

} // namespace tw
