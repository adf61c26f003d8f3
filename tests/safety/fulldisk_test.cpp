// Writes onto a full file system and onto a read-only one: every write fails with
// its error, every file stays as it was (no half-written file, no temporary file
// left), reading goes on, and once there is room again the same write succeeds.
// The file system is a small tmpfs mounted for the test (as root; elsewhere the
// tests are skipped with the reason).

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "common/base/atomicfile.h"
#include "common/base/platformerror.h"
#include "common/fs/profilefile.h"
#include "common/machine/environment.h"
#include "common/registry/registry.h"
#include "common/shell/shelllink.h"
#include "common/shell/trash.h"
#include "config/checksettings.h"
#include "config/configpaths.h"
#include "safety/killrounds.h"
#include "safety/smallvolume.h"
#include "support/hostfiles.h"
#include "support/tempprefix.h"

namespace tw {
namespace {

namespace fs = std::filesystem;
using test::readHostFile;
using test::SmallVolume;
using test::Snapshot;
using test::writeHostFile;

constexpr std::string_view Program = "E:\\tidewick";
constexpr std::string_view Ini = "E:\\app\\settings.ini";
constexpr std::string_view Link = "E:\\app\\tool.lnk";

// The outcome of one write attempt, as its interface reports it.
struct Attempt {
    bool ok = false;
    std::string error;
};

template <typename Body>
Attempt Catching(Body body)
{
    try {
        return body();
    } catch (const PlatformError& e) {
        return {false, e.message()};
    }
}

std::vector<JunkMaskRow> Masks(std::string_view tag)
{
    return {{"*." + std::string(tag), "masks " + std::string(tag), true}, {"*.old", "kept", false}};
}

class FullDiskTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!volume.mounted())
            GTEST_SKIP() << "mounting a tmpfs for the full-disk tests was refused (" << volume.refusal()
                         << "); they need root";
        // The old state of every file the attempts replace, all on the small volume.
        prefix.addDrive('E', volume.folder() / "drive_e");
        prefix.makeFolder(Program);
        EnsureConfigFolders(env(), Program);
        SaveJunkMasks(env(), Program, Masks("old"));
        prefix.makeFolder("E:\\app");
        WritePrivateProfileString(env().fileSystem(), Ini, "Main", std::string_view("Value"), std::string_view("old"));
        ShellLink link;
        link.target = "E:\\app\\old.exe";
        ASSERT_TRUE(WriteShellLink(env().fileSystem(), Link, link).ok());
        ASSERT_TRUE(writeFileAtomically(plain(), test::VersionText(0)));
        fs::create_directories(hivePrefix());
        registry = Registry::open(hivePrefix(), RegistryOptions{prefix.root()});
        registry->createKey(RegRoot::CurrentUser, "Software\\Kept")->writeString("Value", "old");
        writeHostFile(volume.folder() / "first.txt", "in the trash already");
        writeHostFile(volume.folder() / "item.txt", "to be trashed");
        ASSERT_TRUE(trash().put(volume.folder() / "first.txt"));
        before = Snapshot(volume.folder(), volume.filler());
    }

    Environment& env() { return prefix.env(); }
    fs::path plain() const { return volume.folder() / "plain.txt"; }
    fs::path hivePrefix() const { return volume.folder() / "hives"; }
    Trash trash() const { return Trash(volume.folder() / "trash", {volume.folder()}); }

    // The writes, each once, as the program would do them.
    std::vector<std::pair<std::string, std::function<Attempt()>>> writes()
    {
        return {
            {"atomic file",
             [this] {
                 std::string error;
                 const bool ok = writeFileAtomically(plain(), test::VersionText(1), &error);
                 return Attempt{ok, error};
             }},
            {"profile file",
             [this] {
                 return Catching([this] {
                     WritePrivateProfileString(env().fileSystem(), Ini, "Main", std::string_view("Value"),
                                               std::string_view("new"));
                     return Attempt{true, {}};
                 });
             }},
            {"config file",
             [this] {
                 return Catching([this] {
                     SaveJunkMasks(env(), Program, Masks("new"));
                     return Attempt{true, {}};
                 });
             }},
            {"hive",
             [this] {
                 return Catching([this] {
                     registry->openKeyForWrite(RegRoot::CurrentUser, "Software\\Kept")->writeString("Value", "new");
                     return Attempt{true, {}};
                 });
             }},
            {"shortcut",
             [this] {
                 ShellLink link;
                 link.target = "E:\\app\\new.exe";
                 const Result<void> written = WriteShellLink(env().fileSystem(), Link, link);
                 return Attempt{written.ok(), written.error()};
             }},
            {"Recycle Bin put",
             [this] {
                 std::string error;
                 const bool ok = trash().put(volume.folder() / "item.txt", &error);
                 return Attempt{ok, error};
             }},
        };
    }

    // Reading goes on while writing fails: every old state reads as it was.
    void expectOldStateReads()
    {
        EXPECT_EQ(GetPrivateProfileString(env().fileSystem(), Ini, "Main", "Value", ""), "old");
        const Result<ShellLink> link = ReadShellLink(env().fileSystem(), Link);
        ASSERT_TRUE(link.ok()) << link.error();
        EXPECT_EQ(link->target, "E:\\app\\old.exe");
        EXPECT_EQ(registry->openKey(RegRoot::CurrentUser, "Software\\Kept")->readString("Value"), "old");
        EXPECT_EQ(Registry::open(hivePrefix(), RegistryOptions{prefix.root()})
                      ->openKey(RegRoot::CurrentUser, "Software\\Kept")
                      ->readString("Value"),
                  "old");
        EXPECT_EQ(trash().usage().items, 1u);
    }

    // Every write fails with its error and leaves the volume as it was; once the
    // volume takes writes again (after undo), each succeeds.
    void expectCleanFailures(const char* reason, const std::function<void()>& undo)
    {
        for (auto& [name, write] : writes()) {
            const Attempt attempt = write();
            EXPECT_FALSE(attempt.ok) << name << " reported success";
            EXPECT_FALSE(attempt.error.empty()) << name << " failed without saying why";
            // The profile and config files fail with the fixed user text alone.
            if (name != "profile file" && name != "config file") {
                EXPECT_NE(attempt.error.find(reason), std::string::npos) << name << ": " << attempt.error;
            }
        }
        EXPECT_EQ(Snapshot(volume.folder(), volume.filler()), before);
        expectOldStateReads();
        undo();
        for (auto& [name, write] : writes()) {
            const Attempt attempt = write();
            EXPECT_TRUE(attempt.ok) << name << " failed with room again: " << attempt.error;
        }
        EXPECT_EQ(GetPrivateProfileString(env().fileSystem(), Ini, "Main", "Value", ""), "new");
        EXPECT_EQ(readHostFile(plain()), test::VersionText(1));
        EXPECT_EQ(registry->openKey(RegRoot::CurrentUser, "Software\\Kept")->readString("Value"), "new");
        EXPECT_FALSE(fs::exists(volume.folder() / "item.txt"));
    }

    test::TempPrefix prefix;
    SmallVolume volume{prefix.root() / "volume", 1 << 20};
    std::unique_ptr<Registry> registry;
    std::map<std::string, std::string> before;
};

TEST_F(FullDiskTest, EveryWriteFailsCleanlyOnAFullFileSystemAndSucceedsWithRoomAgain)
{
    volume.fill();
    expectCleanFailures("No space left on device", [this] { volume.release(); });
}

TEST_F(FullDiskTest, EveryChangeFailsCleanlyOnAReadOnlyFileSystem)
{
    ASSERT_TRUE(volume.remount(true)) << std::strerror(errno);
    expectCleanFailures("Read-only file system", [this] { ASSERT_TRUE(volume.remount(false)); });
}

} // namespace
} // namespace tw
