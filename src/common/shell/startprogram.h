#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

// Starting programs of the prefix: a Windows command line is split with the
// Windows rules, its program resolved on the prefix the way CreateProcess looks
// for it, and started with posix_spawn (Windows programs through `wine` with
// WINEPREFIX set, host programs directly). Nothing waits for the started
// process, and no shell is ever involved.
namespace tw {

class FileSystem;
class Registry;

// Splits a command line into arguments as Windows programs do (CommandLineToArgvW):
// blanks and tabs separate; a double quote toggles quoting; 2n backslashes before
// a quote give n backslashes and the quote acts, 2n+1 give n and a literal quote;
// "" inside quotes is a literal quote; other backslashes stay as written.
// The first argument (the program) ends at the first blank outside quotes and
// keeps its backslashes as they are.
std::vector<std::string> SplitWindowsCommandLine(std::string_view commandLine);

// How a start went.
enum class StartStatus {
    Started,       // the process runs
    NotFound,      // no program of that name on the prefix
    NotAProgram,   // the file is neither a Windows program nor a host executable
    NeedsWine,     // a Windows program, and `wine` is not installed
    Failed,        // posix_spawn refused
};

struct StartResult {
    StartStatus status = StartStatus::Failed;
    // The program's Windows path as resolved (or the name asked for when none was found).
    std::string program;
    // What to tell the user when it did not start; "" when it did.
    std::string message;
    bool started() const { return status == StartStatus::Started; }
};

class ProgramStarter {
public:
    // applicationFolder: the Windows folder searched first for a program named
    // without a path (the folder of our own executable).
    ProgramStarter(const FileSystem& fileSystem, Registry& registry, std::filesystem::path prefixFolder,
                   std::string applicationFolder);

    // RunCommandLine: starts the program of a command line with the rest as its
    // arguments. An unquoted program path with blanks is read as CreateProcess
    // reads it: the shortest run of words that names an existing file wins.
    StartResult RunCommandLine(std::string_view commandLine) const;

    // ShellExecute "open" of a file: a Windows program runs through wine, a host
    // executable runs directly, any other file (a document, a folder) opens with
    // xdg-open on its host path. Nothing waits.
    StartResult ShellExecuteOpen(std::string_view windowsPath) const;

    // The Windows path of the program a command line starts and the arguments
    // that follow it (not started); program is "" when none was found.
    struct Resolved {
        std::string program;
        std::vector<std::string> arguments;
    };
    Resolved resolve(std::string_view commandLine) const;

private:
    std::string findProgram(std::string_view name) const;
    enum class Launcher { Wine, Direct, XdgOpen };
    StartResult spawn(const std::string& program, const std::vector<std::string>& arguments, Launcher launcher) const;

    const FileSystem& m_fileSystem;
    Registry& m_registry;
    std::filesystem::path m_prefixFolder;
    std::string m_applicationFolder;
};

// True when an executable of that name is on the host's PATH.
bool HostProgramExists(std::string_view name);

} // namespace tw
