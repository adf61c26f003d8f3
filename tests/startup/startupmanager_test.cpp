/*
 * Tests the start-up manager's panel: which rows each tree node lists and in which order, what a
 * row carries, first display and Refresh, the error from a value of the wrong type, shortcuts
 * moving in and out of their stores, Delete with its question, the add-entry dialog, row icons and
 * starting an entry through Wine. FillOrder puts one entry, named after where it lives, into every
 * source, so a node's whole list compares as names. The other tests build only what they need on
 * the StartupTest prefix.
 */
#include <gtest/gtest.h>

#include "common/base/platformerror.h"
#include "common/shell/shelllink.h"
#include "startup/startupentry.h"
#include "startupfixture.h"
#include "support/fakewine.h"
#include "support/pebuilder.h"

namespace tw {
namespace {

using test::StartupTest;
using Names = std::vector<std::string>;

// Indexed by int(RunKey), so this order must follow the enum for keyName to name the right key.
constexpr const char* ShortNames[] = {"Run", "RunOnce", "RunOnceEx", "RunServices", "RunServicesOnce"};

// Example: keyName("s-cu-", RunKey::RunOnce) gives s-cu-RunOnce.
std::string keyName(const char* prefix, RunKey key) { return std::string(prefix) + ShortNames[int(key)]; }

ShellLink linkTo(const std::string& target)
{
    ShellLink link;
    link.target = target;
    return link;
}

// One entry in every source: each key of both hives and the 32-bit view, both
// start-up folders, every store file and both shortcut stores. Each entry is
// named after its source ("lm-Run", "lm32-Run", "cu-Run", "s-lm-Run", ...).
class FillOrder : public StartupTest {
protected:
    void SetUp() override
    {
        for (const RunKey key : AllRunKeys) {
            setText(RegRoot::LocalMachine, RunKeyPath(key), keyName("lm-", key), "C:\\a.exe");
            setText(RegRoot::LocalMachine, RunKeyTwinPath(key), keyName("lm32-", key), "C:\\a.exe");
            setText(RegRoot::CurrentUser, RunKeyPath(key), keyName("cu-", key), "C:\\a.exe");
            // Each store line has empty parameters; the machine hive's 32-bit store gets a line of
            // its own.
            writeStore(StoreFileName(Hive::Machine, key, false), {keyName("s-lm-", key) + "<>\"C:\\a.exe\"<>"});
            writeStore(StoreFileName(Hive::Machine, key, true), {keyName("s-lm32-", key) + "<>\"C:\\a.exe\"<>"});
            writeStore(StoreFileName(Hive::User, key, false), {keyName("s-cu-", key) + "<>\"C:\\a.exe\"<>"});
        }
        prefix.makeFolder(startupFolder(false));
        prefix.makeFolder(startupFolder(true));
        // fu lies in the user's folder and fa in the common one; sfu and sfa lie in the matching
        // disabled-shortcut stores.
        prefix.writeFile(startupFolder(false) + "\\fu.lnk", SerializeShellLink(linkTo("C:\\a.exe")));
        prefix.writeFile(startupFolder(true) + "\\fa.lnk", SerializeShellLink(linkTo("C:\\a.exe")));
        prefix.writeFile(std::string(ProgramFolder) + "\\config\\Disabled Startup Current\\sfu.lnk",
                         SerializeShellLink(linkTo("C:\\a.exe")));
        prefix.writeFile(std::string(ProgramFolder) + "\\config\\Disabled Startup All\\sfa.lnk",
                         SerializeShellLink(linkTo("C:\\a.exe")));
    }

    static void add(Names& names, const char* prefix, std::initializer_list<RunKey> keys)
    {
        for (const RunKey key : keys)
            names.push_back(keyName(prefix, key));
    }
    // A machine key and its 32-bit twin, in key order.
    static void machine(Names& names, const char* kind, std::initializer_list<RunKey> keys)
    {
        for (const RunKey key : keys) {
            // A kind starting with 's' picks store names and anything else key names. For example,
            // machine(n, "k", {Run}) adds lm-Run, then lm32-Run.
            names.push_back(keyName(kind[0] == 's' ? "s-lm-" : "lm-", key));
            names.push_back(keyName(kind[0] == 's' ? "s-lm32-" : "lm32-", key));
        }
    }
};

constexpr std::initializer_list<RunKey> Five = {RunKey::Run, RunKey::RunOnce, RunKey::RunOnceEx, RunKey::RunServices,
                                               RunKey::RunServicesOnce};
// Four leaves out RunServicesOnce, which has no single-key node among the user's nodes.
constexpr std::initializer_list<RunKey> Four = {RunKey::Run, RunKey::RunOnce, RunKey::RunOnceEx,
                                               RunKey::RunServices};

TEST_F(FillOrder, EveryNode)
{
    Names all;
    // Node 0 order: machine keys with their twins, user keys, the two folders, then the disabled
    // rows in the same order.
    machine(all, "k", Five);
    add(all, "cu-", Five);
    all.insert(all.end(), {"fu", "fa"});
    machine(all, "s", Five);
    add(all, "s-cu-", Five);
    all.insert(all.end(), {"sfu", "sfa"});

    Names registry;
    machine(registry, "k", Five);
    add(registry, "cu-", Five);
    machine(registry, "s", Five);
    add(registry, "s-cu-", Five);

    Names machineAll;
    machine(machineAll, "k", Five);
    machine(machineAll, "s", Five);
    Names userAll;
    add(userAll, "cu-", Five);
    add(userAll, "s-cu-", Five);

    // Node order: 0 all, 1 shortcuts, 2 all users' shortcuts, 3 the user's, 4 registry, 5 machine,
    // 6 to 10 one machine key each, 11 user, 12 to 15 one user key each; 16 in all.
    std::vector<Names> expected = {all, {"fu", "fa", "sfu", "sfa"}, {"fa", "sfa"}, {"fu", "sfu"}, registry, machineAll};
    for (const RunKey key : Five) {
        Names one;
        machine(one, "k", {key});
        machine(one, "s", {key});
        expected.push_back(one);
    }
    expected.push_back(userAll);
    for (const RunKey key : Four)
        expected.push_back({keyName("cu-", key), keyName("s-cu-", key)});
    ASSERT_EQ(expected.size(), size_t(StartupNodeCount));

    for (int node = 0; node < StartupNodeCount; ++node) {
        tool().tvSUClick(node);
        EXPECT_EQ(names(), expected[size_t(node)]) << "node " << node << " " << StartupNodes[size_t(node)].text;
        // The tool remembers the node that was clicked last.
        EXPECT_EQ(tool().StartupNodeIndex(), node);
    }
}

TEST_F(FillOrder, FirstDisplayLeavesOutTheUsersRunServicesOnce)
{
    Names first;
    machine(first, "k", Five);
    add(first, "cu-", Four);
    first.insert(first.end(), {"fu", "fa"});
    machine(first, "s", Five);
    add(first, "s-cu-", Four);
    first.insert(first.end(), {"sfu", "sfa"});
    bool shown = false;
    // open runs the callback when it shows the panel. The first list is node 0's without the
    // user's RunServicesOnce rows.
    tool().open([&] { shown = true; });
    EXPECT_TRUE(shown);
    EXPECT_EQ(names(), first);
    // Refresh lists node 0, with that key.
    tool().refreshBtnClick();
    // Two more rows: cu-RunServicesOnce and s-cu-RunServicesOnce.
    EXPECT_EQ(names().size(), first.size() + 2);
}

TEST_F(FillOrder, RowsCarryTheirSourceAndState)
{
    tool().tvSUClick(6);
    const std::string run(RunKeyPath(RunKey::Run));
    const std::string twin(RunKeyTwinPath(RunKey::Run));
    // Key rows are ticked and store rows are not; the 32-bit rows name the twin path as their
    // source.
    EXPECT_EQ(rows(), (Names{"lm-Run|C:\\a.exe||HKLM|" + run + "|key|1", "lm32-Run|C:\\a.exe||HKLM|" + twin + "|key|1",
                             "s-lm-Run|C:\\a.exe||HKLM|" + run + "|key|0",
                             "s-lm32-Run|C:\\a.exe||HKLM|" + twin + "|key|0"}));
    tool().tvSUClick(3);
    // Shortcut rows show Current user and the folder, with kind su.
    EXPECT_EQ(rows(), (Names{"fu|C:\\a.exe||Current user|" + startupFolder(false) + "|su|1",
                             "sfu|C:\\a.exe||Current user|" + startupFolder(false) + "|su|0"}));
}

// Showing the panel again lists the first display's set; Refresh then the clicked node.
TEST_F(FillOrder, ShowingThePanelAgainKeepsTheClickedNodeForRefresh)
{
    tool().tvSUClick(2);
    // An empty callback is accepted.
    tool().open({});
    EXPECT_EQ(tool().StartupNodeIndex(), 2);
    // The first display's set again, larger than node 2's four names, though the node index stays
    // 2.
    EXPECT_GT(names().size(), 4u);
    tool().refreshBtnClick();
    EXPECT_EQ(names(), (Names{"fa", "sfa"}));
}

TEST_F(FillOrder, NoNodeOnlyClearsTheList)
{
    tool().tvSUClick(5);
    // No node: the list empties, but the remembered node stays 5.
    tool().tvSUClick(std::nullopt);
    EXPECT_TRUE(names().empty());
    EXPECT_EQ(tool().StartupNodeIndex(), 5);
}

TEST_F(StartupTest, AValueOfAnotherTypeStopsTheFill)
{
    setText(RegRoot::LocalMachine, RunKeyPath(RunKey::Run), "Good", "C:\\a.exe");
    // An integer between two strings makes the listing throw a PlatformError that names it.
    env().registry().createKey(RegRoot::LocalMachine, RunKeyPath(RunKey::Run))->writeInteger("Number", 1);
    setText(RegRoot::LocalMachine, RunKeyPath(RunKey::Run), "Zlast", "C:\\z.exe");
    setText(RegRoot::CurrentUser, RunKeyPath(RunKey::Run), "User", "C:\\u.exe");
    try {
        tool().tvSUClick(0);
        FAIL() << "no error";
    } catch (const PlatformError& error) {
        EXPECT_STREQ(error.what(), "Invalid data type for 'Number'");
    }
    // Rows listed before the error stay; Zlast and the user's key are not listed.
    EXPECT_EQ(names(), Names{"Good"});
}

TEST_F(StartupTest, DefaultValueIsNeverListed)
{
    // An empty name is the key's default value.
    setText(RegRoot::CurrentUser, RunKeyPath(RunKey::Run), "", "C:\\default.exe");
    setText(RegRoot::CurrentUser, RunKeyPath(RunKey::Run), "Named", "C:\\n.exe");
    tool().tvSUClick(12);
    EXPECT_EQ(names(), Names{"Named"});
}

TEST_F(StartupTest, ShortcutsListedAlsoWithTheirTargetGoneButNotWhenUnreadable)
{
    const std::string folder = startupFolder(false);
    ShellLink link = linkTo("C:\\gone\\prog.exe");
    link.arguments = "-x";
    prefix.writeFile(folder + "\\Gone.lnk", SerializeShellLink(link));
    // Broken.lnk is not a link and is skipped, and Upper.LNK counts despite its case. other.txt
    // holds link bytes but is not listed.
    prefix.writeFile(folder + "\\Broken.lnk", "not a shortcut");
    prefix.writeFile(folder + "\\Upper.LNK", SerializeShellLink(linkTo("C:\\u.exe")));
    prefix.writeFile(folder + "\\other.txt", SerializeShellLink(linkTo("C:\\u.exe")));
    tool().tvSUClick(3);
    Names listed = names();
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(listed, (Names{"Gone", "Upper"}));
    // A link whose target is gone still lists with its own target path and arguments.
    EXPECT_EQ(tool().lvSU().cell(rowOf("Gone"), StartupManager::PathColumn), "C:\\gone\\prog.exe");
    EXPECT_EQ(tool().lvSU().cell(rowOf("Gone"), StartupManager::ParametersColumn), "-x");
}

TEST_F(StartupTest, UpperCaseShortcutMovesAsTheSameFile)
{
    const std::string folder = startupFolder(false);
    prefix.writeFile(folder + "\\Upper.LNK", SerializeShellLink(linkTo("C:\\u.exe")));
    tool().tvSUClick(3);
    clickCheckBox(rowOf("Upper"));
    // The current user's disabled-shortcut store. The file moves there under its own name with its
    // case kept, and moves back on enable.
    const std::string store = std::string(ProgramFolder) + "\\config\\Disabled Startup Current";
    EXPECT_TRUE(test::present(prefix.host(store) / "Upper.LNK"));
    EXPECT_FALSE(test::present(prefix.host(folder) / "Upper.LNK"));
    tool().refreshBtnClick();
    EXPECT_EQ(rows(), Names{"Upper|C:\\u.exe||Current user|" + folder + "|su|0"});
    clickCheckBox(rowOf("Upper"));
    EXPECT_TRUE(test::present(prefix.host(folder) / "Upper.LNK"));
    EXPECT_FALSE(test::present(prefix.host(store) / "Upper.LNK"));
}

// Disabling a shortcut whose name the store already holds keeps both files.
TEST_F(StartupTest, ShortcutNeverReplacesAnotherOfTheSameName)
{
    const std::string folder = startupFolder(true);
    prefix.writeFile(folder + "\\Same.lnk", SerializeShellLink(linkTo("C:\\new.exe")));
    prefix.writeFile(std::string(ProgramFolder) + "\\config\\Disabled Startup All\\Same.lnk",
                     SerializeShellLink(linkTo("C:\\old.exe")));
    tool().tvSUClick(2);
    // Two rows: the active link and the disabled one of the same name.
    ASSERT_EQ(rows().size(), 2u);
    clickCheckBox(0);
    EXPECT_TRUE(tool().lvSU().checked(0)) << "the check box shows that nothing moved";
    EXPECT_EQ(ReadShellLink(env().fileSystem(), folder + "\\Same.lnk")->target, "C:\\new.exe");
    EXPECT_EQ(ReadShellLink(env().fileSystem(),
                            std::string(ProgramFolder) + "\\config\\Disabled Startup All\\Same.lnk")->target,
              "C:\\old.exe");
}

TEST_F(StartupTest, AClickBesideTheCheckBoxChangesNothing)
{
    setText(RegRoot::CurrentUser, RunKeyPath(RunKey::Run), "Upd", "\"C:\\upd.exe\" -min");
    tool().tvSUClick(12);
    // The box is unticked without a click on it. A mouse-up beside the box, or on no row, must not
    // disable anything.
    tool().lvSU().setChecked(0, false);
    tool().lvSUMouseUp(0, false);
    tool().lvSUMouseUp(std::nullopt, true);
    EXPECT_TRUE(value(RegRoot::CurrentUser, RunKeyPath(RunKey::Run), "Upd"));
    EXPECT_TRUE(storeLines("currRun.ini").empty());
    // The store files are made all the same.
    EXPECT_TRUE(env().fileSystem().FileExists(storeFile("allRunServicesOnce.ini")));
}

TEST_F(StartupTest, DeleteAsksThenRemovesFromTheSourceOrTheStore)
{
    setText(RegRoot::CurrentUser, RunKeyPath(RunKey::Run), "Active", "C:\\a.exe");
    setText(RegRoot::CurrentUser, RunKeyPath(RunKey::Run), "Disabled", "C:\\d.exe");
    writeStore("currRun.ini", {"Disabled<>\"C:\\d.exe\"<>", "Other<>\"C:\\o.exe\"<>"});
    prefix.writeFile(startupFolder(false) + "\\Link.lnk", SerializeShellLink(linkTo("C:\\a.exe")));
    // Node 0 lists key rows, store rows and shortcuts together.
    tool().tvSUClick(0);

    tool().lvSU().setSelectedRow(rowOf("Active"));
    // The next question is answered Cancel, so nothing is removed.
    host.answerMessage(MessageAnswer::Cancel);
    tool().deleteBtnClick();
    EXPECT_TRUE(value(RegRoot::CurrentUser, RunKeyPath(RunKey::Run), "Active"));
    ASSERT_EQ(host.messages().size(), 1u);
    EXPECT_EQ(host.messages()[0].text, "Delete entry?");
    EXPECT_EQ(host.messages()[0].caption, "Confirm");
    EXPECT_EQ(host.messages()[0].buttons, MessageButtons::OkCancel);

    host.answerMessage(MessageAnswer::Ok);
    tool().deleteBtnClick();
    EXPECT_FALSE(value(RegRoot::CurrentUser, RunKeyPath(RunKey::Run), "Active"));

    // The disabled row: only its store line goes; the key's value of that name stays.
    size_t disabledRow = 0;
    // Disabled is listed twice, as an active key row and as an unticked store row; the loop picks
    // the unticked one.
    for (size_t row = 0; row < tool().lvSU().rowCount(); ++row)
        if (tool().lvSU().cell(row, 0) == "Disabled" && !tool().lvSU().checked(row))
            disabledRow = row;
    tool().lvSU().setSelectedRow(disabledRow);
    host.answerMessage(MessageAnswer::Ok);
    tool().deleteBtnClick();
    EXPECT_EQ(storeLines("currRun.ini"), Names{"Other<>\"C:\\o.exe\"<>"});
    EXPECT_TRUE(value(RegRoot::CurrentUser, RunKeyPath(RunKey::Run), "Disabled"));

    tool().lvSU().setSelectedRow(rowOf("Link"));
    host.answerMessage(MessageAnswer::Ok);
    tool().deleteBtnClick();
    EXPECT_FALSE(env().fileSystem().FileExists(startupFolder(false) + "\\Link.lnk"));
    // Deleted for good, not sent to the Recycle Bin.
    const auto trashFiles = prefix.homeTrash() / "files";
    EXPECT_TRUE(!std::filesystem::exists(trashFiles) || std::filesystem::is_empty(trashFiles));
}

TEST_F(StartupTest, AddNewEntryRefreshesEvenWhenCancelled)
{
    int opened = 0;
    // The dialog is replaced by a callback that adds a value as a user would. The panel lists anew
    // after it returns, whatever happened inside it.
    tool().setAddEntryDialog([&] {
        ++opened;
        setText(RegRoot::CurrentUser, RunKeyPath(RunKey::RunOnce), "Added", "C:\\x.exe");
    });
    tool().tvSUClick(13);
    EXPECT_TRUE(names().empty());
    tool().newBtnClick();
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(names(), Names{"Added"});
}

TEST_F(StartupTest, RowsTakeTheIconsOfTheirPrograms)
{
    // BuildProgramWithIcons makes a program that carries one icon; plain.exe carries none.
    prefix.writeFile("C:\\icon.exe", test::BuildProgramWithIcons({{16, std::string(40, 'i')}}));
    prefix.writeFile("C:\\plain.exe", "MZ");
    setText(RegRoot::CurrentUser, RunKeyPath(RunKey::Run), "A", "C:\\icon.exe /x");
    setText(RegRoot::CurrentUser, RunKeyPath(RunKey::Run), "B", "C:\\plain.exe");
    setText(RegRoot::CurrentUser, RunKeyPath(RunKey::Run), "C", "\"C:\\icon.exe\"");
    tool().tvSUClick(12);
    // Image 0 is the default. A and C name the same program, yet each gets an image of its own,
    // and B falls back to 0. A's listed path ends in a blank and still finds the program.
    ASSERT_EQ(tool().suIL().size(), 3u);
    EXPECT_EQ(tool().suIL()[0], "");
    EXPECT_EQ(tool().lvSU().icon(rowOf("A")), 1);
    EXPECT_EQ(tool().lvSU().icon(rowOf("B")), 0);
    EXPECT_EQ(tool().lvSU().icon(rowOf("C")), 2);
    // A new fill starts from the default image alone.
    tool().tvSUClick(13);
    EXPECT_EQ(tool().suIL().size(), 1u);
}

TEST_F(StartupTest, RunSelectedStartsPathAndParameters)
{
    test::FakeWine wine(prefix.root());
    // A fake wine installed under the prefix root records the environment and arguments it gets;
    // waitForLog returns them.
    wine.install();
    prefix.writeFile("C:\\Program Files\\Upd\\upd.exe", "MZ");
    setText(RegRoot::CurrentUser, RunKeyPath(RunKey::Run), "Upd", "\"C:\\Program Files\\Upd\\upd.exe\" -min");
    tool().tvSUClick(12);
    tool().lvSU().setSelectedRow(0);
    tool().runBtnClick();
    // Path and parameters reach wine as separate arguments, with WINEPREFIX set to the prefix
    // folder.
    const Names expected = {"WINEPREFIX=" + prefix.prefixFolder().string(), "ARG=C:\\Program Files\\Upd\\upd.exe",
                            "ARG=-min"};
    EXPECT_EQ(wine.waitForLog(), expected);
    EXPECT_EQ(names(), Names{"Upd"});
}

TEST_F(StartupTest, RunSelectedWithoutWineSaysSo)
{
    test::FakeWine wine(prefix.root());
    // With wine not found, the status panel's Details text must say so.
    wine.hideWine();
    prefix.writeFile("C:\\upd.exe", "MZ");
    setText(RegRoot::CurrentUser, RunKeyPath(RunKey::Run), "Upd", "C:\\upd.exe");
    tool().tvSUClick(12);
    tool().lvSU().setSelectedRow(0);
    tool().runBtnClick();
    EXPECT_NE(host.statusText(StatusPanel::Details).find("needs Wine"), std::string::npos);
}

} // namespace
} // namespace tw
