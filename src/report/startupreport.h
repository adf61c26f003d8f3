#pragma once

namespace tw {

struct ReportContext;

// "startup [NODE]": the start-up list of tree node NODE (0..15), or without NODE
// the first display's set.
int RunStartupReport(ReportContext& context);

// "uninstall": the uninstaller's list.
int RunUninstallReport(ReportContext& context);

// "lnk FILE...": the contents of shortcut files, one line per file.
int RunLnkReport(ReportContext& context);

} // namespace tw
