/*
 * Runs the broken-shortcut report in-process over a temporary prefix with drives C: and D:. Each
 * test writes .lnk files whose targets do not exist, then checks the rows, the row count on the
 * error stream and the exit code. Output and errors go to temporary files that contents reads back
 * from the start. Folders given as arguments are searched themselves, and with no argument the
 * desktop is searched instead.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "common/shell/shell.h"
#include "common/shell/shelllink.h"
#include "common/tool/drivelist.h"
#include "common/tool/mainstate.h"
#include "report/headlesshost.h"
#include "report/reportcontext.h"
#include "report/shortcutsreport.h"
#include "support/tempprefix.h"

namespace tw::test {
namespace {

// The text written to a temporary stream.
std::string contents(FILE* stream)
{
    std::string text;
    // Rewinds first, so the text is read from the start even after the report has written to the
    // stream; each call reads it whole again.
    std::rewind(stream);
    char buffer[4096];
    size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, stream)) > 0)
        text.append(buffer, got);
    return text;
}

class ShortcutsReportTest : public ::testing::Test {
protected:
    ShortcutsReportTest() : state(prefix.env().fileSystem())
    {
        prefix.makeFolder("C:\\Program Files\\Tidewick");
        state.ProgramFolder = "C:\\Program Files\\Tidewick";
        prefix.addDrive('D');
        // Built after addDrive, so the drive list includes D:.
        BuildDriveList(prefix.env().fileSystem(), state.drives);
        out = std::tmpfile();
        err = std::tmpfile();
    }
    ~ShortcutsReportTest() override
    {
        std::fclose(out);
        std::fclose(err);
    }

    void shortcut(const std::string& folder, const std::string& name, const std::string& target)
    {
        prefix.makeFolder(folder);
        ShellLink link;
        link.target = target;
        // A failed ASSERT_TRUE returns only from this helper, and the test goes on without the
        // shortcut.
        ASSERT_TRUE(WriteShellLink(prefix.env().fileSystem(), folder + "\\" + name, link));
    }

    int run(std::vector<std::string> args)
    {
        ReportContext context {prefix.env(), host, state, std::move(args), out, err};
        return RunShortcutsReport(context);
    }

    TempPrefix prefix;
    HeadlessHost host;
    MainState state;
    FILE* out = nullptr;
    FILE* err = nullptr;
};

TEST_F(ShortcutsReportTest, GivenPathsListTheirBrokenShortcuts)
{
    shortcut("D:\\links", "old.lnk", "D:\\gone\\old.exe");
    shortcut("D:\\links", "page.lnk", "D:\\gone\\page.html");
    // Both targets are missing, yet only old.lnk, with its .exe target, is expected as a row.
    ASSERT_EQ(run({"D:\\links"}), 0);
    EXPECT_EQ(contents(out), "checked\tShortcut\tShortcut location\tFile\tLink\n"
                             "0\told.lnk\tD:\\gone\\old.exe\tfile not exist\tD:\\links\\old.lnk\n");
    EXPECT_NE(contents(err).find("rows: 1\n"), std::string::npos);
}

TEST_F(ShortcutsReportTest, WithoutPathsTheDesktopIsSearched)
{
    // The desktop's path comes from the prefix's shell, so the expected Link column follows
    // wherever the desktop lies.
    const std::string desktop = prefix.env().shell().SpecialFolderPath(Csidl::Desktop);
    shortcut(desktop, "desk.lnk", "C:\\gone\\tool.exe");
    shortcut("D:\\elsewhere", "other.lnk", "C:\\gone\\tool.exe");
    ASSERT_EQ(run({}), 0);
    const std::string text = contents(out);
    EXPECT_NE(text.find("\t" + desktop + "\\desk.lnk\n"), std::string::npos) << text;
    EXPECT_EQ(text.find("other.lnk"), std::string::npos) << text;
}

TEST_F(ShortcutsReportTest, MissingPathIsAnError)
{
    // A host path that is not in the prefix makes the report exit with 1 and write something to
    // err.
    EXPECT_EQ(run({"/no/such/folder/anywhere"}), 1);
    EXPECT_FALSE(contents(err).empty());
}

} // namespace
} // namespace tw::test
