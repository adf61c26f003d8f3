#pragma once

namespace tw {

struct ReportContext;

// "junk PATH...": the drive cleaner's search of the given paths with the
// wildcards and exceptions of the program folder; prints its result list.
int RunJunkReport(ReportContext& context);

} // namespace tw
