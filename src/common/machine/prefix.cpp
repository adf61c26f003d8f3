/*
 * Picks the Wine prefix folder and builds a minimal one: the dosdevices links, the folder tree
 * below drive_c, and user.reg and system.reg written as text through HiveText. EnsurePrefix drives
 * the build. The shell folder tables feed both the folders it creates and the Shell Folders and
 * User Shell Folders values in the hives, so the registry and the disk name the same folders. A
 * prefix counts as finished once system.reg exists, so that file is written last. Every earlier
 * step leaves entries that already exist alone.
 */
#include "common/machine/prefix.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <optional>
#include <vector>

#include "common/base/atomicfile.h"
#include "common/base/text.h"
#include "common/machine/hivetext.h"
#include "common/shell/username.h"

namespace tw {
namespace {

namespace fs = std::filesystem;

std::string environmentText(const char* name)
{
    const char* value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

fs::path homeFolder()
{
    // $HOME wins even when it names a missing folder. The account of the effective user comes
    // next, and / is the last resort, so the result is never empty.
    std::string home = environmentText("HOME");
    if (home.empty()) {
        if (const passwd* account = ::getpwuid(::geteuid()); account && account->pw_dir)
            home = account->pw_dir;
    }
    return home.empty() ? fs::path("/") : fs::path(home);
}

// The user's desktop folder per $XDG_CONFIG_HOME/user-dirs.dirs, when that file
// names one that exists and is not the home folder itself (which means "none").
std::optional<fs::path> xdgDesktopFolder()
{
    const fs::path home = homeFolder();
    std::string configHome = environmentText("XDG_CONFIG_HOME");
    // A relative XDG_CONFIG_HOME is ignored like an unset one, as the XDG base directory rules
    // require.
    const fs::path config = !configHome.empty() && configHome[0] == '/' ? fs::path(configHome) : home / ".config";
    std::string bytes;
    if (!readWholeFile(config / "user-dirs.dirs", bytes))
        return std::nullopt;
    const std::optional<std::string> folder = ParseXdgDesktopDir(bytes, home.string());
    if (!folder)
        return std::nullopt;
    std::error_code ec;
    // equivalent compares the files themselves, so a desktop that reaches the home through a link
    // or a trailing slash is still refused as the home.
    if (!fs::is_directory(*folder, ec) || fs::equivalent(*folder, home, ec))
        return std::nullopt;
    return fs::path(*folder);
}

// Stores the text only when the caller passed somewhere to put it, then returns false, so each
// failure path is a single return.
bool fail(std::string* error, const std::string& text)
{
    if (error)
        *error = text;
    return false;
}

bool makeFolders(const fs::path& folder, std::string* error)
{
    std::error_code ec;
    // create_directories succeeds quietly on an existing folder. The is_directory check also
    // rejects a path taken by a file.
    fs::create_directories(folder, ec);
    if (ec || !fs::is_directory(folder, ec))
        return fail(error, "cannot create " + folder.string() + ": " + ec.message());
    return true;
}

// Creates a link unless an entry of that name exists already (kept as it is).
bool makeLink(const fs::path& target, const fs::path& link, std::string* error)
{
    struct stat st {};
    // lstat looks at the entry itself, so a dangling link, a plain folder or a file of that name
    // counts as present and is left untouched.
    if (::lstat(link.c_str(), &st) == 0)
        return true;
    // The target is stored as written, so a relative one such as ../drive_c resolves from the
    // link's own folder.
    if (::symlink(target.c_str(), link.c_str()) != 0)
        return fail(error, "cannot create the link " + link.string() + ": " + std::strerror(errno));
    return true;
}

// A registry value name paired with its path below the base folder, written with backslashes.
struct ShellFolder {
    const char* name;
    const char* relative; // below the profile (HKCU) or ProgramData (HKLM)
};

// The user's shell folders we create, as Wine names them.
constexpr ShellFolder userFolders[] = {
    {"AppData", "AppData\\Roaming"},
    {"Cache", "AppData\\Local\\Microsoft\\Windows\\INetCache"},
    {"Cookies", "AppData\\Local\\Microsoft\\Windows\\INetCookies"},
    {"Desktop", "Desktop"},
    {"History", "AppData\\Local\\Microsoft\\Windows\\History"},
    {"Local AppData", "AppData\\Local"},
    {"Personal", "Documents"},
    {"Programs", "AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs"},
    {"Recent", "AppData\\Roaming\\Microsoft\\Windows\\Recent"},
    {"Start Menu", "AppData\\Roaming\\Microsoft\\Windows\\Start Menu"},
    {"StartUp", "AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs\\StartUp"},
};

// These relative parts start with a backslash and are appended directly to C:\ProgramData. The
// empty one names that folder itself.
constexpr ShellFolder commonFolders[] = {
    {"Common AppData", ""},
    {"Common Programs", "\\Microsoft\\Windows\\Start Menu\\Programs"},
    {"Common Start Menu", "\\Microsoft\\Windows\\Start Menu"},
    {"Common StartUp", "\\Microsoft\\Windows\\Start Menu\\Programs\\StartUp"},
};

constexpr const char* explorerKey = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer";
constexpr const char* currentVersionKey = "Software\\Microsoft\\Windows\\CurrentVersion";

std::string userHive(const std::string& user)
{
    const std::string profile = "C:\\users\\" + user;
    // The user hive's root key name is repeated in machineHive's ProfileList, which ties this hive
    // to the profile folder.
    HiveText hive("REGISTRY\\User\\S-1-5-21-0-0-0-1000");
    hive.setString("Environment", "TEMP", profile + "\\Temp");
    hive.setString("Environment", "TMP", profile + "\\Temp");
    const std::string shell = std::string(explorerKey) + "\\Shell Folders";
    const std::string userShell = std::string(explorerKey) + "\\User Shell Folders";
    for (const ShellFolder& folder : userFolders) {
        hive.setString(shell, folder.name, profile + "\\" + folder.relative);
        hive.setExpandString(userShell, folder.name, std::string("%USERPROFILE%\\") + folder.relative);
    }
    hive.addKey(std::string(currentVersionKey) + "\\Run");
    // The current wall-clock time goes to text, split into whole seconds and nanoseconds.
    const timespec now = [] { timespec t{}; ::clock_gettime(CLOCK_REALTIME, &t); return t; }();
    return hive.text(now.tv_sec, static_cast<uint32_t>(now.tv_nsec));
}

std::string machineHive(const std::string& user)
{
    HiveText hive("REGISTRY\\Machine");
    const std::string shell = std::string(explorerKey) + "\\Shell Folders";
    const std::string userShell = std::string(explorerKey) + "\\User Shell Folders";
    for (const ShellFolder& folder : commonFolders) {
        // Common Programs, for example, becomes C:\ProgramData\Microsoft\Windows\Start
        // Menu\Programs, and Common AppData becomes just C:\ProgramData.
        hive.setString(shell, folder.name, std::string("C:\\ProgramData") + folder.relative);
        hive.setExpandString(userShell, folder.name, std::string("%ProgramData%") + folder.relative);
    }
    hive.setString(currentVersionKey, "CommonFilesDir", "C:\\Program Files\\Common Files");
    hive.setString(currentVersionKey, "ProgramFilesDir", "C:\\Program Files");
    hive.addKey(std::string(currentVersionKey) + "\\Run");
    hive.addKey(std::string(currentVersionKey) + "\\Uninstall");

    const std::string nt = "Software\\Microsoft\\Windows NT\\CurrentVersion";
    hive.setString(nt, "SystemRoot", "C:\\windows");
    hive.setExpandString(nt + "\\ProfileList", "ProfilesDirectory", "C:\\users");
    hive.setExpandString(nt + "\\ProfileList", "ProgramData", "C:\\ProgramData");
    hive.setExpandString(nt + "\\ProfileList", "Public", "C:\\users\\Public");
    hive.setDword(nt + "\\ProfileList\\S-1-5-21-0-0-0-1000", "Flags", 0);
    hive.setString(nt + "\\ProfileList\\S-1-5-21-0-0-0-1000", "ProfileImagePath", "C:\\users\\" + user);

    // Where Wine 8 keeps the system environment: CurrentControlSet as a plain key.
    const std::string environment = "System\\CurrentControlSet\\Control\\Session Manager\\Environment";
    hive.setExpandString(environment, "ComSpec", "%SystemRoot%\\system32\\cmd.exe");
    hive.setString(environment, "OS", "Windows_NT");
    hive.setExpandString(environment, "PATH", "%SystemRoot%\\system32;%SystemRoot%;%SystemRoot%\\system32\\wbem;%SystemRoot%\\system32\\WindowsPowershell\\v1.0");
    hive.setString(environment, "PATHEXT", ".com;.exe;.bat;.cmd;.vbs;.vbe;.js;.jse;.wsf;.wsh");
    hive.setExpandString(environment, "TEMP", "%SystemRoot%\\temp");
    hive.setExpandString(environment, "TMP", "%SystemRoot%\\temp");
    hive.setExpandString(environment, "windir", "%SystemRoot%");
    const timespec now = [] { timespec t{}; ::clock_gettime(CLOCK_REALTIME, &t); return t; }();
    return hive.text(now.tv_sec, static_cast<uint32_t>(now.tv_nsec));
}

// Host folder below drive_c of a Windows path below C:\ ("users\me\Temp").
fs::path below(const fs::path& driveC, std::string_view windowsRelative)
{
    fs::path path = driveC;
    size_t start = 0;
    // Splits on backslashes and skips empty pieces, so leading or doubled separators add nothing.
    // "\Microsoft\Windows" and "Microsoft\Windows" both give driveC/Microsoft/Windows.
    while (start < windowsRelative.size()) {
        const size_t end = std::min(windowsRelative.find('\\', start), windowsRelative.size());
        if (end > start)
            path /= std::string(windowsRelative.substr(start, end - start));
        // When no backslash is left, end is size(), so start passes the end and the loop stops.
        start = end + 1;
    }
    return path;
}

} // namespace

std::optional<std::string> ParseXdgDesktopDir(std::string_view text, std::string_view home)
{
    constexpr std::string_view key = "XDG_DESKTOP_DIR=";
    // Only the first XDG_DESKTOP_DIR line counts: every outcome below returns, so a malformed line
    // never falls through to a later one.
    for (const std::string& rawLine : splitLines(text)) {
        const std::string_view line = trim(rawLine);
        // Lines are trimmed first, so indented entries match; comment lines never start with the
        // key.
        if (line.substr(0, key.size()) != key)
            continue;
        const std::string_view quoted = line.substr(key.size());
        // The value must be wrapped in double quotes, so XDG_DESKTOP_DIR=$HOME/Desktop is
        // rejected.
        if (quoted.size() < 2 || quoted.front() != '"' || quoted.back() != '"')
            return std::nullopt;
        // "$HOME" counts only as written at the start, unescaped: "\$HOME" is a
        // folder of that name. The rest is written with shell escapes: a
        // backslash takes the next byte as it is.
        std::string_view value = quoted.substr(1, quoted.size() - 2);
        // $HOME must be followed by / or the end. "$HOMEX" stays literal, and since it does not
        // start with /, it ends as nullopt.
        const bool fromHome = value.substr(0, 5) == "$HOME" && (value.size() == 5 || value[5] == '/');
        if (fromHome)
            value.remove_prefix(5);
        std::string path;
        for (size_t i = 0; i < value.size(); ++i) {
            if (value[i] == '\\') {
                // A trailing backslash has nothing to escape, which rejects the line.
                if (++i == value.size())
                    return std::nullopt;
                path += value[i];
            } else if (value[i] == '"') {
                // An unescaped quote inside means the value is not one quoted string.
                return std::nullopt;
            } else {
                path += value[i];
            }
        }
        // A NUL byte cannot be part of a host path.
        if (path.find('\0') != std::string::npos)
            return std::nullopt;
        if (fromHome)
            return std::string(home) + path;
        // Without $HOME, only an absolute path is accepted.
        if (!path.empty() && path[0] == '/')
            return path;
        return std::nullopt;
    }
    return std::nullopt;
}

fs::path ChoosePrefixFolder()
{
    // A set WINEPREFIX is used as given, whether or not it exists or is absolute.
    if (const std::string wine = environmentText("WINEPREFIX"); !wine.empty())
        return fs::path(wine);
    const fs::path home = homeFolder();
    std::error_code ec;
    // ~/.wine is chosen only when it already holds system.reg, so an empty or half-made folder
    // there is passed over.
    if (fs::is_regular_file(home / ".wine" / "system.reg", ec))
        return home / ".wine";
    const std::string dataHome = environmentText("XDG_DATA_HOME");
    // XDG base folders must be absolute paths; a relative value counts as unset.
    const fs::path data = !dataHome.empty() && dataHome[0] == '/' ? fs::path(dataHome) : home / ".local" / "share";
    return data / "brindlewharf-tidewick" / "prefix";
}

std::string PrefixUserName() { return hostUserName(); }

bool EnsurePrefix(const fs::path& prefixFolder, std::string* error)
{
    std::error_code ec;
    // An existing system.reg marks a finished prefix, so nothing is checked or rebuilt.
    if (fs::exists(prefixFolder / "system.reg", ec))
        return true;
    if (!makeFolders(prefixFolder, error) || !makeFolders(prefixFolder / "dosdevices", error))
        return false;
    // c: is relative, so it keeps pointing at drive_c wherever the prefix folder lies; z: exposes
    // the host root.
    if (!makeLink("../drive_c", prefixFolder / "dosdevices" / "c:", error)
        || !makeLink("/", prefixFolder / "dosdevices" / "z:", error))
        return false;

    const std::string user = PrefixUserName();
    const fs::path driveC = prefixFolder / "drive_c";
    const std::string profile = "users\\" + user;
    std::vector<std::string> folders = {
        "windows\\system32",
        "windows\\syswow64",
        "windows\\temp",
        "Program Files",
        "ProgramData\\Microsoft\\Windows\\Start Menu\\Programs\\StartUp",
        "users\\Public",
        profile + "\\Documents",
        profile + "\\Temp",
    };
    for (const ShellFolder& folder : userFolders) {
        // Desktop is skipped here because it may become a link rather than a folder. Entries that
        // repeat the list above, such as Documents, are harmless for create_directories.
        if (std::string_view(folder.name) != "Desktop")
            folders.push_back(profile + "\\" + folder.relative);
    }
    for (const std::string& folder : folders) {
        if (!makeFolders(below(driveC, folder), error))
            return false;
    }
    const fs::path desktop = below(driveC, profile + "\\Desktop");
    // With an XDG desktop, Desktop becomes a link to it, unless an entry of that name is already
    // there, which makeLink keeps. Otherwise it is a plain folder.
    if (const std::optional<fs::path> xdg = xdgDesktopFolder()) {
        if (!makeLink(*xdg, desktop, error))
            return false;
    } else if (!makeFolders(desktop, error)) {
        return false;
    }

    // system.reg goes last: a prefix is complete exactly when it has one, so an
    // interrupted creation is finished by the next call.
    std::string why;
    // user.reg is written only when absent, so a rerun after an interruption keeps the one already
    // there. system.reg is always written, since this point is reached only without one.
    if (!fs::exists(prefixFolder / "user.reg", ec) && !writeFileAtomically(prefixFolder / "user.reg", userHive(user), &why))
        return fail(error, why);
    if (!writeFileAtomically(prefixFolder / "system.reg", machineHive(user), &why))
        return fail(error, why);
    return true;
}

} // namespace tw
