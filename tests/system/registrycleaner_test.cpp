/*
 * Drives the registry cleaner tool against a temporary prefix and a scripted host. It checks which
 * keys and values a search reports, how buttons, status and navigation follow a search or a stop,
 * and what a delete backs up and removes. The fixture wires one TempPrefix, FakeHost and MainState
 * into a RegistryCleaner. search() starts the scan with sBitBtn22Click, waits for the worker
 * thread and then drains what the worker posted to the host, so rows, status and buttons are read
 * only after that drain. One test runs TCleanThread directly on the test thread so that it can
 * stop the scan from inside its own callback.
 */
#include "system/registrycleaner.h"

#include <set>
#include <thread>

#include <gtest/gtest.h>

#include "common/fs/filesystem.h"
#include "common/registry/regfile.h"
#include "common/registry/registry.h"
#include "common/tool/mainstate.h"
#include "config/checksettings.h"
#include "support/fakehost.h"
#include "support/hostfiles.h"
#include "support/tempprefix.h"

namespace tw {
namespace {

namespace fs = std::filesystem;

// Builds the bytes a reg-file backup holds for a type 1 string value. Each char, not each code
// point, is widened to one 16-bit unit written low byte first, and a two-byte zero ends the data,
// so "AB" gives 41 00 42 00 00 00.
std::vector<uint8_t> utf16(std::string_view text)
{
    std::vector<uint8_t> data;
    for (const char16_t unit : std::u16string(text.begin(), text.end())) {
        data.push_back(static_cast<uint8_t>(unit & 0xff));
        data.push_back(static_cast<uint8_t>(unit >> 8));
    }
    data.push_back(0);
    data.push_back(0);
    return data;
}

class RegistryCleanerTest : public ::testing::Test {
protected:
    // Members are built in declaration order, so the prefix exists before state reads its file
    // system and before the constructor body builds the tool.
    test::TempPrefix prefix;
    test::FakeHost host;
    MainState state{prefix.env().fileSystem()};
    std::unique_ptr<RegistryCleaner> tool;

    RegistryCleanerTest()
    {
        state.ProgramFolder = "C:\\Program Files\\Tidewick";
        prefix.makeFolder(state.ProgramFolder);
        // The tool is made only after the program folder is set and created, so it is built
        // against a folder that already exists.
        tool = std::make_unique<RegistryCleaner>(prefix.env(), host, state);
    }

    Registry& registry() { return prefix.env().registry(); }
    void value(RegRoot root, std::string_view key, std::string_view name, std::string_view text)
    {
        auto k = registry().createKey(root, key);
        ASSERT_TRUE(k);
        // An empty name writes the key's default value, which the expected rows list with an empty
        // last column.
        k->writeString(name, text);
    }
    void search()
    {
        // sBitBtn22Click starts the scan on a worker and joinWorker waits for it. drainPosted then
        // runs the updates the worker posted for the window.
        tool->sBitBtn22Click();
        tool->joinWorker();
        host.drainPosted();
        ASSERT_FALSE(tool->searching());
    }
    // The rows as "Error type|Value|Parameter|Key|value name", checked ones only.
    std::set<std::string> rows()
    {
        // Each row becomes its first five cells joined by "|". They are collected in a set, so
        // tests compare findings without regard to row order.
        std::set<std::string> out;
        const CheckList& list = tool->sListView1();
        for (size_t row = 0; row < list.rowCount(); ++row) {
            std::string line;
            for (size_t c = 0; c < 5; ++c)
                line += std::string(c ? "|" : "") + std::string(list.cell(row, c));
            out.insert(line);
        }
        return out;
    }
    std::string link(std::string_view text, std::string_view root, std::string_view key, std::string_view name)
    {
        // Builds the expected row of an "Invalid link to file" finding in the same five-cell form
        // that rows() produces.
        return "Invalid link to file|" + std::string(text) + "|" + std::string(root) + "|" + std::string(key) + "|"
            + std::string(name);
    }
};

TEST_F(RegistryCleanerTest, FindsEmptyExtensionKeysAndDeadFileLinksOnly)
{
    // Only .abc should be reported. .def has a default value, .ghi has a subkey, nodot has no
    // leading dot and .nested is not directly under the root.
    ASSERT_TRUE(registry().createKey(RegRoot::ClassesRoot, ".abc"));
    value(RegRoot::ClassesRoot, ".def", "", "deffile");
    ASSERT_TRUE(registry().createKey(RegRoot::ClassesRoot, ".ghi\\ShellNew"));
    ASSERT_TRUE(registry().createKey(RegRoot::ClassesRoot, "nodot"));
    ASSERT_TRUE(registry().createKey(RegRoot::ClassesRoot, "Outer\\.nested"));

    prefix.writeFile("C:\\Tools\\app.exe", "x");
    prefix.makeFolder("C:\\Some.Folder");
    const std::string key = "Software\\Test";
    // Of these, only dead, deadswitch, icon and dot are expected as findings. switch and filecase
    // name the existing app.exe, and folder and foldercase name an existing folder, so existence
    // is matched without regard to case and folders count. quote, noext, two, pipe, equals and
    // star are texts NormalizeValuePath rejects, and floppy, absent and lower are not reported
    // either.
    const std::vector<std::pair<std::string, std::string>> values = {
        {"dead", "C:\\missing\\app.exe"},
        {"switch", "C:\\Tools\\app.exe /s"},
        {"deadswitch", "C:\\missing\\app.exe /s"},
        {"icon", "C:\\Lib\\icons.dll,3"},
        {"quote", "\"C:\\missing\\x.exe\""},
        {"floppy", "A:\\missing.exe"},
        {"absent", "Q:\\missing.exe"},
        {"noext", "C:\\Tools\\readme"},
        {"folder", "C:\\Some.Folder"},
        {"foldercase", "C:\\SOME.FOLDER"},
        {"filecase", "c:\\tools\\APP.EXE"},
        {"two", "C:\\missing\\a.exe C:\\missing\\b.exe"},
        {"pipe", "C:\\missing\\x|y.exe"},
        {"equals", "C:\\missing\\x=y.exe"},
        {"star", "C:\\missing\\x*.exe"},
        {"dot", "C:\\missing\\file."},
        {"lower", "a:\\x.exe"},
    };
    for (const auto& [name, text] : values)
        value(RegRoot::CurrentUser, key, name, text);
    auto expand = registry().openKeyForWrite(RegRoot::CurrentUser, key);
    // A dead path stored as an expandable string yields no row, as the expected set shows.
    expand->writeExpandString("expand", "C:\\missing\\app.exe");
    // A key four levels deep under HKLM checks that the walk descends into subkeys and reports an
    // unnamed default value.
    value(RegRoot::LocalMachine, "Software\\Vendor\\Deep\\Deeper", "", "C:\\gone\\tool.exe");

    search();
    // Keys are reported with a leading backslash and with the Software part in capitals.
    EXPECT_EQ(rows(), (std::set<std::string>{
        "Invalid extension|.abc|HKCR|\\.abc|",
        link("C:\\missing\\app.exe", "HKCU", "\\SOFTWARE\\Test", "dead"),
        link("C:\\missing\\app.exe /s", "HKCU", "\\SOFTWARE\\Test", "deadswitch"),
        link("C:\\Lib\\icons.dll,3", "HKCU", "\\SOFTWARE\\Test", "icon"),
        link("C:\\missing\\file.", "HKCU", "\\SOFTWARE\\Test", "dot"),
        link("C:\\gone\\tool.exe", "HKLM", "\\SOFTWARE\\Vendor\\Deep\\Deeper", ""),
    }));
    // Every finding starts checked, so a delete right after a search would remove all of them.
    for (size_t row = 0; row < tool->sListView1().rowCount(); ++row)
        EXPECT_TRUE(tool->sListView1().checked(row));
    // The count in the status text is the number of findings, six here.
    EXPECT_EQ(host.statusText(StatusPanel::Details), "Searching complete! Founded 6 trash keys.");
    // After a search with findings, sBitBtn23 (the delete used below) is enabled, sBitBtn22
    // (start) is enabled again and sBitBtn24 (stop) is disabled.
    EXPECT_TRUE(tool->controls().sBitBtn23);
    EXPECT_TRUE(tool->controls().sBitBtn22);
    EXPECT_FALSE(tool->controls().sBitBtn24);
    EXPECT_FALSE(host.animationActive());
    EXPECT_TRUE(host.navigationEnabled());
    // Navigation is switched off while the search runs and back on at its end, giving the history
    // false then true.
    EXPECT_EQ(host.navigationHistory(), (std::vector<bool>{false, true}));
}

TEST_F(RegistryCleanerTest, ASearchFindingNothingLeavesDeleteAsItWas)
{
    // With nothing found, sBitBtn23 stays disabled, as it is at the start.
    search();
    EXPECT_EQ(host.statusText(StatusPanel::Details), "Searching complete! Founded 0 trash keys.");
    EXPECT_FALSE(tool->controls().sBitBtn23);

    ASSERT_TRUE(registry().createKey(RegRoot::ClassesRoot, ".abc"));
    search();
    EXPECT_TRUE(tool->controls().sBitBtn23);
    // Removing the key means the third search finds nothing.
    registry().deleteKey(RegRoot::ClassesRoot, ".abc");
    search();
    EXPECT_EQ(tool->sListView1().rowCount(), 0u);
    // An earlier search found rows and no removal followed.
    EXPECT_TRUE(tool->controls().sBitBtn23);
}

TEST_F(RegistryCleanerTest, StopEndsTheSearchWithItsNormalEnd)
{
    value(RegRoot::CurrentUser, "Software\\Test", "dead", "C:\\missing\\app.exe");
    // While the worker runs, stop is enabled and start is disabled.
    tool->sBitBtn22Click();
    EXPECT_TRUE(tool->controls().sBitBtn24);
    EXPECT_FALSE(tool->controls().sBitBtn22);
    // The test expects the stop to end the run before any row is posted. That end looks like a
    // finished search: the same status text with a count of 0 and the same button states.
    tool->sBitBtn24Click();
    tool->joinWorker();
    host.drainPosted();
    EXPECT_EQ(tool->sListView1().rowCount(), 0u);
    EXPECT_EQ(host.statusText(StatusPanel::Details), "Searching complete! Founded 0 trash keys.");
    EXPECT_TRUE(tool->controls().sBitBtn22);
    EXPECT_FALSE(tool->controls().sBitBtn24);
}

TEST_F(RegistryCleanerTest, StopDuringTheLocalMachinePassSkipsTheCurrentUser)
{
    value(RegRoot::LocalMachine, "Software\\A", "x", "C:\\missing\\a.exe");
    value(RegRoot::LocalMachine, "Software\\B", "x", "C:\\missing\\b.exe");
    value(RegRoot::CurrentUser, "Software\\C", "x", "C:\\missing\\c.exe");
    std::vector<RegistryFinding> found;
    std::vector<std::string> statuses;
    bool ended = false;
    // The finding callback needs the worker's address to clear Running, so the pointer is filled
    // in once the worker exists.
    TCleanThread* self = nullptr;
    TCleanThread worker(prefix.env(), {
        [&](RegistryFinding finding) {
            found.push_back(finding);
            // Clearing Running at the first HKLM finding must stop the walk before Software\\B and
            // skip the HKCU value, yet the end callback still runs.
            if (finding.parameter == "HKLM")
                self->Running = 0;
        },
        [&](std::string text) { statuses.push_back(text); },
        [&] { ended = true; }});
    self = &worker;
    worker.ScanClassesRoot = 1;
    worker.ScanSoftware = 1;
    // RunHere runs the scan on the calling thread, so every callback fires on the test thread.
    worker.RunHere();
    ASSERT_EQ(found.size(), 1u);
    // Software\\A is the only finding, so it is walked before Software\\B.
    EXPECT_EQ(found[0].key, "\\SOFTWARE\\A");
    EXPECT_TRUE(ended);
    EXPECT_EQ(worker.Running.load(), 0);
}

TEST_F(RegistryCleanerTest, DeleteBacksUpThenRemovesTheCheckedFindings)
{
    ASSERT_TRUE(registry().createKey(RegRoot::ClassesRoot, ".abc"));
    value(RegRoot::CurrentUser, "Software\\Test", "dead", "C:\\missing\\app.exe");
    value(RegRoot::CurrentUser, "Software\\Test", "keep", "C:\\missing\\keep.exe");
    value(RegRoot::LocalMachine, "Software\\Vendor", "", "C:\\gone\\tool.exe");
    search();
    // The four findings are the empty .abc extension, the two HKCU values and the HKLM default
    // value.
    ASSERT_EQ(tool->sListView1().rowCount(), 4u);
    size_t kept = 0;
    for (size_t row = 0; row < 4; ++row)
        if (tool->sListView1().cell(row, 4) == "keep") {
            tool->sListView1().setChecked(row, false);
            kept = row;
        }
    (void)kept;
    int pauses = 0;
    // setRowPause installs a hook the delete calls. The expected count of 3 matches the three
    // checked rows.
    tool->setRowPause([&] { ++pauses; });
    tool->sBitBtn23Click();

    EXPECT_EQ(pauses, 3);
    EXPECT_TRUE(host.shownMessage("Cleaned!"));
    EXPECT_FALSE(tool->controls().sBitBtn23);
    // Removed rows leave the list, so only the unchecked keep row is left.
    ASSERT_EQ(tool->sListView1().rowCount(), 1u);
    EXPECT_EQ(tool->sListView1().cell(0, 4), "keep");
    // An extension finding removes its whole key, while a link finding removes only its value: the
    // HKLM key stays with its default value gone.
    EXPECT_FALSE(registry().keyExists(RegRoot::ClassesRoot, ".abc"));
    EXPECT_FALSE(registry().openKey(RegRoot::CurrentUser, "Software\\Test")->hasValue("dead"));
    EXPECT_TRUE(registry().openKey(RegRoot::CurrentUser, "Software\\Test")->hasValue("keep"));
    EXPECT_FALSE(registry().openKey(RegRoot::LocalMachine, "Software\\Vendor")->hasValue(""));
    EXPECT_TRUE(registry().keyExists(RegRoot::LocalMachine, "Software\\Vendor"));

    // The backup holds exactly what went.
    ASSERT_FALSE(tool->lastBackup().empty());
    // The backup file lies under the folder GetRemoveFolder gives for the program folder.
    EXPECT_TRUE(tool->lastBackup().starts_with(GetRemoveFolder(prefix.env(), state.ProgramFolder)));
    // The backup is parsed back from the host file and flattened into key paths plus
    // path|name|type|data strings. The set therefore shows both which keys were written and which
    // values they held.
    const auto backup = parseRegFile(test::readHostFile(prefix.host(tool->lastBackup())));
    ASSERT_TRUE(backup) << backup.error();
    std::set<std::string> saved;
    for (const RegFileKey& key : *backup) {
        saved.insert(key.path);
        for (const RegFileValue& v : key.values)
            saved.insert(key.path + "|" + v.name + "|" + std::to_string(v.type) + "|"
                + std::string(v.data.begin(), v.data.end()));
    }
    // Expected values are type 1 with UTF-16 data that includes the terminator, as utf16 builds
    // it.
    const auto entry = [](std::string path, std::string name, std::string_view text) {
        const std::vector<uint8_t> data = utf16(text);
        return path + "|" + name + "|1|" + std::string(data.begin(), data.end());
    };
    // The keep value is absent from the HKCU key, so only checked findings are saved. .abc appears
    // as a key with no values.
    EXPECT_EQ(saved, (std::set<std::string>{
        "HKEY_CLASSES_ROOT\\.abc",
        "HKEY_CURRENT_USER\\SOFTWARE\\Test",
        entry("HKEY_CURRENT_USER\\SOFTWARE\\Test", "dead", "C:\\missing\\app.exe"),
        "HKEY_LOCAL_MACHINE\\SOFTWARE\\Vendor",
        entry("HKEY_LOCAL_MACHINE\\SOFTWARE\\Vendor", "", "C:\\gone\\tool.exe"),
    }));
}

TEST_F(RegistryCleanerTest, DeleteWithNothingCheckedChangesNothing)
{
    value(RegRoot::CurrentUser, "Software\\Test", "dead", "C:\\missing\\app.exe");
    search();
    // sBitBtn26Click leaves no row checked, so the delete has nothing to remove.
    tool->sBitBtn26Click();
    // user.reg holds the prefix's HKCU keys, so comparing it before and after shows whether
    // anything was written.
    const std::string before = test::readHostFile(prefix.prefixFolder() / "user.reg");
    tool->sBitBtn23Click();
    EXPECT_EQ(test::readHostFile(prefix.prefixFolder() / "user.reg"), before);
    EXPECT_FALSE(tool->controls().sBitBtn23);
    // Even with nothing to remove, the delete reports Cleaned! and disables sBitBtn23, while the
    // unchecked row stays.
    EXPECT_TRUE(host.shownMessage("Cleaned!"));
    EXPECT_EQ(tool->sListView1().rowCount(), 1u);
}

TEST_F(RegistryCleanerTest, ABackupThatCannotBeWrittenStopsTheDelete)
{
    value(RegRoot::CurrentUser, "Software\\Test", "dead", "C:\\missing\\app.exe");
    // Sets Q:\\nowhere as the backup place in the removal settings. The test expects writing a
    // backup there to fail.
    SaveRemovalSettings(prefix.env(), state.ProgramFolder, 1, "Q:\\nowhere", false);
    search();
    const std::string before = test::readHostFile(prefix.prefixFolder() / "user.reg");
    // A failed backup must stop the delete before any removal. user.reg stays unchanged, exactly
    // one error box says nothing was deleted, and both the row and sBitBtn23 stay.
    tool->sBitBtn23Click();
    EXPECT_EQ(test::readHostFile(prefix.prefixFolder() / "user.reg"), before);
    ASSERT_EQ(host.messages().size(), 1u);
    EXPECT_EQ(host.messages()[0].kind, MessageKind::Error);
    EXPECT_NE(host.messages()[0].text.find("Nothing was deleted"), std::string::npos);
    EXPECT_EQ(tool->sListView1().rowCount(), 1u);
    EXPECT_TRUE(tool->controls().sBitBtn23);
}

TEST_F(RegistryCleanerTest, TheScanReadsWhileTheWindowThreadWrites)
{
    // Fifty keys each hold one dead link, so a complete scan yields exactly 50 rows.
    for (int i = 0; i < 50; ++i)
        value(RegRoot::CurrentUser, "Software\\Many\\K" + std::to_string(i), "v", "C:\\missing\\x.exe");
    tool->sBitBtn22Click();
    // The settings dialog stays usable: the window thread writes meanwhile.
    for (int i = 0; i < 50; ++i) {
        auto key = registry().createKey(RegRoot::CurrentUser, "Software\\Brindlewharf\\W" + std::to_string(i % 5));
        ASSERT_TRUE(key);
        key->writeString("n", std::to_string(i));
        // Besides the unrelated writes, each scanned key gains a value named w while the worker
        // may be reading it. The count stays 50, so these writes neither add findings nor lose
        // any.
        registry().openKeyForWrite(RegRoot::CurrentUser, "Software\\Many\\K" + std::to_string(i))->writeString("w", "1");
    }
    tool->joinWorker();
    host.drainPosted();
    EXPECT_EQ(tool->sListView1().rowCount(), 50u);
}

TEST_F(RegistryCleanerTest, LinkKeysAreNotWalked)
{
    const fs::path userReg = prefix.prefixFolder() / "user.reg";
    std::string text = test::readHostFile(userReg);
    // Appends to the prefix's user.reg text a key marked #link with a SymbolicLinkValue, and a
    // child key that holds a dead link.
    text += "\n[Software\\\\Linked] 1700000000\n#link\n\"SymbolicLinkValue\"=hex(6):5c,00\n"
            "\n[Software\\\\Linked\\\\Below] 1700000000\n\"x\"=\"C:\\\\missing\\\\x.exe\"\n";
    test::writeHostFile(userReg, text);
    // reopen reloads the prefix from its files, and the tool is rebuilt over the reloaded
    // environment.
    prefix.reopen();
    tool = std::make_unique<RegistryCleaner>(prefix.env(), host, state);
    ASSERT_TRUE(registry().openKey(RegRoot::CurrentUser, "Software\\Linked")->isLink());
    search();
    // The child's dead link is not reported, so the walk does not descend into a link key.
    EXPECT_EQ(tool->sListView1().rowCount(), 0u);
}

} // namespace
} // namespace tw
