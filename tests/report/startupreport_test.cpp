/*
 * Runs the startup, uninstall and shortcut-contents reports in-process over a temporary prefix
 * loaded with fixture registry hives. Each test compares the tab-separated output lines, the error
 * lines and the exit code. run takes the report function to call and builds a fresh MainState and
 * host each time, so runs within one test share only the prefix and its registry. Bad arguments
 * end with 2, and a file that does not read ends with 1.
 */
#include "report/startupreport.h"

#include <cstdio>
#include <cstdlib>

#include <gtest/gtest.h>

#include "common/base/text.h"
#include "common/machine/environment.h"
#include "common/registry/registry.h"
#include "common/shell/shelllink.h"
#include "common/tool/mainstate.h"
#include "report/headlesshost.h"
#include "report/reportcontext.h"
#include "startup/startupentry.h"
#include "support/hostfiles.h"
#include "support/tempprefix.h"

namespace tw {
namespace {

using Lines = std::vector<std::string>;

// A report run over the Wine fixture prefix: its output and error lines and exit code.
class StartupReport : public ::testing::Test {
protected:
    StartupReport()
    {
        // The fixture hives supply the two Run entries and the empty uninstall list that the tests
        // below expect.
        prefix.useFixtureHives();
        prefix.makeFolder("C:\\Program Files\\Tidewick");
    }

    int run(int (*tool)(ReportContext&), Lines args)
    {
        MainState state(prefix.env().fileSystem());
        state.ProgramFolder = "C:\\Program Files\\Tidewick";
        HeadlessHost host;
        char* outText = nullptr;
        size_t outSize = 0;
        char* errText = nullptr;
        size_t errSize = 0;
        // The memstream pointers are valid only after fclose, so output and errors are split from
        // them after both streams are closed.
        FILE* out = ::open_memstream(&outText, &outSize);
        FILE* err = ::open_memstream(&errText, &errSize);
        ReportContext context{prefix.env(), host, state, std::move(args), out, err};
        const int code = tool(context);
        std::fclose(out);
        std::fclose(err);
        // Copies exactly outSize bytes instead of stopping at the first NUL.
        output = splitLines(std::string(outText, outSize));
        errors = splitLines(std::string(errText, errSize));
        std::free(outText);
        std::free(errText);
        return code;
    }

    test::TempPrefix prefix;
    Lines output;
    Lines errors;
};

TEST_F(StartupReport, FirstDisplayOverTheWinePrefix)
{
    ASSERT_EQ(run(RunStartupReport, {}), 0) << (errors.empty() ? "" : errors[0]);
    // The rows come in order: the HKLM RunServices entry, then the HKCU Run entry. Both are
    // checked (1), and both come from a key.
    EXPECT_EQ(output, (Lines{
                          "checked\tName\tPath\tParameters\tSection\tfrom\tkeyOrStartup",
                          "1\twinemenubuilder\tC:\\windows\\system32\\winemenubuilder.exe \t-a -r\tHKLM\t"
                              + std::string(RunKeyPath(RunKey::RunServices)) + "\tkey",
                          "1\tUpdater\tC:\\Program Files\\Upd\\upd.exe\t-min\tHKCU\t"
                              + std::string(RunKeyPath(RunKey::Run)) + "\tkey",
                      }));
    // The row count goes to the error stream as its first line.
    EXPECT_EQ(errors.at(0), "rows: 2");
}

TEST_F(StartupReport, NodeArgumentAndBadArguments)
{
    // One numeric argument narrows the list: "12" leaves only the HKCU Updater row. "16", a
    // non-number and two arguments are each refused with 2.
    ASSERT_EQ(run(RunStartupReport, {"12"}), 0);
    ASSERT_EQ(output.size(), 2u);
    EXPECT_EQ(output[1].substr(0, 10), "1\tUpdater\t");
    EXPECT_EQ(run(RunStartupReport, {"16"}), 2);
    EXPECT_EQ(run(RunStartupReport, {"x"}), 2);
    EXPECT_EQ(run(RunStartupReport, {"1", "2"}), 2);
}

TEST_F(StartupReport, UninstallListOverTheWinePrefixAndAPerUserEntry)
{
    ASSERT_EQ(run(RunUninstallReport, {}), 0);
    EXPECT_EQ(output, (Lines{"checked\tSoftware\tUninstall location\tDisplayIcon\tDisplayVersion\tInstallDate\t"
                             "Publisher\tSize\tKey"}));
    // The key is created after the first run, so only the second run sees it. The columns the key
    // does not set come out empty, and the Key column holds its last part, Mine.
    RegKey key = *prefix.env().registry().createKey(RegRoot::CurrentUser,
                                                    "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Mine");
    key.writeString("DisplayName", "Mine");
    key.writeString("UninstallString", "C:\\mine\\unins.exe");
    ASSERT_EQ(run(RunUninstallReport, {}), 0);
    ASSERT_EQ(output.size(), 2u);
    EXPECT_EQ(output[1], "0\tMine\tC:\\mine\\unins.exe\t\t\t\t\t\tMine");
}

TEST_F(StartupReport, ShortcutContents)
{
    ShellLink link;
    link.target = "C:\\a b\\x.exe";
    link.arguments = "-q";
    link.description = "X";
    prefix.writeFile("C:\\x.lnk", SerializeShellLink(link));
    // A file that is no shortcut makes the exit code 1, while the good file still gets its row.
    prefix.writeFile("C:\\bad.lnk", "nonsense");
    EXPECT_EQ(run(RunLnkReport, {"C:\\x.lnk", "C:\\bad.lnk"}), 1);
    EXPECT_EQ(output, (Lines{"file\ttarget\targuments\tworking folder\tdescription\tshow command\ticon location",
                             "C:\\x.lnk\tC:\\a b\\x.exe\t-q\t\tX\t1\t"}));
    EXPECT_EQ(errors.size(), 2u);
    // Without any files, the report refuses with 2.
    EXPECT_EQ(run(RunLnkReport, {}), 2);
}

} // namespace
} // namespace tw
