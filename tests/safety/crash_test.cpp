// SIGKILL at random moments while the program writes: afterwards every file is
// the old or a new version, never a mix, and the Recycle Bin holds no info file
// without its item nor an item without its info file once the next start has
// repaired it. One table row per kind of write; the rounds are seeded
// (TIDEWICK_CRASH_SEED replays a failure).

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <vector>

#include "common/base/atomicfile.h"
#include "common/base/text.h"
#include "common/fs/profilefile.h"
#include "common/fs/profiletext.h"
#include "common/machine/environment.h"
#include "common/registry/regfile.h"
#include "common/registry/registry.h"
#include "common/shell/shell.h"
#include "common/shell/urlcacheindex.h"
#include "common/shell/hosttree.h"
#include "common/shell/trash.h"
#include "common/shell/trashformat.h"
#include "config/checksettings.h"
#include "config/configpaths.h"
#include "config/junkmaskline.h"
#include "system/registrycleaner.h"
#include "common/tool/mainstate.h"
#include "safety/killrounds.h"
#include "startup/startupentry.h"
#include "startup/startupsources.h"
#include "support/fakehost.h"
#include "support/hostfiles.h"
#include "support/tempprefix.h"

namespace tw {
namespace {

namespace fs = std::filesystem;
using test::KillTarget;
using test::readHostFile;
using test::writeHostFile;

// Each table row, and the in-place check at the end, passes this count of kill rounds to
// RunKillRounds.
constexpr int Rounds = 20;
// The program folder as the program names it; the config files, the start-up store and the
// registry backups all live below it.
constexpr std::string_view Program = "C:\\tidewick";

// A text that names its version n and whose length changes with n.
std::string Payload(uint64_t n)
{
    // Worked example: n = 8 gives "8|" followed by 2000 + (8 % 7) * 1500 = 3500 copies of 'i'.
    // Lengths cycle through seven sizes from 2000 to 11000, so neighbouring versions differ in
    // length and letter, and bytes torn between two versions cannot pass IsPayload.
    return std::to_string(n) + "|" + std::string(2000 + (n % 7) * 1500, static_cast<char>('a' + n % 26));
}

// Accepts a text only if it equals, byte for byte, the payload that its leading number names.
bool IsPayload(const std::string& text)
{
    // The bar must exist and must not come first. Allowing at most 18 digits keeps the number
    // below 10^18, so stoull cannot overflow, and find_first_not_of must land on the bar, so
    // everything before it is digits.
    const size_t bar = text.find('|');
    if (bar == std::string::npos || bar == 0 || bar > 18
        || text.find_first_not_of("0123456789") != bar)
        return false;
    // Rebuilding the whole payload checks its length and every character at once. For example,
    // "3|" must be followed by exactly 6500 'd's.
    return text == Payload(std::stoull(text.substr(0, bar)));
}

std::string Describe(const std::string& bytes)
{
    // substr clamps to shorter texts, so an empty file reads as 0 bytes with an empty beginning.
    return std::to_string(bytes.size()) + " bytes, beginning \"" + bytes.substr(0, 40) + "\"";
}

// The machine one test writes to, and a place beside it for plain files.
struct Bench {
    // Declared before work, so the prefix is constructed first and root() is ready when work is
    // initialized.
    test::TempPrefix prefix;
    fs::path work = prefix.root() / "work";

    // The work folder sits beside the prefix and holds the plain files and the items the Recycle
    // Bin rows move.
    Bench() { fs::create_directories(work); }
    // Built anew on each call, so the writing side and the checker each hold their own Trash over
    // the same folders.
    Trash trash() const { return Trash(prefix.homeTrash(), {prefix.root()}); }
    // Every Registry::open in these rows uses these same options, so the writer and the checker
    // open the hives alike.
    RegistryOptions registryOptions() const { return RegistryOptions{prefix.root()}; }
    // A fresh machine, as a new start of the program opens it.
    std::unique_ptr<Environment> start() const { return std::make_unique<Environment>(prefix.prefixFolder(), trash()); }
};

// --- plain files, profile files, config files, hives ---

KillTarget AtomicFile(Bench& bench)
{
    // A plain host path outside the prefix, so only writeFileAtomically stands between the writer
    // and the disk.
    const fs::path file = bench.work / "data.txt";
    // Reset writes version 0, so a round killed before the first write lands still finds a whole
    // version text.
    return {"atomic file",
            [file] { ASSERT_TRUE(writeFileAtomically(file, test::VersionText(0))); },
            [file](const auto& ready) {
                // Setup goes before ready() and the writes after it; this writer has no setup, so
                // it signals at once.
                ready();
                // The loop never ends on its own; only the kill stops it. Each pass writes the
                // next version.
                for (uint64_t n = 1;; ++n) {
                    std::string error;
                    // A failed write throws instead of being skipped, so the failure surfaces in
                    // the writer rather than passing unseen.
                    if (!writeFileAtomically(file, test::VersionText(n), &error))
                        throw std::runtime_error(error);
                }
            },
            [file] {
                const std::string bytes = readHostFile(file);
                // Any whole version passes, because which version survives depends on when the
                // kill came.
                return test::IsVersionText(bytes) ? std::string() : "a mixed file: " + Describe(bytes);
            }};
}

KillTarget ProfileFile(Bench& bench)
{
    // The path the program sees. The next line is the same file on the host, under the prefix.
    constexpr std::string_view Ini = "C:\\crash\\test.ini";
    const fs::path host = bench.prefix.host("C:\\crash") / "test.ini";
    return {"profile file",
            [host] {
                // Three sections and six lines. The check counts exactly six, and only the Data
                // value changes between versions.
                writeHostFile(host, "[Keep]\r\nA=1\r\n[Data]\r\nValue=old\r\n[Tail]\r\nB=2\r\n");
                // Hidden and system, and a creation time: the new file keeps both.
                ASSERT_EQ(::setxattr(host.c_str(), "user.DOSATTRIB", "0x6", 3, 0), 0);
                // Only the length of this attribute is checked later: 16 bytes.
                ASSERT_EQ(::setxattr(host.c_str(), "user.tidewick.btime", "1d9a0b0c0d0e0f00", 16, 0), 0);
            },
            [&bench, Ini](const auto& ready) {
                // Opened before ready(), so starting the environment is not part of the kill
                // window.
                const auto env = bench.start();
                ready();
                // Each call rewrites only Data/Value, so Keep and Tail must come through every
                // rewrite unchanged.
                for (uint64_t n = 1;; ++n)
                    WritePrivateProfileString(env->fileSystem(), Ini, "Data", std::string_view("Value"),
                                              std::string_view(Payload(n)));
            },
            [host] {
                const std::string bytes = readHostFile(host);
                const ProfileText text(splitLines(bytes));
                const std::optional<std::string> value = text.value("Data", "Value");
                // A whole file still has six lines and both neighbour values, and Value is either
                // "old" (no write landed) or a complete payload.
                if (text.lines().size() != 6 || text.value("Keep", "A") != "1" || text.value("Tail", "B") != "2"
                    || !value || (*value != "old" && !IsPayload(*value)))
                    return "a mixed profile file: " + Describe(bytes);
                char attribute[64];
                // getxattr returns the attribute's length, which must be 3 with the same bytes
                // reset wrote; a replacement file that dropped the attribute fails here.
                const ssize_t attributes = ::getxattr(host.c_str(), "user.DOSATTRIB", attribute, sizeof attribute);
                if (attributes != 3 || std::string_view(attribute, 3) != "0x6")
                    return std::string("the profile file lost its attributes");
                if (::getxattr(host.c_str(), "user.tidewick.btime", attribute, sizeof attribute) != 16)
                    return std::string("the profile file lost its creation time");
                return std::string();
            }};
}

// Rows for version n. The count is 40 + (n % 7) * 25; for example, n = 3 gives 115 rows named
// "*.v3_0" to "*.v3_114", each described as "version 3", with even rows checked.
std::vector<JunkMaskRow> MaskRows(uint64_t n)
{
    std::vector<JunkMaskRow> rows;
    for (uint64_t i = 0; i < 40 + (n % 7) * 25; ++i)
        rows.push_back({"*.v" + std::to_string(n) + "_" + std::to_string(i), "version " + std::to_string(n), i % 2 == 0});
    return rows;
}

KillTarget ConfigFile(Bench& bench)
{
    // The program folder and its config folders must exist before the path of the mask file is
    // taken and before reset saves version 0.
    bench.prefix.makeFolder(Program);
    EnsureConfigFolders(bench.prefix.env(), Program);
    const fs::path host = bench.prefix.host(ConfigPath::configFile(Program, ConfigPath::JunkMaskFile));
    return {"config file",
            [&bench] { SaveJunkMasks(bench.prefix.env(), Program, MaskRows(0)); },
            [&bench](const auto& ready) {
                // A fresh environment, as a new start of the program opens it, separate from the
                // bench's own one used by reset.
                const auto env = bench.start();
                ready();
                for (uint64_t n = 1;; ++n)
                    SaveJunkMasks(*env, Program, MaskRows(n));
            },
            [host] {
                const std::string bytes = readHostFile(host);
                const std::vector<std::string> lines = splitLines(bytes);
                // The first line names the version. An empty file gives an empty line here, which
                // then fails the "version " test below.
                const JunkMaskLine first = JunkMaskLine::split(lines.empty() ? "" : lines[0]);
                // Skips the 8 characters of "version "; min keeps a shorter description from going
                // past its end. For example, "version 12" gives "12".
                const std::string number = first.description.substr(std::min<size_t>(8, first.description.size()));
                if (first.description.rfind("version ", 0) != 0 || number.empty()
                    || number.find_first_not_of("0123456789") != std::string::npos)
                    return "a mixed config file: " + Describe(bytes);
                // Rebuilds the rows of the named version, so the file must match that one version
                // in row count, wildcard, description and checked flag.
                const std::vector<JunkMaskRow> rows = MaskRows(std::stoull(number));
                bool same = rows.size() == lines.size();
                for (size_t i = 0; same && i < rows.size(); ++i) {
                    const JunkMaskLine line = JunkMaskLine::split(lines[i]);
                    // The flag is compared through isActiveForSearch, because the row stores a
                    // bool while the line holds a flag.
                    same = line.wildcard == rows[i].wildcard && line.description == rows[i].description
                        && isActiveForSearch(line.flag) == rows[i].checked;
                }
                return same ? std::string() : "a mixed config file: " + Describe(bytes);
            }};
}

KillTarget Hive(Bench& bench)
{
    const fs::path file = bench.prefix.prefixFolder() / "user.reg";
    {
        auto registry = Registry::open(bench.prefix.prefixFolder(), bench.registryOptions());
        registry->createKey(RegRoot::CurrentUser, "Software\\Canary")->writeString("Keep", "yes");
    }
    // Reset puts these bytes back atomically before each round, so every round starts from the
    // hive holding only the canary.
    const std::string old = readHostFile(file);
    return {"hive",
            [file, old] { ASSERT_TRUE(writeFileAtomically(file, old)); },
            [&bench](const auto& ready) {
                // The hive is opened before ready(). Only key creation and the value writes fall
                // after it.
                auto registry = Registry::open(bench.prefix.prefixFolder(), bench.registryOptions());
                ready();
                // An empty result means the key could not be created, so the writer stops with an
                // error instead of looping on nothing.
                std::optional<RegKey> key = registry->createKey(RegRoot::CurrentUser, "Software\\Crash");
                if (!key)
                    throw std::runtime_error("the hive refuses changes");
                for (uint64_t n = 1;; ++n)
                    key->writeString("Value", Payload(n));
            },
            [&bench, file] {
                // A fresh open, as the next start would do. A non-empty readOnlyReason means the
                // user hive did not load.
                auto registry = Registry::open(bench.prefix.prefixFolder(), bench.registryOptions());
                if (const std::string why = registry->readOnlyReason(RegRoot::CurrentUser); !why.empty())
                    return "the hive does not load: " + why;
                // The canary was never touched by the writer, so losing it means the rewrite
                // damaged unrelated keys.
                const std::optional<RegKey> canary = registry->openKey(RegRoot::CurrentUser, "Software\\Canary");
                if (!canary || canary->readString("Keep") != "yes")
                    return "the hive lost a key it held: " + Describe(readHostFile(file));
                // The Crash key or its value may be absent if the kill came before the first
                // write; if present, the value must be a whole payload.
                if (const std::optional<RegKey> crash = registry->openKey(RegRoot::CurrentUser, "Software\\Crash");
                    crash && crash->hasValue("Value") && !IsPayload(crash->readString("Value")))
                    return "a mixed value: " + Describe(crash->readString("Value"));
                return std::string();
            }};
}

// --- the Recycle Bin ---

// The items a trash round moves: files of several sizes and folders with files.
std::map<std::string, std::string> TrashItemFiles()
{
    // Sixteen loose files f0 to f15, sized 100 to 1600 bytes and filled with 'a' to 'p'.
    std::map<std::string, std::string> files;
    for (int i = 0; i < 16; ++i)
        files["f" + std::to_string(i)] = std::string(100 * (i + 1), static_cast<char>('a' + i));
    // Three folders d0 to d2, each holding sub/g0 to sub/g3, so some items are trees rather than
    // single files.
    for (int d = 0; d < 3; ++d)
        for (int i = 0; i < 4; ++i)
            files["d" + std::to_string(d) + "/sub/g" + std::to_string(i)] = "folder " + std::to_string(d) + " file " + std::to_string(i);
    return files;
}

std::vector<std::string> TrashItems()
{
    // The set drops duplicates (d0 appears four times) and sorts, giving 19 top-level names: d0,
    // d1, d2 and the sixteen f names.
    std::set<std::string> items;
    for (const auto& [path, bytes] : TrashItemFiles())
        items.insert(path.substr(0, path.find('/')));
    return {items.begin(), items.end()};
}

void MakeTrashItems(const fs::path& work)
{
    for (const auto& [path, bytes] : TrashItemFiles())
        writeHostFile(work / path, bytes);
}

// Selects the rules of CheckTrash: after a put, items sit at home or in the trash; after an empty,
// none may be at home.
enum class AfterEmpty { No, Yes };

// After the next start's repair: every info file has its item and every item
// its info file; every item is whole and in one place, at home or in the trash
// (after an empty, only in the trash, and a folder there may be partly gone).
std::string CheckTrash(const Bench& bench, AfterEmpty emptied)
{
    // Repair runs first, as the next start would, so the pairs are judged after the repair the
    // rules allow.
    bench.trash().repair(std::chrono::seconds(0));
    const fs::path home = bench.prefix.homeTrash();
    std::set<std::string> infos;
    std::set<std::string> items;
    std::error_code ec;
    // A listing error or a missing folder ends the loop quietly and leaves the set empty, which
    // the pair checks then judge.
    for (fs::directory_iterator it(home / "info", ec), end; !ec && it != end; it.increment(ec))
        infos.insert(it->path().filename().string());
    for (fs::directory_iterator it(home / "files", ec), end; !ec && it != end; it.increment(ec))
        items.insert(it->path().filename().string());

    std::map<std::string, std::string> trashed;  // original name -> name in files/
    for (const std::string& info : infos) {
        // Strips the ten characters of ".trashinfo"; for example, "f3.trashinfo" names the item
        // "f3".
        const std::string item = info.substr(0, info.size() - std::string_view(".trashinfo").size());
        if (!items.count(item))
            return "an info file without its item: " + info;
        const std::string bytes = readHostFile(home / "info" / info);
        const std::optional<TrashInfo> parsed = parseTrashInfo(bytes);
        // With the trailing slash, what follows the prefix in the recorded path is the item's name
        // below the work folder.
        const std::string folder = bench.work.string() + "/";
        // The info must parse, name a path in the work folder, carry a 19-character deletion date,
        // and re-format to exactly its own bytes, so a truncated info fails.
        if (!parsed || parsed->path.rfind(folder, 0) != 0 || parsed->deletionDate.size() != 19
            || bytes != formatTrashInfo(*parsed))
            return "an info file that is not whole: " + info + ": " + Describe(bytes);
        // Maps original name to name in files/. A second info for the same original makes emplace
        // fail.
        if (!trashed.emplace(parsed->path.substr(folder.size()), item).second)
            return "two info files for " + parsed->path;
    }
    for (const std::string& item : items)
        if (!infos.count(item + ".trashinfo"))
            return "an item without its info file: " + item;

    const std::map<std::string, std::string> expected = TrashItemFiles();
    for (const std::string& name : TrashItems()) {
        // symlink_status counts any entry at the path, even a dangling link, as being at home.
        const bool atHome = fs::symlink_status(bench.work / name).type() != fs::file_type::not_found;
        const auto inTrash = trashed.find(name);
        // After an empty, being at home fails. Otherwise atHome equal to being trashed means both
        // places or neither. For example, "f2" at home and in the trash gives "f2 is at home and
        // in the trash".
        if (emptied == AfterEmpty::Yes ? atHome : atHome == (inTrash != trashed.end()))
            return name + (atHome ? " is at home" : " is nowhere") + (inTrash != trashed.end() ? " and in the trash" : "");
        // After an empty, an item may be gone altogether, and then there is nothing to compare.
        if (inTrash == trashed.end())
            continue;
        // Every file found is whole; without an empty, every file is found.
        const fs::path place = home / "files" / inTrash->second;
        size_t found = 0;
        size_t wanted = 0;
        for (const auto& [path, bytes] : expected) {
            // Takes the item itself or the files below it. The slash keeps "d1" from matching a
            // name such as "d10".
            if (path != name && path.rfind(name + "/", 0) != 0)
                continue;
            ++wanted;
            // place.parent_path() is files/, so "d1/sub/g0" with trash name T becomes
            // files/T/sub/g0.
            const fs::path file = place.parent_path() / (inTrash->second + path.substr(name.size()));
            // Missing files are skipped here; whether that is allowed is decided by the count
            // after the loop.
            if (!fs::exists(file, ec))
                continue;
            ++found;
            if (readHostFile(file) != bytes)
                return "a trashed file that is not whole: " + file.string();
        }
        // Only without an empty must every file be found. An interrupted empty may leave a folder
        // partly removed.
        if (emptied == AfterEmpty::No && found != wanted)
            return "a trashed item lost files: " + name;
    }
    return {};
}

KillTarget TrashPut(Bench& bench)
{
    return {"Recycle Bin put",
            [&bench] {
                // Each round starts with an empty trash and every item freshly made at home.
                ASSERT_TRUE(removeHostTree(bench.prefix.homeTrash()));
                ASSERT_TRUE(removeHostTree(bench.work));
                MakeTrashItems(bench.work);
            },
            [&bench](const auto& ready) {
                // Built before ready(), so only the moves fall in the kill window.
                Trash trash = bench.trash();
                ready();
                // Moves the items one at a time in sorted order; a refused move throws. The writer
                // makes one pass rather than looping, and the row passes KillTarget::Writes::Once.
                for (const std::string& name : TrashItems()) {
                    std::string error;
                    if (!trash.put(bench.work / name, &error))
                        throw std::runtime_error(error);
                }
            },
            [&bench] { return CheckTrash(bench, AfterEmpty::No); },
            KillTarget::Writes::Once};
}

KillTarget TrashEmpty(Bench& bench)
{
    return {"Recycle Bin empty",
            [&bench] {
                // Reset puts every item in the trash first, so the round kills only the emptying
                // itself.
                ASSERT_TRUE(removeHostTree(bench.prefix.homeTrash()));
                ASSERT_TRUE(removeHostTree(bench.work));
                MakeTrashItems(bench.work);
                Trash trash = bench.trash();
                for (const std::string& name : TrashItems())
                    ASSERT_TRUE(trash.put(bench.work / name));
            },
            [&bench](const auto& ready) {
                Trash trash = bench.trash();
                ready();
                // A false result throws, so an empty that fails without a kill is reported rather
                // than passed.
                if (!trash.emptyAll())
                    throw std::runtime_error("emptying failed");
            },
            [&bench] { return CheckTrash(bench, AfterEmpty::Yes); },
            KillTarget::Writes::Once};
}


// --- the start-up store, the Internet cache, the registry cleaner's backup ---

// Disabling and enabling one Run value over and over: its store file holds many
// other lines, and afterwards it is whole (the old lines, with or without the
// entry's line), and the entry is in its key with its text, in the store, or both.
KillTarget StartupStore(Bench& bench)
{
    // The config folders and the store files must exist before the store's path is used and the
    // kept lines are written.
    bench.prefix.makeFolder(Program);
    EnsureConfigFolders(bench.prefix.env(), Program);
    StartupSources(bench.prefix.env(), std::string(Program)).EnsureStoreFiles();
    const std::string keyPath(RunKeyPath(RunKey::Run));
    const std::string text = "\"C:\\crash\\crash.exe\" -n";
    // The value is created active through the bench's environment before the hive is read below,
    // so the old hive holds it.
    bench.prefix.env().registry().createKey(RegRoot::CurrentUser, keyPath)->writeString("Crash", text);
    std::vector<std::string> kept;
    // Eighty other lines whose paths grow from 40 to 119 'k's, making the store large enough that
    // a torn write shows.
    for (int i = 0; i < 80; ++i)
        kept.push_back(FormatStoreLine({"Keep" + std::to_string(i), "C:\\keep\\" + std::string(40 + i, 'k') + ".exe",
                                        "/n " + std::to_string(i), StoredValue{1, "C:\\keep\\k.exe /n"}}));
    const fs::path store =
        bench.prefix.host(ConfigPath::configFile(Program, ConfigPath::DisabledRegistryFolder) + "currRun.ini");
    writeHostFile(store, joinLinesCrLf(kept));
    const fs::path hive = bench.prefix.prefixFolder() / "user.reg";
    // The hive with Crash active; reset restores it together with a store that lacks Crash's line.
    const std::string oldHive = readHostFile(hive);
    std::vector<std::string> withEntry = kept;
    // The store as it should read while Crash is disabled: the kept lines plus Crash's line at the
    // end.
    withEntry.push_back(FormatStoreLine({"Crash", "C:\\crash\\crash.exe", "-n", StoredValue{1, text}}));
    return {"start-up store",
            [store, hive, oldHive, kept] {
                ASSERT_TRUE(writeFileAtomically(hive, oldHive));
                ASSERT_TRUE(writeFileAtomically(store, joinLinesCrLf(kept)));
            },
            [&bench, keyPath](const auto& ready) {
                const auto env = bench.start();
                StartupSources sources(*env, std::string(Program));
                ready();
                // Disables, then enables, forever; only the kill stops it. A failed step throws
                // with its error text.
                for (;;) {
                    if (const Result<void> done =
                            sources.DisableRunValue(Hive::User, keyPath, "Crash", "C:\\crash\\crash.exe", "-n");
                        !done)
                        throw std::runtime_error(done.error());
                    if (const Result<void> done =
                            sources.EnableRunValue(Hive::User, keyPath, "Crash", "C:\\crash\\crash.exe", "-n");
                        !done)
                        throw std::runtime_error(done.error());
                }
            },
            [&bench, store, keyPath, text, kept, withEntry] {
                const std::string bytes = readHostFile(store);
                // The store must be exactly one of the two states: with or without Crash's line.
                const bool stored = bytes == joinLinesCrLf(withEntry);
                if (!stored && bytes != joinLinesCrLf(kept))
                    return "a mixed store file: " + Describe(bytes);
                auto registry = Registry::open(bench.prefix.prefixFolder(), bench.registryOptions());
                const std::optional<RegKey> key = registry->openKey(RegRoot::CurrentUser, keyPath);
                // Active means the value is in its key. It may be both there and stored if the
                // kill fell between the two steps.
                const bool active = key && key->hasValue("Crash");
                if (active && key->readString("Crash") != text)
                    return "the value came back with another text: " + key->readString("Crash");
                // Only the case of neither is a loss: the value is gone from its key and the store
                // does not hold it.
                if (!active && !stored)
                    return std::string("the entry is neither in its key nor in the store");
                return std::string();
            }};
}

// Clearing the Internet cache of Wine's fixture (every entry but the cookie):
// afterwards the content index is the old file or the cleared one, never a mix;
// the cookie index is untouched; every stored file is whole or gone, and all the
// cleared entries' files are gone when the index no longer names them.
KillTarget UrlCacheClear(Bench& bench)
{
    const fs::path fixture = fs::path(TIDEWICK_FIXTURE_DIR) / "wine-urlcache" / "before";
    Shell& shell = bench.prefix.env().shell();
    // Both folder paths come from the shell. An empty one would put the index files in the wrong
    // place, so the test flags it.
    const std::string cacheFolder = shell.SpecialFolderPath(Csidl::InternetCache);
    const std::string cookieFolder = shell.SpecialFolderPath(Csidl::Cookies);
    EXPECT_FALSE(cacheFolder.empty() || cookieFolder.empty());
    const fs::path contentIndex = bench.prefix.host(cacheFolder + "\\Content.IE5\\index.dat");
    const fs::path cookieIndex = bench.prefix.host(cookieFolder + "\\index.dat");
    const std::string oldContent = readHostFile(fixture / "INetCache" / "Content.IE5" / "index.dat");
    const std::string oldCookies = readHostFile(fixture / "INetCookies" / "index.dat");
    // Installs the fixture's indexes at the places the shell names, before the entries are listed
    // from them.
    writeHostFile(contentIndex, oldContent);
    writeHostFile(cookieIndex, oldCookies);

    // Every entry's stored file, as big as the entry says, with bytes of its own.
    struct Stored {
        fs::path host;
        std::string bytes;
        bool cookie = false;
    };
    // Shared, so the reset and check lambdas, which copy their captures, all use this one list.
    auto stored = std::make_shared<std::vector<Stored>>();
    for (const UrlCacheEntry& entry : shell.FindUrlCacheEntries()) {
        if (entry.localFile.empty())
            continue;
        // As long as the entry's dwSizeLow, filled with one letter per entry index, so each stored
        // file has bytes of its own.
        std::string bytes(entry.dwSizeLow, static_cast<char>('a' + stored->size()));
        // writeFile returns the host path. The cookie flag decides later whether the file must
        // survive.
        stored->push_back({bench.prefix.writeFile(entry.localFile, bytes), bytes,
                           (entry.type & UrlCacheType::Cookie) != 0});
    }
    EXPECT_GE(stored->size(), 5u);
    // Takes the Shell to clear, so it can run once on the bench's shell and again in each round on
    // a fresh environment's. It throws when nothing is found or fewer entries than asked are
    // deleted.
    const auto clear = [](Shell& onShell) {
        std::vector<std::string> urls;
        for (const UrlCacheEntry& entry : onShell.FindUrlCacheEntries())
            if (!(entry.type & UrlCacheType::Cookie))
                urls.push_back(entry.sourceUrl);
        if (urls.empty() || onShell.DeleteUrlCacheEntries(urls) != urls.size())
            throw std::runtime_error("the cache was not cleared");
    };
    // One clear before the rounds records the cleared index's exact bytes, the only new version
    // the check accepts.
    clear(shell);
    const std::string cleared = readHostFile(contentIndex);
    EXPECT_NE(cleared, oldContent);

    // Restores both indexes atomically and rewrites every stored file, undoing the clear run above
    // before each round.
    const auto reset = [=] {
        ASSERT_TRUE(writeFileAtomically(contentIndex, oldContent));
        ASSERT_TRUE(writeFileAtomically(cookieIndex, oldCookies));
        for (const Stored& file : *stored)
            writeHostFile(file.host, file.bytes);
    };
    return {"Internet cache clear",
            reset,
            [&bench, clear](const auto& ready) {
                // A fresh environment opened before ready(), so only the clear falls in the kill
                // window.
                const auto env = bench.start();
                ready();
                clear(env->shell());
            },
            [=] {
                const std::string bytes = readHostFile(contentIndex);
                // The content index is judged whole only if it equals one of the two versions
                // seen.
                if (bytes != oldContent && bytes != cleared)
                    return "a mixed index.dat: " + Describe(bytes);
                if (readHostFile(cookieIndex) != oldCookies)
                    return std::string("the cookie index changed");
                std::error_code ec;
                for (const Stored& file : *stored) {
                    const bool present = fs::exists(file.host, ec);
                    if (present && readHostFile(file.host) != file.bytes)
                        return "a stored file that is not whole: " + file.host.string();
                    if (!present && file.cookie)
                        return "the cookie's file is gone: " + file.host.string();
                    // With the old index a non-cookie file may be present or gone; with the
                    // cleared one it must be gone.
                    if (present && !file.cookie && bytes == cleared)
                        return "the cleared index left a file behind: " + file.host.string();
                }
                return std::string();
            },
            KillTarget::Writes::Once};
}

// The registry cleaner's delete of many dead file links: the backup it writes
// first is absent or whole (it reads back with every value that was there), and
// no value is gone from the registry unless a whole backup holds it.
KillTarget RegistryBackup(Bench& bench)
{
    bench.prefix.makeFolder(Program);
    EnsureConfigFolders(bench.prefix.env(), Program);
    const std::string keyPath = "Software\\Crash";
    // Shared by the reset and check lambdas, which copy their captures; it maps each value name to
    // its text.
    auto values = std::make_shared<std::map<std::string, std::string>>();
    {
        std::optional<RegKey> key = bench.prefix.env().registry().createKey(RegRoot::CurrentUser, keyPath);
        for (int i = 0; i < 150; ++i) {
            const std::string name = "dead" + std::to_string(i);
            // Worked example: i = 51 gives 30 + 1 = 31 letters 'a' + 25 = 'z', ending in ".exe".
            const std::string text = "C:\\missing\\" + std::string(30 + i % 50, static_cast<char>('a' + i % 26)) + ".exe";
            key->writeString(name, text);
            values->emplace(name, text);
        }
    }
    const fs::path userHive = bench.prefix.prefixFolder() / "user.reg";
    const fs::path machineHive = bench.prefix.prefixFolder() / "system.reg";
    // Both hives are read after the 150 values are written, so reset can restore them each round.
    const std::string oldUser = readHostFile(userHive);
    const std::string oldMachine = readHostFile(machineHive);
    const fs::path program = bench.prefix.host(Program);
    // The backups below the program folder (the config's "deleted" folder or the
    // one the settings name there); temporary files of unfinished writes are not backups.
    const auto backups = [program] {
        std::vector<fs::path> found;
        std::error_code ec;
        for (fs::recursive_directory_iterator it(program, ec), end; !ec && it != end; it.increment(ec)) {
            const std::string name = it->path().filename().string();
            if (it->is_regular_file() && name.starts_with("registry-backup-") && name.ends_with(".reg"))
                found.push_back(it->path());
        }
        return found;
    };
    return {"registry backup",
            [=] {
                ASSERT_TRUE(writeFileAtomically(userHive, oldUser));
                ASSERT_TRUE(writeFileAtomically(machineHive, oldMachine));
                for (const fs::path& backup : backups())
                    fs::remove(backup);
            },
            [&bench](const auto& ready) {
                const auto env = bench.start();
                test::FakeHost host;
                MainState state(env->fileSystem());
                state.ProgramFolder = std::string(Program);
                RegistryCleaner tool(*env, host, state);
                // The first click, the join of the worker and the drain of posted work all happen
                // before ready(), so the search is finished before the kill window opens.
                tool.sBitBtn22Click();
                tool.joinWorker();
                host.drainPosted();
                // Fewer than 150 rows means the search did not find every value written above, and
                // the round stops with an error.
                if (tool.sListView1().rowCount() < 150)
                    throw std::runtime_error("the search found " + std::to_string(tool.sListView1().rowCount())
                                             + " rows");
                ready();
                // Only this second click falls in the kill window. An empty lastBackup afterwards
                // throws.
                tool.sBitBtn23Click();
                if (tool.lastBackup().empty())
                    throw std::runtime_error("no backup was written");
            },
            [=, &bench] {
                const std::vector<fs::path> found = backups();
                // More than one backup file counts as a failure.
                if (found.size() > 1)
                    return std::to_string(found.size()) + " backups";
                bool whole = false;
                if (found.size() == 1) {
                    const std::string bytes = readHostFile(found[0]);
                    const auto keys = parseRegFile(bytes);
                    if (!keys)
                        return "a backup that does not read: " + keys.error();
                    std::map<std::string, std::string> held;
                    for (const RegFileKey& key : *keys)
                        for (const RegFileValue& value : key.values) {
                            std::u16string units;
                            // Reads the data as little-endian UTF-16 pairs; for example, bytes
                            // 0x41 0x00 give u'A'. A trailing odd byte is ignored.
                            for (size_t i = 0; i + 1 < value.data.size(); i += 2)
                                units.push_back(static_cast<char16_t>(value.data[i] | (value.data[i + 1] << 8)));
                            // A trailing NUL unit is dropped so the text compares equal to the
                            // written one.
                            if (!units.empty() && units.back() == u'\0')
                                units.pop_back();
                            held.emplace(value.name, toUtf8(units));
                        }
                    // The backup must hold exactly the 150 names with their texts, no more and no
                    // fewer.
                    if (held != *values)
                        return "a backup without every value: " + std::to_string(held.size()) + " of "
                            + std::to_string(values->size());
                    whole = true;
                }
                auto registry = Registry::open(bench.prefix.prefixFolder(), bench.registryOptions());
                const std::optional<RegKey> key = registry->openKey(RegRoot::CurrentUser, keyPath);
                // Each value is either present with its own text, or gone only when a whole backup
                // exists.
                for (const auto& [name, text] : *values) {
                    const bool present = key && key->hasValue(name);
                    if (!present && !whole)
                        return name + " is gone without a backup";
                    if (present && key->readString(name) != text)
                        return name + " holds another text";
                }
                return std::string();
            },
            KillTarget::Writes::Once};
}

// --- the table ---

struct CrashCase {
    // The label names the test instance through the name generator below.
    const char* label;
    // Builds the row's target; it may also prepare the bench before returning.
    KillTarget (*make)(Bench&);
};

class CrashTest : public ::testing::TestWithParam<CrashCase> {};

TEST_P(CrashTest, EveryFileIsTheOldOrTheNewVersionAfterAKill)
{
    // A fresh bench per row, so no row sees another's files.
    Bench bench;
    const KillTarget target = GetParam().make(bench);
    // KillSeed supplies the seed, so a failure can be replayed with the same rounds.
    const test::KillReport report = test::RunKillRounds(target, test::KillSeed(), Rounds);
    for (const std::string& problem : report.problems)
        ADD_FAILURE() << problem;
    // Rounds that all ended before the kill would prove nothing.
    EXPECT_GT(report.killed, 0) << target.name;
    // Printed for every row, so the share of rounds killed mid-write can be read from the log.
    std::cout << "[ figures  ] " << target.name << ": " << report.rounds << " rounds, " << report.killed
              << " killed while writing, " << report.finished << " done before the kill, kills within "
              << report.maxDelay.count() << " us\n";
}

INSTANTIATE_TEST_SUITE_P(Writes, CrashTest,
    ::testing::Values(CrashCase{"atomic_file", AtomicFile},
                      CrashCase{"profile_file", ProfileFile},
                      CrashCase{"config_file", ConfigFile},
                      CrashCase{"hive", Hive},
                      CrashCase{"recycle_bin_put", TrashPut},
                      CrashCase{"recycle_bin_empty", TrashEmpty},
                      CrashCase{"startup_store", StartupStore},
                      CrashCase{"url_cache_clear", UrlCacheClear},
                      CrashCase{"registry_backup", RegistryBackup}),
    [](const auto& info) { return std::string(info.param.label); });

// The rounds themselves must catch a write that is not atomic: the same file
// rewritten in place, in small pieces, is seen half-written.
TEST(KillRoundsTest, AWriteInPlaceIsCaught)
{
    Bench bench;
    const fs::path file = bench.work / "inplace.txt";
    // Reset, writer and check mirror AtomicFile, except that the writer rewrites the file in
    // place.
    const KillTarget inPlace{"in place",
        [file] { writeHostFile(file, test::VersionText(0)); },
        [file](const auto& ready) {
            ready();
            for (uint64_t n = 1;; ++n) {
                const std::string bytes = test::VersionText(n);
                // Truncates the file and writes 512-byte pieces, so a kill between pieces leaves a
                // short text that IsVersionText rejects.
                const int fd = ::open(file.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
                for (size_t at = 0; fd >= 0 && at < bytes.size(); at += 512)
                    if (::write(fd, bytes.data() + at, std::min<size_t>(512, bytes.size() - at)) < 0)
                        break;
                ::close(fd);
            }
        },
        [file] {
            const std::string bytes = readHostFile(file);
            return test::IsVersionText(bytes) ? std::string() : "mixed: " + Describe(bytes);
        }};
    // The same rounds that judge the table rows must report at least one problem here.
    EXPECT_FALSE(test::RunKillRounds(inPlace, test::KillSeed(), Rounds).problems.empty());
}

} // namespace
} // namespace tw
