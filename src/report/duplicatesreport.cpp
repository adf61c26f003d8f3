/*
 * Runs the duplicate finder without a window. The arguments set the tool's option fields, narrow
 * its group list and fill its folder list. All three must be in place before btnDFSearchClick
 * reads them. The result list is then printed, with counts and stage times on the error stream.
 * Usage errors exit 2, and an unknown group or a bad path exits 1.
 */
#include "report/duplicatesreport.h"

#include <cctype>
#include <chrono>

#include "common/base/text.h"
#include "common/tool/mainstate.h"
#include "filetools/duplicatefinder.h"
#include "report/headlesshost.h"
#include "report/reportcontext.h"

namespace tw {
namespace {

constexpr const char* Usage =
    "usage: tidewick-report duplicates [--group NAME]... [--min N[b|Kb|Mb]] [--max N[b|Kb|Mb]] [--zero] [--hidden]"
    " [--no-protect] [--no-subfolders] PATH...\n";

// A size bound "N", "Nb", "NKb" or "NMb" (unit letters in any case; no unit is
// the panel's default unit, Kb).
bool parseBound(std::string_view text, int64_t& value, SizeUnit& unit)
{
    // Counts the leading digits, allowing a minus sign only as the first character. For "512Mb",
    // digits is 3 and the suffix is "MB", giving 512 megabytes. For "10", the suffix is empty, so
    // it means 10 Kb.
    size_t digits = 0;
    while (digits < text.size() && (std::isdigit(static_cast<unsigned char>(text[digits])) || (digits == 0 && text[0] == '-')))
        ++digits;
    const std::string suffix = upperCase(text.substr(digits));
    if (suffix.empty() || suffix == "KB")
        unit = SizeUnit::Kilobytes;
    else if (suffix == "B")
        unit = SizeUnit::Bytes;
    else if (suffix == "MB")
        unit = SizeUnit::Megabytes;
    else
        return false;
    // A bound with no digits, such as "Kb", fails here even though its unit was accepted above.
    return digits > 0 && parseInt64(text.substr(0, digits), value);
}

} // namespace

int RunDuplicatesReport(ReportContext& context)
{
    DuplicateFinder tool(context.env, context.host, context.state);
    DuplicateFinderOptions& options = tool.options();
    std::vector<std::string> groups;
    std::vector<std::string> roots;
    const std::vector<std::string>& args = context.args;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // An option that needs a value but comes last, like a trailing --group, fails this test
        // and falls through to the "--" branch, which prints the usage and exits 2.
        const bool hasValue = i + 1 < args.size();
        if (arg == "--group" && hasValue) {
            groups.push_back(args[++i]);
        } else if ((arg == "--min" || arg == "--max") && hasValue) {
            const bool min = arg == "--min";
            // The parsed number and unit go straight into the minimum or maximum option fields,
            // whichever matches the flag.
            if (!parseBound(args[++i], min ? options.fSizeMinEdit : options.fSizeMaxEdit,
                            min ? options.fSizeMinCB : options.fSizeMaxCB)) {
                std::fprintf(context.err, "not a size: %s\n", args[i].c_str());
                return 2;
            }
        } else if (arg == "--zero") {
            options.sCheckBox4 = true;
        } else if (arg == "--hidden") {
            options.sCheckBox3 = true;
        } else if (arg == "--no-protect") {
            options.sCheckBox1 = false;
        } else if (arg == "--no-subfolders") {
            options.sCheckBox2 = false;
        } else if (arg.starts_with("--")) {
            std::fputs(Usage, context.err);
            return 2;
        } else {
            Result<std::string> path = WindowsPathArgument(context.env, arg);
            if (!path) {
                std::fprintf(context.err, "%s\n", path.error().c_str());
                return 1;
            }
            roots.push_back(std::move(path.value()));
        }
    }
    if (roots.empty()) {
        std::fputs(Usage, context.err);
        return 2;
    }

    // The group list as the panel fills it; --group keeps only the named groups checked.
    tool.FillGroup();
    CheckList& groupList = tool.clbDFGroup();
    // Without --group, the panel's own check states stay as they are. With it, every row is
    // unchecked first, so only rows named by some --group end up checked.
    if (!groups.empty()) {
        groupList.unselectAll();
        for (const std::string& name : groups) {
            bool found = false;
            for (size_t row = 0; row < groupList.rowCount(); ++row) {
                const std::string_view item = groupList.cell(row, 0);
                // Compares only the text before a "   (" suffix, ignoring case, so a row "Name
                // (…)" matches --group name. Without the suffix, npos makes substr keep the whole
                // cell. Every matching row is checked, not just the first.
                const size_t end = item.find("   (");
                if (equalsIgnoreCase(item.substr(0, end), name)) {
                    groupList.setChecked(row, true);
                    found = true;
                }
            }
            if (!found) {
                std::fprintf(context.err, "no such group: %s\n", name.c_str());
                return 1;
            }
        }
    }
    // The folder list holds exactly the given paths, checked, in order.
    CheckList& paths = tool.lvDFPath();
    for (const std::string& root : roots)
        paths.setChecked(paths.append({root}), true);

    // Only the search call is timed here as search_ms; the walk, narrow and hash times are read
    // from the tool afterwards.
    const auto start = std::chrono::steady_clock::now();
    tool.btnDFSearchClick();
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();

    PrintCheckList(context.out, tool.lvDFRes());
    std::fprintf(context.err, "rows: %zu\n", tool.lvDFRes().rowCount());
    std::fprintf(context.err, "files: %lld\n", static_cast<long long>(tool.FilesLoaded()));
    PrintStageTime(context.err, "walk", tool.walkMs());
    PrintStageTime(context.err, "narrow", tool.scanTimes().narrowMs);
    PrintStageTime(context.err, "hash", tool.scanTimes().hashMs);
    PrintStageTime(context.err, "search", ms);
    return 0;
}

} // namespace tw
