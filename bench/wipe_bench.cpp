// wipe_bench FILE...
//
// Wipes and deletes the given host files the way the file wiper's "Delete" does
// (six passes of fresh random bytes, each flushed to the disk, then deletion),
// through the tool itself over a temporary prefix whose drive D: is the host's
// "/". It creates no files of its own: make the files beforehand (see
// bench/README.md). Prints per file its size and, after the run, the rows left
// with their status, the bytes written and the time of the wipe.

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "benchprefix.h"
#include "common/machine/environment.h"
#include "common/tool/mainstate.h"
#include "filetools/filewiper.h"
#include "report/headlesshost.h"

namespace {

namespace fsys = std::filesystem;

// The window of the run: confirms the warning and picks the files in turn.
class BenchHost : public tw::HeadlessHost {
public:
    std::optional<std::string> pick;
    tw::MessageAnswer messageBox(tw::MessageKind kind, std::string_view text, tw::MessageButtons buttons) override
    {
        HeadlessHost::messageBox(kind, text, buttons);
        return tw::MessageAnswer::Ok;
    }
    std::optional<std::string> pickFileOrFolder(std::string_view) override { return pick; }
};

std::string windowsPathOnD(const fsys::path& host)
{
    std::string path = "D:";
    for (const fsys::path& part : host.relative_path()) {
        path += '\\';
        path += part.string();
    }
    return path;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: wipe_bench FILE...\n");
        return 2;
    }
    std::vector<fsys::path> files;
    uint64_t bytes = 0;
    for (int i = 1; i < argc; ++i) {
        std::error_code error;
        const fsys::path file = fsys::absolute(argv[i], error);
        if (error || !fsys::is_regular_file(fsys::symlink_status(file))) {
            std::fprintf(stderr, "not a regular file: %s\n", argv[i]);
            return 1;
        }
        const uint64_t size = fsys::file_size(file);
        bytes += size;
        std::printf("file: %s (%llu bytes)\n", file.c_str(), static_cast<unsigned long long>(size));
        files.push_back(file);
    }

    BenchPrefix scratch("/", BenchPrefix::Skeleton::Full);
    tw::Environment env(scratch.prefix());
    BenchHost host;
    tw::MainState state(env.fileSystem());
    tw::FileWiper wiper(env, host, state);
    for (const fsys::path& file : files) {
        host.pick = windowsPathOnD(file);
        wiper.sSpeedButton1Click();
    }
    if (wiper.fwLV().rowCount() != files.size()) {
        std::fprintf(stderr, "listed %zu of %zu files\n", wiper.fwLV().rowCount(), files.size());
        return 1;
    }
    wiper.fwLV().selectAll();

    const auto start = std::chrono::steady_clock::now();
    wiper.btnFWDeleteClick();
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();

    const tw::CheckList& rows = wiper.fwLV();
    for (size_t row = 0; row < rows.rowCount(); ++row)
        std::printf("left: %.*s\\%.*s: %.*s\n", int(rows.cell(row, 1).size()), rows.cell(row, 1).data(),
                    int(rows.cell(row, 0).size()), rows.cell(row, 0).data(), int(rows.cell(row, 2).size()),
                    rows.cell(row, 2).data());
    std::printf("rows left: %zu\n", rows.rowCount());
    std::printf("bytes written: %llu\n", static_cast<unsigned long long>(bytes * 6));
    std::printf("ms: %.0f\n", ms);
    return rows.empty() ? 0 : 1;
}
