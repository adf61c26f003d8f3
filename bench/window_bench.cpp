// window_bench PREFIX TOOL [PATH...]
//
// Opens the main window (offscreen when QT_QPA_PLATFORM=offscreen) over PREFIX,
// shows one tool's panel through its navigation button, puts PATH... into the
// tool's path list, clicks the panel's search button from inside the event loop
// and measures how often the loop gets to run meanwhile: a 10 ms timer records
// the gap between its ticks. The run goes on for a second after the search ended,
// so that the list views' batched row updates are measured too.
//
// With --trace MS (after TOOL) the window thread's stack is written to standard
// error every 20 ms while the loop has not ticked for MS milliseconds.
//
// TOOL: junk (drive cleaner), duplicates (duplicate finder), shortcuts (shortcut
// doctor; without PATH its own "Only special folder"), registry (registry cleaner;
// no PATH), attributes (the attribute manager's "Change attributes of files and
// folders" over the selection PATH...: its dialog opens and OK is pressed with
// "Include subfolders" and "Archive" checked).
//
// Prints rows, search_ms, ticks, max_gap_ms (when it began and how much of it
// the window thread spent working rather than waiting for a core), the number of
// gaps over 100 ms, the five longest gaps, max_busy_gap_ms (the most processor
// time the window thread used between two ticks: the gap an idle machine would
// show), open_ms (building and showing the window) and max_rss_kb. HOME and the XDG folders point into a scratch folder;
// the program folder is made there too (reached through the prefix's z: drive).
#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QTimer>
#include <QToolButton>

#include <execinfo.h>
#include <pthread.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <time.h>

#include <algorithm>
#include <atomic>
#include <thread>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/tfrmmain.h"
#include "cleaner/drivecleaner.h"
#include "common/machine/environment.h"
#include "common/machine/prefix.h"
#include "common/machine/programfolder.h"
#include "filetools/attributemanager.h"
#include "filetools/duplicatefinder.h"
#include "filetools/shortcutdoctor.h"
#include "support/scratchhome.h"
#include "system/registrycleaner.h"
#include "ui/kit/qthost.h"

namespace {

struct Gap {
    double atMs;   // its beginning, since the click
    double ms;
    double cpuMs;  // processor time the window thread used meanwhile
};

// Processor time of the calling thread (user and system), in nanoseconds.
qint64 threadCpuNs()
{
    timespec now {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

struct ToolSetup {
    const char* name;
    const char* section;
    const char* button;
    const char* search;  // the panel's search button, nullptr for the attribute change
};

const ToolSetup Tools[] = {
    {"junk", "frmCleaners", "sSpeedButton1", "btnDCSearch"},
    {"duplicates", "frmCleaners", "sSpeedButton3", "btnDFSearch"},
    {"registry", "frmCleaners", "sSpeedButton5", "sBitBtn22"},
    {"shortcuts", "frmSystem", "sSpeedButton3", "btnSDSearch"},
    {"attributes", "frmFile", "sSpeedButton1", nullptr},
};

// --trace MS: while the loop has not ticked for MS milliseconds, the window
// thread's stack is written to standard error every 20 ms (addresses in
// window_bench as "(+0x...)": resolve them with addr2line -f -C -e window_bench).
std::atomic<qint64> lastTickNs {0};
std::atomic<bool> tracing {false};

qint64 monotonicNs()
{
    timespec now {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return qint64(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

void writeStack(int)
{
    void* frames[48];
    const int count = backtrace(frames, 48);
    backtrace_symbols_fd(frames, count, STDERR_FILENO);
    static const char end[] = "----\n";
    (void)!write(STDERR_FILENO, end, sizeof end - 1);
}

int usage()
{
    std::fputs("usage: window_bench PREFIX junk|duplicates|shortcuts|registry|attributes [PATH...]\n", stderr);
    return 2;
}

long maxRssKb()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3)
        return usage();
    const ToolSetup* setup = nullptr;
    for (const ToolSetup& candidate : Tools)
        if (std::strcmp(candidate.name, argv[2]) == 0)
            setup = &candidate;
    if (!setup)
        return usage();
    const std::filesystem::path prefix = std::filesystem::absolute(argv[1]);
    std::vector<std::string> paths(argv + 3, argv + argc);
    qint64 traceMs = 0;
    for (size_t i = 0; i + 1 < paths.size(); ++i) {
        if (paths[i] == "--trace") {
            traceMs = std::atoll(paths[i + 1].c_str());
            paths.erase(paths.begin() + i, paths.begin() + i + 2);
            break;
        }
    }
    std::jthread watchdog;
    if (traceMs > 0) {
        void* warm[4];
        backtrace(warm, 4); // loads the unwinder before any signal needs it
        signal(SIGUSR2, writeStack);
        watchdog = std::jthread([traceMs, window = pthread_self()](std::stop_token stop) {
            while (!stop.stop_requested()) {
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
                const qint64 last = lastTickNs.load();
                if (tracing.load() && last > 0 && monotonicNs() - last > traceMs * 1'000'000)
                    pthread_kill(window, SIGUSR2);
            }
        });
    }

    tw::test::ScratchHome scratch("tidewick-window-bench");
    const std::filesystem::path programHost = scratch.root() / "program";
    std::filesystem::create_directories(programHost);
    int status = 0;
    {
        QApplication app(argc, argv);
        QElapsedTimer clock;
        clock.start();
        std::string failure;
        if (!tw::EnsurePrefix(prefix, &failure)) {
            std::fprintf(stderr, "cannot use the prefix: %s\n", failure.c_str());
            return 1;
        }
        tw::Environment env(prefix);
        const std::optional<std::string> programFolder = tw::ProgramFolderOf(env.fileSystem(), programHost);
        if (!programFolder) {
            std::fprintf(stderr, "no drive of the prefix reaches %s\n", programHost.c_str());
            return 1;
        }
        tw::TfrmMain window(env, *programFolder);
        std::vector<std::string> boxes;
        tw::QtHost::Replacements replacements;
        replacements.messageBox = [&boxes](tw::MessageKind, std::string_view text, tw::MessageButtons buttons) {
            boxes.emplace_back(text);
            return buttons == tw::MessageButtons::YesNo ? tw::MessageAnswer::No : tw::MessageAnswer::Ok;
        };
        window.host().setReplacements(std::move(replacements));
        window.show();
        QWidget* section = window.findChild<QWidget*>(setup->section);
        auto* navigation = section ? section->findChild<QToolButton*>(setup->button) : nullptr;
        if (!navigation) {
            std::fprintf(stderr, "no navigation button %s/%s\n", setup->section, setup->button);
            return 1;
        }
        navigation->click();
        const double openMs = clock.nsecsElapsed() / 1e6;

        // The path list as the user would leave it: exactly the given paths, checked.
        std::function<size_t()> rows;
        std::function<bool()> busy = [] { return false; };
        const std::string tool = setup->name;
        if (tool == "junk") {
            auto& core = window.tool<tw::DriveCleaner>();
            if (!paths.empty()) {
                core.lvDCDrive().clear();
                for (const std::string& path : paths)
                    core.lvDCDrive().setChecked(core.lvDCDrive().append({path}, tw::DriveCleaner::FolderIcon), true);
            }
            rows = [&core] { return core.lvDCResult().rowCount(); };
        } else if (tool == "duplicates") {
            auto& core = window.tool<tw::DuplicateFinder>();
            for (const std::string& path : paths)
                core.lvDFPath().setChecked(core.lvDFPath().append({path}), true);
            rows = [&core] { return core.lvDFRes().rowCount(); };
        } else if (tool == "shortcuts") {
            auto& core = window.tool<tw::ShortcutDoctor>();
            if (!paths.empty()) {
                tw::CheckList& places = core.lvSDPath();
                while (places.rowCount() > 1)
                    places.remove(places.rowCount() - 1);
                places.setChecked(0, false);
                for (const std::string& path : paths)
                    places.setChecked(places.append({path}, tw::ShortcutDoctor::FolderIcon), true);
            }
            rows = [&core] { return core.lvSDRes().rowCount(); };
        } else if (tool == "registry") {
            auto& core = window.tool<tw::RegistryCleaner>();
            rows = [&core] { return core.sListView1().rowCount(); };
            busy = [&core] { return core.busy(); };
        } else {
            if (paths.empty())
                return usage();
            rows = [] { return size_t(0); };
        }
        // Lets the window settle before the measured run.
        QElapsedTimer settle;
        settle.start();
        while (settle.elapsed() < 300)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);

        std::vector<Gap> gaps;
        QElapsedTimer since;
        qint64 lastTick = 0;
        qint64 lastCpu = threadCpuNs();
        qint64 started = -1;
        qint64 ended = -1;
        bool clicked = false;
        QTimer tick;
        tick.setTimerType(Qt::PreciseTimer);
        tick.setInterval(10);
        QObject::connect(&tick, &QTimer::timeout, [&] {
            const qint64 now = since.nsecsElapsed();
            const qint64 cpu = threadCpuNs();
            gaps.push_back({(lastTick - started) / 1e6, (now - lastTick) / 1e6, (cpu - lastCpu) / 1e6});
            lastTick = now;
            lastCpu = cpu;
            lastTickNs = monotonicNs();
            tracing = clicked || started >= 0;
            if (clicked && ended < 0 && !busy())
                ended = now;
            if (ended >= 0 && now - ended > 1'000'000'000LL)
                QCoreApplication::quit();
        });

        QTimer::singleShot(0, [&] {
            started = since.nsecsElapsed();
            if (setup->search) {
                auto* search = window.findChild<QAbstractButton*>(setup->search);
                if (!search || !search->isEnabled()) {
                    std::fprintf(stderr, "no enabled button %s\n", setup->search);
                    QCoreApplication::exit(1);
                    return;
                }
                search->click();
            } else {
                // "Change attributes of files and folders" over the selection opens
                // the modal dialog; its OK is pressed once it shows.
                auto& core = window.tool<tw::AttributeManager>();
                std::vector<tw::SelectedItem> items;
                for (const std::string& path : paths)
                    items.push_back({path, 0});
                core.setSelection(std::move(items));
                QTimer::singleShot(0, [&] {
                    QWidget* dialog = QApplication::activeModalWidget();
                    if (!dialog || dialog->objectName() != "TfrmChangeAttribute") {
                        std::fprintf(stderr, "the change dialog did not open\n");
                        QCoreApplication::exit(1);
                        return;
                    }
                    dialog->findChild<QCheckBox*>("sCheckBox1")->setChecked(true);
                    dialog->findChild<QCheckBox*>("sCheckBox3")->setChecked(true);
                    dialog->findChild<QAbstractButton*>("sBitBtn1")->click();
                });
                core.ToolButton4Click();
            }
            clicked = true;
            if (!busy())
                ended = since.nsecsElapsed();
        });
        since.start();
        tick.start();
        status = app.exec();
        tracing = false;
        tick.stop();
        // Gaps that ended before the click do not count.
        std::erase_if(gaps, [](const Gap& gap) { return gap.atMs + gap.ms <= 0; });

        std::vector<Gap> longest = gaps;
        std::sort(longest.begin(), longest.end(), [](const Gap& a, const Gap& b) { return a.ms > b.ms; });
        const size_t over = std::count_if(gaps.begin(), gaps.end(), [](const Gap& gap) { return gap.ms > 100; });
        std::printf("tool: %s\n", setup->name);
        std::printf("rows: %zu\n", rows());
        std::printf("message_boxes: %zu%s%s\n", boxes.size(), boxes.empty() ? "" : " last: ",
                    boxes.empty() ? "" : boxes.back().c_str());
        std::printf("open_ms: %.1f\n", openMs);
        std::printf("search_ms: %.1f\n", (ended - started) / 1e6);
        std::printf("ticks: %zu\n", gaps.size());
        if (!longest.empty())
            std::printf("max_gap_ms: %.1f at %.1f ms (window thread busy %.1f ms of it)\n", longest.front().ms,
                        longest.front().atMs, longest.front().cpuMs);
        std::printf("gaps_over_100ms: %zu\n", over);
        std::printf("longest (ms@start, busy):");
        for (size_t i = 0; i < longest.size() && i < 5; ++i)
            std::printf(" %.1f@%.0f,%.1f", longest[i].ms, longest[i].atMs, longest[i].cpuMs);
        // The gap in which the window thread itself worked longest: what the
        // loop's turns cost without the waits for a core on a busy machine.
        std::vector<Gap> busiest = gaps;
        std::sort(busiest.begin(), busiest.end(), [](const Gap& a, const Gap& b) { return a.cpuMs > b.cpuMs; });
        if (!busiest.empty())
            std::printf("\nmax_busy_gap_ms: %.1f (gap %.1f ms at %.1f ms)", busiest.front().cpuMs, busiest.front().ms,
                        busiest.front().atMs);
        std::printf("\nmax_rss_kb: %ld\n", maxRssKb());
    }
    std::string error;
    if (!scratch.remove(&error))
        std::fprintf(stderr, "could not remove %s: %s\n", scratch.root().c_str(), error.c_str());
    return status;
}
