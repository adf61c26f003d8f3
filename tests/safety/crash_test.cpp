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
#include "common/registry/registry.h"
#include "common/shell/hosttree.h"
#include "common/shell/trash.h"
#include "common/shell/trashformat.h"
#include "config/checksettings.h"
#include "config/configpaths.h"
#include "config/junkmaskline.h"
#include "safety/killrounds.h"
#include "support/hostfiles.h"
#include "support/tempprefix.h"

namespace tw {
namespace {

namespace fs = std::filesystem;
using test::KillTarget;
using test::readHostFile;
using test::writeHostFile;

constexpr int Rounds = 20;
constexpr std::string_view Program = "C:\\tidewick";

// A text that names its version n and whose length changes with n.
std::string Payload(uint64_t n)
{
    return std::to_string(n) + "|" + std::string(2000 + (n % 7) * 1500, static_cast<char>('a' + n % 26));
}

bool IsPayload(const std::string& text)
{
    const size_t bar = text.find('|');
    if (bar == std::string::npos || bar == 0 || bar > 18
        || text.find_first_not_of("0123456789") != bar)
        return false;
    return text == Payload(std::stoull(text.substr(0, bar)));
}

std::string Describe(const std::string& bytes)
{
    return std::to_string(bytes.size()) + " bytes, beginning \"" + bytes.substr(0, 40) + "\"";
}

// The machine one test writes to, and a place beside it for plain files.
struct Bench {
    test::TempPrefix prefix;
    fs::path work = prefix.root() / "work";

    Bench() { fs::create_directories(work); }
    Trash trash() const { return Trash(prefix.homeTrash(), {prefix.root()}); }
    RegistryOptions registryOptions() const { return RegistryOptions{prefix.root()}; }
    // A fresh machine, as a new start of the program opens it.
    std::unique_ptr<Environment> start() const { return std::make_unique<Environment>(prefix.prefixFolder(), trash()); }
};

// --- plain files, profile files, config files, hives ---

KillTarget AtomicFile(Bench& bench)
{
    const fs::path file = bench.work / "data.txt";
    return {"atomic file",
            [file] { ASSERT_TRUE(writeFileAtomically(file, test::VersionText(0))); },
            [file](const auto& ready) {
                ready();
                for (uint64_t n = 1;; ++n) {
                    std::string error;
                    if (!writeFileAtomically(file, test::VersionText(n), &error))
                        throw std::runtime_error(error);
                }
            },
            [file] {
                const std::string bytes = readHostFile(file);
                return test::IsVersionText(bytes) ? std::string() : "a mixed file: " + Describe(bytes);
            }};
}

KillTarget ProfileFile(Bench& bench)
{
    constexpr std::string_view Ini = "C:\\crash\\test.ini";
    const fs::path host = bench.prefix.host("C:\\crash") / "test.ini";
    return {"profile file",
            [host] {
                writeHostFile(host, "[Keep]\r\nA=1\r\n[Data]\r\nValue=old\r\n[Tail]\r\nB=2\r\n");
                // Hidden and system, and a creation time: the new file keeps both.
                ASSERT_EQ(::setxattr(host.c_str(), "user.DOSATTRIB", "0x6", 3, 0), 0);
                ASSERT_EQ(::setxattr(host.c_str(), "user.tidewick.btime", "1d9a0b0c0d0e0f00", 16, 0), 0);
            },
            [&bench, Ini](const auto& ready) {
                const auto env = bench.start();
                ready();
                for (uint64_t n = 1;; ++n)
                    WritePrivateProfileString(env->fileSystem(), Ini, "Data", std::string_view("Value"),
                                              std::string_view(Payload(n)));
            },
            [host] {
                const std::string bytes = readHostFile(host);
                const ProfileText text(splitLines(bytes));
                const std::optional<std::string> value = text.value("Data", "Value");
                if (text.lines().size() != 6 || text.value("Keep", "A") != "1" || text.value("Tail", "B") != "2"
                    || !value || (*value != "old" && !IsPayload(*value)))
                    return "a mixed profile file: " + Describe(bytes);
                char attribute[64];
                const ssize_t attributes = ::getxattr(host.c_str(), "user.DOSATTRIB", attribute, sizeof attribute);
                if (attributes != 3 || std::string_view(attribute, 3) != "0x6")
                    return std::string("the profile file lost its attributes");
                if (::getxattr(host.c_str(), "user.tidewick.btime", attribute, sizeof attribute) != 16)
                    return std::string("the profile file lost its creation time");
                return std::string();
            }};
}

std::vector<JunkMaskRow> MaskRows(uint64_t n)
{
    std::vector<JunkMaskRow> rows;
    for (uint64_t i = 0; i < 40 + (n % 7) * 25; ++i)
        rows.push_back({"*.v" + std::to_string(n) + "_" + std::to_string(i), "version " + std::to_string(n), i % 2 == 0});
    return rows;
}

KillTarget ConfigFile(Bench& bench)
{
    bench.prefix.makeFolder(Program);
    EnsureConfigFolders(bench.prefix.env(), Program);
    const fs::path host = bench.prefix.host(ConfigPath::configFile(Program, ConfigPath::JunkMaskFile));
    return {"config file",
            [&bench] { SaveJunkMasks(bench.prefix.env(), Program, MaskRows(0)); },
            [&bench](const auto& ready) {
                const auto env = bench.start();
                ready();
                for (uint64_t n = 1;; ++n)
                    SaveJunkMasks(*env, Program, MaskRows(n));
            },
            [host] {
                const std::string bytes = readHostFile(host);
                const std::vector<std::string> lines = splitLines(bytes);
                const JunkMaskLine first = JunkMaskLine::split(lines.empty() ? "" : lines[0]);
                const std::string number = first.description.substr(std::min<size_t>(8, first.description.size()));
                if (first.description.rfind("version ", 0) != 0 || number.empty()
                    || number.find_first_not_of("0123456789") != std::string::npos)
                    return "a mixed config file: " + Describe(bytes);
                const std::vector<JunkMaskRow> rows = MaskRows(std::stoull(number));
                bool same = rows.size() == lines.size();
                for (size_t i = 0; same && i < rows.size(); ++i) {
                    const JunkMaskLine line = JunkMaskLine::split(lines[i]);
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
    const std::string old = readHostFile(file);
    return {"hive",
            [file, old] { ASSERT_TRUE(writeFileAtomically(file, old)); },
            [&bench](const auto& ready) {
                auto registry = Registry::open(bench.prefix.prefixFolder(), bench.registryOptions());
                ready();
                std::optional<RegKey> key = registry->createKey(RegRoot::CurrentUser, "Software\\Crash");
                if (!key)
                    throw std::runtime_error("the hive refuses changes");
                for (uint64_t n = 1;; ++n)
                    key->writeString("Value", Payload(n));
            },
            [&bench, file] {
                auto registry = Registry::open(bench.prefix.prefixFolder(), bench.registryOptions());
                if (const std::string why = registry->readOnlyReason(RegRoot::CurrentUser); !why.empty())
                    return "the hive does not load: " + why;
                const std::optional<RegKey> canary = registry->openKey(RegRoot::CurrentUser, "Software\\Canary");
                if (!canary || canary->readString("Keep") != "yes")
                    return "the hive lost a key it held: " + Describe(readHostFile(file));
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
    std::map<std::string, std::string> files;
    for (int i = 0; i < 16; ++i)
        files["f" + std::to_string(i)] = std::string(100 * (i + 1), static_cast<char>('a' + i));
    for (int d = 0; d < 3; ++d)
        for (int i = 0; i < 4; ++i)
            files["d" + std::to_string(d) + "/sub/g" + std::to_string(i)] = "folder " + std::to_string(d) + " file " + std::to_string(i);
    return files;
}

std::vector<std::string> TrashItems()
{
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

enum class AfterEmpty { No, Yes };

// After the next start's repair: every info file has its item and every item
// its info file; every item is whole and in one place, at home or in the trash
// (after an empty, only in the trash, and a folder there may be partly gone).
std::string CheckTrash(const Bench& bench, AfterEmpty emptied)
{
    bench.trash().repair(std::chrono::seconds(0));
    const fs::path home = bench.prefix.homeTrash();
    std::set<std::string> infos;
    std::set<std::string> items;
    std::error_code ec;
    for (fs::directory_iterator it(home / "info", ec), end; !ec && it != end; it.increment(ec))
        infos.insert(it->path().filename().string());
    for (fs::directory_iterator it(home / "files", ec), end; !ec && it != end; it.increment(ec))
        items.insert(it->path().filename().string());

    std::map<std::string, std::string> trashed;  // original name -> name in files/
    for (const std::string& info : infos) {
        const std::string item = info.substr(0, info.size() - std::string_view(".trashinfo").size());
        if (!items.count(item))
            return "an info file without its item: " + info;
        const std::string bytes = readHostFile(home / "info" / info);
        const std::optional<TrashInfo> parsed = parseTrashInfo(bytes);
        const std::string folder = bench.work.string() + "/";
        if (!parsed || parsed->path.rfind(folder, 0) != 0 || parsed->deletionDate.size() != 19
            || bytes != formatTrashInfo(*parsed))
            return "an info file that is not whole: " + info + ": " + Describe(bytes);
        if (!trashed.emplace(parsed->path.substr(folder.size()), item).second)
            return "two info files for " + parsed->path;
    }
    for (const std::string& item : items)
        if (!infos.count(item + ".trashinfo"))
            return "an item without its info file: " + item;

    const std::map<std::string, std::string> expected = TrashItemFiles();
    for (const std::string& name : TrashItems()) {
        const bool atHome = fs::symlink_status(bench.work / name).type() != fs::file_type::not_found;
        const auto inTrash = trashed.find(name);
        if (emptied == AfterEmpty::Yes ? atHome : atHome == (inTrash != trashed.end()))
            return name + (atHome ? " is at home" : " is nowhere") + (inTrash != trashed.end() ? " and in the trash" : "");
        if (inTrash == trashed.end())
            continue;
        // Every file found is whole; without an empty, every file is found.
        const fs::path place = home / "files" / inTrash->second;
        size_t found = 0;
        size_t wanted = 0;
        for (const auto& [path, bytes] : expected) {
            if (path != name && path.rfind(name + "/", 0) != 0)
                continue;
            ++wanted;
            const fs::path file = place.parent_path() / (inTrash->second + path.substr(name.size()));
            if (!fs::exists(file, ec))
                continue;
            ++found;
            if (readHostFile(file) != bytes)
                return "a trashed file that is not whole: " + file.string();
        }
        if (emptied == AfterEmpty::No && found != wanted)
            return "a trashed item lost files: " + name;
    }
    return {};
}

KillTarget TrashPut(Bench& bench)
{
    return {"Recycle Bin put",
            [&bench] {
                ASSERT_TRUE(removeHostTree(bench.prefix.homeTrash()));
                ASSERT_TRUE(removeHostTree(bench.work));
                MakeTrashItems(bench.work);
            },
            [&bench](const auto& ready) {
                Trash trash = bench.trash();
                ready();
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
                if (!trash.emptyAll())
                    throw std::runtime_error("emptying failed");
            },
            [&bench] { return CheckTrash(bench, AfterEmpty::Yes); },
            KillTarget::Writes::Once};
}

// --- the table ---

struct CrashCase {
    const char* label;
    KillTarget (*make)(Bench&);
};

class CrashTest : public ::testing::TestWithParam<CrashCase> {};

TEST_P(CrashTest, EveryFileIsTheOldOrTheNewVersionAfterAKill)
{
    Bench bench;
    const KillTarget target = GetParam().make(bench);
    const test::KillReport report = test::RunKillRounds(target, test::KillSeed(), Rounds);
    for (const std::string& problem : report.problems)
        ADD_FAILURE() << problem;
    // Rounds that all ended before the kill would prove nothing.
    EXPECT_GT(report.killed, 0) << target.name;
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
                      CrashCase{"recycle_bin_empty", TrashEmpty}),
    [](const auto& info) { return std::string(info.param.label); });

// The rounds themselves must catch a write that is not atomic: the same file
// rewritten in place, in small pieces, is seen half-written.
TEST(KillRoundsTest, AWriteInPlaceIsCaught)
{
    Bench bench;
    const fs::path file = bench.work / "inplace.txt";
    const KillTarget inPlace{"in place",
        [file] { writeHostFile(file, test::VersionText(0)); },
        [file](const auto& ready) {
            ready();
            for (uint64_t n = 1;; ++n) {
                const std::string bytes = test::VersionText(n);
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
    EXPECT_FALSE(test::RunKillRounds(inPlace, test::KillSeed(), Rounds).problems.empty());
}

} // namespace
} // namespace tw
