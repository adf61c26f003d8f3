/*
 * Checks the round trip of a registry start-up entry through its store file. Unticking a row's box
 * disables the entry: the value leaves its key and one line goes into the store file chosen by
 * hive, key and view. Ticking the box again writes the value back and drops the line. The
 * parameterised test crosses every value form with every source key; the single tests cover lines
 * without a kept value, the exact file format, a second disable of the same entry, hives that
 * refuse changes, names the line cannot hold and malformed lines.
 */
#include <gtest/gtest.h>

#include "support/rowname.h"

#include "common/base/text.h"
#include "startup/startupentry.h"
#include "startupfixture.h"
#include "support/hostfiles.h"

namespace tw {
namespace {

using test::StartupTest;
using Names = std::vector<std::string>;

// Path and parameters are the columns as the list splits them, and the split can lose the original
// text (DashInAFolder turns C:\my-tools\sync.exe into C:\my and -tools\sync.exe). Enabling must
// still restore the exact value.
struct RoundTripCase {
    const char* label;
    const char* text;
    uint32_t type;
    const char* path;       // as listed
    const char* parameters; // as listed
};

const RoundTripCase roundTripCases[] = {
    {"QuotedWithParameters", "\"C:\\Program Files\\Upd\\upd.exe\" -min", RegType::Sz, "C:\\Program Files\\Upd\\upd.exe",
     "-min"},
    {"UnquotedWithSlash", "C:\\tools\\x.exe /s", RegType::Sz, "C:\\tools\\x.exe ", "/s"},
    {"DashInAFolder", "C:\\my-tools\\sync.exe", RegType::Sz, "C:\\my", "-tools\\sync.exe"},
    {"NoSeparator", "C:\\windows\\notepad.exe", RegType::Sz, "C:\\windows\\notepad.exe", ""},
    {"EmptyText", "", RegType::Sz, "", ""},
    {"Expandable", "%ProgramFiles%\\App\\app.exe -hidden", RegType::ExpandSz, "%ProgramFiles%\\App\\app.exe ",
     "-hidden"},
};

// Each key a row can come from: the user's Run, the machine's Run, the 32-bit
// view's Run and the user's RunServicesOnce (which has a store file of its own).
struct KeyCase {
    const char* label;
    RegRoot root;
    Hive hive;
    RunKey key;
    // twin picks the 32-bit view's key path and store file; node is the tree node that lists this
    // key.
    bool twin;
    int node;
};

// Node 12 lists the user's Run, 7 the machine's RunOnce, 6 the machine's Run in both views, and 11
// all the user's keys, RunServicesOnce included.
const KeyCase keyCases[] = {
    {"UserRun", RegRoot::CurrentUser, Hive::User, RunKey::Run, false, 12},
    {"MachineRunOnce", RegRoot::LocalMachine, Hive::Machine, RunKey::RunOnce, false, 7},
    {"MachineRun32", RegRoot::LocalMachine, Hive::Machine, RunKey::Run, true, 6},
    {"UserRunServicesOnce", RegRoot::CurrentUser, Hive::User, RunKey::RunServicesOnce, false, 11},
};

class DisableEnable : public StartupTest,
                      public ::testing::WithParamInterface<std::tuple<RoundTripCase, KeyCase>> {};

TEST_P(DisableEnable, GivesBackTheSameValue)
{
    const auto& [form, where] = GetParam();
    const std::string keyPath(where.twin ? RunKeyTwinPath(where.key) : RunKeyPath(where.key));
    const std::string storeName = StoreFileName(where.hive, where.key, where.twin);
    setText(where.root, keyPath, "Entry", form.text, form.type);
    // The raw value is kept so that type and bytes can be compared after the round trip, not only
    // the text.
    const RegValue before = *value(where.root, keyPath, "Entry");

    tool().tvSUClick(where.node);
    const std::string section(where.hive == Hive::Machine ? "HKLM" : "HKCU");
    const std::string row = std::string("Entry|") + form.path + "|" + form.parameters + "|" + section + "|" + keyPath + "|key|";
    ASSERT_EQ(rows(), Names{row + "1"});

    clickCheckBox(0);
    EXPECT_FALSE(value(where.root, keyPath, "Entry")) << "the value left its key";
    EXPECT_EQ(storeLines(storeName).size(), 1u);
    EXPECT_EQ(rows(), Names{row + "0"}) << "the row stays as it was, unticked";

    // Refresh lists anew, so the disabled row here can only come from the store line.
    tool().refreshBtnClick();
    ASSERT_EQ(rows(), Names{row + "0"}) << "listed again from the store with the same fields";

    clickCheckBox(0);
    const std::optional<RegValue> after = value(where.root, keyPath, "Entry");
    ASSERT_TRUE(after);
    // Type and data match exactly: an ExpandSz value comes back as ExpandSz, and C:\tools\x.exe /s
    // comes back unquoted, not rebuilt from path and parameters.
    EXPECT_EQ(after->type, before.type);
    EXPECT_EQ(after->data, before.data);
    EXPECT_TRUE(storeLines(storeName).empty());
    tool().refreshBtnClick();
    EXPECT_EQ(rows(), Names{row + "1"});
}

INSTANTIATE_TEST_SUITE_P(Forms, DisableEnable,
                         ::testing::Combine(::testing::ValuesIn(roundTripCases), ::testing::ValuesIn(keyCases)),
                         [](const auto& info) {
                             // The two labels joined, such as Expandable_MachineRun32, pass
                             // through IdentifierOf to form the test's name.
                             return test::IdentifierOf(std::string(std::get<0>(info.param).label) + "_" + std::get<1>(info.param).label);
                         });

// A line written by an older version carries no value: it comes back quoted.
TEST_F(StartupTest, OldStoreLineEnablesInTheQuotedForm)
{
    // Name, quoted path and parameters with no tail. With no kept value, the text is rebuilt as
    // the quoted path, a blank and the parameters, written as Sz, with the path's trailing blank
    // kept inside the quotes.
    writeStore("currRun.ini", {"Old<>\"C:\\tools\\x.exe \"<>/s"});
    tool().tvSUClick(12);
    ASSERT_EQ(rows(), Names{"Old|C:\\tools\\x.exe |/s|HKCU|" + std::string(RunKeyPath(RunKey::Run)) + "|key|0"});
    clickCheckBox(0);
    const std::optional<RegValue> restored = value(RegRoot::CurrentUser, RunKeyPath(RunKey::Run), "Old");
    ASSERT_TRUE(restored);
    EXPECT_EQ(restored->type, RegType::Sz);
    EXPECT_EQ(env().registry().openKey(RegRoot::CurrentUser, RunKeyPath(RunKey::Run))->readString("Old"),
              "\"C:\\tools\\x.exe \" /s");
    EXPECT_TRUE(storeLines("currRun.ini").empty());
}

TEST_F(StartupTest, StoreLinesKeepTheirFormat)
{
    setText(RegRoot::LocalMachine, RunKeyPath(RunKey::RunServices), "Svc", "C:\\svc.exe /service");
    tool().tvSUClick(9);
    clickCheckBox(0);
    // After the parameters, a tab, <>, a tab and the type number with the value text as it was in
    // the key.
    EXPECT_EQ(storeLines("allRunServices.ini"), Names{"Svc<>\"C:\\svc.exe \"<>/service\t<>\t1:C:\\svc.exe /service"});
    // The file is CR LF lines.
    EXPECT_EQ(test::readHostFile(prefix.host(storeFile("allRunServices.ini"))),
              "Svc<>\"C:\\svc.exe \"<>/service\t<>\t1:C:\\svc.exe /service\r\n");
}

TEST_F(StartupTest, TwiceDisabledIsOneLine)
{
    const std::string key(RunKeyPath(RunKey::Run));
    setText(RegRoot::CurrentUser, key, "Upd", "\"C:\\upd.exe\" -min");
    tool().tvSUClick(12);
    clickCheckBox(0);
    // The program puts itself back, the user disables it again.
    setText(RegRoot::CurrentUser, key, "Upd", "\"C:\\UPD.exe\" -MIN");
    tool().refreshBtnClick();
    // The active key row lists first and the store row second, so row 0 is the one disabled next.
    ASSERT_EQ(names(), (Names{"Upd", "Upd"}));
    clickCheckBox(0);
    // Still one line: the second disable takes the place of the first line instead of adding
    // another.
    EXPECT_EQ(storeLines("currRun.ini").size(), 1u);
    tool().refreshBtnClick();
    EXPECT_EQ(rows().size(), 1u);
    // Enabling gives back the value that was in the key last.
    clickCheckBox(0);
    EXPECT_EQ(env().registry().openKey(RegRoot::CurrentUser, key)->readString("Upd"), "\"C:\\UPD.exe\" -MIN");
}

TEST_F(StartupTest, RunServicesOfBothHivesListFromTheirStores)
{
    setText(RegRoot::LocalMachine, RunKeyPath(RunKey::RunServices), "M", "C:\\m.exe");
    setText(RegRoot::CurrentUser, RunKeyPath(RunKey::RunServices), "U", "C:\\u.exe");
    // Node 4 lists the whole registry, including both hives' RunServices.
    tool().tvSUClick(4);
    clickCheckBox(rowOf("M"));
    clickCheckBox(rowOf("U"));
    // Each hive has its own store: allRunServices.ini for the machine and currRunServices.ini for
    // the user.
    EXPECT_EQ(storeLines("allRunServices.ini").size(), 1u);
    EXPECT_EQ(storeLines("currRunServices.ini").size(), 1u);
    tool().refreshBtnClick();
    EXPECT_EQ(rows(), (Names{"M|C:\\m.exe||HKLM|" + std::string(RunKeyPath(RunKey::RunServices)) + "|key|0",
                             "U|C:\\u.exe||HKCU|" + std::string(RunKeyPath(RunKey::RunServices)) + "|key|0"}));
}

// A value that cannot be deleted (its hive refuses changes) is not reported as
// disabled: the store line is taken back and the check box shows it active.
TEST_F(StartupTest, DisableThatCannotDeleteTheValueLeavesNoLine)
{
    const std::string key(RunKeyPath(RunKey::Run));
    setText(RegRoot::LocalMachine, key, "Locked", "C:\\locked.exe -x");
    // A line the parser cannot read makes the machine hive read-only.
    const std::filesystem::path systemReg = prefix.prefixFolder() / "system.reg";
    // Appends a section with an unreadable dword; reopen and rebuild make both the registry and
    // the tool read the changed file.
    test::writeHostFile(systemReg, test::readHostFile(systemReg) + "\n[Software\\\\Broken] 1700000000\n\"Bad\"=dword:xyz\n");
    prefix.reopen();
    rebuild();
    ASSERT_FALSE(env().registry().readOnlyReason(RegRoot::LocalMachine).empty());

    tool().tvSUClick(6);
    ASSERT_EQ(names(), Names{"Locked"});
    clickCheckBox(0);
    // The box ticks back, the value stays and no line is left behind.
    EXPECT_TRUE(tool().lvSU().checked(0));
    EXPECT_TRUE(value(RegRoot::LocalMachine, key, "Locked"));
    EXPECT_TRUE(storeLines("allRun.ini").empty());
    tool().refreshBtnClick();
    EXPECT_EQ(names(), Names{"Locked"}) << "listed once, active";
}

// A Name with "<>" would be read back from its store line as another entry (and
// enabling it would write a value of another name): such an entry stays active.
TEST_F(StartupTest, EntryTheStoreCannotNameStaysActive)
{
    const std::string key(RunKeyPath(RunKey::Run));
    // A name holding the separator: StoreLineHolds refuses it, so the entry is not disabled.
    setText(RegRoot::CurrentUser, key, "a<>b", "\"C:\\ab.exe\" -x");
    tool().tvSUClick(12);
    ASSERT_EQ(names(), Names{"a<>b"});
    clickCheckBox(0);
    EXPECT_TRUE(tool().lvSU().checked(0));
    EXPECT_TRUE(value(RegRoot::CurrentUser, key, "a<>b"));
    EXPECT_TRUE(storeLines("currRun.ini").empty());
}

TEST_F(StartupTest, EnableIntoAHiveThatRefusesKeepsTheLine)
{
    writeStore("allRun.ini", {"Kept<>\"C:\\k.exe\"<>"});
    const std::filesystem::path systemReg = prefix.prefixFolder() / "system.reg";
    test::writeHostFile(systemReg, test::readHostFile(systemReg) + "\n[Software\\\\Broken] 1700000000\n\"Bad\"=dword:xyz\n");
    prefix.reopen();
    rebuild();
    tool().tvSUClick(6);
    ASSERT_EQ(names(), Names{"Kept"});
    clickCheckBox(0);
    // The enable fails, so the box stays off and the line is kept unchanged.
    EXPECT_FALSE(tool().lvSU().checked(0));
    EXPECT_EQ(storeLines("allRun.ini"), Names{"Kept<>\"C:\\k.exe\"<>"});
}

TEST_F(StartupTest, OddStoreLinesStillList)
{
    // A blank line, a line with no separator, a line with no second separator and a full line.
    writeStore("currRunOnce.ini", {"", "abcdef", "Name<>\"C:\\x", "N<>\"C:\\a\"<>p"});
    tool().tvSUClick(13);
    const std::string key(RunKeyPath(RunKey::RunOnce));
    // Three rows for four lines: the blank line gives none, abcdef lists with parameters def only,
    // and Name<>"C:\x lists with empty path and parameters.
    EXPECT_EQ(rows(), (Names{"||def|HKCU|" + key + "|key|0", "Name|||HKCU|" + key + "|key|0",
                             "N|C:\\a|p|HKCU|" + key + "|key|0"}));
}

} // namespace
} // namespace tw
