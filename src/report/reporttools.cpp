/*
 * Holds the table of report tools that main searches by name and whose usage lines it prints.
 */
#include "report/reporttools.h"

#include "report/duplicatesreport.h"
#include "report/junkreport.h"
#include "report/shortcutsreport.h"
#include "report/startupreport.h"
#include "report/systemreports.h"

namespace tw {

const std::vector<ReportTool>& ReportTools()
{
    // A function-local static is built once on the first call, so the returned reference stays
    // valid for the whole run. The names here are distinct, so main's lookup matches at most one
    // tool.
    static const std::vector<ReportTool> tools = {
        {"junk", "junk PATH...", RunJunkReport},
        {"system", "system", RunSystemReport},
        {"internet", "internet", RunInternetReport},
        {"registry", "registry", RunRegistryReport},
        {"startup", "startup [NODE]", RunStartupReport},
        {"uninstall", "uninstall", RunUninstallReport},
        {"duplicates",
         "duplicates [--group NAME]... [--min N[b|Kb|Mb]] [--max N[...]] [--zero] [--hidden] [--no-protect] "
         "[--no-subfolders] PATH...",
         RunDuplicatesReport},
        {"shortcuts", "shortcuts [PATH...]", RunShortcutsReport},
        {"lnk", "lnk FILE...", RunLnkReport},
    };
    return tools;
}

} // namespace tw
