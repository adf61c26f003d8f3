/*
 * Tests LoadKnownFolders, which fills KnownFolders with four values from the current user's Shell
 * Folders key and two variables from the current user's Environment key, and
 * ReadEnvironmentVariable, which reads one such variable. Each test builds the registry state it
 * needs in a TempPrefix, deleting the Shell Folders key first so that no values already present in
 * the prefix can leak into the results.
 */
#include <gtest/gtest.h>

#include <string>

#include "common/machine/environment.h"
#include "common/tool/knownfolders.h"
#include "support/tempprefix.h"

namespace tw {
namespace {

constexpr std::string_view ShellFolders = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";

class KnownFoldersTest : public testing::Test {
protected:
    Registry& registry() { return prefix.env().registry(); }
    void setEnvironment(std::string_view name, std::string_view value)
    {
        // Writes a string value under Environment, creating the key when it is absent.
        registry().createKey(RegRoot::CurrentUser, "Environment")->writeString(name, value);
    }

    test::TempPrefix prefix;
};

TEST_F(KnownFoldersTest, ReadsTheShellFoldersAndTheEnvironment)
{
    // Starting from a deleted key means only the values written below can be read back.
    registry().deleteKey(RegRoot::CurrentUser, ShellFolders);
    RegKey key = *registry().createKey(RegRoot::CurrentUser, ShellFolders);
    key.writeString("Cache", "C:\\cache");
    key.writeString("History", "C:\\history");
    key.writeString("Cookies", "C:\\cookies");
    key.writeString("Local AppData", "C:\\local");
    setEnvironment("APPDATA", "C:\\roaming");
    // Written as "ProgramFiles" and expected in the Programfiles field, so the lookup of the
    // variable name does not depend on case.
    setEnvironment("ProgramFiles", "C:\\Programs");

    KnownFolders folders;
    LoadKnownFolders(prefix.env(), folders);
    EXPECT_EQ(folders.Cache, "C:\\cache");
    EXPECT_EQ(folders.History, "C:\\history");
    EXPECT_EQ(folders.Cookies, "C:\\cookies");
    EXPECT_EQ(folders.LocalAppData, "C:\\local");
    EXPECT_EQ(folders.APPDATA, "C:\\roaming");
    EXPECT_EQ(folders.Programfiles, "C:\\Programs") << "variable names compare without regard to case";
}

TEST_F(KnownFoldersTest, MissingValuesAndValuesOfAnotherTypeAreEmpty)
{
    registry().deleteKey(RegRoot::CurrentUser, ShellFolders);
    RegKey key = *registry().createKey(RegRoot::CurrentUser, ShellFolders);
    key.writeString("Cache", "C:\\cache");
    // An integer stored under History is not a string, so History reads as empty, just like the
    // values that were never written.
    key.writeInteger("History", 7);

    KnownFolders folders;
    LoadKnownFolders(prefix.env(), folders);
    EXPECT_EQ(folders.Cache, "C:\\cache");
    EXPECT_EQ(folders.History, "");
    EXPECT_EQ(folders.Cookies, "");
    EXPECT_EQ(folders.LocalAppData, "");
}

TEST_F(KnownFoldersTest, WithoutTheKeyEveryEntryStaysEmpty)
{
    // Both environment variables are set here, yet the expectations below show they are not read
    // once the Shell Folders key is missing.
    registry().deleteKey(RegRoot::CurrentUser, ShellFolders);
    setEnvironment("APPDATA", "C:\\roaming");
    setEnvironment("Programfiles", "C:\\Programs");

    KnownFolders folders;
    LoadKnownFolders(prefix.env(), folders);
    EXPECT_EQ(folders.Cache, "");
    EXPECT_EQ(folders.History, "");
    EXPECT_EQ(folders.Cookies, "");
    EXPECT_EQ(folders.LocalAppData, "");
    EXPECT_EQ(folders.APPDATA, "") << "the environment entries stay empty too";
    EXPECT_EQ(folders.Programfiles, "");
}

TEST_F(KnownFoldersTest, ReadEnvironmentVariableOfAnUnsetNameIsEmpty)
{
    // An unset name gives an empty string rather than an error.
    EXPECT_EQ(ReadEnvironmentVariable(prefix.env(), "TIDEWICK_NOT_SET"), "");
    setEnvironment("TIDEWICK_SET", "value");
    EXPECT_EQ(ReadEnvironmentVariable(prefix.env(), "TIDEWICK_SET"), "value");
}

} // namespace
} // namespace tw
