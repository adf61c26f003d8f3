#include "report/reporttools.h"

#include "report/duplicatesreport.h"
#include "report/junkreport.h"
#include "report/shortcutsreport.h"

namespace tw {

const std::vector<ReportTool>& ReportTools()
{
    static const std::vector<ReportTool> tools = {
        {"junk", "junk PATH...", RunJunkReport},
        {"duplicates",
         "duplicates [--group NAME]... [--min N[b|Kb|Mb]] [--max N[...]] [--zero] [--hidden] [--no-protect] "
         "[--no-subfolders] PATH...",
         RunDuplicatesReport},
        {"shortcuts", "shortcuts [PATH...]", RunShortcutsReport},
    };
    return tools;
}

} // namespace tw
