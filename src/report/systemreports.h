#pragma once

namespace tw {

struct ReportContext;

// "system": the five rows of System clean, measured and checked as a visit leaves them.
int RunSystemReport(ReportContext& context);
// "internet": what Internet clean's "Clean" with the default check states would
// remove, one row per file, folder or key, with the tree item that removes it.
int RunInternetReport(ReportContext& context);
// "registry": the registry cleaner's findings, in the order the search finds them.
int RunRegistryReport(ReportContext& context);

} // namespace tw
