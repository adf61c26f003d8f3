/*
 * Shared helpers of the report tools: printing a check list as tab-separated text, turning path
 * arguments into existing Windows paths, and printing one stage time.
 */
#include "report/reportcontext.h"

#include "common/fs/filesystem.h"
#include "common/machine/environment.h"
#include "common/tool/checklist.h"

namespace tw {

void PrintCheckList(FILE* out, const CheckList& list)
{
    std::string line = "checked";
    for (const CheckListColumn& column : list.columns()) {
        line += '\t';
        line += column.title;
    }
    line += "\n";
    std::fputs(line.c_str(), out);
    for (size_t row = 0; row < list.rowCount(); ++row) {
        // The same buffer is reused: assign resets it to the row's check flag before the cells are
        // appended.
        line.assign(1, list.checked(row) ? '1' : '0');
        for (size_t column = 0; column < list.columnCount(); ++column) {
            line += '\t';
            line += list.cell(row, column);
        }
        line += '\n';
        std::fputs(line.c_str(), out);
    }
}

Result<std::string> WindowsPathArgument(const Environment& env, std::string_view argument)
{
    const FileSystem& fileSystem = env.fileSystem();
    std::string windows(argument);
    // Only an argument starting with '/' is treated as a host path and mapped through the file
    // system; anything else is checked exactly as given.
    if (!argument.empty() && argument.front() == '/') {
        const std::optional<std::string> mapped = fileSystem.windowsPath(std::filesystem::path(argument));
        if (!mapped)
            return Result<std::string>::failure(std::string(argument) + ": no drive of the prefix holds this path");
        windows = *mapped;
    }
    if (!fileSystem.FileExists(windows) && !fileSystem.DirectoryExists(windows))
        return Result<std::string>::failure(std::string(argument) + ": no such file or folder");
    return windows;
}

Result<std::vector<std::string>> WindowsPathArguments(const Environment& env, const std::vector<std::string>& arguments)
{
    std::vector<std::string> paths;
    for (const std::string& argument : arguments) {
        Result<std::string> path = WindowsPathArgument(env, argument);
        // The first failing argument ends the loop, and the paths already mapped are dropped.
        if (!path)
            return Result<std::vector<std::string>>::failure(path.error());
        paths.push_back(std::move(path.value()));
    }
    return paths;
}

void PrintStageTime(FILE* err, std::string_view name, double milliseconds)
{
    // %.*s prints the view by its length, since it need not end in a null. For example, "walk"
    // with 12.34 prints "walk_ms: 12.3".
    std::fprintf(err, "%.*s_ms: %.1f\n", static_cast<int>(name.size()), name.data(), milliseconds);
}

} // namespace tw
