#include "report/reporttools.h"

#include "report/junkreport.h"
#include "report/shortcutsreport.h"
#include "report/startupreport.h"

namespace tw {

const std::vector<ReportTool>& ReportTools()
{
    static const std::vector<ReportTool> tools = {
        {"junk", "junk PATH...", RunJunkReport},
        {"startup", "startup [NODE]", RunStartupReport},
        {"uninstall", "uninstall", RunUninstallReport},
        {"lnk", "lnk FILE...", RunLnkReport},
        {"shortcuts", "shortcuts [PATH...]", RunShortcutsReport},
    };
    return tools;
}

} // namespace tw
