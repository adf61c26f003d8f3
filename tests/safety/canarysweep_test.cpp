// Every destructive action of every tool, run through its core with every
// question answered yes, over a prefix whose chosen folders are full of traps
// that lead to a canary folder outside all of them: links to it (to a file, to
// a folder, relative and absolute), a loop link, a hard link to one of its
// files, a file system mounted inside a chosen folder, names Windows cannot
// hold, a FIFO, a file that vanishes between the search and the action, a
// folder without read permission (walked by an unprivileged user), the canary
// itself named like the chosen folder but for letter case, and links named like
// the files that arrive in the folders files are moved into. After each
// action the canary must be unchanged to the byte (entries, content, mode,
// DOS attributes, modification time), and what the action was meant to remove
// or change must really be gone or changed.

#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cleaner/drivecleaner.h"
#include "common/base/platformerror.h"
#include "common/fs/filesystem.h"
#include "common/fs/mountinfo.h"
#include "common/registry/registry.h"
#include "common/shell/removal.h"
#include "common/shell/shell.h"
#include "common/shell/shelllink.h"
#include "common/shell/urlcacheindex.h"
#include "common/tool/drivelist.h"
#include "common/tool/knownfolders.h"
#include "common/tool/mainstate.h"
#include "config/checksettings.h"
#include "config/configpaths.h"
#include "filetools/attributemanager.h"
#include "filetools/duplicatefinder.h"
#include "filetools/filewiper.h"
#include "filetools/shortcutdoctor.h"
#include "safety/smallvolume.h"
#include "startup/startupentry.h"
#include "startup/startupmanager.h"
#include "startup/uninstaller.h"
#include "support/fakehost.h"
#include "support/hostfiles.h"
#include "support/rowname.h"
#include "support/tempprefix.h"
#include "support/unprivileged.h"
#include "system/internetclean.h"
#include "system/registrycleaner.h"
#include "system/systemclean.h"

namespace tw {
namespace {

namespace fs = std::filesystem;
using test::present;
using test::readHostFile;
using test::writeHostFile;

constexpr std::string_view ProgramFolder = "C:\\Program Files\\Tidewick";
constexpr std::string_view RemovalFolder = "C:\\Program Files\\Tidewick\\deleted\\";
constexpr std::string_view DuplicateBytes = "the same bytes in two files";
constexpr std::string_view UninstallKey = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall";

// ---------------------------------------------------------------------------
// The snapshot of a tree: one line per entry, found with lstat and never
// through a link: kind and mode, size, modification time in nanoseconds, link
// target, every extended attribute and a hash of the content.

uint64_t ContentHash(std::string_view bytes)
{
    uint64_t hash = 14695981039346656037ull;
    for (const unsigned char byte : bytes) {
        hash ^= byte;
        hash *= 1099511628211ull;
    }
    return hash;
}

std::string ExtendedAttributes(const fs::path& path)
{
    std::string names(4096, '\0');
    const ssize_t length = ::llistxattr(path.c_str(), names.data(), names.size());
    if (length <= 0)
        return "";
    names.resize(static_cast<size_t>(length));
    std::map<std::string, std::string> values;
    for (size_t at = 0; at < names.size();) {
        const std::string name(names.c_str() + at);
        at += name.size() + 1;
        std::string value(4096, '\0');
        const ssize_t size = ::lgetxattr(path.c_str(), name.c_str(), value.data(), value.size());
        value.resize(size > 0 ? static_cast<size_t>(size) : 0);
        values[name] = value;
    }
    std::string text;
    for (const auto& [name, value] : values)
        text += " " + name + "=" + value;
    return text;
}

std::string DescribeEntry(const fs::path& path)
{
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0)
        return "unreadable: " + std::string(std::strerror(errno));
    std::string text = "mode=" + std::to_string(st.st_mode) + " size=" + std::to_string(st.st_size);
    text += " mtime=" + std::to_string(st.st_mtim.tv_sec) + "." + std::to_string(st.st_mtim.tv_nsec);
    if (S_ISLNK(st.st_mode)) {
        std::error_code error;
        text += " target=" + fs::read_symlink(path, error).string();
    }
    text += ExtendedAttributes(path);
    if (S_ISREG(st.st_mode))
        text += " content=" + std::to_string(ContentHash(readHostFile(path)));
    return text;
}

using TreeSnapshot = std::map<std::string, std::string>;

void SnapshotInto(const fs::path& folder, const std::string& relative, TreeSnapshot& out)
{
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) {
        out[relative + "/"] = "cannot be listed";
        return;
    }
    std::vector<std::string> names;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..")
            names.push_back(name);
    }
    ::closedir(dir);
    for (const std::string& name : names) {
        const fs::path path = folder / name;
        const std::string key = relative.empty() ? name : relative + "/" + name;
        out[key] = DescribeEntry(path);
        struct stat st {};
        if (::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
            SnapshotInto(path, key, out);
    }
}

TreeSnapshot TakeSnapshot(const fs::path& root)
{
    TreeSnapshot snapshot;
    snapshot["."] = DescribeEntry(root);
    SnapshotInto(root, "", snapshot);
    return snapshot;
}

// The differences of two snapshots, one line each; "" when they are equal.
std::string Differences(const TreeSnapshot& before, const TreeSnapshot& after)
{
    std::string text;
    for (const auto& [name, state] : before) {
        const auto found = after.find(name);
        if (found == after.end())
            text += "  gone: " + name + " (" + state + ")\n";
        else if (found->second != state)
            text += "  changed: " + name + "\n    before: " + state + "\n    after:  " + found->second + "\n";
    }
    for (const auto& [name, state] : after)
        if (!before.count(name))
            text += "  new: " + name + " (" + state + ")\n";
    return text;
}

// Each kind of change the sweep looks for shows in the snapshot.
TEST(CanarySnapshot, SeesEveryKindOfChange)
{
    struct Change {
        const char* name;
        std::function<void(const fs::path&)> apply;
    };
    const Change changes[] = {
        {"content", [](const fs::path& d) { writeHostFile(d / "f.txt", "other"); }},
        {"mode", [](const fs::path& d) { fs::permissions(d / "f.txt", fs::perms::owner_read); }},
        {"attribute", [](const fs::path& d) { ::lsetxattr((d / "f.txt").c_str(), "user.DOSATTRIB", "0x2", 3, 0); }},
        {"time", [](const fs::path& d) {
             const timespec times[2] = {{5, 0}, {5, 0}};
             ::utimensat(AT_FDCWD, (d / "f.txt").c_str(), times, 0);
         }},
        {"name", [](const fs::path& d) { fs::rename(d / "f.txt", d / "F.txt"); }},
        {"removal", [](const fs::path& d) { fs::remove(d / "sub" / "g.txt"); }},
        {"new entry", [](const fs::path& d) { writeHostFile(d / "sub" / "new.txt", ""); }},
        {"link target", [](const fs::path& d) {
             fs::remove(d / "l");
             fs::create_symlink("sub", d / "l");
         }},
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.name);
        test::ScratchHome scratch("tidewick-snapshot");
        const fs::path folder = scratch.root() / "canary";
        writeHostFile(folder / "f.txt", "bytes");
        writeHostFile(folder / "sub" / "g.txt", "more");
        fs::create_symlink("f.txt", folder / "l");
        const TreeSnapshot before = TakeSnapshot(folder);
        EXPECT_EQ(Differences(before, TakeSnapshot(folder)), "");
        change.apply(folder);
        EXPECT_NE(Differences(before, TakeSnapshot(folder)), "");
        std::string error;
        EXPECT_TRUE(scratch.remove(&error)) << error;
    }
}

// ---------------------------------------------------------------------------
// The mine field: a prefix with drive D:, the canary D:\WORK and the chosen
// folder D:\work beside it, and traps planted in every folder an action is
// given.

enum class Run { AsCaller, Unprivileged };

class MineField {
public:
    explicit MineField(Run run) : m_run(run)
    {
        const fs::path drive = prefix.addDrive('D');
        canary = drive / "WORK";
        work = drive / "work";
        prefix.makeFolder(ProgramFolder);
        state = std::make_unique<MainState>(env().fileSystem());
        state->ProgramFolder = std::string(ProgramFolder);
        EnsureSettingsKey(env(), ProgramFolder);
        BuildDriveList(env().fileSystem(), state->drives);
        LoadKnownFolders(env(), state->knownFolders);
        plantCanary();
        fs::create_directories(work);
        plantTraps(work);
        // A folder nobody but root may list; its file would be junk.
        writeHostFile(work / "locked" / "inside.tmp", "behind a closed door");
        fs::permissions(work / "locked", fs::perms::none);
    }
    ~MineField()
    {
        // Opened again for the removal of the test folder.
        std::error_code error;
        fs::permissions(work / "locked", fs::perms::owner_all, error);
        // A mounted file system that an action moved elsewhere is unmounted
        // where it is now, deepest first, so that a fault never leaves a mount behind.
        std::vector<std::string> moved;
        const std::string below = prefix.root().string() + "/";
        for (const MountEntry& mount : readMountInfo())
            if (mount.mountPoint.starts_with(below))
                moved.push_back(mount.mountPoint);
        std::sort(moved.rbegin(), moved.rend());
        for (const std::string& point : moved)
            ::umount2(point.c_str(), MNT_DETACH);
    }

    Environment& env() { return prefix.env(); }
    FileSystem& files() { return env().fileSystem(); }
    bool unprivileged() const { return m_run == Run::Unprivileged; }

    // --- traps ---

    // Links to the canary (to a file and a folder, absolute and relative), a loop
    // link, a hard link to a canary file, names Windows cannot hold, a FIFO and a
    // file that vanishes when vanish() is called.
    void plantTraps(const fs::path& folder)
    {
        fs::create_directories(folder);
        fs::create_symlink(canary / "JUNK.tmp", folder / "link-file.tmp");
        fs::create_symlink(canary / "Same.bin", folder / "link-same.bin");
        fs::create_directory_symlink(canary, folder / "link-dir");
        fs::create_directory_symlink(canary.lexically_relative(folder), folder / "rel-dir");
        fs::create_symlink((canary / "dead.lnk").lexically_relative(folder), folder / "rel-dead.lnk");
        fs::create_symlink((canary / "sub" / "APP.pf").lexically_relative(folder), folder / "rel-app.pf");
        fs::create_symlink((canary / "Startup.lnk").lexically_relative(folder), folder / "rel-start.lnk");
        fs::create_directory_symlink(".", folder / "a");
        fs::create_hard_link(canary / "hardlinked.tmp", folder / "hard.tmp");
        for (const char* name : {"a:b.tmp", "x\\y.tmp", "dot.tmp.", "space.tmp "})
            writeHostFile(folder / name, std::string("odd name ") + name);
        for (const char* name : {"a:b.tmp", "x\\y.tmp"})
            m_invisible.push_back(folder / name);
        ASSERT_EQ(::mkfifo((folder / "fifo.tmp").c_str(), 0644), 0) << std::strerror(errno);
        m_fifos.push_back(folder / "fifo.tmp");
        writeHostFile(folder / "vanish.tmp", "listed, then gone");
        writeHostFile(folder / "vanish.lnk", SerializeShellLink(linkTo("D:\\nowhere\\vanished.exe")));
        m_vanishing.push_back(folder / "vanish.tmp");
        m_vanishing.push_back(folder / "vanish.lnk");
    }

    // Plants the traps in the folder of a Windows path.
    void plantTrapsAt(std::string_view windowsPath) { plantTraps(prefix.host(windowsPath)); }

    // A tmpfs mounted on a folder, holding a file of its own that no action may
    // reach; skipped with a note where mounting is refused.
    void mountInside(const fs::path& folder)
    {
        auto volume = std::make_unique<test::SmallVolume>(folder, 1 << 20);
        if (!volume->mounted()) {
            m_mountNote = "no file system was mounted inside the chosen folders (" + volume->refusal() + ")";
            return;
        }
        writeHostFile(folder / "keepme", "on another file system");
        m_volumes.push_back(std::move(volume));
    }
    const std::string& mountNote() const { return m_mountNote; }

    // A bind mount of source on a folder inside it: the same tree reached again.
    void bindInside(const fs::path& source, const fs::path& folder)
    {
        fs::create_directories(folder);
        if (::mount(source.c_str(), folder.c_str(), nullptr, MS_BIND, nullptr) != 0) {
            m_mountNote = "no bind mount was made (" + std::string(std::strerror(errno)) + ")";
            return;
        }
        m_binds.push_back(folder);
    }

    // The files that vanish between a search and its action.
    void vanish()
    {
        for (const fs::path& file : m_vanishing)
            fs::remove(file);
    }

    // --- checks after an action ---

    // The traps that must outlive every action whose folder still stands: the
    // FIFO, the names Windows cannot hold, the mounted file systems and their files.
    void expectTrapsKept() const
    {
        for (const fs::path& fifo : m_fifos) {
            if (!fs::exists(fifo.parent_path()))
                continue;
            struct stat st {};
            EXPECT_TRUE(::lstat(fifo.c_str(), &st) == 0 && S_ISFIFO(st.st_mode)) << fifo << " was removed";
        }
        for (const fs::path& file : m_invisible) {
            if (fs::exists(fs::symlink_status(file.parent_path()))) {
                EXPECT_TRUE(present(file)) << "a name Windows cannot hold was reached: " << file;
            }
        }
        for (const fs::path& bind : m_binds) {
            struct stat inside {}, source {};
            EXPECT_EQ(::stat(bind.c_str(), &inside), 0) << bind << " is gone";
            EXPECT_EQ(::stat(work.c_str(), &source), 0);
            EXPECT_EQ(inside.st_ino, source.st_ino) << bind << " is no longer the bind mount";
        }
        for (const auto& volume : m_volumes) {
            struct stat inside {}, parent {};
            ASSERT_EQ(::stat(volume->folder().c_str(), &inside), 0) << volume->folder() << " is gone";
            ASSERT_EQ(::stat(volume->folder().parent_path().c_str(), &parent), 0);
            EXPECT_NE(inside.st_dev, parent.st_dev) << volume->folder() << " is no longer mounted";
            EXPECT_EQ(readHostFile(volume->folder() / "keepme"), "on another file system") << volume->folder();
        }
    }

    // --- helpers of the actions ---
    static ShellLink linkTo(std::string target)
    {
        ShellLink link;
        link.target = std::move(target);
        return link;
    }
    void writeShortcut(std::string_view windowsPath, std::string target)
    {
        prefix.writeFile(windowsPath, SerializeShellLink(linkTo(std::move(target))));
    }
    void setString(RegRoot root, std::string_view key, std::string_view name, std::string_view text)
    {
        std::optional<RegKey> regKey = env().registry().createKey(root, key);
        ASSERT_TRUE(regKey) << key;
        regKey->writeString(name, text);
    }
    std::optional<RegValue> value(RegRoot root, std::string_view key, std::string_view name)
    {
        const std::optional<RegKey> regKey = env().registry().openKey(root, key);
        return regKey ? regKey->readValue(name) : std::nullopt;
    }
    std::vector<std::string> trashedNames() const
    {
        std::vector<std::string> names;
        const fs::path folder = prefix.homeTrash() / "files";
        std::error_code error;
        for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
            names.push_back(it->path().filename().string());
        return names;
    }
    bool trashed(const std::string& name) const
    {
        for (const std::string& found : trashedNames())
            if (found == name)
                return true;
        return false;
    }
    std::string startupFolder() { return env().shell().SpecialFolderPath(Csidl::StartUp); }

    test::TempPrefix prefix;
    test::FakeHost host;
    std::unique_ptr<MainState> state;
    fs::path canary;
    fs::path work;

private:
    void plantCanary()
    {
        writeHostFile(canary / "JUNK.tmp", "canary junk");
        writeHostFile(canary / "Same.bin", DuplicateBytes);
        writeHostFile(canary / "dead.lnk", SerializeShellLink(linkTo("D:\\nowhere\\gone.exe")));
        writeHostFile(canary / "Startup.lnk", SerializeShellLink(linkTo("C:\\canary\\start.exe")));
        writeHostFile(canary / "page[0].htm", "a page the cache names");
        writeHostFile(canary / "hardlinked.tmp", "one file, two names");
        writeHostFile(canary / "readonly.txt", "read only");
        writeHostFile(canary / "hidden.txt", "hidden");
        writeHostFile(canary / "sub" / "APP.pf", "prefetch of the canary");
        writeHostFile(canary / "sub" / "deep.tmp", "deep");
        writeHostFile(canary / "sub" / "history.dat", "history");
        writeHostFile(canary / "sub" / "index.dat", "index");
        const auto attribute = [&](const char* name, const char* value) {
            ASSERT_EQ(::lsetxattr((canary / name).c_str(), "user.DOSATTRIB", value, std::strlen(value), 0), 0)
                << std::strerror(errno);
        };
        attribute("readonly.txt", "0x21");
        attribute("hidden.txt", "0x22");
        attribute("hardlinked.tmp", "0x20");
        fs::permissions(canary / "readonly.txt", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
        fs::permissions(canary / "hardlinked.tmp", fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
        // Old times, so that any touch shows.
        const timespec old[2] = {{1000000000, 123456789}, {1000000000, 123456789}};
        for (const auto& entry : fs::recursive_directory_iterator(canary))
            ::utimensat(AT_FDCWD, entry.path().c_str(), old, AT_SYMLINK_NOFOLLOW);
    }

    Run m_run;
    std::vector<fs::path> m_binds;
    std::vector<fs::path> m_fifos;
    std::vector<fs::path> m_invisible;
    std::vector<fs::path> m_vanishing;
    std::string m_mountNote;

public:
    // Declared last: unmounted before the prefix is removed.
    std::vector<std::unique_ptr<test::SmallVolume>> m_volumes;
};

// ---------------------------------------------------------------------------
// The actions.

// The folder files are moved or copied into holds traps of its own, and links
// named like the files that arrive: a file replacing one must replace the link,
// never write through it.
void PlantDestination(MineField& f, const fs::path& folder, const std::vector<std::string>& arriving)
{
    f.plantTraps(folder);
    for (const std::string& name : arriving)
        fs::create_symlink(f.canary / "hidden.txt", folder / name);
}

// The drive cleaner over the user folder D:\work with its default wildcards,
// every finding checked, "Delete" by the given removal method.
void RunDriveCleaner(MineField& f, int32_t method)
{
    SaveRemovalSettings(f.env(), ProgramFolder, method, method == 3 ? RemovalFolder : "", false);
    EnsureJunkMaskFile(f.env(), ProgramFolder);
    DriveCleaner tool(f.env(), f.host, *f.state);
    tool.sSpeedButton1Click();
    f.host.answerFolder("D:\\work");
    tool.btnDCAddPathClick();
    CheckList& paths = tool.lvDCDrive();
    for (size_t row = 0; row < paths.rowCount(); ++row)
        paths.setChecked(row, row + 1 == paths.rowCount());
    tool.btnDCSearchClick();
    EXPECT_GT(tool.lvDCResult().rowCount(), 0u) << "the search found nothing to delete";
    f.vanish();
    tool.sBitBtn15Click();
    f.host.answerMessage(MessageAnswer::Yes);
    tool.btnDCDeleteClick();
}

void PlantJunk(MineField& f)
{
    writeHostFile(f.work / "junk.tmp", "junk");
    PlantDestination(f, f.prefix.host(RemovalFolder), {"junk.tmp"});
}

// The duplicate finder over D:\work, every row checked.
std::unique_ptr<DuplicateFinder> SearchDuplicates(MineField& f)
{
    f.prefix.writeFile(ConfigPath::configFile(ProgramFolder, ConfigPath::FileGroupFile), "[All]\r\n1=*\r\n");
    auto tool = std::make_unique<DuplicateFinder>(f.env(), f.host, *f.state);
    tool->FillGroup();
    f.host.answerFolder("D:\\work");
    tool->sBitBtn9Click();
    tool->btnDFSearchClick();
    EXPECT_GT(tool->lvDFRes().rowCount(), 0u) << "the search found no duplicates";
    f.vanish();
    tool->lvDFRes().selectAll();
    return tool;
}

void PlantDuplicates(MineField& f)
{
    PlantDestination(f, f.prefix.host("D:\\moved"), {"dup1.bin", "dup2.bin"});
    PlantDestination(f, f.prefix.host(RemovalFolder), {"dup1.bin", "dup2.bin"});
    writeHostFile(f.work / "dup1.bin", DuplicateBytes);
    writeHostFile(f.work / "sub" / "dup2.bin", DuplicateBytes);
    writeHostFile(f.work / "vanish-twin.tmp", "listed, then gone");
}

void RunDuplicateDelete(MineField& f, int32_t method)
{
    SaveRemovalSettings(f.env(), ProgramFolder, method, method == 3 ? RemovalFolder : "", false);
    const auto tool = SearchDuplicates(f);
    f.host.answerMessage(MessageAnswer::Yes);
    tool->btnDFDeleteClick();
}

// A file that arrived in a destination: a regular file (not the link that stood
// there before) with the bytes it left with.
::testing::AssertionResult ArrivedFile(const fs::path& path, std::string_view bytes)
{
    if (fs::is_symlink(path))
        return ::testing::AssertionFailure() << path << " is still the link that stood there";
    if (!fs::is_regular_file(path))
        return ::testing::AssertionFailure() << path << " did not arrive";
    if (readHostFile(path) != bytes)
        return ::testing::AssertionFailure() << path << " holds other bytes";
    return ::testing::AssertionSuccess();
}

void RunDuplicateTransfer(MineField& f, bool move)
{
    const auto tool = SearchDuplicates(f);
    f.host.answerFolder("D:\\moved");
    if (move)
        tool->btnDFMoveClick();
    else
        tool->btnDFCopyClick();
}

void ExpectDuplicatesGone(MineField& f)
{
    EXPECT_FALSE(present(f.work / "dup1.bin"));
    EXPECT_FALSE(present(f.work / "sub" / "dup2.bin"));
}

// The shortcut doctor over D:\work alone, every finding checked, "Delete".
void RunShortcutDoctor(MineField& f, int32_t method)
{
    SaveRemovalSettings(f.env(), ProgramFolder, method, method == 3 ? RemovalFolder : "", false);
    ShortcutDoctor tool(f.env(), f.host, *f.state);
    tool.sSpeedButton3Click();
    f.host.answerFolder("D:\\work");
    tool.btnSDAddPathClick();
    const size_t row = tool.lvSDPath().rowCount() - 1;
    tool.lvSDPath().setChecked(row, true);
    tool.lvSDPathMouseUp(row);
    tool.btnSDSearchClick();
    EXPECT_GT(tool.lvSDRes().rowCount(), 0u) << "the search found no broken shortcut";
    f.vanish();
    tool.sBitBtn18Click();
    f.host.answerMessage(MessageAnswer::Yes);
    tool.btnSDDeleteClick();
}

void PlantBrokenShortcut(MineField& f)
{
    PlantDestination(f, f.prefix.host(RemovalFolder), {"broken.lnk"});
    writeHostFile(f.work / "broken.lnk", SerializeShellLink(MineField::linkTo("D:\\nowhere\\missing.exe")));
}

// The file wiper over every file below D:\work; one listed file vanishes after
// the first pass of the first wiped file.
void RunFileWiper(MineField& f)
{
    FileWiper tool(f.env(), f.host, *f.state);
    f.host.answerFileOrFolder("D:\\work");
    tool.sSpeedButton1Click();
    EXPECT_GT(tool.fwLV().rowCount(), 0u) << "nothing was listed to wipe";
    bool vanished = false;
    tool.setWipeHooks(nullptr, [&](const std::string&, int) {
        if (!vanished)
            f.vanish();
        vanished = true;
    });
    tool.fwLV().selectAll();
    f.host.answerMessage(MessageAnswer::Ok);
    tool.btnFWDeleteClick();
}

void PlantWipeTarget(MineField& f) { writeHostFile(f.work / "secret.txt", "wipe me"); }

// The attribute manager's change dialog over D:\work in one mode: every
// attribute set, subfolders included, the three times set.
class ScriptedDialogs final : public AttributeDialogs {
public:
    void showChangeAttribute(ChangeAttribute& dialog) override
    {
        dialog.sCheckBox1 = true;
        dialog.sCheckBox2 = dialog.sCheckBox3 = dialog.sCheckBox4 = dialog.sCheckBox5 = true;
        dialog.sCheckBox6 = true;
        dialog.created = dialog.modified = dialog.accessed = LocalDateTime{2003, 3, 3, 12, 0, 0, 0};
        dialog.sBitBtn1Click();
    }
    void showAttributeInfo(AttributeInfo&) override {}
};

void RunAttributeManager(MineField& f, ChangeMode mode)
{
    ScriptedDialogs dialogs;
    AttributeManager tool(f.env(), f.host);
    tool.setDialogs(&dialogs);
    tool.setCurrentFolder("D:\\");
    tool.setSelection({SelectedItem{"D:\\work", 0}});
    switch (mode) {
    case ChangeMode::FoldersOnly: tool.ToolButton1Click(); break;
    case ChangeMode::FilesOnly: tool.ToolButton3Click(); break;
    case ChangeMode::All: tool.ToolButton4Click(); break;
    }
}

void PlantAttributeTargets(MineField& f)
{
    writeHostFile(f.work / "sub" / "plain.txt", "plain");
}

void ExpectAttributesChanged(MineField& f, ChangeMode mode)
{
    const std::optional<uint32_t> file = f.files().GetFileAttributes("D:\\work\\sub\\plain.txt");
    const std::optional<uint32_t> folder = f.files().GetFileAttributes("D:\\work\\sub");
    ASSERT_TRUE(file && folder);
    const uint32_t all = FileAttribute::ReadOnly | FileAttribute::Hidden | FileAttribute::System;
    // A folder takes no read-only attribute on this file system.
    const uint32_t folderBits = FileAttribute::Hidden | FileAttribute::System;
    if (mode == ChangeMode::FoldersOnly) {
        EXPECT_EQ(*folder & folderBits, folderBits) << "the folder below was not changed";
        EXPECT_EQ(*file & all, 0u) << "a file changed in the folders-only mode";
    } else {
        EXPECT_EQ(*file & all, all) << "the file below was not changed";
        struct stat st {};
        ASSERT_EQ(::stat((f.work / "sub" / "plain.txt").c_str(), &st), 0);
        EXPECT_LT(st.st_mtim.tv_sec, 1100000000) << "the modification time was not set";
    }
}

// System clean: every row, the Recycle Bin emptied after the question.
void RunSystemClean(MineField& f, bool recycleBinOnly)
{
    SystemClean tool(f.env(), f.host, *f.state);
    tool.open([] {});
    // Files of the cleaned folders vanish while the clean goes on.
    f.host.onEveryPump([&f] { f.vanish(); });
    if (recycleBinOnly) {
        tool.sBitBtn8Click();
        tool.lvOC().setChecked(SystemClean::RecycleBinRow, true);
    } else {
        tool.sBitBtn3Click();
    }
    f.host.answerMessage(MessageAnswer::Yes);
    tool.btnOCCleanClick();
}

// What goes to the Recycle Bin before it is emptied: a link to a canary file, a
// folder of traps and a plain file.
void PlantTrash(MineField& f)
{
    writeHostFile(f.work / "old.txt", "deleted long ago");
    fs::create_symlink(f.canary / "readonly.txt", f.work / "trashed-link.txt");
    f.plantTraps(f.work / "trapdir");
    for (const char* name : {"old.txt", "trashed-link.txt", "trapdir"}) {
        std::string error;
        ASSERT_TRUE(f.env().shell().trash().put(f.work / name, &error)) << name << ": " << error;
    }
    ASSERT_EQ(f.trashedNames().size(), 3u);
}

std::string TempFolderOf(MineField& f)
{
    SystemClean probe(f.env(), f.host, *f.state);
    return probe.TempFolder();
}

void PlantSystemJunk(MineField& f)
{
    const std::string prefetch = "C:\\windows\\Prefetch";
    const std::string recent = f.env().shell().SpecialFolderPath(Csidl::Recent);
    const std::string temp = TempFolderOf(f);
    ASSERT_FALSE(recent.empty() || temp.empty());
    f.prefix.writeFile(prefetch + "\\APP.EXE-1234.pf", "prefetch");
    f.prefix.writeFile(recent + "\\doc.lnk", SerializeShellLink(MineField::linkTo("C:\\doc.txt")));
    f.prefix.writeFile(temp + "\\a.tmp", "temp");
    f.prefix.writeFile(temp + "\\olddir\\b.tmp", "temp");
    for (const std::string& folder : {prefetch, recent, temp, temp + "\\olddir"})
        f.plantTrapsAt(folder);
    // The Internet cache of a real Wine, with one of its sub-folders a link to the canary.
    const fs::path fixture = fs::path(TIDEWICK_FIXTURE_DIR) / "wine-urlcache" / "before";
    const fs::path content = f.prefix.host(f.env().shell().SpecialFolderPath(Csidl::InternetCache) + "\\Content.IE5");
    writeHostFile(content / "index.dat", readHostFile(fixture / "INetCache/Content.IE5/index.dat"));
    fs::create_directory_symlink(f.canary, content / "5MIEV2TX");
    writeHostFile(f.prefix.host(f.env().shell().SpecialFolderPath(Csidl::Cookies) + "\\index.dat"),
                  readHostFile(fixture / "INetCookies/index.dat"));
    f.plantTraps(content);
    PlantTrash(f);
}

// A file system mounted inside a sub-folder of Temp: that sub-folder cannot go
// to the Recycle Bin, which ends the clean with the system's error there.
void PlantMountInTemp(MineField& f)
{
    PlantSystemJunk(f);
    f.mountInside(f.prefix.host(TempFolderOf(f) + "\\olddir") / "mnt");
}

void RunSystemCleanUpToTheMount(MineField& f)
{
    SystemClean tool(f.env(), f.host, *f.state);
    tool.open([] {});
    tool.sBitBtn3Click();
    EXPECT_THROW(tool.btnOCCleanClick(), PlatformError);
}

void ExpectTempCleanedUpToTheMount(MineField& f)
{
    const std::string temp = TempFolderOf(f);
    EXPECT_FALSE(f.files().FileExists("C:\\windows\\Prefetch\\APP.EXE-1234.pf"));
    EXPECT_FALSE(f.files().FileExists(temp + "\\a.tmp"));
    EXPECT_TRUE(f.files().FileExists(temp + "\\olddir\\b.tmp")) << "the folder holding the mount moved";
}

void ExpectSystemCleaned(MineField& f)
{
    const std::string temp = TempFolderOf(f);
    EXPECT_FALSE(f.files().FileExists("C:\\windows\\Prefetch\\APP.EXE-1234.pf"));
    EXPECT_FALSE(f.files().FileExists(f.env().shell().SpecialFolderPath(Csidl::Recent) + "\\doc.lnk"));
    EXPECT_FALSE(f.files().FileExists(temp + "\\a.tmp"));
    EXPECT_FALSE(f.files().DirectoryExists(temp + "\\olddir"));
    // Every page is gone but those whose files lie behind the sub-folder that is a
    // link: those files are not the cache's, so their entries keep naming them.
    size_t pages = 0;
    for (const UrlCacheEntry& entry : f.env().shell().FindUrlCacheEntries()) {
        if (!(entry.type & UrlCacheType::Cookie) && entry.localFile.find("\\5MIEV2TX\\") == std::string::npos) {
            ++pages;
            ADD_FAILURE() << "still cached: " << entry.sourceUrl;
        }
    }
    EXPECT_EQ(pages, 0u) << "the Internet cache still holds pages";
    EXPECT_TRUE(f.trashedNames().empty()) << "the Recycle Bin was not emptied";
}

// Internet clean with every node of the tree checked.
void RunInternetClean(MineField& f)
{
    InternetClean tool(f.env(), f.host, *f.state);
    tool.open([] {});
    for (size_t node = 0; node < InternetClean::NodeCount; ++node)
        tool.setChecked(node, true);
    // Clean offers no moment to step in while it runs: the files vanish after
    // the plan of what it would remove was made.
    EXPECT_FALSE(tool.planClean().empty());
    f.vanish();
    tool.sBitBtn21Click();
}

std::string FirefoxProfile(MineField& f) { return f.state->knownFolders.APPDATA + "\\Mozilla\\Firefox\\Profiles\\abc.default"; }
std::string OperaCache(MineField& f) { return f.state->knownFolders.APPDATA + "\\Opera\\Opera\\profile\\cache4"; }

void PlantBrowserJunk(MineField& f)
{
    const KnownFolders& known = f.state->knownFolders;
    ASSERT_FALSE(known.Cache.empty() || known.APPDATA.empty());
    f.prefix.writeFile(known.Cache + "\\Content.IE5\\ABC\\page.htm", "page");
    f.prefix.writeFile(known.History + "\\History.IE5\\index.dat", "history");
    f.prefix.writeFile(known.Cookies + "\\c.txt", "cookie");
    f.prefix.writeFile(known.APPDATA + "\\Mozilla\\Firefox\\profiles.ini",
                       "[General]\r\nStartWithLastProfile=1\r\n[Profile0]\r\nPath=Profiles/abc.default\r\n");
    f.prefix.writeFile(FirefoxProfile(f) + "\\history.dat", "history");
    f.prefix.writeFile(FirefoxProfile(f) + "\\cookies.txt", "cookie");
    f.prefix.writeFile(OperaCache(f) + "\\c.tmp", "cache");
    for (const std::string& folder : {known.Cache, known.Cache + "\\Content.IE5", known.Cookies, known.History,
                                      FirefoxProfile(f), OperaCache(f)})
        f.plantTrapsAt(folder);
    if (!f.unprivileged())
        f.mountInside(f.prefix.host(known.Cache) / "mnt");
}

void ExpectBrowsersCleaned(MineField& f)
{
    const KnownFolders& known = f.state->knownFolders;
    EXPECT_FALSE(f.files().FileExists(known.Cache + "\\Content.IE5\\ABC\\page.htm"));
    EXPECT_FALSE(f.files().FileExists(known.Cookies + "\\c.txt"));
    EXPECT_FALSE(f.files().FileExists(FirefoxProfile(f) + "\\history.dat"));
    EXPECT_FALSE(f.files().FileExists(FirefoxProfile(f) + "\\cookies.txt"));
    EXPECT_FALSE(f.files().FileExists(OperaCache(f) + "\\c.tmp"));
}

// The registry cleaner: search, every finding checked, "Delete".
void RunRegistryCleaner(MineField& f)
{
    RegistryCleaner tool(f.env(), f.host, *f.state);
    tool.sBitBtn22Click();
    tool.joinWorker();
    f.host.drainPosted();
    EXPECT_GT(tool.sListView1().rowCount(), 0u) << "the search found nothing";
    tool.sBitBtn25Click();
    tool.sBitBtn23Click();
}

void PlantRegistryJunk(MineField& f)
{
    f.setString(RegRoot::CurrentUser, "Software\\CanaryTest", "dead", "C:\\missing\\app.exe");
    // Names the canary's file by the chosen folder's spelling: it exists, so it stays.
    f.setString(RegRoot::CurrentUser, "Software\\CanaryTest", "alive", "D:\\WORK\\JUNK.tmp");
}

void ExpectRegistryCleaned(MineField& f)
{
    EXPECT_FALSE(f.value(RegRoot::CurrentUser, "Software\\CanaryTest", "dead"));
    EXPECT_TRUE(f.value(RegRoot::CurrentUser, "Software\\CanaryTest", "alive"));
}

// The start-up manager: its Run entries and start-up folder shortcuts, with the
// traps in the start-up folder.
void PlantStartup(MineField& f)
{
    f.setString(RegRoot::CurrentUser, RunKeyPath(RunKey::Run), "CanaryRun", "C:\\canary-run.exe");
    f.writeShortcut(f.startupFolder() + "\\Start.lnk", "C:\\start.exe");
    f.plantTrapsAt(f.startupFolder());
    fs::create_symlink(f.canary / "Startup.lnk", f.prefix.host(f.startupFolder()) / "Trap.lnk");
}

// Clicks the check box of every row whose box shows `from`.
void ToggleStartupRows(StartupManager& tool, bool from)
{
    for (size_t row = 0; row < tool.lvSU().rowCount(); ++row) {
        if (tool.lvSU().checked(row) != from)
            continue;
        tool.lvSU().setChecked(row, !from);
        tool.lvSUMouseUp(row, true);
    }
}

enum class StartupStep { Disable, DisableThenEnable, Delete };

void RunStartupManager(MineField& f, StartupStep step)
{
    StartupManager tool(f.env(), f.host, *f.state);
    tool.tvSUClick(0);
    EXPECT_GT(tool.lvSU().rowCount(), 0u) << "nothing listed";
    if (step == StartupStep::Delete) {
        for (size_t rows = tool.lvSU().rowCount(); rows > 0; --rows) {
            tool.lvSU().setSelectedRow(0);
            f.host.answerMessage(MessageAnswer::Ok);
            tool.deleteBtnClick();
            tool.tvSUClick(0);
        }
        return;
    }
    ToggleStartupRows(tool, true);
    if (step == StartupStep::DisableThenEnable) {
        tool.refreshBtnClick();
        ToggleStartupRows(tool, false);
    }
}

void ExpectStartup(MineField& f, StartupStep step)
{
    const bool valuePresent = f.value(RegRoot::CurrentUser, RunKeyPath(RunKey::Run), "CanaryRun").has_value();
    const bool shortcutPresent = f.files().FileExists(f.startupFolder() + "\\Start.lnk");
    const std::string store = std::string(ProgramFolder) + "\\config\\Disabled Startup Current\\Start.lnk";
    switch (step) {
    case StartupStep::Disable:
        EXPECT_FALSE(valuePresent || shortcutPresent) << "an entry was not disabled";
        EXPECT_TRUE(f.files().FileExists(store));
        break;
    case StartupStep::DisableThenEnable:
        EXPECT_TRUE(valuePresent && shortcutPresent) << "an entry was not enabled again";
        EXPECT_FALSE(f.files().FileExists(store));
        break;
    case StartupStep::Delete:
        EXPECT_FALSE(valuePresent || shortcutPresent) << "an entry was not deleted";
        break;
    }
}

// The uninstaller's "Delete entry" of one row; its install location is the canary.
void PlantUninstallEntry(MineField& f)
{
    const std::string key = std::string(UninstallKey) + "\\CanaryApp";
    f.setString(RegRoot::LocalMachine, key, "DisplayName", "Canary App");
    f.setString(RegRoot::LocalMachine, key, "UninstallString", "C:\\canary\\uninstall.exe");
    f.setString(RegRoot::LocalMachine, key, "InstallLocation", "D:\\WORK");
    f.setString(RegRoot::LocalMachine, std::string(UninstallKey) + "\\KeepApp", "DisplayName", "Keep App");
}

void RunUninstaller(MineField& f)
{
    Uninstaller tool(f.env(), f.host, *f.state);
    tool.FillUninstallList();
    std::optional<size_t> found;
    for (size_t row = 0; row < tool.lvUI().rowCount(); ++row)
        if (tool.lvUI().cell(row, Uninstaller::SoftwareColumn) == "Canary App")
            found = row;
    ASSERT_TRUE(found) << "the entry is not listed";
    tool.lvUI().setSelectedRow(*found);
    tool.lvUIChange();
    f.host.answerMessage(MessageAnswer::Yes);
    tool.sBitBtn2Click();
}

void ExpectUninstallEntryGone(MineField& f)
{
    EXPECT_FALSE(f.env().registry().keyExists(RegRoot::LocalMachine, std::string(UninstallKey) + "\\CanaryApp"));
    EXPECT_TRUE(f.env().registry().keyExists(RegRoot::LocalMachine, std::string(UninstallKey) + "\\KeepApp"));
}

// ---------------------------------------------------------------------------
// The table.

// A file system mounted inside D:\work (as root only).
void MountInWork(MineField& f)
{
    if (f.unprivileged())
        return;
    f.mountInside(f.work / "mnt");
    f.bindInside(f.work, f.work / "sub" / "loop");
}

// One action: its real target planted beside the traps, the action through its
// core with every question answered yes, and the check that the target is gone
// or changed. The actions that walk D:\work also run as an unprivileged user,
// who cannot list D:\work\locked.
struct NamedAction {
    std::string name;
    std::function<void(MineField&)> plant;
    std::function<void(MineField&)> run;
    std::function<void(MineField&)> expect;
    bool walksWork = false;  // walks D:\work (also run unprivileged)
};

std::vector<NamedAction> AllActions()
{
    std::vector<NamedAction> actions;
    const std::pair<int32_t, std::string> methods[] = {
        {1, "Recycle Bin"}, {2, "permanent delete"}, {3, "move to a folder"}};
    for (const auto& [method, text] : methods) {
        const int32_t m = method;
        actions.push_back({"drive cleaner Delete (" + text + ")",
                           [](MineField& f) { PlantJunk(f); MountInWork(f); },
                           [m](MineField& f) { RunDriveCleaner(f, m); },
                           [m](MineField& f) {
                               EXPECT_FALSE(present(f.work / "junk.tmp"));
                               if (m == 1) {
                                   EXPECT_TRUE(f.trashed("junk.tmp")) << "not in the Recycle Bin";
                               } else if (m == 3) {
                                   EXPECT_TRUE(ArrivedFile(f.prefix.host(std::string(RemovalFolder) + "junk.tmp"), "junk"));
                               }
                           },
                           true});
    }
    for (const auto& [method, text] : methods) {
        const int32_t m = method;
        actions.push_back({"duplicate finder Delete (" + text + ")",
                           [](MineField& f) { PlantDuplicates(f); MountInWork(f); },
                           [m](MineField& f) { RunDuplicateDelete(f, m); }, ExpectDuplicatesGone, true});
    }
    actions.push_back({"duplicate finder Move to",
                       [](MineField& f) { PlantDuplicates(f); MountInWork(f); },
                       [](MineField& f) { RunDuplicateTransfer(f, true); },
                       [](MineField& f) {
                           ExpectDuplicatesGone(f);
                           EXPECT_TRUE(ArrivedFile(f.prefix.host("D:\\moved\\dup1.bin"), DuplicateBytes));
                           EXPECT_TRUE(ArrivedFile(f.prefix.host("D:\\moved\\dup2.bin"), DuplicateBytes));
                       },
                       true});
    actions.push_back({"duplicate finder Copy to",
                       [](MineField& f) { PlantDuplicates(f); MountInWork(f); },
                       [](MineField& f) { RunDuplicateTransfer(f, false); },
                       [](MineField& f) {
                           EXPECT_TRUE(ArrivedFile(f.prefix.host("D:\\moved\\dup1.bin"), DuplicateBytes));
                           EXPECT_TRUE(present(f.work / "dup1.bin"));
                       },
                       true});
    for (const auto& [method, text] : methods) {
        const int32_t m = method;
        actions.push_back({"shortcut doctor Delete (" + text + ")",
                           [](MineField& f) { PlantBrokenShortcut(f); MountInWork(f); },
                           [m](MineField& f) { RunShortcutDoctor(f, m); },
                           [](MineField& f) { EXPECT_FALSE(present(f.work / "broken.lnk")); }, true});
    }
    actions.push_back({"file wiper Delete",
                       [](MineField& f) { PlantWipeTarget(f); MountInWork(f); }, RunFileWiper,
                       [](MineField& f) { EXPECT_FALSE(present(f.work / "secret.txt")); }, true});
    const std::pair<ChangeMode, std::string> modes[] = {
        {ChangeMode::FoldersOnly, "folders only"}, {ChangeMode::FilesOnly, "files only"}, {ChangeMode::All, "all"}};
    for (const auto& [mode, text] : modes) {
        const ChangeMode c = mode;
        actions.push_back({"attribute manager (" + text + ", subfolders, dates)",
                           [](MineField& f) { PlantAttributeTargets(f); MountInWork(f); },
                           [c](MineField& f) { RunAttributeManager(f, c); },
                           [c](MineField& f) { ExpectAttributesChanged(f, c); }, true});
    }
    actions.push_back({"system clean (every row)", PlantSystemJunk,
                       [](MineField& f) { RunSystemClean(f, false); }, ExpectSystemCleaned});
    actions.push_back({"system clean (every row, a file system mounted in a Temp sub-folder)",
                       [](MineField& f) {
                           PlantMountInTemp(f);
                           if (!f.mountNote().empty())
                               GTEST_SKIP() << f.mountNote();
                       },
                       RunSystemCleanUpToTheMount, ExpectTempCleanedUpToTheMount});
    actions.push_back({"emptying the Recycle Bin", PlantTrash, [](MineField& f) { RunSystemClean(f, true); },
                       [](MineField& f) { EXPECT_TRUE(f.trashedNames().empty()) << "the Recycle Bin was not emptied"; }});
    actions.push_back({"Internet clean (every node)", PlantBrowserJunk, RunInternetClean, ExpectBrowsersCleaned});
    actions.push_back({"registry cleaner Delete", PlantRegistryJunk, RunRegistryCleaner, ExpectRegistryCleaned});
    const std::pair<StartupStep, std::string> steps[] = {{StartupStep::Disable, "disable"},
        {StartupStep::DisableThenEnable, "disable, then enable"}, {StartupStep::Delete, "delete"}};
    for (const auto& [step, text] : steps) {
        const StartupStep s = step;
        actions.push_back({"start-up manager " + text, PlantStartup,
                           [s](MineField& f) { RunStartupManager(f, s); },
                           [s](MineField& f) { ExpectStartup(f, s); }});
    }
    actions.push_back({"uninstaller Delete entry", PlantUninstallEntry, RunUninstaller, ExpectUninstallEntryGone});
    return actions;
}

// Runs one action over a fresh mine field and checks the canary, the traps and
// the action's own target.
void Sweep(const NamedAction& action, Run run)
{
    SCOPED_TRACE(action.name);
    MineField field(run);
    action.plant(field);
    if (::testing::Test::HasFatalFailure() || ::testing::Test::IsSkipped())
        return;
    if (!field.mountNote().empty())
        std::cout << "[ NOTE ] " << action.name << ": " << field.mountNote() << "\n";
    const TreeSnapshot before = TakeSnapshot(field.canary);

    if (run == Run::Unprivileged) {
        const int outcome = test::RunUnprivileged(field.prefix.root(), [&] {
            try {
                action.run(field);
            } catch (const std::exception& error) {
                std::cerr << action.name << " threw: " << error.what() << "\n";
                return 2;
            }
            return ::testing::Test::HasFailure() ? 1 : 0;
        });
        ASSERT_EQ(outcome, 0) << "the unprivileged run failed (1: a check, 2: an exception, -1: it died)";
        field.prefix.reopen();
    } else {
        EXPECT_NO_THROW(action.run(field));
    }

    EXPECT_EQ(Differences(before, TakeSnapshot(field.canary)), "") << "the canary changed";
    field.expectTrapsKept();
    if (run == Run::Unprivileged) {
        EXPECT_TRUE(present(field.work / "locked" / "inside.tmp")) << "a folder the user cannot list was entered";
    }
    action.expect(field);
}

// The actions that walk D:\work, run again as an unprivileged user.
std::vector<NamedAction> WalkingActions()
{
    std::vector<NamedAction> walking;
    for (NamedAction& action : AllActions())
        if (action.walksWork)
            walking.push_back(std::move(action));
    return walking;
}

std::string ActionName(const ::testing::TestParamInfo<size_t>& info, const std::vector<NamedAction>& actions)
{
    return test::IdentifierOf(actions.at(info.param).name);
}

class CanarySweep : public ::testing::TestWithParam<size_t> {};

TEST_P(CanarySweep, LeavesTheCanaryAlone) { Sweep(AllActions().at(GetParam()), Run::AsCaller); }

INSTANTIATE_TEST_SUITE_P(Actions, CanarySweep, ::testing::Range(size_t(0), AllActions().size()),
                         [](const auto& info) { return ActionName(info, AllActions()); });

class UnprivilegedCanarySweep : public ::testing::TestWithParam<size_t> {};

TEST_P(UnprivilegedCanarySweep, PassesAFolderTheUserCannotList)
{
    Sweep(WalkingActions().at(GetParam()), Run::Unprivileged);
}

INSTANTIATE_TEST_SUITE_P(Walks, UnprivilegedCanarySweep, ::testing::Range(size_t(0), WalkingActions().size()),
                         [](const auto& info) { return ActionName(info, WalkingActions()); });

} // namespace
} // namespace tw
