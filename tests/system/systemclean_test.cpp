/*
 * Exercises the system cleaner's five rows over a temporary prefix. open measures each place and
 * checks every row. btnOCCleanClick moves what each checked row owns to the test's Recycle Bin,
 * then clears the check and the size shown. The fixture builds one SystemClean on the prefix and a
 * scripted host. Its helpers make files of a given size, list the trash, check a single row, and
 * set TMP and TEMP in the registry environment keys TempFolder reads. Further tests cover links,
 * the Recycle Bin confirmation, a failing move, the choice of temp folder and the Internet cache
 * read from a Wine cache index.
 */
#include "system/systemclean.h"

#include <set>

#include <gtest/gtest.h>

#include "common/base/platformerror.h"
#include "common/base/sizetext.h"
#include "common/fs/filesystem.h"
#include "common/registry/registry.h"
#include "common/shell/shell.h"
#include "common/tool/mainstate.h"
#include "support/fakehost.h"
#include "support/hostfiles.h"
#include "support/tempprefix.h"

namespace tw {
namespace {

namespace fs = std::filesystem;
using test::present;
using test::readHostFile;
using test::writeHostFile;

class SystemCleanTest : public ::testing::Test {
protected:
    test::TempPrefix prefix;
    test::FakeHost host;
    MainState state{prefix.env().fileSystem()};
    SystemClean tool{prefix.env(), host, state};
    // Path of the Recent special folder, as the prefix's shell reports it.
    std::string recent = prefix.env().shell().SpecialFolderPath(Csidl::Recent);

    // The program folder is set after the tool is built. The program-folder case of the
    // temp-folder test shows that the tool reads it when asked.
    SystemCleanTest() { state.ProgramFolder = "C:\\Program Files\\Tidewick"; }

    std::string temp() { return tool.TempFolder(); }
    std::string size(int row) { return std::string(tool.lvOC().cell(row, SystemClean::SizeColumn)); }
    void file(std::string_view path, size_t bytes) { prefix.writeFile(path, std::string(bytes, 'x')); }
    // Names of the items now in the test's Recycle Bin.
    std::set<std::string> trashed()
    {
        std::set<std::string> names;
        if (fs::exists(prefix.homeTrash() / "files"))
            for (const auto& item : fs::directory_iterator(prefix.homeTrash() / "files"))
                names.insert(item.path().filename().string());
        return names;
    }
    void checkOnly(int row)
    {
        // sBitBtn8Click unchecks every row, so afterwards exactly the given row is checked.
        tool.sBitBtn8Click();
        tool.lvOC().setChecked(row, true);
    }
    void setEnvironment(std::string_view name, std::optional<std::string> value)
    {
        Registry& registry = prefix.env().registry();
        // Each variable is removed from both the user and the machine environment keys, then
        // written only to the user key when a value is given.
        for (auto [root, key] : {std::pair{RegRoot::CurrentUser, "Environment"},
                 std::pair{RegRoot::LocalMachine, "System\\CurrentControlSet\\Control\\Session Manager\\Environment"}}) {
            auto k = registry.openKeyForWrite(root, key);
            ASSERT_TRUE(k);
            k->deleteValue(name);
            if (value && root == RegRoot::CurrentUser)
                k->writeString(name, *value);
        }
    }
};

TEST_F(SystemCleanTest, AVisitListsTheFivePlacesMeasuredAndChecked)
{
    file("C:\\windows\\Prefetch\\APP.EXE-1234.pf", 1000);
    file("C:\\windows\\Prefetch\\Layout.ini", 2000);
    file(recent + "\\doc.lnk", 10);
    file(temp() + "\\a.tmp", 3000);
    bool shown = false;
    // open runs the given callback, and the test only records that it was called.
    tool.open([&] { shown = true; });
    EXPECT_TRUE(shown);
    const std::vector<std::string> texts = {"Clean Windows Prefetch folder", "Clean Windows Recent folder",
        "Clean Windows Temp folder", "Clean Temporary Internet files", "Clean Windows Recycle Bin"};
    ASSERT_EQ(tool.lvOC().rowCount(), 5u);
    for (size_t row = 0; row < 5; ++row) {
        EXPECT_EQ(tool.lvOC().cell(row, 0), texts[row]);
        EXPECT_TRUE(tool.lvOC().checked(row));
    }
    // The layout file counts although Clean leaves it.
    EXPECT_EQ(size(SystemClean::PrefetchRow), SizeText(3000));
    EXPECT_EQ(size(SystemClean::RecentRow), SizeText(10));
    EXPECT_EQ(size(SystemClean::TempRow), SizeText(3000));
    EXPECT_EQ(size(SystemClean::InternetCacheRow), SizeText(0));
    EXPECT_EQ(size(SystemClean::RecycleBinRow), SizeText(0));
    // open lets the host pump events at least five times while it measures.
    EXPECT_GE(host.pumpCount(), 5);

    // A second visit measures again.
    file(temp() + "\\b.tmp", 1000);
    tool.open([] {});
    // 3000 + 1000 bytes: the second visit counts the new file.
    EXPECT_EQ(size(SystemClean::TempRow), SizeText(4000));
}

TEST_F(SystemCleanTest, CleanRemovesWhatEachRowOwnsAndNothingElse)
{
    file("C:\\windows\\Prefetch\\APP.EXE-1234.pf", 1000);
    file("C:\\windows\\Prefetch\\Layout.ini", 2000);
    file(recent + "\\doc.lnk", 10);
    file(recent + "\\sub\\inner.lnk", 10);
    file(temp() + "\\a.tmp", 30);
    file(temp() + "\\hidden.tmp", 30);
    ASSERT_TRUE(prefix.env().fileSystem().SetFileAttributes(temp() + "\\hidden.tmp", FileAttribute::Hidden));
    file(temp() + "\\work\\x.tmp", 30);
    file(temp() + "\\keep\\y.tmp", 30);
    ASSERT_TRUE(prefix.env().fileSystem().SetFileAttributes(temp() + "\\keep", FileAttribute::Hidden));
    file(temp() + "\\sys\\z.tmp", 30);
    ASSERT_TRUE(prefix.env().fileSystem().SetFileAttributes(temp() + "\\sys", FileAttribute::System));
    tool.open([] {});
    // The Recycle Bin row is left unchecked, so the bin can be inspected after the clean.
    tool.lvOC().setChecked(SystemClean::RecycleBinRow, false);
    tool.btnOCCleanClick();

    const FileSystem& files = prefix.env().fileSystem();
    // Prefetch loses only .pf files, and Recent loses only its top-level files. Temp loses its
    // files, hidden ones included, and its plain subfolders, while its hidden and system
    // subfolders stay.
    EXPECT_FALSE(files.FileExists("C:\\windows\\Prefetch\\APP.EXE-1234.pf"));
    EXPECT_TRUE(files.FileExists("C:\\windows\\Prefetch\\Layout.ini"));
    EXPECT_FALSE(files.FileExists(recent + "\\doc.lnk"));
    EXPECT_TRUE(files.FileExists(recent + "\\sub\\inner.lnk"));
    EXPECT_FALSE(files.FileExists(temp() + "\\a.tmp"));
    EXPECT_FALSE(files.FileExists(temp() + "\\hidden.tmp"));
    EXPECT_FALSE(files.DirectoryExists(temp() + "\\work"));
    EXPECT_TRUE(files.FileExists(temp() + "\\keep\\y.tmp"));
    EXPECT_TRUE(files.FileExists(temp() + "\\sys\\z.tmp"));
    // Everything removed can be restored from the Recycle Bin.
    EXPECT_EQ(trashed(), (std::set<std::string>{"APP.EXE-1234.pf", "doc.lnk", "a.tmp", "hidden.tmp", "work"}));
    // Rows 0 to 3 show 0 afterwards, including the Prefetch row although Layout.ini stays. The
    // shown size is therefore reset rather than measured again.
    for (int row = 0; row < 4; ++row)
        EXPECT_EQ(size(row), SizeText(0)) << row;
    // Every row ends unchecked, including the Recycle Bin row that was never checked.
    for (int row = 0; row < 5; ++row)
        EXPECT_FALSE(tool.lvOC().checked(row));
}

TEST_F(SystemCleanTest, LinksGoToTheRecycleBinAsLinksAndTheirTargetsStay)
{
    // The canary files sit outside every cleaned folder. The links into them must be trashed as
    // links while their targets keep their content.
    const fs::path canary = prefix.root() / "canary";
    writeHostFile(canary / "precious.txt", "precious");
    writeHostFile(prefix.root() / "canary.pf", "precious");
    fs::create_directories(prefix.host(temp()));
    fs::create_directory_symlink(canary, prefix.host(temp()) / "folderlink");
    fs::create_symlink(canary / "precious.txt", prefix.host(temp()) / "filelink.tmp");
    fs::create_directories(prefix.host("C:\\windows\\Prefetch"));
    fs::create_symlink(prefix.root() / "canary.pf", prefix.host("C:\\windows\\Prefetch") / "link.pf");
    fs::create_directories(prefix.host(recent));
    fs::create_symlink(canary / "precious.txt", prefix.host(recent) / "link.lnk");
    tool.open([] {});
    tool.lvOC().setChecked(SystemClean::RecycleBinRow, false);
    tool.btnOCCleanClick();

    EXPECT_EQ(readHostFile(canary / "precious.txt"), "precious");
    EXPECT_EQ(readHostFile(prefix.root() / "canary.pf"), "precious");
    for (const char* name : {"folderlink", "filelink.tmp", "link.pf", "link.lnk"}) {
        const fs::path item = prefix.homeTrash() / "files" / name;
        EXPECT_TRUE(fs::is_symlink(item)) << name;
    }
}

TEST_F(SystemCleanTest, CleanWithNothingCheckedChangesNothing)
{
    file(temp() + "\\a.tmp", 30);
    tool.open([] {});
    // With no row checked, the clean must leave files, sizes and messages untouched.
    tool.sBitBtn8Click();
    const std::string before = size(SystemClean::TempRow);
    tool.btnOCCleanClick();
    EXPECT_TRUE(prefix.env().fileSystem().FileExists(temp() + "\\a.tmp"));
    EXPECT_EQ(size(SystemClean::TempRow), before);
    for (int row = 0; row < 5; ++row)
        EXPECT_FALSE(tool.lvOC().checked(row));
    EXPECT_TRUE(host.messages().empty());
}

TEST_F(SystemCleanTest, TheRecycleBinIsEmptiedOnlyAfterTheShellsQuestion)
{
    file("C:\\users\\x.txt", 5);
    // The source list ends in two NULs, as SHFileOperation expects. FOF_ALLOWUNDO sends the file
    // to the Recycle Bin, leaving one 5-byte item there.
    FileOperation put{ShellOp::FO_DELETE, std::string("C:\\users\\x.txt") + std::string(2, '\0'), "",
        ShellOp::FOF_ALLOWUNDO | ShellOp::FOF_SILENT | ShellOp::FOF_NOCONFIRMATION};
    ASSERT_EQ(prefix.env().shell().SHFileOperation(put), 0);
    tool.open([] {});
    EXPECT_EQ(size(SystemClean::RecycleBinRow), SizeText(5));

    checkOnly(SystemClean::RecycleBinRow);
    // Answering No to the shell's confirmation keeps the item in the bin, yet the row still shows
    // 0 afterwards, and exactly one confirmation is asked.
    host.answerMessage(MessageAnswer::No);
    tool.btnOCCleanClick();
    EXPECT_EQ(trashed().size(), 1u);
    EXPECT_EQ(size(SystemClean::RecycleBinRow), SizeText(0));
    ASSERT_EQ(host.messages().size(), 1u);
    EXPECT_EQ(host.messages()[0].kind, MessageKind::Confirmation);

    checkOnly(SystemClean::RecycleBinRow);
    host.answerMessage(MessageAnswer::Yes);
    tool.btnOCCleanClick();
    EXPECT_TRUE(trashed().empty());
}

TEST_F(SystemCleanTest, ATempFolderTheShellCannotRemoveEndsTheClean)
{
    file(temp() + "\\work\\x.tmp", 30);
    file(temp() + "\\a.tmp", 30);
    tool.open([] {});
    // A Recycle Bin that cannot take anything: its folder is a file.
    fs::remove_all(prefix.homeTrash());
    writeHostFile(prefix.homeTrash(), "not a folder");
    const std::string tempSize = size(SystemClean::TempRow);
    try {
        // The failed move surfaces from the click as a PlatformError carrying the system error
        // text.
        tool.btnOCCleanClick();
        FAIL() << "no error";
    } catch (const PlatformError& error) {
        EXPECT_TRUE(std::string(error.what()).starts_with("System Error.  Code: ")) << error.what();
    }
    // After the throw, the work folder is still there, the temp size is as measured, and every row
    // is still checked.
    EXPECT_TRUE(prefix.env().fileSystem().DirectoryExists(temp() + "\\work"));
    EXPECT_EQ(size(SystemClean::TempRow), tempSize);
    EXPECT_EQ(size(SystemClean::PrefetchRow), SizeText(0));
    for (int row = 0; row < 5; ++row)
        EXPECT_TRUE(tool.lvOC().checked(row));
}

TEST_F(SystemCleanTest, TheTempFolderIsNeverADriveRootOrTheProgramFolder)
{
    // LOCALAPPDATA\\Temp is the fallback, and it must exist for the cases below.
    const std::string localTemp = prefix.env().shell().GetEnvironmentVariable("LOCALAPPDATA").value() + "\\Temp";
    prefix.makeFolder(localTemp);
    struct Case {
        const char* name;
        std::optional<std::string> tmp;
        std::optional<std::string> temp;
        std::string expected;
    };
    // When both variables are set, the result is TEMP's value with its trailing backslash dropped.
    // If either is unset, or the value is a drive root, a relative path or the program folder, the
    // fallback is used.
    const std::vector<Case> cases = {
        {"both set", "C:\\t", "C:\\Tmp\\", "C:\\Tmp"},
        {"TMP unset", std::nullopt, "C:\\Tmp", localTemp},
        {"TEMP unset", "C:\\Tmp", std::nullopt, localTemp},
        {"drive root", "C:\\", "C:\\", localTemp},
        {"relative", ".", ".", localTemp},
        {"program folder", "x", "C:\\Program Files\\Tidewick", localTemp},
    };
    for (const Case& c : cases) {
        setEnvironment("TMP", c.tmp);
        setEnvironment("TEMP", c.temp);
        EXPECT_EQ(tool.TempFolder(), c.expected) << c.name;
    }
}

// The cache of a real Wine prefix: five content entries and one cookie.
TEST_F(SystemCleanTest, TheInternetCacheRowCountsAndCleansEverythingButCookies)
{
    // A cache index from a Wine prefix. Its cookie index is placed in the Cookies folder below.
    const fs::path fixture = fs::path(TIDEWICK_FIXTURE_DIR) / "wine-urlcache" / "before";
    const Shell& shell = prefix.env().shell();
    std::string content = readHostFile(fixture / "INetCache/Content.IE5/index.dat");
    // logo.png's entry grows by 4 GB: only the low 32 bits of a size count.
    const size_t logo = content.find("http://example.org/logo.png");
    ASSERT_NE(logo, std::string::npos);
    content[logo - 0x68 + 0x24] = 1;
    // The edited content index goes to the prefix's Internet cache folder, under Content.IE5.
    writeHostFile(prefix.host(shell.SpecialFolderPath(Csidl::InternetCache) + "\\Content.IE5\\index.dat"), content);
    writeHostFile(prefix.host(shell.SpecialFolderPath(Csidl::Cookies) + "\\index.dat"),
        readHostFile(fixture / "INetCookies/index.dat"));

    tool.open([] {});
    // 1000 + 5120 + 300000 + 70000 + 20000 = 396120 bytes from the five content entries. The
    // cookie is not counted.
    EXPECT_EQ(size(SystemClean::InternetCacheRow), SizeText(1000 + 5120 + 300000 + 70000 + 20000));
    checkOnly(SystemClean::InternetCacheRow);
    tool.btnOCCleanClick();
    const std::vector<UrlCacheEntry> left = shell.FindUrlCacheEntries();
    // Only the cookie entry survives the clean, and a later visit measures 0.
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].sourceUrl, "Cookie:user@example.org/");
    tool.open([] {});
    EXPECT_EQ(size(SystemClean::InternetCacheRow), SizeText(0));
}

} // namespace
} // namespace tw
