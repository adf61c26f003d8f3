/*
 * Starts programs named by Windows command lines or paths inside a Wine prefix. A command line is
 * cut into its program word and arguments by Windows quoting rules. resolve then looks the program
 * up the way CreateProcess does, through findProgram, which tries the application folder, the
 * system folders and the Windows PATH from the registry. RunCommandLine and ShellExecuteOpen pick,
 * by the file's first bytes and its execute bit, whether it runs through wine, directly on the
 * host or through xdg-open. Every start ends in spawn, which builds argv and environment, creates
 * the process and leaves a detached thread to reap it.
 */
#include "common/shell/startprogram.h"

#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "common/base/text.h"
#include "common/base/winpath.h"
#include "common/fs/filesystem.h"
#include "common/registry/registry.h"
#include "common/shell/windowsenvironment.h"

// spawn copies this whole environment into the child's.
extern char** environ;

namespace tw {
namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }

// Programs Wine carries as built-ins: started by name even where the prefix holds
// no file for them, because `wine` finds them itself.
constexpr std::array<std::string_view, 16> WineBuiltins = {
    "msiexec.exe", "regedit.exe", "notepad.exe",  "cmd.exe",     "control.exe", "explorer.exe",
    "rundll32.exe", "winecfg.exe", "uninstaller.exe", "start.exe", "wordpad.exe", "iexplore.exe",
    "winhlp32.exe", "taskmgr.exe", "regsvr32.exe", "wineconsole.exe"};

// A dot at the very start (".profile") does not count, so such a name still gets ".exe". Example:
// "C:\dir.d\app" looks only at "app" and gives false.
bool hasExtension(std::string_view name)
{
    const std::string_view file = ExtractFileName(name);
    const size_t dot = file.rfind('.');
    return dot != std::string_view::npos && dot > 0;
}

// Any backslash, slash or colon means the name is taken as a path and never searched in folders.
bool hasPath(std::string_view name)
{
    return name.find('\\') != std::string_view::npos || name.find('/') != std::string_view::npos
        || name.find(':') != std::string_view::npos;
}

// The first bytes of a host file: "MZ" marks a Windows program.
bool isWindowsExecutable(const std::filesystem::path& host)
{
    // A file that cannot be opened or has fewer than two bytes reads as no Windows program;
    // O_NONBLOCK keeps a FIFO from hanging the check.
    const int fd = ::open(host.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return false;
    char magic[2] = {};
    const bool mz = ::read(fd, magic, 2) == 2 && magic[0] == 'M' && magic[1] == 'Z';
    ::close(fd);
    return mz;
}

// The command line's program text: a quoted first word without its quotes, else
// everything up to the first blank; rest is what follows it.
struct FirstWord {
    std::string word;
    // Tells a quoted empty word ("") from no word at all.
    bool quoted = false;
    // A view into the caller's line, starting right after the word or its closing quote, blanks
    // included.
    std::string_view rest;
};

// An unclosed quote makes the rest of the line the word, with rest empty. A backslash does not
// escape a quote in the first word. Example: "C:\a b\x.exe" -v gives word C:\a b\x.exe, quoted,
// rest " -v".
FirstWord firstWord(std::string_view line)
{
    size_t at = 0;
    while (at < line.size() && isBlank(line[at]))
        ++at;
    FirstWord first;
    if (at < line.size() && line[at] == '"') {
        first.quoted = true;
        const size_t close = line.find('"', at + 1);
        const size_t end = close == std::string_view::npos ? line.size() : close;
        first.word = std::string(line.substr(at + 1, end - at - 1));
        first.rest = close == std::string_view::npos ? std::string_view() : line.substr(close + 1);
        return first;
    }
    size_t end = at;
    while (end < line.size() && !isBlank(line[end]))
        ++end;
    first.word = std::string(line.substr(at, end - at));
    first.rest = line.substr(end);
    return first;
}

// The arguments after the program, split with the Windows rules.
std::vector<std::string> splitArguments(std::string_view text)
{
    std::vector<std::string> arguments;
    size_t at = 0;
    for (;;) {
        while (at < text.size() && isBlank(text[at]))
            ++at;
        if (at >= text.size())
            break;
        std::string argument;
        bool quoted = false;
        while (at < text.size() && (quoted || !isBlank(text[at]))) {
            // Backslashes count only before a quote: 2n of them give n backslashes and the quote
            // then toggles quoting; 2n+1 give n backslashes and a literal quote. Example: a\\\"b
            // gives a\"b, while a\\b is kept as a\\b.
            if (text[at] == '\\') {
                size_t slashes = 0;
                while (at < text.size() && text[at] == '\\') {
                    ++slashes;
                    ++at;
                }
                if (at < text.size() && text[at] == '"') {
                    argument.append(slashes / 2, '\\');
                    if (slashes % 2 == 1) {
                        argument.push_back('"');
                        ++at;
                    }
                } else {
                    argument.append(slashes, '\\');
                }
                continue;
            }
            if (text[at] == '"') {
                if (quoted && at + 1 < text.size() && text[at + 1] == '"') {
                    // "" inside quotes: a literal quote, and the quoting goes on.
                    argument.push_back('"');
                    at += 2;
                    continue;
                }
                quoted = !quoted;
                ++at;
                continue;
            }
            argument.push_back(text[at]);
            ++at;
        }
        // An argument made only of quotes ("") still adds an empty string.
        arguments.push_back(std::move(argument));
    }
    return arguments;
}

} // namespace

// Empty or blank-only input gives no elements; otherwise the first word is always element 0, even
// a lone "" giving an empty program.
std::vector<std::string> SplitWindowsCommandLine(std::string_view commandLine)
{
    FirstWord first = firstWord(commandLine);
    std::vector<std::string> arguments;
    if (first.word.empty() && !first.quoted && first.rest.empty())
        return arguments;
    arguments.push_back(std::move(first.word));
    for (std::string& argument : splitArguments(first.rest))
        arguments.push_back(std::move(argument));
    return arguments;
}

// PATH is split on ':', and an empty entry (leading, trailing or doubled colon) means ".", as the
// shell reads it; start <= size lets a trailing empty entry be tried. A hit must be a regular file
// we may execute.
bool HostProgramExists(std::string_view name)
{
    const char* path = std::getenv("PATH");
    if (!path)
        return false;
    const std::string_view folders(path);
    size_t start = 0;
    while (start <= folders.size()) {
        size_t end = folders.find(':', start);
        if (end == std::string_view::npos)
            end = folders.size();
        std::string candidate(folders.substr(start, end - start));
        if (candidate.empty())
            candidate = ".";
        candidate += '/';
        candidate += name;
        struct stat st {};
        if (::stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(candidate.c_str(), X_OK) == 0)
            return true;
        start = end + 1;
    }
    return false;
}

ProgramStarter::ProgramStarter(const FileSystem& fileSystem, Registry& registry, std::filesystem::path prefixFolder,
                               std::string applicationFolder)
    : m_fileSystem(fileSystem), m_registry(registry), m_prefixFolder(std::move(prefixFolder)),
      m_applicationFolder(std::move(applicationFolder))
{
}

// The Windows path of an existing program file, searched as CreateProcess does:
// a name with a path as it stands; a bare name in the application's folder,
// C:\windows\system32, C:\windows, then each folder of the Windows PATH. ".exe"
// is added to a name without an extension. "" when nothing is found.
std::string ProgramStarter::findProgram(std::string_view name) const
{
    if (name.empty())
        return {};
    std::string file(name);
    if (!hasExtension(file))
        file += ".exe";
    if (hasPath(file)) {
        // A name with a path must be a full drive path; "bin\x.exe", "C:x.exe" or a UNC name is
        // never found.
        if (DriveLetter(file) == 0 || file.size() < 3 || file[2] != '\\')
            return {};
        return m_fileSystem.FileExists(file) ? file : std::string();
    }
    std::vector<std::string> folders;
    if (!m_applicationFolder.empty())
        folders.push_back(m_applicationFolder);
    folders.push_back("C:\\windows\\system32");
    folders.push_back("C:\\windows");
    // The Windows PATH is loaded from the registry on every call, split on ';', trimmed, with
    // empty entries dropped; the first folder holding the file wins.
    const std::optional<std::string> pathVariable = WindowsEnvironment::load(m_registry).get("PATH");
    if (pathVariable) {
        size_t start = 0;
        const std::string& text = *pathVariable;
        while (start <= text.size()) {
            size_t end = text.find(';', start);
            if (end == std::string::npos)
                end = text.size();
            std::string folder(trim(std::string_view(text).substr(start, end - start)));
            if (!folder.empty())
                folders.push_back(std::move(folder));
            start = end + 1;
        }
    }
    for (const std::string& folder : folders) {
        const std::string candidate = IncludeTrailingBackslash(folder) + file;
        if (m_fileSystem.FileExists(candidate))
            return candidate;
    }
    return {};
}

ProgramStarter::Resolved ProgramStarter::resolve(std::string_view commandLine) const
{
    Resolved resolved;
    const FirstWord first = firstWord(commandLine);
    // A quoted word or a single word leaves no doubt where the program ends, so one lookup
    // decides.
    if (first.quoted || first.rest.empty()) {
        resolved.program = findProgram(first.word);
        resolved.arguments = splitArguments(first.rest);
        return resolved;
    }
    // An unquoted path with blanks: try the words up to each blank in turn, the
    // shortest first ("C:\Program", then "C:\Program Files\App\app.exe", ...).
    size_t at = 0;
    while (at < commandLine.size() && isBlank(commandLine[at]))
        ++at;
    size_t end = at;
    // Example: C:\Program Files\App\app.exe -x tries "C:\Program", then "C:\Program
    // Files\App\app.exe", which is found and leaves " -x" as arguments. Blanks between words stay
    // inside the candidate.
    for (;;) {
        while (end < commandLine.size() && !isBlank(commandLine[end]))
            ++end;
        const std::string_view candidate = commandLine.substr(at, end - at);
        const std::string found = findProgram(candidate);
        if (!found.empty()) {
            resolved.program = found;
            resolved.arguments = splitArguments(commandLine.substr(end));
            return resolved;
        }
        if (end >= commandLine.size())
            break;
        while (end < commandLine.size() && isBlank(commandLine[end]))
            ++end;
        if (end >= commandLine.size())
            break;
    }
    // Nothing matched: the program stays empty and the text after the first word becomes the
    // arguments, so RunCommandLine can still hand them to a Wine built-in.
    resolved.arguments = splitArguments(first.rest);
    return resolved;
}

StartResult ProgramStarter::RunCommandLine(std::string_view commandLine) const
{
    const Resolved resolved = resolve(commandLine);
    StartResult result;
    if (resolved.program.empty()) {
        const FirstWord first = firstWord(commandLine);
        std::string name = first.word;
        if (!name.empty() && !hasExtension(name))
            name += ".exe";
        // Wine's own programs run by name even where the prefix has no file for them.
        if (!name.empty() && !hasPath(name)) {
            for (const std::string_view builtin : WineBuiltins)
                if (equalsIgnoreCase(builtin, name))
                    return spawn(name, resolved.arguments, Launcher::Wine);
        }
        result.status = StartStatus::NotFound;
        result.program = first.word;
        result.message = "Cannot find the program " + first.word;
        return result;
    }
    const std::optional<std::filesystem::path> host = m_fileSystem.hostPath(resolved.program);
    if (!host) {
        result.status = StartStatus::NotFound;
        result.program = resolved.program;
        result.message = "Cannot find the program " + resolved.program;
        return result;
    }
    // The "MZ" test comes before the execute bit, so a Windows program marked executable on the
    // host still runs under wine, and by its Windows path.
    if (isWindowsExecutable(*host))
        return spawn(resolved.program, resolved.arguments, Launcher::Wine);
    if (::access(host->c_str(), X_OK) == 0)
        return spawn(host->string(), resolved.arguments, Launcher::Direct);
    result.status = StartStatus::NotAProgram;
    result.program = resolved.program;
    result.message = resolved.program + " is not a program";
    return result;
}

StartResult ProgramStarter::ShellExecuteOpen(std::string_view windowsPath) const
{
    StartResult result;
    result.program = std::string(windowsPath);
    const std::optional<std::filesystem::path> host = m_fileSystem.hostPath(windowsPath);
    struct stat st {};
    if (!host || ::stat(host->c_str(), &st) != 0) {
        result.status = StartStatus::NotFound;
        result.message = "Cannot find " + std::string(windowsPath);
        return result;
    }
    if (S_ISREG(st.st_mode) && isWindowsExecutable(*host))
        return spawn(std::string(windowsPath), {}, Launcher::Wine);
    if (S_ISREG(st.st_mode) && ::access(host->c_str(), X_OK) == 0)
        return spawn(host->string(), {}, Launcher::Direct);
    // Directories, documents and files without execute permission all go to xdg-open with their
    // host path.
    return spawn(host->string(), {}, Launcher::XdgOpen);
}

StartResult ProgramStarter::spawn(const std::string& program, const std::vector<std::string>& arguments,
                                  Launcher launcher) const
{
    StartResult result;
    result.program = program;
    const bool windowsProgram = launcher == Launcher::Wine;
    std::vector<std::string> argv;
    std::vector<std::string> environment;
    if (windowsProgram) {
        // Checked before anything else is built, so a missing wine gives NeedsWine, not a spawn
        // failure.
        if (!HostProgramExists("wine")) {
            result.status = StartStatus::NeedsWine;
            result.message = program + " needs Wine, which is not installed";
            return result;
        }
        argv.push_back("wine");
    } else if (launcher == Launcher::XdgOpen) {
        argv.push_back("xdg-open");
    }
    argv.push_back(program);
    argv.insert(argv.end(), arguments.begin(), arguments.end());

    // Our environment, with WINEPREFIX naming the prefix for a Windows program.
    for (char** entry = environ; entry && *entry; ++entry) {
        // An inherited WINEPREFIX is dropped so that wine always gets this starter's prefix; host
        // programs and xdg-open keep it.
        if (windowsProgram && std::strncmp(*entry, "WINEPREFIX=", 11) == 0)
            continue;
        environment.emplace_back(*entry);
    }
    if (windowsProgram)
        environment.push_back("WINEPREFIX=" + m_prefixFolder.string());

    // These pointers point into the strings of argv and environment, which must stay unchanged
    // until posix_spawn returns.
    std::vector<char*> argvPointers;
    for (std::string& argument : argv)
        argvPointers.push_back(argument.data());
    argvPointers.push_back(nullptr);
    std::vector<char*> environmentPointers;
    for (std::string& entry : environment)
        environmentPointers.push_back(entry.data());
    environmentPointers.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The started program gets none of our descriptors beyond the standard three.
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    pid_t pid = 0;
    // wine and xdg-open are looked up on PATH; a host program is started by its path.
    const int spawned = launcher == Launcher::Direct
        ? ::posix_spawn(&pid, argv[0].c_str(), &actions, nullptr, argvPointers.data(), environmentPointers.data())
        : ::posix_spawnp(&pid, argv[0].c_str(), &actions, nullptr, argvPointers.data(), environmentPointers.data());
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawn returns the error number rather than setting errno, so spawned itself goes to
    // strerror.
    if (spawned != 0) {
        result.status = StartStatus::Failed;
        result.message = "Cannot start " + program + ": " + std::strerror(spawned);
        return result;
    }
    // Nobody waits for the program; a detached thread reaps it so no zombie stays.
    std::thread([pid] {
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    result.status = StartStatus::Started;
    return result;
}

} // namespace tw
