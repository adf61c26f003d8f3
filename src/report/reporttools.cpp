#include "report/reporttools.h"

#include "report/junkreport.h"

namespace tw {

const std::vector<ReportTool>& ReportTools()
{
    static const std::vector<ReportTool> tools = {
        {"junk", "junk PATH...", RunJunkReport},
    };
    return tools;
}

} // namespace tw
