/*
 * Tests that one Environment, built on one prefix folder, maps Windows paths into that folder's
 * drive_c and reads its registry from the prefix's hives. It also checks that its shell takes
 * variables and special folders from those hives. The last test checks the TempPrefix sandbox the
 * other tests rely on: it points HOME and XDG_DATA_HOME into a temporary root, can add drives,
 * reopens its environment, and on destruction removes the root without following links out of it.
 */
#include "common/machine/environment.h"

#include <fstream>
#include <unistd.h>

#include <gtest/gtest.h>

#include "common/machine/prefix.h"
#include "common/registry/registry.h"
#include "support/tempprefix.h"

namespace tw {
namespace {

namespace fs = std::filesystem;

TEST(EnvironmentTest, OwnsTheRegistryFileSystemAndShellOfOnePrefix)
{
    test::TempPrefix sandbox;
    const fs::path folder = sandbox.root() / "machine";
    // The prefix must exist before the Environment is built, since the Environment only opens what
    // is already on disk.
    ASSERT_TRUE(EnsurePrefix(folder));
    Environment machine(folder);
    EXPECT_EQ(machine.prefixFolder(), folder);
    // hostPath maps drive C: to the prefix's drive_c folder, so "C:\windows" becomes
    // <folder>/drive_c/windows.
    EXPECT_EQ(machine.fileSystem().hostPath("C:\\windows"), folder / "drive_c" / "windows");
    // The profile folder is named by PrefixUserName(), so the expected paths are built the same
    // way rather than hard-coded.
    EXPECT_TRUE(machine.fileSystem().DirectoryExists("C:\\users\\" + PrefixUserName() + "\\Temp"));
    EXPECT_TRUE(machine.registry().keyExists(RegRoot::LocalMachine, "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall"));
    EXPECT_EQ(machine.shell().GetEnvironmentVariable("TEMP"), "C:\\users\\" + PrefixUserName() + "\\Temp");
}

TEST(EnvironmentTest, OpensAPrefixWithTheRealWineHives)
{
    test::TempPrefix sandbox;
    // The fixture hives carry the user name root, so the expected profile paths below name root
    // and not PrefixUserName().
    sandbox.useFixtureHives();
    Environment& machine = sandbox.env();
    // An empty reason is what the test expects when the hive accepts changes.
    EXPECT_EQ(machine.registry().readOnlyReason(RegRoot::LocalMachine), "");
    EXPECT_TRUE(machine.registry().keyExists(RegRoot::ClassesRoot, ".zzempty"));
    const std::optional<RegKey> run =
        machine.registry().openKey(RegRoot::CurrentUser, "Software\\Microsoft\\Windows\\CurrentVersion\\Run");
    ASSERT_TRUE(run);
    EXPECT_EQ(run->readString("Updater"), "\"C:\\Program Files\\Upd\\upd.exe\" -min");
    EXPECT_EQ(machine.shell().SpecialFolderPath(0x0000), "C:\\users\\root\\Desktop");
    EXPECT_EQ(machine.shell().GetEnvironmentVariable("USERPROFILE"), "C:\\users\\root");
}

TEST(EnvironmentTest, WalksFollowTheShellFolderLinksTheRegistryNames)
{
    test::TempPrefix prefix;
    const std::string templates = "C:\\users\\" + PrefixUserName() + "\\AppData\\Roaming\\Microsoft\\Windows\\Templates";
    const fs::path link = prefix.host(templates);
    fs::create_directories(link.parent_path());
    fs::create_directories(prefix.home() / "Templates");
    fs::create_directory_symlink(prefix.home() / "Templates", link);
    // The symlink exists on disk, but until the registry names the path as a shell folder it is
    // not treated as a shell folder link.
    EXPECT_FALSE(prefix.env().fileSystem().IsShellFolderLink(templates)) << "not a profile entry, not named yet";

    prefix.env()
        .registry()
        .createKey(RegRoot::CurrentUser, "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders")
        ->writeString("Templates", templates);
    // The new registry value is read only after reopen, and the check below depends on that.
    prefix.reopen();
    EXPECT_TRUE(prefix.env().fileSystem().IsShellFolderLink(templates));
}

TEST(TempPrefixTest, ConfinesHomeAndShowsDriveCOnly)
{
    const char* homeBefore = std::getenv("HOME");
    // Saved so the end of the test can check that the sandbox puts HOME back when it is destroyed.
    const std::string savedHome = homeBefore ? homeBefore : "";
    fs::path root;
    {
        test::TempPrefix sandbox;
        root = sandbox.root();
        EXPECT_EQ(std::string(std::getenv("HOME")), sandbox.home().string());
        EXPECT_EQ(std::string(std::getenv("XDG_DATA_HOME")), (sandbox.home() / ".local" / "share").string());
        EXPECT_EQ(sandbox.env().fileSystem().GetLogicalDriveStrings(), std::vector<std::string>{"C:\\"});
        const fs::path drive = sandbox.addDrive('D');
        EXPECT_EQ(sandbox.env().fileSystem().GetLogicalDriveStrings(), (std::vector<std::string>{"C:\\", "D:\\"}));
        EXPECT_EQ(sandbox.writeFile("D:\\a\\b.txt", "b"), drive / "a" / "b.txt");
        EXPECT_EQ(sandbox.makeFolder("C:\\x\\y"), sandbox.prefixFolder() / "drive_c" / "x" / "y");
        // Removal at the end never follows a link out of the test folder.
        const fs::path keep = fs::path("/tmp") / ("tidewick-keep-" + std::to_string(::getpid()));
        fs::create_directories(keep);
        std::ofstream(keep / "kept.txt") << "kept";
        // A link from inside the sandbox root to a folder outside it; kept.txt must survive the
        // sandbox's cleanup.
        fs::create_directory_symlink(keep, sandbox.root() / "link-out");
        // After reopen, files made before it are still visible and writeFile still works.
        sandbox.reopen();
        EXPECT_TRUE(sandbox.env().fileSystem().DirectoryExists("C:\\x\\y"));
        sandbox.writeFile("C:\\late.txt", "l");
    }
    // Once the sandbox leaves scope its whole root is gone.
    EXPECT_FALSE(fs::exists(root));
    const fs::path keep = fs::path("/tmp") / ("tidewick-keep-" + std::to_string(::getpid()));
    EXPECT_TRUE(fs::exists(keep / "kept.txt"));
    fs::remove_all(keep);
    EXPECT_EQ(std::string(std::getenv("HOME") ? std::getenv("HOME") : ""), savedHome);
}

} // namespace
} // namespace tw
