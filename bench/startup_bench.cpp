// Times the start-up manager's fill of the current user's Run key with and
// without program icons, to see what reading the icons costs per row.
//
//   startup_bench [ROWS]     (default 500)
//
// Builds a throw-away prefix whose drive D: holds ROWS small Windows programs,
// each with an icon group of four images (16, 32, 48 pixels and a 256-pixel
// one of 40 KB), and ROWS Run values naming them; then the same number of values
// naming programs that do not exist. Prints rows, the fill times and the cost of
// the icons per row, the best of five fills each.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "../tests/support/pebuilder.h"
#include "benchprefix.h"
#include "common/machine/environment.h"
#include "common/registry/registry.h"
#include "common/tool/mainstate.h"
#include "report/headlesshost.h"
#include "startup/startupentry.h"
#include "startup/startupmanager.h"

namespace {

using Clock = std::chrono::steady_clock;

double bestFill(tw::StartupManager& tool, int node)
{
    double best = 1e300;
    for (int run = 0; run < 5; ++run) {
        const auto start = Clock::now();
        tool.FillStartupList(node);
        best = std::min(best, std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    return best;
}

} // namespace

int main(int argc, char** argv)
{
    namespace fs = std::filesystem;
    const int rows = argc > 1 ? std::atoi(argv[1]) : 500;
    if (rows <= 0) {
        std::fputs("usage: startup_bench [ROWS]\n", stderr);
        return 2;
    }
    std::string pattern = (fs::temp_directory_path() / "tidewick-startup-bench-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) {
        std::perror("mkdtemp");
        return 2;
    }
    const fs::path drive = pattern;
    {
        BenchPrefix bench(drive, BenchPrefix::Skeleton::Full);
        const std::string program = tw::test::BuildProgramWithIcons(
            {{16, std::string(1128, 'a')}, {32, std::string(4264, 'b')}, {48, std::string(9640, 'c')},
             {256, std::string(40000, 'd')}});
        fs::create_directories(drive / "progs");
        for (int i = 0; i < rows; ++i)
            std::ofstream(drive / "progs" / ("p" + std::to_string(i) + ".exe"), std::ios::binary) << program;

        tw::Environment env(bench.prefix());
        env.fileSystem().CreateDirectory("C:\\Program Files\\Tidewick");
        tw::MainState state(env.fileSystem());
        state.ProgramFolder = "C:\\Program Files\\Tidewick";
        tw::HeadlessHost host;
        tw::StartupManager tool(env, host, state);

        tw::RegKey withIcons = *env.registry().createKey(tw::RegRoot::CurrentUser, tw::RunKeyPath(tw::RunKey::Run));
        tw::RegKey missing = *env.registry().createKey(tw::RegRoot::CurrentUser, tw::RunKeyPath(tw::RunKey::RunOnce));
        for (int i = 0; i < rows; ++i) {
            const std::string n = std::to_string(i);
            withIcons.writeString("p" + n, "\"D:\\progs\\p" + n + ".exe\" /min");
            missing.writeString("p" + n, "\"D:\\gone\\p" + n + ".exe\" /min");
        }
        const double iconMs = bestFill(tool, 12);
        const size_t images = tool.suIL().size() - 1;
        const double plainMs = bestFill(tool, 13);
        std::printf("rows: %d\nicons: %zu\nfill_with_icons_ms: %.1f\nfill_without_icons_ms: %.1f\n"
                    "icon_cost_per_row_ms: %.3f\n",
                    rows, images, iconMs, plainMs, (iconMs - plainMs) / rows);
    }
    std::error_code ignored;
    fs::remove_all(drive, ignored);
    return 0;
}
