#include "report/reporttools.h"

#include "report/junkreport.h"
#include "report/shortcutsreport.h"
#include "report/startupreport.h"
#include "report/systemreports.h"

namespace tw {

const std::vector<ReportTool>& ReportTools()
{
    static const std::vector<ReportTool> tools = {
        {"junk", "junk PATH...", RunJunkReport},
        {"system", "system", RunSystemReport},
        {"internet", "internet", RunInternetReport},
        {"registry", "registry", RunRegistryReport},
        {"startup", "startup [NODE]", RunStartupReport},
        {"uninstall", "uninstall", RunUninstallReport},
        {"shortcuts", "shortcuts [PATH...]", RunShortcutsReport},
        {"lnk", "lnk FILE...", RunLnkReport},
    };
    return tools;
}

} // namespace tw
