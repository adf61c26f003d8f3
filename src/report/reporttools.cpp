#include "report/reporttools.h"

#include "report/junkreport.h"
#include "report/shortcutsreport.h"

namespace tw {

const std::vector<ReportTool>& ReportTools()
{
    static const std::vector<ReportTool> tools = {
        {"junk", "junk PATH...", RunJunkReport},
        {"shortcuts", "shortcuts [PATH...]", RunShortcutsReport},
    };
    return tools;
}

} // namespace tw
