/*
 * Tests of the Uninstaller tool. Each test builds a temporary prefix, a FakeHost and a MainState,
 * and writes uninstall entries into the prefix registry. It then fills the list, or opens the
 * tool, and checks the rows, the details, deletion and the starting of commands. Selecting a row
 * does not update the details by itself: tests call setSelectedRow and then lvUIChange. Confirm
 * boxes need an answer queued on the host beforehand.
 */
#include "startup/uninstaller.h"

#include <gtest/gtest.h>

#include "common/base/platformerror.h"
#include "common/machine/environment.h"
#include "common/registry/registry.h"
#include "common/tool/mainstate.h"
#include "support/fakehost.h"
#include "support/fakewine.h"
#include "support/tempprefix.h"

namespace tw {
namespace {

using Names = std::vector<std::string>;

// The three keys the list is read from; the expected rows come from the 64-bit machine key first,
// then the 32-bit machine key, then the per-user key.
constexpr const char* MachineKey = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall";
constexpr const char* Machine32Key = "SOFTWARE\\Wow6432Node\\Microsoft\\Windows\\CurrentVersion\\Uninstall";
constexpr const char* UserKey = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall";

class UninstallerTest : public ::testing::Test {
protected:
    // Members are built in declaration order (prefix, host, state, tool), so the prefix
    // environment and host exist before state and tool take them.
    UninstallerTest() : state(prefix.env().fileSystem()), tool(prefix.env(), host, state)
    {
        state.ProgramFolder = "C:\\Program Files\\Tidewick";
    }

    // Values are written only when non-empty, so passing "" leaves DisplayName or UninstallString
    // absent rather than empty; the key is returned so a test can add further values.
    RegKey entry(RegRoot root, const std::string& uninstallKey, const std::string& name, const std::string& display,
                 const std::string& command = "")
    {
        RegKey key = *prefix.env().registry().createKey(root, uninstallKey + "\\" + name);
        if (!display.empty())
            key.writeString("DisplayName", display);
        if (!command.empty())
            key.writeString("UninstallString", command);
        return key;
    }
    Names software() const
    {
        Names out;
        for (size_t row = 0; row < tool.lvUI().rowCount(); ++row)
            out.emplace_back(tool.lvUI().cell(row, Uninstaller::SoftwareColumn));
        return out;
    }
    // Column order, as test 61 shows it: name, uninstall string, icon, version, install date,
    // publisher, size, subkey name.
    Names cells(size_t row) const
    {
        Names out;
        for (size_t column = 0; column < tool.lvUI().columnCount(); ++column)
            out.emplace_back(tool.lvUI().cell(row, column));
        return out;
    }

    test::TempPrefix prefix;
    test::FakeHost host;
    MainState state;
    Uninstaller tool;
};

TEST_F(UninstallerTest, ThreeSourcesInOrderWithEveryField)
{
    RegKey full = entry(RegRoot::LocalMachine, MachineKey, "{B-guid}", "Beta", "C:\\b\\unins.exe /S");
    full.writeString("DisplayIcon", "C:\\b\\b.exe,0");
    full.writeString("DisplayVersion", "2.1");
    full.writeString("InstallDate", "20260101");
    full.writeString("Publisher", "Beta Ltd");
    full.writeString("Size", "12 MB");
    // "Alpha" comes before "{B-guid}" in byte order ('A' is 65, '{' is 123), so the Zulu row is
    // first although its display name sorts last.
    entry(RegRoot::LocalMachine, MachineKey, "Alpha", "Zulu");
    entry(RegRoot::LocalMachine, Machine32Key, "Old32", "Old 32-bit");
    entry(RegRoot::CurrentUser, UserKey, "Mine", "Per-user app", "C:\\users\\me\\u.exe");
    // No DisplayName value at all, which keeps this entry out of the list.
    entry(RegRoot::LocalMachine, MachineKey, "NoName", "");

    bool shown = false;
    tool.open([&] { shown = true; });
    EXPECT_TRUE(shown);
    // Subkey order, not display-name order; the entry without a display name is left out.
    EXPECT_EQ(software(), (Names{"Zulu", "Beta", "Old 32-bit", "Per-user app"}));
    EXPECT_EQ(cells(1), (Names{"Beta", "C:\\b\\unins.exe /S", "C:\\b\\b.exe,0", "2.1", "20260101", "Beta Ltd", "12 MB",
                               "{B-guid}"}));
    EXPECT_EQ(cells(0), (Names{"Zulu", "", "", "", "", "", "", "Alpha"}));
    EXPECT_EQ(tool.sourceOf(2).keyPath, std::string(Machine32Key) + "\\Old32");
    EXPECT_EQ(tool.sourceOf(3).root, RegRoot::CurrentUser);
    // Filling the list leaves every row unchecked.
    EXPECT_EQ(tool.lvUI().checkedCount(), 0u);
}

TEST_F(UninstallerTest, SizeOfAnotherTypeShowsEmpty)
{
    // Size stored as an integer rather than text; for this value the details show "" instead of
    // the fill failing, unlike Publisher in the next type test.
    entry(RegRoot::LocalMachine, MachineKey, "A", "A").writeInteger("Size", 4096);
    tool.FillUninstallList();
    tool.lvUI().setSelectedRow(0);
    tool.lvUIChange();
    EXPECT_EQ(tool.details().size, "");
    EXPECT_EQ(tool.details().name, "A");
}

TEST_F(UninstallerTest, TwoEntriesOfOneNameAreTwoRows)
{
    entry(RegRoot::LocalMachine, MachineKey, "One", "Same");
    entry(RegRoot::LocalMachine, MachineKey, "Two", "Same");
    tool.FillUninstallList();
    EXPECT_EQ(software(), (Names{"Same", "Same"}));
}

// The integer Publisher on B makes the fill throw; the row for A is already added, and C is never
// reached.
TEST_F(UninstallerTest, TextValueOfAnotherTypeStopsTheFill)
{
    entry(RegRoot::LocalMachine, MachineKey, "A", "First");
    entry(RegRoot::LocalMachine, MachineKey, "B", "Second").writeInteger("Publisher", 1);
    entry(RegRoot::LocalMachine, MachineKey, "C", "Third");
    try {
        tool.FillUninstallList();
        FAIL() << "no error";
    } catch (const PlatformError& error) {
        EXPECT_STREQ(error.what(), "Invalid data type for 'Publisher'");
    }
    EXPECT_EQ(software(), Names{"First"});
}

TEST_F(UninstallerTest, DeleteEntryAsksAndDeletesTheKeyOfItsRow)
{
    // Both subkeys share the name "Same" under different roots, so deleting row 1 must use the
    // root and path stored for that row; the Sub child checks that a key with subkeys is removed.
    entry(RegRoot::LocalMachine, MachineKey, "Same", "Machine app");
    RegKey user = entry(RegRoot::CurrentUser, UserKey, "Same", "User app");
    prefix.env().registry().createKey(RegRoot::CurrentUser, std::string(UserKey) + "\\Same\\Sub");
    tool.FillUninstallList();
    tool.lvUI().setSelectedRow(1);
    tool.lvUIChange();

    // The first click is answered No and must leave the key; each Yes/No box takes one queued
    // answer.
    host.answerMessage(MessageAnswer::No);
    tool.sBitBtn2Click();
    EXPECT_TRUE(prefix.env().registry().keyExists(RegRoot::CurrentUser, std::string(UserKey) + "\\Same"));
    ASSERT_EQ(host.messages().size(), 1u);
    EXPECT_EQ(host.messages()[0].text, "Do you want to delete entry from registry?");
    EXPECT_EQ(host.messages()[0].caption, "Confirm");
    EXPECT_EQ(host.messages()[0].buttons, MessageButtons::YesNo);

    host.answerMessage(MessageAnswer::Yes);
    tool.sBitBtn2Click();
    EXPECT_FALSE(prefix.env().registry().keyExists(RegRoot::CurrentUser, std::string(UserKey) + "\\Same"));
    EXPECT_TRUE(prefix.env().registry().keyExists(RegRoot::LocalMachine, std::string(MachineKey) + "\\Same"));
    EXPECT_EQ(software(), Names{"Machine app"});
    // The details still show the former selection.
    EXPECT_EQ(tool.details().name, "User app");
}

TEST_F(UninstallerTest, CommandThatCannotStartChangesNothing)
{
    test::FakeWine wine(prefix.root());
    wine.install();
    // A's command points at a missing program and B has no UninstallString; neither starts
    // anything, and since the list is not refilled, C stays hidden.
    entry(RegRoot::LocalMachine, MachineKey, "A", "A", "C:\\gone\\unins.exe");
    entry(RegRoot::LocalMachine, MachineKey, "B", "B");
    tool.FillUninstallList();
    entry(RegRoot::LocalMachine, MachineKey, "C", "Added later");
    for (size_t row : {0u, 1u}) {
        tool.lvUI().setSelectedRow(row);
        tool.sBitBtn1Click();
    }
    EXPECT_EQ(software(), (Names{"A", "B"})) << "not refilled";
    EXPECT_FALSE(wine.ran());
}

TEST_F(UninstallerTest, UninstallStartsTheCommandAndRefills)
{
    test::FakeWine wine(prefix.root());
    wine.install();
    // The command is split into a program and its arguments and run with WINEPREFIX set to the
    // prefix folder; afterwards the list is refilled, and "Z" sorts before "{1234}" ('Z' is 90,
    // '{' is 123).
    entry(RegRoot::LocalMachine, MachineKey, "{1234}", "Msi app", "MsiExec.exe /X{1234}");
    tool.FillUninstallList();
    entry(RegRoot::LocalMachine, MachineKey, "Z", "Added later");
    tool.lvUI().setSelectedRow(0);
    tool.sBitBtn1Click();
    EXPECT_EQ(wine.waitForLog(),
              (Names{"WINEPREFIX=" + prefix.prefixFolder().string(), "ARG=MsiExec.exe", "ARG=/X{1234}"}));
    EXPECT_EQ(software(), (Names{"Added later", "Msi app"})) << "refilled, in subkey order";
}

TEST_F(UninstallerTest, NoSelectionDoesNothing)
{
    // With no row selected, both buttons return before asking anything, so no box is recorded and
    // the list is unchanged.
    entry(RegRoot::LocalMachine, MachineKey, "A", "A", "C:\\a.exe");
    tool.FillUninstallList();
    tool.sBitBtn1Click();
    tool.sBitBtn2Click();
    EXPECT_TRUE(host.messages().empty());
    EXPECT_EQ(software(), Names{"A"});
}

} // namespace
} // namespace tw
