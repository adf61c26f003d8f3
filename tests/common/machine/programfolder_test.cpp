/*
 * Tests ChooseProgramHostFolder and the helpers beside it. For each row the test makes some
 * folders under a temporary root and asks for the folder of an executable living there. It expects
 * the executable's own folder when that folder can be written and has no installation's shared
 * data beside it, and otherwise the program data folder under XDG_DATA_HOME, which the choice
 * creates. Two smaller tests check InstalledDataFolder and the mapping of a host folder back to
 * its Windows path.
 */
#include "common/machine/programfolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "common/machine/prefix.h"
#include "support/rowname.h"
#include "support/tempprefix.h"

namespace tw {
namespace {

namespace fs = std::filesystem;

struct ProgramFolderCase {
    const char* label;
    // Folders made below the test's root before the choice; "" for none.
    const char* made[2];
    const char* executable;
    bool expectExecutableFolder;
};

class ProgramFolderTest : public testing::TestWithParam<ProgramFolderCase> {};

TEST_P(ProgramFolderTest, ChoosesTheExecutablesFolderOnlyForAWritableUninstalledCopy)
{
    const ProgramFolderCase& c = GetParam();
    test::TempPrefix prefix;  // points HOME and XDG_DATA_HOME into its folder
    // Empty slots are skipped, so the NotWritable row creates nothing and its folder does not
    // exist.
    for (const char* folder : c.made)
        if (*folder)
            fs::create_directories(prefix.root() / folder);
    const fs::path executable = prefix.root() / c.executable;
    const fs::path chosen = ChooseProgramHostFolder(executable);
    if (c.expectExecutableFolder) {
        EXPECT_EQ(chosen, executable);
    } else {
        // The fallback is the program data folder, and it exists after the choice.
        EXPECT_EQ(chosen, ProgramDataFolder());
        EXPECT_TRUE(fs::is_directory(chosen));
        EXPECT_EQ(chosen, fs::path(std::getenv("XDG_DATA_HOME")) / "brindlewharf-tidewick");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Copies, ProgramFolderTest,
    testing::Values(ProgramFolderCase{"Build", {"build/bin", ""}, "build/bin", true},
                    ProgramFolderCase{"PortableCopy", {"tools/tidewick", ""}, "tools/tidewick", true},
                    // A bin folder without the shared files beside it is no installation.
                    ProgramFolderCase{"BinWithoutSharedFiles", {"opt/bin", ""}, "opt/bin", true},
                    ProgramFolderCase{"Installed", {"usr/bin", "usr/share/brindlewharf-tidewick/skins"}, "usr/bin",
                                      false},
                    // A folder that cannot be written (here: one that is not there).
                    ProgramFolderCase{"NotWritable", {"", ""}, "gone/bin", false}),
    test::RowName<ProgramFolderCase>);

TEST(InstalledDataFolder, IsTheSharedFolderBesideAnInstallationsBin)
{
    test::TempPrefix prefix;
    fs::create_directories(prefix.root() / "usr/bin");
    // A bin folder with no share/brindlewharf-tidewick beside it gives no data folder.
    EXPECT_FALSE(InstalledDataFolder(prefix.root() / "usr/bin"));
    fs::create_directories(prefix.root() / "usr/share/brindlewharf-tidewick");
    EXPECT_EQ(InstalledDataFolder(prefix.root() / "usr/bin"), prefix.root() / "usr/share/brindlewharf-tidewick");
    // The folder is looked up from the given folder's parent, so passing usr instead of usr/bin
    // finds nothing.
    EXPECT_FALSE(InstalledDataFolder(prefix.root() / "usr"));
}

TEST(ProgramFolderOf, IsTheWindowsPathWithoutATrailingBackslash)
{
    test::TempPrefix prefix;
    const fs::path folder = prefix.makeFolder("C:\\Program Files\\Tidewick");
    EXPECT_EQ(ProgramFolderOf(prefix.env().fileSystem(), folder), "C:\\Program Files\\Tidewick");
    // The root of drive C: comes back as "C:" with the backslash dropped.
    EXPECT_EQ(ProgramFolderOf(prefix.env().fileSystem(), prefix.host("C:\\")), "C:");
}

} // namespace
} // namespace tw
