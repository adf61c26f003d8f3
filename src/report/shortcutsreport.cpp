#include "report/shortcutsreport.h"

#include <chrono>

#include "common/tool/mainstate.h"
#include "filetools/shortcutdoctor.h"
#include "report/headlesshost.h"
#include "report/reportcontext.h"

namespace tw {

int RunShortcutsReport(ReportContext& context)
{
    const Result<std::vector<std::string>> roots = WindowsPathArguments(context.env, context.args);
    if (!roots) {
        std::fprintf(context.err, "%s\n", roots.error().c_str());
        return 1;
    }

    ShortcutDoctor tool(context.env, context.host, context.state);
    // Without paths the place list is the panel's own, "Only special folder"
    // checked; with paths it holds the special folder unchecked and exactly the
    // given paths, checked, in order.
    tool.sSpeedButton3Click();
    if (!roots->empty()) {
        CheckList& places = tool.lvSDPath();
        while (places.rowCount() > 1)
            places.remove(places.rowCount() - 1);
        places.setChecked(0, false);
        for (const std::string& root : *roots)
            places.setChecked(places.append({root}, ShortcutDoctor::FolderIcon), true);
    }

    const auto start = std::chrono::steady_clock::now();
    tool.btnSDSearchClick();
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();

    PrintCheckList(context.out, tool.lvSDRes());
    std::fprintf(context.err, "rows: %zu\n", tool.lvSDRes().rowCount());
    PrintStageTime(context.err, "search", ms);
    return 0;
}

} // namespace tw
