/*
 * Checks two parts of starting programs from the prefix. SplitWindowsCommandLine splits a command
 * line the way Windows programs do. ProgramStarter finds a program and starts it: through wine
 * with WINEPREFIX set, directly for a host program, or through xdg-open for a document. A FakeWine
 * on the prefix root records each run as a log of "NAME=value" lines, and its install and hideWine
 * calls decide whether wine can be found at all.
 */
#include "common/shell/startprogram.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "support/rowname.h"

#include "common/machine/environment.h"
#include "common/registry/registry.h"
#include "support/fakewine.h"
#include "support/hostfiles.h"
#include "support/tempprefix.h"

namespace tw {
namespace {

namespace fs = std::filesystem;
using Args = std::vector<std::string>;

struct SplitCase {
    const char* label;
    const char* line;
    Args expected;
};

const SplitCase splitCases[] = {
    {"Empty", "", {}},
    {"BlanksOnly", "   ", {}},
    {"ProgramOnly", "notepad.exe", {"notepad.exe"}},
    {"BlanksAndTabsSeparate", "a.exe  b\tc", {"a.exe", "b", "c"}},
    {"QuotedProgramWithBlanks", "\"C:\\Program Files\\a.exe\" -x", {"C:\\Program Files\\a.exe", "-x"}},
    {"ProgramKeepsItsBackslashes", "\"C:\\dir\\\\\" x", {"C:\\dir\\\\", "x"}},
    {"QuotedArgument", "a.exe \"b c\" d", {"a.exe", "b c", "d"}},
    {"QuoteInsideAWord", "a.exe x\"y z\"w", {"a.exe", "xy zw"}},
    {"EscapedQuote", "a.exe \\\"x\\\"", {"a.exe", "\"x\""}},
    {"EvenBackslashesBeforeQuote", "a.exe \"x\\\\\" y", {"a.exe", "x\\", "y"}},
    {"OddBackslashesBeforeQuote", "a.exe \"x\\\\\\\"y\"", {"a.exe", "x\\\"y"}},
    {"BackslashesNotBeforeQuoteStay", "a.exe C:\\a\\\\b", {"a.exe", "C:\\a\\\\b"}},
    {"DoubledQuoteInsideQuotes", "a.exe \"a\"\"b\"", {"a.exe", "a\"b"}},
    {"UnclosedQuoteRunsToTheEnd", "a.exe \"a b", {"a.exe", "a b"}},
    {"EmptyQuotedArgument", "a.exe \"\" x", {"a.exe", "", "x"}},
    {"ShellCharactersAreText", "a.exe ;rm -rf $HOME|x `y`", {"a.exe", ";rm", "-rf", "$HOME|x", "`y`"}},
};

class WindowsCommandLineRule : public ::testing::TestWithParam<SplitCase> {};

TEST_P(WindowsCommandLineRule, Splits)
{
    EXPECT_EQ(SplitWindowsCommandLine(GetParam().line), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Rules, WindowsCommandLineRule, ::testing::ValuesIn(splitCases),
                         test::RowName<SplitCase>);

// A prefix with programs in the places the search order looks at.
class StartProgram : public ::testing::Test {
protected:
    static constexpr const char* AppFolder = "C:\\Program Files\\Tidewick";

    // prefix is declared before wine, so it is built first and prefix.root() is valid here.
    StartProgram() : wine(prefix.root())
    {
        const std::string exe = "MZ\x90";
        prefix.writeFile("C:\\Program Files\\App\\app.exe", exe);
        prefix.writeFile("C:\\Program Files\\Tidewick\\helper.exe", exe);
        prefix.writeFile("C:\\windows\\system32\\helper.exe", exe);
        prefix.writeFile("C:\\windows\\system32\\tool.exe", exe);
        prefix.writeFile("C:\\windows\\w.exe", exe);
        prefix.writeFile("C:\\extra\\onpath.exe", exe);
        prefix.writeFile("C:\\readme.txt", "text");
        // C:\extra reaches the search only through PATH under HKCU\Environment.
        prefix.env().registry().createKey(RegRoot::CurrentUser, "Environment")->writeString("PATH", "C:\\extra");
    }

    ProgramStarter starter()
    {
        // A new starter for each call, built from the prefix's file system, registry and folder,
        // with AppFolder as the folder searched first.
        return ProgramStarter(prefix.env().fileSystem(), prefix.env().registry(), prefix.prefixFolder(), AppFolder);
    }

    test::TempPrefix prefix;
    test::FakeWine wine;
};

struct ResolveCase {
    const char* label;
    const char* line;
    const char* program;
    Args arguments;
};

const ResolveCase resolveCases[] = {
    {"ApplicationFolderFirst", "helper", "C:\\Program Files\\Tidewick\\helper.exe", {}},
    {"System32", "tool /a", "C:\\windows\\system32\\tool.exe", {"/a"}},
    {"WindowsFolder", "w.exe", "C:\\windows\\w.exe", {}},
    {"WindowsPath", "onpath x", "C:\\extra\\onpath.exe", {"x"}},
    {"ExeAddedToAPath", "C:\\Program Files\\App\\app -q", "C:\\Program Files\\App\\app.exe", {"-q"}},
    {"UnquotedPathWithBlanks", "C:\\Program Files\\App\\app.exe -x \"a b\"", "C:\\Program Files\\App\\app.exe",
     {"-x", "a b"}},
    {"QuotedPath", "\"C:\\Program Files\\App\\app.exe\" /s", "C:\\Program Files\\App\\app.exe", {"/s"}},
    {"CaseBlind", "c:\\PROGRAM FILES\\app\\APP.EXE", "c:\\PROGRAM FILES\\app\\APP.EXE", {}},
    {"Missing", "nothing.exe", "", {}},
    {"RelativePathIsNotSearched", "App\\app.exe", "", {}},
};

class ResolveProgram : public StartProgram, public ::testing::WithParamInterface<ResolveCase> {};

TEST_P(ResolveProgram, FindsTheProgramAsWindowsDoes)
{
    const ProgramStarter::Resolved resolved = starter().resolve(GetParam().line);
    EXPECT_EQ(resolved.program, GetParam().program);
    // When no program is found the arguments do not matter, so they are checked only for rows that
    // find one.
    if (!std::string(GetParam().program).empty()) {
        EXPECT_EQ(resolved.arguments, GetParam().arguments);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, ResolveProgram, ::testing::ValuesIn(resolveCases),
                         test::RowName<ResolveCase>);

TEST_F(StartProgram, WindowsProgramRunsThroughWineWithThePrefix)
{
    wine.install();
    const StartResult result = starter().RunCommandLine("C:\\Program Files\\App\\app.exe -x \"a b\" ;echo");
    ASSERT_TRUE(result.started()) << result.message;
    const Args expected = {"WINEPREFIX=" + prefix.prefixFolder().string(), "ARG=C:\\Program Files\\App\\app.exe",
                           "ARG=-x", "ARG=a b", "ARG=;echo"};
    // The log begins with WINEPREFIX and then holds one ARG per argument. ";echo" arrives as plain
    // text, so no shell was involved.
    EXPECT_EQ(wine.waitForLog(), expected);
}

TEST_F(StartProgram, WinesOwnInstallerRunsByName)
{
    wine.install();
    // No MsiExec.exe exists in this prefix, yet the name is passed to wine unchanged.
    const StartResult result = starter().RunCommandLine("MsiExec.exe /X{12345678-ABCD}");
    ASSERT_TRUE(result.started()) << result.message;
    const Args expected = {"WINEPREFIX=" + prefix.prefixFolder().string(), "ARG=MsiExec.exe", "ARG=/X{12345678-ABCD}"};
    EXPECT_EQ(wine.waitForLog(), expected);
}

TEST_F(StartProgram, WithoutWineTheUserIsToldSo)
{
    wine.hideWine();
    const StartResult result = starter().RunCommandLine("tool /a");
    EXPECT_EQ(result.status, StartStatus::NeedsWine);
    EXPECT_NE(result.message.find("needs Wine"), std::string::npos) << result.message;
}

TEST_F(StartProgram, MissingProgramOrDocumentDoesNotStart)
{
    wine.install();
    EXPECT_EQ(starter().RunCommandLine("nothing.exe /x").status, StartStatus::NotFound);
    // An empty line has no program word, so it counts as not found.
    EXPECT_EQ(starter().RunCommandLine("").status, StartStatus::NotFound);
    EXPECT_EQ(starter().RunCommandLine("C:\\readme.txt").status, StartStatus::NotAProgram);
    // None of the three calls may reach wine.
    EXPECT_FALSE(wine.ran());
}

// A host program reached through a drive runs directly, without wine and without a shell.
TEST_F(StartProgram, HostProgramRunsDirectly)
{
    const fs::path marker = prefix.root() / "host-ran";
    const fs::path script = prefix.writeFile("C:\\host\\run.sh", "#!/bin/sh\necho \"$1\" > '" + marker.string() + "'\n");
    // owner_all gives the owner read, write and execute, which the script needs in order to run.
    fs::permissions(script, fs::perms::owner_all);
    wine.hideWine();
    const StartResult result = starter().RunCommandLine("C:\\host\\run.sh \"x y\"");
    ASSERT_TRUE(result.started()) << result.message;
    // The program runs on its own, so the test polls up to 500 times at 10 ms, about five seconds,
    // for the marker.
    for (int i = 0; i < 500 && !fs::exists(marker); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // "x y" arrives as one argument, so echo writes it with one newline.
    EXPECT_EQ(test::readHostFile(marker), "x y\n");
}

TEST_F(StartProgram, OpenRunsProgramsAndOpensDocuments)
{
    wine.install();
    ASSERT_TRUE(starter().ShellExecuteOpen("C:\\readme.txt").started());
    // A document goes to xdg-open as its host path, while the program below goes to wine as its
    // Windows path.
    EXPECT_EQ(wine.waitForLog("xdg-open").at(1), "ARG=" + prefix.host("C:\\readme.txt").string());
    ASSERT_TRUE(starter().ShellExecuteOpen("C:\\windows\\w.exe").started());
    EXPECT_EQ(wine.waitForLog().at(1), "ARG=C:\\windows\\w.exe");
    EXPECT_EQ(starter().ShellExecuteOpen("C:\\missing.doc").status, StartStatus::NotFound);
}

} // namespace
} // namespace tw
