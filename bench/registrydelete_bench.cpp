// Times the registry cleaner on N dead file links (default 1,000): the search, then
// "Delete" of every finding through the tool's handler, without the panel's
// 10 ms pause per row. The backup file and each changed hive are written once.
//
//   registrydelete_bench [N]

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <functional>
#include <mutex>
#include <filesystem>
#include <string>

#include "benchprefix.h"
#include "common/machine/environment.h"
#include "common/registry/registry.h"
#include "common/tool/mainstate.h"
#include "report/headlesshost.h"
#include "system/registrycleaner.h"

namespace {

double millisecondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// A window thread: posted work waits until the benchmark runs it.
class QueuedHost : public tw::HeadlessHost {
public:
    void post(std::function<void()> work) override
    {
        std::lock_guard lock(m_mutex);
        m_queue.push_back(std::move(work));
    }
    void drain()
    {
        for (;;) {
            std::function<void()> work;
            {
                std::lock_guard lock(m_mutex);
                if (m_queue.empty())
                    return;
                work = std::move(m_queue.front());
                m_queue.pop_front();
            }
            work();
        }
    }

private:
    std::mutex m_mutex;
    std::deque<std::function<void()>> m_queue;
};

} // namespace

int main(int argc, char** argv)
{
    const int count = argc > 1 ? std::atoi(argv[1]) : 1000;
    const std::filesystem::path empty = std::filesystem::temp_directory_path();
    BenchPrefix machine(empty, BenchPrefix::Skeleton::Full);
    tw::Environment env(machine.prefix());
    tw::Registry& registry = env.registry();

    // The dead links: 10 values in each of count/10 keys, half in each hive.
    for (int i = 0; i < count; ++i) {
        const tw::RegRoot root = i % 2 ? tw::RegRoot::CurrentUser : tw::RegRoot::LocalMachine;
        auto key = registry.createKey(root, "Software\\BenchVendor\\App" + std::to_string(i / 10));
        key->writeString("v" + std::to_string(i), "C:\\gone\\tool" + std::to_string(i) + ".exe");
    }

    QueuedHost host;
    tw::MainState state(env.fileSystem());
    state.ProgramFolder = "C:\\Program Files\\Tidewick";
    env.fileSystem().CreateDirectory(state.ProgramFolder);
    tw::RegistryCleaner tool(env, host, state);

    auto start = std::chrono::steady_clock::now();
    tool.sBitBtn22Click();
    tool.joinWorker();
    host.drain();
    const double searchMs = millisecondsSince(start);
    const size_t found = tool.sListView1().rowCount();

    start = std::chrono::steady_clock::now();
    tool.sBitBtn23Click();
    const double deleteMs = millisecondsSince(start);

    std::printf("findings: %zu\nleft after delete: %zu\nbackup: %s\n", found, tool.sListView1().rowCount(),
        tool.lastBackup().c_str());
    std::printf("search_ms: %.1f\ndelete_ms: %.1f\n", searchMs, deleteMs);
    return found >= static_cast<size_t>(count) && tool.sListView1().rowCount() == 0 ? 0 : 1;
}
