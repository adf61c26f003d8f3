#include "report/reporttools.h"

#include "report/duplicatesreport.h"
#include "report/junkreport.h"

namespace tw {

const std::vector<ReportTool>& ReportTools()
{
    static const std::vector<ReportTool> tools = {
        {"junk", "junk PATH...", RunJunkReport},
        {"duplicates",
         "duplicates [--group NAME]... [--min N[b|Kb|Mb]] [--max N[...]] [--zero] [--hidden] [--no-protect] "
         "[--no-subfolders] PATH...",
         RunDuplicatesReport},
    };
    return tools;
}

} // namespace tw
