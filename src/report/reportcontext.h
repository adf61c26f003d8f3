#pragma once

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "common/base/result.h"

namespace tw {

class CheckList;
class Environment;
class HeadlessHost;
struct MainState;

// What one tool of the report works with: the machine, a window without a
// screen, the window's shared state (program folder, drive list) and the
// arguments after the tool's name.
struct ReportContext {
    Environment& env;
    HeadlessHost& host;
    MainState& state;
    std::vector<std::string> args;
    FILE* out = stdout;
    FILE* err = stderr;
};

// Prints a list as its panel holds it: "checked" and the column titles, then one
// line per row ("1"/"0" and every cell, hidden columns included), tab-separated.
void PrintCheckList(FILE* out, const CheckList& list);

// A path argument as a Windows path: a Windows path is kept as given; an absolute
// host path becomes the path of the drive that holds it (as the folder pickers
// do). Fails for a path that does not exist.
Result<std::string> WindowsPathArgument(const Environment& env, std::string_view argument);
// Every argument as a Windows path, in order; fails with the first that does not map.
Result<std::vector<std::string>> WindowsPathArguments(const Environment& env, const std::vector<std::string>& arguments);

// Prints "NAME_ms: X" to the error stream.
void PrintStageTime(FILE* err, std::string_view name, double milliseconds);

} // namespace tw
