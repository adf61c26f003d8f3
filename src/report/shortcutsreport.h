#pragma once

namespace tw {

struct ReportContext;

// "shortcuts [PATH...]": the shortcut doctor's search for broken shortcuts, of
// the given paths, or of "Only special folder" (the desktop) without any;
// prints its result list.
int RunShortcutsReport(ReportContext& context);

} // namespace tw
