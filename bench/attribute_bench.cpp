// attribute_bench PREFIX PATH... [--archive|--none|--readonly]
//
// The attribute manager's change of the selected items PATH... (Windows paths of
// the prefix's drives) with "Include subfolders" checked, in the mode that takes
// files and folders: every file and folder below the selected folders gets the
// attributes chosen (default --archive: "Archive" alone; --none clears the four;
// --readonly: "Read Only" alone). Prints `turns` (how often the change would have
// given the window a turn: once per entry read from a folder, "." and ".."
// included, and once per item taken up), `ms` (the change alone) and
// `max_rss_kb`. HOME and the XDG folders point into a scratch folder; PREFIX
// itself is changed (that is what is measured): run it on a generated prefix.
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "common/machine/environment.h"
#include "filetools/changeattribute.h"
#include "support/scratchhome.h"

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fputs("usage: attribute_bench PREFIX PATH... [--archive|--none|--readonly]\n", stderr);
        return 2;
    }
    tw::test::ScratchHome scratch("tidewick-attribute-bench");
    std::vector<std::string> paths;
    bool archive = true;
    bool readOnly = false;
    for (int i = 2; i < argc; ++i) {
        if (std::strcmp(argv[i], "--none") == 0) {
            archive = readOnly = false;
        } else if (std::strcmp(argv[i], "--readonly") == 0) {
            archive = false;
            readOnly = true;
        } else if (std::strcmp(argv[i], "--archive") == 0) {
            archive = true;
            readOnly = false;
        } else {
            paths.emplace_back(argv[i]);
        }
    }
    int status = 0;
    {
        tw::Environment env(std::filesystem::absolute(argv[1]));
        for (const std::string& path : paths) {
            if (!env.fileSystem().DirectoryExists(path) && !env.fileSystem().FileExists(path)) {
                std::fprintf(stderr, "no such file or folder: %s\n", path.c_str());
                status = 1;
            }
        }
        if (status == 0) {
            tw::ChangeAttribute change(env, tw::ChangeMode::All, paths);
            change.sCheckBox1 = true;
            change.sCheckBox2 = readOnly;
            change.sCheckBox3 = archive;
            uint64_t turns = 0;
            change.onProgress = [&turns] { ++turns; };
            const auto start = std::chrono::steady_clock::now();
            change.sBitBtn1Click();
            const double ms =
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
            rusage usage {};
            getrusage(RUSAGE_SELF, &usage);
            std::printf("turns: %llu\nms: %.1f\nmax_rss_kb: %ld\n", static_cast<unsigned long long>(turns), ms,
                        usage.ru_maxrss);
        }
    }
    std::string error;
    if (!scratch.remove(&error))
        std::fprintf(stderr, "could not remove %s: %s\n", scratch.root().c_str(), error.c_str());
    return status;
}
