/*
 * Forks a child for each round to run the target's write, waits on a pipe for its ready byte,
 * sleeps a seeded random delay, then sends SIGKILL, reaps the child and lets the target check the
 * disk. For targets that write once, a first run that is not killed measures the write, and that
 * time sets the kill window. VersionText and IsVersionText build file contents whose every line
 * names one version, so a check can tell a whole version from a mix of two.
 */
#include "safety/killrounds.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <fcntl.h>
#include <optional>
#include <random>
#include <algorithm>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

namespace tw::test {
namespace {

void sleepMicroseconds(int64_t micros)
{
    // Example: 1500000 µs gives {1 s, 500000000 ns}.
    timespec rest {static_cast<time_t>(micros / 1000000), static_cast<long>(micros % 1000000) * 1000};
    // nanosleep stores the time still left in rest, so a retry after EINTR resumes the sleep
    // rather than starting it over.
    while (::nanosleep(&rest, &rest) != 0 && errno == EINTR) {
    }
}

// The child's side: never returns, never runs the test process's exit handlers.
[[noreturn]] void runChild(const KillTarget& target, int readyFd)
{
    // The single byte on the pipe is what the parent waits for before it starts its clock or its
    // delay.
    const auto ready = [readyFd] {
        const char byte = 'r';
        while (::write(readyFd, &byte, 1) < 0 && errno == EINTR) {
        }
    };
    try {
        // No exception may leave the forked child, and _exit skips the exit handlers and the stdio
        // buffers it copied from the test process.
        target.run(ready);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s: the child failed: %s\n", target.name.c_str(), e.what());
        ::_exit(2);
    } catch (...) {
        ::_exit(2);
    }
    ::_exit(0);
}

// Runs the target once to its end: the time from ready() to the child's exit,
// nullopt when it failed.
std::optional<std::chrono::microseconds> measureRun(const KillTarget& target)
{
    target.reset();
    int pipeFds[2];
    if (::pipe2(pipeFds, O_CLOEXEC) != 0)
        return std::nullopt;
    // Flushing before fork keeps buffered output from being written twice, once by each process.
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child < 0) {
        ::close(pipeFds[0]);
        ::close(pipeFds[1]);
        return std::nullopt;
    }
    if (child == 0) {
        ::close(pipeFds[0]);
        runChild(target, pipeFds[1]);
    }
    ::close(pipeFds[1]);
    char byte = 0;
    ssize_t got;
    while ((got = ::read(pipeFds[0], &byte, 1)) < 0 && errno == EINTR) {
    }
    ::close(pipeFds[0]);
    // The clock starts only once the ready byte has arrived or the pipe has closed, so set-up time
    // in the child is not counted.
    const auto start = std::chrono::steady_clock::now();
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    // got != 1 means the child closed the pipe without calling ready().
    if (got != 1 || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return std::nullopt;
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start);
}

} // namespace

uint32_t KillSeed()
{
    if (const char* text = std::getenv("TIDEWICK_CRASH_SEED"); text && *text)
        return static_cast<uint32_t>(std::strtoul(text, nullptr, 10));
    return 20261212u;
}

KillReport RunKillRounds(const KillTarget& target, uint32_t seed, int rounds)
{
    KillReport report;
    report.maxDelay = target.maxDelay;
    const auto problem = [&](int round, const std::string& what) {
        report.problems.push_back(target.name + ", seed " + std::to_string(seed) + ", round " + std::to_string(round)
                                  + ": " + what);
    };
    if (target.writes == KillTarget::Writes::Once) {
        const std::optional<std::chrono::microseconds> took = measureRun(target);
        if (!took) {
            problem(-1, "the write does not finish when left alone");
            return report;
        }
        // Example: a run of 8000 µs gives a window of 10000 µs, and the window is never under 100
        // µs.
        report.maxDelay = std::max(std::chrono::microseconds(100), *took * 5 / 4);
    }
    std::mt19937_64 random(seed);
    // The delay is drawn from 0 to maxDelay, both ends included.
    std::uniform_int_distribution<int64_t> delay(0, report.maxDelay.count());
    for (int round = 0; round < rounds; ++round) {
        target.reset();
        int pipeFds[2];
        if (::pipe2(pipeFds, O_CLOEXEC) != 0) {
            problem(round, std::string("no pipe: ") + std::strerror(errno));
            break;
        }
        std::fflush(nullptr);
        const pid_t child = ::fork();
        if (child < 0) {
            problem(round, std::string("no fork: ") + std::strerror(errno));
            ::close(pipeFds[0]);
            ::close(pipeFds[1]);
            break;
        }
        if (child == 0) {
            ::close(pipeFds[0]);
            runChild(target, pipeFds[1]);
        }
        ::close(pipeFds[1]);
        char byte = 0;
        ssize_t got;
        while ((got = ::read(pipeFds[0], &byte, 1)) < 0 && errno == EINTR) {
        }
        ::close(pipeFds[0]);
        // Without a ready byte the child is killed at once, with no sleep.
        if (got == 1)
            sleepMicroseconds(delay(random));
        ::kill(child, SIGKILL);
        int status = 0;
        while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
        ++report.rounds;
        // A round counts only when ready() was reached; any other end is reported, and check is
        // skipped for it.
        if (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL && got == 1) {
            ++report.killed;
        } else if (WIFEXITED(status) && WEXITSTATUS(status) == 0 && got == 1) {
            ++report.finished;
        } else {
            problem(round, "the child ended on its own before or while writing (status " + std::to_string(status) + ")");
            continue;
        }
        if (std::string wrong = target.check(); !wrong.empty())
            problem(round, wrong);
    }
    return report;
}

std::string VersionText(uint64_t n)
{
    const std::string number = std::to_string(n);
    std::string text = "version " + number + "\n";
    // Example: n = 3 gives 1400 lines. The line count differs for each value of n % 7.
    const uint64_t lines = 500 + (n % 7) * 300;
    for (uint64_t i = 0; i < lines; ++i)
        text += number + ":" + std::to_string(i) + ":the same version on every line\n";
    text += "end " + number + "\n";
    return text;
}

bool IsVersionText(const std::string& bytes, uint64_t* n)
{
    if (bytes.rfind("version ", 0) != 0)
        return false;
    const size_t end = bytes.find('\n');
    if (end == std::string::npos)
        return false;
    // Offset 8 skips "version ".
    const std::string number = bytes.substr(8, end - 8);
    // At most 18 digits keeps the number within what stoull can return as a uint64_t.
    if (number.empty() || number.find_first_not_of("0123456789") != std::string::npos || number.size() > 18)
        return false;
    const uint64_t version = std::stoull(number);
    // The bytes pass only when they equal the rebuilt text exactly, so a truncated or mixed file
    // fails.
    if (bytes != VersionText(version))
        return false;
    if (n)
        *n = version;
    return true;
}

} // namespace tw::test
