/*
 * Tests InternetClean against a throw-away prefix. The fixture opens the tool over a fresh machine
 * and a scripted host, and each test writes files and registry keys at the known folders, sets the
 * tree's checks and runs the clean button. The tests cover the default checks on every visit, the
 * browser nodes that gate their items, how Firefox profiles are read, and how emptying a folder
 * behaves. When it empties a folder, it removes links and hard links without touching what they
 * reach, and it does not cross into a mount.
 */
#include "system/internetclean.h"

#include <sys/mount.h>
#include <sys/xattr.h>

#include <gtest/gtest.h>

#include "common/fs/filesystem.h"
#include "common/registry/registry.h"
#include "common/tool/knownfolders.h"
#include "common/tool/mainstate.h"
#include "support/fakehost.h"
#include "support/hostfiles.h"
#include "support/tempprefix.h"

namespace tw {
namespace {

namespace fs = std::filesystem;
using test::readHostFile;
using test::writeHostFile;

// Members are built in order: the machine, the state over its file system, then the tool. The
// known folders are filled only in the constructor body, after the tool exists, and known is a
// reference to them.
class InternetCleanTest : public ::testing::Test {
protected:
    test::TempPrefix prefix;
    test::FakeHost host;
    MainState state{prefix.env().fileSystem()};
    InternetClean tool{prefix.env(), host, state};
    const KnownFolders& known = state.knownFolders;

    InternetCleanTest() { LoadKnownFolders(prefix.env(), state.knownFolders); }

    FileSystem& files() { return prefix.env().fileSystem(); }
    bool exists(const std::string& path) { return files().FileExists(path) || files().DirectoryExists(path); }
    void key(std::string_view path) { ASSERT_TRUE(prefix.env().registry().createKey(RegRoot::CurrentUser, path)); }
    bool keyExists(std::string_view path) { return prefix.env().registry().keyExists(RegRoot::CurrentUser, path); }
    // profiles.ini is written below Roaming AppData, where the tool reads it.
    void profiles(std::string_view text) { prefix.writeFile(known.APPDATA + "\\Mozilla\\Firefox\\profiles.ini", text); }
    // Each clean is expected to end with an OK message reading Cleaned!, so every test also checks
    // that message.
    void clean()
    {
        tool.sBitBtn21Click();
        ASSERT_FALSE(host.messages().empty());
        EXPECT_EQ(host.messages().back().text, "Cleaned!");
        EXPECT_EQ(host.messages().back().buttons, MessageButtons::Ok);
    }
};

TEST_F(InternetCleanTest, TheTreeHasEighteenNodesWithTheirDefaultsOnEveryVisit)
{
    ASSERT_FALSE(known.Cache.empty());
    // Three nodes head the browsers, and each browser's items follow it. Every cookie item starts
    // unchecked, as do autocomplete, typed URLs, index.dat and saved form information.
    const std::vector<std::pair<std::string, bool>> expected = {
        {"Internet Explorer", true}, {"Temporary Internet Files", true}, {"History", true},
        {"Autocomplete Form History", false}, {"Recently Typed URLs", false}, {"Delete Index.dat files", false},
        {"Last Download Location", true}, {"Cookies(!)", false}, {"Opera", true}, {"Internet Cache", true},
        {"Internet History", true}, {"Cookies(!)", false}, {"Firefox", true}, {"Internet Cache", true},
        {"Internet History", true}, {"Download History", true}, {"Saved Form Information", false},
        {"Cookies(!)", false}};
    // Every check is flipped and then open runs again. The defaults must come back, so checks do
    // not carry over from one visit to the next.
    tool.open([] {});
    for (size_t i = 0; i < InternetClean::NodeCount; ++i) {
        tool.setChecked(i, !tool.checked(i));
    }
    tool.open([] {});
    ASSERT_EQ(tool.List().size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(tool.List()[i].text, expected[i].first) << i;
        EXPECT_EQ(tool.checked(i), expected[i].second) << i;
    }
}

TEST_F(InternetCleanTest, InternetExplorerStepsAndTheirGate)
{
    prefix.writeFile(known.Cache + "\\Content.IE5\\ABC\\page.htm", "x");
    prefix.writeFile(known.Cache + "\\top.dat", "x");
    prefix.writeFile(known.Cache + "\\.keep\\inside.dat", "x");
    prefix.writeFile(known.Cache + "\\a.b\\inside.dat", "x");
    prefix.writeFile(known.History + "\\History.IE5\\index.dat", "x");
    prefix.writeFile(known.Cookies + "\\c.txt", "x");
    key("Software\\Microsoft\\Internet Explorer\\TypedURLs");
    key("Software\\Microsoft\\Internet Explorer\\Download Directory");
    key("Software\\Microsoft\\Internet Explorer\\Main\\Save Directory");
    key("Software\\Microsoft\\Internet Explorer\\IntelliForms\\Storage1");
    // The read-only, hidden file shows that these attributes do not stop the cache from being
    // emptied.
    ASSERT_TRUE(files().SetFileAttributes(known.Cache + "\\top.dat", FileAttribute::ReadOnly | FileAttribute::Hidden));

    // With the browser node unchecked nothing of it is cleaned.
    tool.open([] {});
    // The browser node gates every item below it, whatever the items' own checks say.
    tool.setChecked(InternetClean::IE, false);
    clean();
    EXPECT_TRUE(exists(known.Cache + "\\top.dat"));

    tool.open([] {});
    clean();
    // With the defaults, the cache contents go but the Cache folder stays, and the subfolders
    // .keep and a.b are not emptied. History.IE5 goes. Cookies, typed URLs and form storage stay
    // because they are unchecked. The download and save directory keys go, while Main stays.
    EXPECT_FALSE(exists(known.Cache + "\\top.dat"));
    EXPECT_FALSE(exists(known.Cache + "\\Content.IE5"));
    EXPECT_TRUE(exists(known.Cache));
    EXPECT_TRUE(exists(known.Cache + "\\.keep\\inside.dat"));
    EXPECT_TRUE(exists(known.Cache + "\\a.b\\inside.dat"));
    EXPECT_FALSE(exists(known.History + "\\History.IE5"));
    EXPECT_TRUE(exists(known.Cookies + "\\c.txt"));
    EXPECT_TRUE(keyExists("Software\\Microsoft\\Internet Explorer\\TypedURLs"));
    EXPECT_FALSE(keyExists("Software\\Microsoft\\Internet Explorer\\Download Directory"));
    EXPECT_FALSE(keyExists("Software\\Microsoft\\Internet Explorer\\Main\\Save Directory"));
    EXPECT_TRUE(keyExists("Software\\Microsoft\\Internet Explorer\\Main"));
    EXPECT_TRUE(keyExists("Software\\Microsoft\\Internet Explorer\\IntelliForms\\Storage1"));

    // Without reopening, checks set now still hold for the next clean, which then also removes
    // cookies, typed URLs and form storage.
    tool.setChecked(InternetClean::IECookies, true);
    tool.setChecked(InternetClean::IETypedUrls, true);
    tool.setChecked(InternetClean::IEAutocomplete, true);
    clean();
    EXPECT_FALSE(exists(known.Cookies + "\\c.txt"));
    EXPECT_FALSE(keyExists("Software\\Microsoft\\Internet Explorer\\TypedURLs"));
    EXPECT_FALSE(keyExists("Software\\Microsoft\\Internet Explorer\\IntelliForms\\Storage1"));
}

TEST_F(InternetCleanTest, DeleteIndexDatRemovesTheHistoryIndexOnly)
{
    prefix.writeFile(known.History + "\\History.IE5\\index.dat", "x");
    prefix.writeFile(known.History + "\\History.IE5\\other.dat", "x");
    tool.open([] {});
    // Node 0, the Internet Explorer node, stays checked, because it gates the index.dat item.
    for (size_t node = 1; node < InternetClean::NodeCount; ++node)
        tool.setChecked(node, false);
    tool.setChecked(InternetClean::IEIndexDat, true);
    clean();
    EXPECT_FALSE(exists(known.History + "\\History.IE5\\index.dat"));
    EXPECT_TRUE(exists(known.History + "\\History.IE5\\other.dat"));
}

TEST_F(InternetCleanTest, EmptyFolderNeverLeavesItsFolder)
{
    // A canary folder outside the prefix; links and a hard link to its files are placed inside the
    // cache.
    const fs::path canary = prefix.root() / "canary";
    writeHostFile(canary / "precious.txt", "precious");
    prefix.writeFile(known.Cache + "\\x.dat", "x");
    const fs::path cache = prefix.host(known.Cache);
    fs::create_directory_symlink(canary, cache / "folderlink");
    fs::create_symlink(canary / "precious.txt", cache / "filelink.dat");
    // Read-only: clearing attributes through the link would make it writable.
    fs::permissions(canary / "precious.txt", fs::perms::owner_read);
    // A second name of a canary file: its attributes belong to both names.
    writeHostFile(canary / "shared.txt", "shared");
    fs::create_hard_link(canary / "shared.txt", cache / "hard.dat");
    // Extended attributes belong to the shared inode, so clearing them through hard.dat would show
    // up on shared.txt.
    ASSERT_EQ(::setxattr((canary / "shared.txt").c_str(), "user.DOSATTRIB", "0x22", 4, 0), 0);
    tool.EmptyFolder(known.Cache, InternetClean::RemoveFolder::No);
    // One byte is held back so the value read stays zero-terminated for EXPECT_STREQ.
    char attributes[16] = {};
    ASSERT_GT(::getxattr((canary / "shared.txt").c_str(), "user.DOSATTRIB", attributes, sizeof attributes - 1), 0);
    EXPECT_STREQ(attributes, "0x22") << "the attributes of the other name were cleared";
    EXPECT_FALSE(fs::exists(cache / "hard.dat"));
    EXPECT_EQ(readHostFile(canary / "precious.txt"), "precious");
    EXPECT_EQ(fs::status(canary / "precious.txt").permissions() & fs::perms::owner_write, fs::perms::none);
    // Both links are gone as links, while their targets keep their content and modes.
    EXPECT_FALSE(fs::is_symlink(cache / "folderlink"));
    EXPECT_FALSE(fs::is_symlink(cache / "filelink.dat"));
    EXPECT_FALSE(fs::exists(cache / "x.dat"));
    EXPECT_TRUE(fs::exists(cache));
    // An empty path is not the current drive's root.
    tool.EmptyFolder("", InternetClean::RemoveFolder::Yes);
    EXPECT_TRUE(fs::exists(canary / "precious.txt"));
}

// A file system mounted inside the cache folder is not entered.
TEST_F(InternetCleanTest, EmptyFolderDoesNotEnterAMountPoint)
{
    const fs::path mounted = prefix.host(known.Cache) / "mounted";
    fs::create_directories(mounted);
    // Mounting needs privilege, so the test is skipped where it is refused.
    if (::mount("tidewick-test", mounted.c_str(), "tmpfs", 0, "size=1m") != 0)
        GTEST_SKIP() << "mounting a tmpfs is not permitted here";
    writeHostFile(mounted / "stick.txt", "on the stick");
    prefix.writeFile(known.Cache + "\\x.dat", "x");
    tool.EmptyFolder(known.Cache, InternetClean::RemoveFolder::No);
    // The file is read before detaching, because after umount2 the path shows the empty folder
    // beneath the mount.
    const std::string stick = readHostFile(mounted / "stick.txt");
    ::umount2(mounted.c_str(), MNT_DETACH);
    EXPECT_EQ(stick, "on the stick");
    EXPECT_FALSE(exists(known.Cache + "\\x.dat"));
}

// Both Opera locations are cleaned, the one below Roaming AppData and the one below Program Files.
// cache4 is emptied but kept, global.dat goes from each, and cookies4.dat stays while its item is
// unchecked.
TEST_F(InternetCleanTest, OperaLocationsAreTriedInTurn)
{
    prefix.writeFile(known.APPDATA + "\\Opera\\Opera\\profile\\cache4\\c.tmp", "x");
    prefix.writeFile(known.APPDATA + "\\Opera\\Opera\\profile\\global.dat", "x");
    prefix.writeFile(known.Programfiles + "\\Opera\\profile\\global.dat", "x");
    prefix.writeFile(known.Programfiles + "\\Opera\\profile\\cookies4.dat", "x");
    tool.open([] {});
    clean();
    EXPECT_FALSE(exists(known.APPDATA + "\\Opera\\Opera\\profile\\cache4\\c.tmp"));
    EXPECT_TRUE(exists(known.APPDATA + "\\Opera\\Opera\\profile\\cache4"));
    EXPECT_FALSE(exists(known.APPDATA + "\\Opera\\Opera\\profile\\global.dat"));
    EXPECT_FALSE(exists(known.Programfiles + "\\Opera\\profile\\global.dat"));
    EXPECT_TRUE(exists(known.Programfiles + "\\Opera\\profile\\cookies4.dat"));
}

TEST_F(InternetCleanTest, FirefoxProfilesRelativeAbsoluteAndWithoutPath)
{
    // Profile0 is relative, Profile1 absolute, Profile2 has no Path, Profile3 starts with a
    // lower-case profiles/, and Profile4 climbs above its folder.
    profiles("[General]\r\nStartWithLastProfile=1\r\n[Profile0]\r\nPath=Profiles/abc.default\r\n"
             "[Profile1]\r\nPath=C:\\ff\\mine\r\n[Profile2]\r\nName=nopath\r\n"
             "[Profile3]\r\nPath=profiles/low\r\n[Profile4]\r\nPath=Profiles/../../..\r\n");
    const std::string roaming = known.APPDATA + "\\Mozilla\\Firefox\\Profiles\\abc.default";
    const std::string local = known.LocalAppData + "\\Mozilla\\Firefox\\Profiles\\abc.default";
    prefix.writeFile(local + "\\Cache\\entry", "x");
    prefix.writeFile(roaming + "\\Cache\\entry", "x");
    prefix.writeFile(roaming + "\\history.dat", "x");
    prefix.writeFile(roaming + "\\downloads.rdf", "x");
    prefix.writeFile(roaming + "\\cookies.txt", "x");
    prefix.writeFile("C:\\ff\\mine\\cache\\entry", "x");
    prefix.writeFile("C:\\ff\\mine\\history.dat", "x");
    prefix.writeFile("C:\\ff\\mine\\formhistory.dat", "x");
    prefix.writeFile("C:\\history.dat", "x");  // where a climbing profile path would point
    tool.open([] {});
    clean();
    EXPECT_FALSE(exists(local + "\\Cache\\entry"));
    // A relative profile's cache lives below Local AppData, so a Cache folder below Roaming is
    // left alone.
    EXPECT_TRUE(exists(roaming + "\\Cache\\entry"));
    EXPECT_FALSE(exists(roaming + "\\history.dat"));
    EXPECT_FALSE(exists(roaming + "\\downloads.rdf"));
    EXPECT_TRUE(exists(roaming + "\\cookies.txt"));
    EXPECT_FALSE(exists("C:\\ff\\mine\\cache\\entry"));
    EXPECT_FALSE(exists("C:\\ff\\mine\\history.dat"));
    // formhistory.dat stays because Saved Form Information starts unchecked.
    EXPECT_TRUE(exists("C:\\ff\\mine\\formhistory.dat"));
    // The climbing Profile4 is skipped, so nothing above its folder is touched.
    EXPECT_TRUE(exists("C:\\history.dat"));

    // "profiles/low" is not relative: it is taken as the profile folder itself.
    const std::vector<InternetCleanItem> plan = [&] {
        prefix.writeFile(roaming + "\\history.dat", "x");
        // planClean only lists. After the first clean, the rewritten history.dat is the one thing
        // left to find, and it still exists afterwards.
        return tool.planClean();
    }();
    ASSERT_EQ(plan.size(), 1u);
    EXPECT_EQ(plan[0].path, roaming + "\\history.dat");
    EXPECT_EQ(plan[0].item, "Firefox: Internet History");
    EXPECT_TRUE(exists(roaming + "\\history.dat"));
}

TEST_F(InternetCleanTest, WithoutProfilesIniOrWithEverythingUncheckedNothingChanges)
{
    prefix.writeFile(known.Cache + "\\x.dat", "x");
    tool.open([] {});
    for (size_t node = 0; node < InternetClean::NodeCount; ++node)
        tool.setChecked(node, false);
    clean();
    EXPECT_TRUE(exists(known.Cache + "\\x.dat"));
    // With nothing checked, clean still shows its one message and changes nothing.
    EXPECT_EQ(host.messages().size(), 1u);
    // No profiles.ini: Firefox alone finds nothing to do.
    tool.open([] {});
    // open restores the defaults, so Internet Explorer and Opera have to be unchecked again,
    // leaving Firefox as the only browser still on.
    tool.setChecked(InternetClean::IE, false);
    tool.setChecked(InternetClean::Opera, false);
    EXPECT_TRUE(tool.planClean().empty());
}

} // namespace
} // namespace tw
