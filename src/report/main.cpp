// tidewick-report TOOL [ARGS]: one tool's finding step without a window, over the
// prefix and the program folder the program would choose.
// It prints the tool's result list (a caption line, then one tab-separated line
// per row) and, on standard error, "rows: N", "ms: X" and the stages' times.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#include "common/machine/environment.h"
#include "common/machine/prefix.h"
#include "common/machine/programfolder.h"
#include "common/tool/drivelist.h"
#include "common/tool/knownfolders.h"
#include "common/tool/mainstate.h"
#include "report/headlesshost.h"
#include "report/reportcontext.h"
#include "report/reporttools.h"

namespace {

int usage()
{
    std::fputs("usage: tidewick-report TOOL [ARGS]\ntools:\n", stderr);
    for (const tw::ReportTool& tool : tw::ReportTools())
        std::fprintf(stderr, "  %s\n", tool.usage);
    return 2;
}

std::filesystem::path executableFolder()
{
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::filesystem::current_path() : self.parent_path();
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
        return usage();
    const tw::ReportTool* chosen = nullptr;
    for (const tw::ReportTool& tool : tw::ReportTools())
        if (std::strcmp(tool.name, argv[1]) == 0)
            chosen = &tool;
    if (!chosen) {
        std::fprintf(stderr, "unknown tool: %s\n", argv[1]);
        return 1;
    }

    const auto start = std::chrono::steady_clock::now();
    const std::filesystem::path prefix = tw::ChoosePrefixFolder();
    std::string error;
    if (!tw::EnsurePrefix(prefix, &error)) {
        std::fprintf(stderr, "cannot create the prefix %s: %s\n", prefix.c_str(), error.c_str());
        return 1;
    }
    tw::Environment env(prefix);
    // The same program folder as the window's: beside a build or portable copy,
    // in the user's data folder for an installed one.
    const std::optional<std::string> programFolder =
        tw::ProgramFolderOf(env.fileSystem(), tw::ChooseProgramHostFolder(executableFolder()));
    if (!programFolder) {
        std::fprintf(stderr, "no drive of the prefix %s reaches the program folder\n", prefix.c_str());
        return 1;
    }

    tw::HeadlessHost host;
    tw::MainState state(env.fileSystem());
    state.ProgramFolder = *programFolder;
    tw::LoadKnownFolders(env, state.knownFolders);
    tw::BuildDriveList(env.fileSystem(), state.drives);

    tw::ReportContext context{env, host, state, {argv + 2, argv + argc}};
    int status = 1;
    try {
        status = chosen->run(context);
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "%s\n", failure.what());
        return 1;
    }
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    if (status == 0)
        std::fprintf(stderr, "ms: %.1f\n", ms);
    return status;
}
