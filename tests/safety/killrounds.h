#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace tw::test {

// One kind of write to interrupt with SIGKILL.
//  - reset puts the old state in place, in the test process, before every round;
//  - run is the child's work: it sets up what it needs, calls ready(), then
//    writes (once or in a loop); an exception or a failed write ends the child
//    with a message, which the round reports;
//  - check looks at the disk after the child is gone and returns "" when every
//    file is whole (the old or a new version), else what is wrong.
struct KillTarget {
    std::string name;
    std::function<void()> reset;
    std::function<void(const std::function<void()>& ready)> run;
    std::function<std::string()> check;
    // Loop: run writes until it is killed; kills land uniformly between ready()
    // and maxDelay after it. Once: run ends by itself; a first round measures how
    // long it takes, and kills land uniformly over that time and a quarter more.
    enum class Writes { Loop, Once } writes = Writes::Loop;
    std::chrono::microseconds maxDelay{20000};
};

struct KillReport {
    int rounds = 0;
    int killed = 0;    // the child was still running when the signal came
    int finished = 0;  // the child was done before it
    std::vector<std::string> problems;  // one line per faulty round, with seed and round
    std::chrono::microseconds maxDelay{0};  // the window the kills landed in
};

// Runs rounds of: reset; fork; the child runs; the parent waits for ready(),
// sleeps a random number of microseconds (from a generator seeded with seed),
// sends SIGKILL, reaps the child and checks.
KillReport RunKillRounds(const KillTarget& target, uint32_t seed, int rounds);

// The seed of the rounds: TIDEWICK_CRASH_SEED when set (to replay a failure),
// else a fixed one.
uint32_t KillSeed();

// Version n of a test file: a header naming n, then lines that all name n, with
// a length that changes with n, so that bytes of two versions never pass.
std::string VersionText(uint64_t n);
// True when bytes are exactly one version (which goes to n).
bool IsVersionText(const std::string& bytes, uint64_t* n = nullptr);

} // namespace tw::test
