#pragma once

namespace tw {

struct ReportContext;

// "duplicates [OPTIONS] PATH...": the duplicate finder's result list for the
// given folders, with the panel's default options unless the options say
// otherwise; walk_ms, narrow_ms and hash_ms on the error stream.
int RunDuplicatesReport(ReportContext& context);

} // namespace tw
