/*
 * Tests how TSearchFiles treats directory links in a desktop prefix's user profile: links the file
 * system counts as shell-folder links are followed, and every other directory link is reported as
 * a leaf and not entered. The fixture links Documents, Music and Downloads to same-named folders
 * in the home and Videos to the home itself, so some host folders can be reached by two routes.
 * The tests check that each file is still reported once, that a loop through the home ends, and
 * that the home's trash is skipped. IsShellFolderLink is also queried directly to show which links
 * count.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "common/fs/filesystem.h"
#include "common/machine/prefix.h"
#include "common/search/searchfiles.h"
#include "support/tempprefix.h"

namespace tw {
namespace {

namespace fs = std::filesystem;

// A prefix laid out as Wine makes it for a desktop user: the profile's
// Documents, Music and Downloads are links into the user's Linux home and
// Videos is a link to the home itself.
class ShellFolderLinksTest : public testing::Test {
protected:
    ShellFolderLinksTest()
    {
        profile = prefix.prefixFolder() / "drive_c" / "users" / PrefixUserName();
        for (const char* name : {"Documents", "Music", "Downloads"})
            linkIntoHome(name, prefix.home() / name);
        // Linking Videos to the home makes Documents reachable a second time as Videos\Documents.
        linkIntoHome("Videos", prefix.home());
        searcher.OnFindFile = [this](TSearchFiles&, const std::string& path) { found.push_back(path); };
        searcher.OnBeginScanDir = [this](TSearchFiles&, const std::string& folder) { folders.push_back(folder); };
        searcher.FileParams.SearchTypes = {stFileMask};
        // Only *.tmp files count as found in these tests.
        searcher.FileParams.FileMasks = {"*.tmp"};
    }

    FileSystem& fs() { return prefix.env().fileSystem(); }

    void linkIntoHome(const char* name, const fs::path& target)
    {
        fs::create_directories(target);
        // The profile may already hold a real folder of that name, and creating the link would
        // fail while the path exists.
        fs::remove_all(profile / name);
        fs::create_directory_symlink(target, profile / name);
    }

    static void hostFile(const fs::path& path)
    {
        fs::create_directories(path.parent_path());
        std::ofstream(path) << "junk";
    }

    std::string windowsProfile() const { return "C:\\users\\" + PrefixUserName(); }

    std::vector<std::string> search(const std::string& root)
    {
        found.clear();
        folders.clear();
        searcher.RootDirectory = root;
        EXPECT_TRUE(searcher.RunSearch()) << "the search of " << root << " did not finish";
        return found;
    }

    // Counting one path exposes a file reported twice through two routes.
    long count(const std::string& path) const { return std::count(found.begin(), found.end(), path); }

    test::TempPrefix prefix;
    fs::path profile;
    TSearchFiles searcher{prefix.env().fileSystem()};
    std::vector<std::string> found;
    std::vector<std::string> folders;
};

TEST_F(ShellFolderLinksTest, SearchOfCFindsJunkInTheLinkedDocumentsOnce)
{
    hostFile(prefix.home() / "Documents" / "report.tmp");
    hostFile(prefix.home() / "Documents" / "old" / "draft.tmp");

    search("C:\\");

    // Documents is reached as C:\users\<user>\Documents and again through
    // Videos (the home); the folder is walked the first way only.
    EXPECT_EQ(count(windowsProfile() + "\\Documents\\report.tmp"), 1) << testing::PrintToString(found);
    EXPECT_EQ(count(windowsProfile() + "\\Documents\\old\\draft.tmp"), 1) << testing::PrintToString(found);
    // Two files in all means nothing was reported again under Videos\Documents.
    EXPECT_EQ(found.size(), 2u) << testing::PrintToString(found);
}

TEST_F(ShellFolderLinksTest, TheHomeBehindVideosIsWalkedForWhatNoOtherLinkReaches)
{
    hostFile(prefix.home() / "notes" / "scratch.tmp");
    search("C:\\");
    // No other link leads to notes, so its file is reported under the Videos path.
    EXPECT_EQ(found, std::vector<std::string>{windowsProfile() + "\\Videos\\notes\\scratch.tmp"});
}

TEST_F(ShellFolderLinksTest, OtherLinksStayLeaves)
{
    const fs::path canary = prefix.root() / "canary";
    hostFile(canary / "keep.tmp");
    // A link elsewhere below C: and a link in the profile that leads out of the home.
    fs::create_directory_symlink(canary, prefix.prefixFolder() / "drive_c" / "linked");
    fs::create_directory_symlink(canary, profile / "Elsewhere");
    // A link inside the home, reached through a followed link, is still a leaf.
    fs::create_directory_symlink(canary, prefix.home() / "Documents" / "inner");

    search("C:\\");
    // canary is reachable three ways, yet none of the links is entered.
    EXPECT_TRUE(found.empty()) << testing::PrintToString(found);
    EXPECT_FALSE(fs().IsShellFolderLink("C:\\linked"));
    EXPECT_FALSE(fs().IsShellFolderLink(windowsProfile() + "\\Elsewhere"));
    EXPECT_FALSE(fs().IsShellFolderLink(windowsProfile() + "\\Documents\\inner"));
    // Only profile links that lead into the home are recognised here.
    EXPECT_TRUE(fs().IsShellFolderLink(windowsProfile() + "\\Documents"));
    EXPECT_TRUE(fs().IsShellFolderLink(windowsProfile() + "\\Videos"));
}

TEST_F(ShellFolderLinksTest, ALoopThroughTheHomeEndsAndListsEachFileOnce)
{
    // The prefix lies inside the home (as ~/.wine does): Videos -> home leads
    // back to drive_c and to Videos itself.
    fs().setUserHome(prefix.root());
    linkIntoHome("Videos", prefix.root());
    hostFile(prefix.prefixFolder() / "drive_c" / "windows" / "temp" / "setup.tmp");

    search("C:\\");
    // The file is reported only as C:\windows\..., not again through Videos into drive_c.
    EXPECT_EQ(found, std::vector<std::string>{"C:\\windows\\temp\\setup.tmp"});

    // Starting from Videos the walk passes into drive_c and back towards Videos; it must still end
    // with the single file.
    search(windowsProfile() + "\\Videos");
    EXPECT_EQ(found.size(), 1u) << testing::PrintToString(found);
    const std::vector<std::string> seen = folders;
    std::vector<std::string> sorted = seen;
    std::sort(sorted.begin(), sorted.end());
    // After sorting, any folder seen twice sits next to itself, which adjacent_find finds.
    EXPECT_TRUE(std::adjacent_find(sorted.begin(), sorted.end()) == sorted.end()) << "a folder was walked twice";
}

TEST_F(ShellFolderLinksTest, TheRecycleBinIsNeverWalked)
{
    hostFile(prefix.homeTrash() / "files" / "gone.tmp");
    hostFile(prefix.homeTrash() / "info" / "gone.tmp.trashinfo");
    hostFile(prefix.home() / "kept.tmp");

    search("C:\\");
    // kept.tmp is reached through Videos, but nothing under the trash is reported.
    EXPECT_EQ(found, std::vector<std::string>{windowsProfile() + "\\Videos\\kept.tmp"});
}

TEST_F(ShellFolderLinksTest, AShellFolderLinkElsewhereIsFollowedWhenTheRegistryNamesIt)
{
    const fs::path templates = profile / "AppData" / "Roaming" / "Microsoft" / "Windows" / "Templates";
    fs::create_directories(templates.parent_path());
    fs::remove_all(templates);
    fs::create_directories(prefix.home() / "Templates");
    fs::create_directory_symlink(prefix.home() / "Templates", templates);
    const std::string windowsTemplates = windowsProfile() + "\\AppData\\Roaming\\Microsoft\\Windows\\Templates";

    // The Templates link leads into the home, yet it is not recognised until setShellFolderLinks
    // names its host path.
    EXPECT_FALSE(fs().IsShellFolderLink(windowsTemplates));
    fs().setShellFolderLinks({templates});
    EXPECT_TRUE(fs().IsShellFolderLink(windowsTemplates));
}

} // namespace
} // namespace tw
