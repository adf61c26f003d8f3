#include "report/reporttools.h"

#include "report/junkreport.h"
#include "report/shortcutsreport.h"
#include "report/systemreports.h"

namespace tw {

const std::vector<ReportTool>& ReportTools()
{
    static const std::vector<ReportTool> tools = {
        {"junk", "junk PATH...", RunJunkReport},
        {"system", "system", RunSystemReport},
        {"internet", "internet", RunInternetReport},
        {"registry", "registry", RunRegistryReport},
        {"shortcuts", "shortcuts [PATH...]", RunShortcutsReport},
    };
    return tools;
}

} // namespace tw
