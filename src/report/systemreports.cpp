/*
 * Three report tools that take no arguments: System clean's measured rows, Internet clean's plan
 * and the registry cleaner's findings. Each is printed as a check list, with its row count and one
 * stage time.
 */
#include "report/systemreports.h"

#include <chrono>

#include "common/tool/checklist.h"
#include "report/headlesshost.h"
#include "report/reportcontext.h"
#include "system/internetclean.h"
#include "system/registrycleaner.h"
#include "system/systemclean.h"

namespace tw {
namespace {

double millisecondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

int noArguments(ReportContext& context, const char* usage)
{
    // Returns 0 to let the caller go on, so the if-with-initializer at each call returns early
    // only on a usage error, with 2.
    if (context.args.empty())
        return 0;
    std::fprintf(context.err, "usage: tidewick-report %s\n", usage);
    return 2;
}

} // namespace

int RunSystemReport(ReportContext& context)
{
    if (const int status = noArguments(context, "system"))
        return status;
    SystemClean tool(context.env, context.host, context.state);
    const auto start = std::chrono::steady_clock::now();
    // The measuring and the sBitBtn3Click that follows are timed together as measure_ms.
    tool.measureRows(SystemClean::Pump::No);
    tool.sBitBtn3Click();
    const double ms = millisecondsSince(start);
    PrintCheckList(context.out, tool.lvOC());
    std::fprintf(context.err, "rows: %zu\n", tool.lvOC().rowCount());
    PrintStageTime(context.err, "measure", ms);
    return 0;
}

int RunInternetReport(ReportContext& context)
{
    if (const int status = noArguments(context, "internet"))
        return status;
    InternetClean tool(context.env, context.host, context.state);
    // open is called before planClean; only the plan itself is timed.
    tool.open({});
    const auto start = std::chrono::steady_clock::now();
    const std::vector<InternetCleanItem> plan = tool.planClean();
    const double ms = millisecondsSince(start);
    // The plan has no panel list, so one is built here with columns 150, 50 and 300 wide, and
    // every planned item is added checked.
    CheckList list({{"item", 150}, {"kind", 50}, {"path", 300}});
    for (const InternetCleanItem& item : plan)
        list.setChecked(list.append({item.item, item.kind, item.path}), true);
    PrintCheckList(context.out, list);
    std::fprintf(context.err, "rows: %zu\n", list.rowCount());
    PrintStageTime(context.err, "plan", ms);
    return 0;
}

int RunRegistryReport(ReportContext& context)
{
    if (const int status = noArguments(context, "registry"))
        return status;
    // The tool's own list, filled by the search body on this thread.
    RegistryCleaner tool(context.env, context.host, context.state);
    CheckList& list = tool.sListView1();
    // The row sink appends each finding checked, in the column order errorType, value, parameter,
    // key, valueName. The status and end sinks do nothing.
    TCleanThread::Sinks sinks;
    sinks.row = [&list](RegistryFinding finding) {
        list.setChecked(list.append({finding.errorType, finding.value, finding.parameter, finding.key,
                            finding.valueName}),
            true);
    };
    sinks.status = [](std::string) {};
    sinks.end = [] {};
    TCleanThread search(context.env, std::move(sinks));
    search.ScanClassesRoot = 1;
    search.ScanSoftware = 1;
    const auto start = std::chrono::steady_clock::now();
    // RunHere runs the search body on this thread, so the list is complete when it returns and can
    // be printed at once.
    search.RunHere();
    const double ms = millisecondsSince(start);
    PrintCheckList(context.out, list);
    std::fprintf(context.err, "rows: %zu\n", list.rowCount());
    PrintStageTime(context.err, "search", ms);
    return 0;
}

} // namespace tw
