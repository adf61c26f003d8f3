/*
 * Runs the system, Internet and registry reports in-process over a temporary prefix. Each test
 * checks their tab-separated output lines against the files and registry keys it put in place. run
 * reads standard output back from a temporary file into lines and checks the exit status; the
 * error stream is left unread. The fixture loads the known-folder paths into the state so tests
 * can place files under Cache and Cookies.
 */
#include "report/systemreports.h"

#include <cstdio>

#include <gtest/gtest.h>

#include "common/fs/filesystem.h"
#include "common/registry/registry.h"
#include "common/tool/knownfolders.h"
#include "common/tool/mainstate.h"
#include "report/headlesshost.h"
#include "report/reportcontext.h"
#include "support/tempprefix.h"

namespace tw {
namespace {

class SystemReportsTest : public ::testing::Test {
protected:
    test::TempPrefix prefix;
    HeadlessHost host;
    // Declared after prefix because it is built from prefix's file system; putting it before
    // prefix would use the prefix before it is constructed.
    MainState state{prefix.env().fileSystem()};

    SystemReportsTest()
    {
        state.ProgramFolder = "C:\\Program Files\\Tidewick";
        prefix.makeFolder(state.ProgramFolder);
        // Fills state.knownFolders, which the Internet test reads for Cache and Cookies.
        LoadKnownFolders(prefix.env(), state.knownFolders);
    }

    // Runs one report; its standard output as lines.
    std::vector<std::string> run(int (*report)(ReportContext&), int expectedStatus = 0)
    {
        FILE* out = std::tmpfile();
        FILE* err = std::tmpfile();
        ReportContext context{prefix.env(), host, state, {}, out, err};
        // EXPECT rather than ASSERT, so the output is still read and returned when the status
        // differs.
        EXPECT_EQ(report(context), expectedStatus);
        std::rewind(out);
        std::vector<std::string> lines;
        char buffer[4096];
        // A line longer than the 4096-byte buffer comes back from fgets in pieces, and each piece
        // is stored as its own entry.
        while (std::fgets(buffer, sizeof buffer, out)) {
            std::string line = buffer;
            if (!line.empty() && line.back() == '\n')
                line.pop_back();
            lines.push_back(line);
        }
        std::fclose(out);
        std::fclose(err);
        return lines;
    }
};

TEST_F(SystemReportsTest, SystemListsTheFiveRowsMeasured)
{
    prefix.writeFile("C:\\windows\\Prefetch\\A.pf", std::string(100, 'x'));
    const auto lines = run(RunSystemReport);
    // A header plus five rows: the 100-byte file gives the Prefetch row "100 b", and the empty
    // Recycle Bin gives "0 b".
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[0], "checked\tSpecial folder\tSize");
    EXPECT_EQ(lines[1], "1\tClean Windows Prefetch folder\t100 b");
    EXPECT_EQ(lines[5], "1\tClean Windows Recycle Bin\t0 b");
}

TEST_F(SystemReportsTest, InternetListsWhatCleanWouldRemoveAndRemovesNothing)
{
    const KnownFolders& known = state.knownFolders;
    // The file sits two folders below Content.IE5, so the rows hold the file and two folders.
    prefix.writeFile(known.Cache + "\\Content.IE5\\X\\a.htm", "x");
    // The cookie file is not among the expected rows.
    prefix.writeFile(known.Cookies + "\\c.txt", "x");
    ASSERT_TRUE(prefix.env().registry().createKey(RegRoot::CurrentUser,
        "Software\\Microsoft\\Internet Explorer\\Download Directory"));
    const auto lines = run(RunInternetReport);
    // The folders come after the file, innermost first, and the registry key comes last.
    EXPECT_EQ(lines, (std::vector<std::string>{
        "checked\titem\tkind\tpath",
        "1\tInternet Explorer: Temporary Internet Files\tfile\t" + known.Cache + "\\Content.IE5\\X\\a.htm",
        "1\tInternet Explorer: Temporary Internet Files\tfolder\t" + known.Cache + "\\Content.IE5\\X",
        "1\tInternet Explorer: Temporary Internet Files\tfolder\t" + known.Cache + "\\Content.IE5",
        "1\tInternet Explorer: Last Download Location\tkey\tHKCU\\Software\\Microsoft\\Internet Explorer\\Download Directory",
    }));
    // The report only lists; the cached file is still there after it runs.
    EXPECT_TRUE(prefix.env().fileSystem().FileExists(known.Cache + "\\Content.IE5\\X\\a.htm"));
}

TEST_F(SystemReportsTest, RegistryListsTheFindings)
{
    // An extension key with nothing under it is one finding, and a value naming a missing file is
    // another.
    ASSERT_TRUE(prefix.env().registry().createKey(RegRoot::ClassesRoot, ".zzz"));
    prefix.env().registry().createKey(RegRoot::CurrentUser, "Software\\T")->writeString("v", "C:\\gone\\x.exe");
    const auto lines = run(RunRegistryReport);
    // The Key column shows the HKCU key as "\SOFTWARE\T", in upper case, though it was created as
    // "Software\T".
    EXPECT_EQ(lines, (std::vector<std::string>{
        "checked\tError type\tValue\tParameter\tKey\tvalue name",
        "1\tInvalid extension\t.zzz\tHKCR\t\\.zzz\t",
        "1\tInvalid link to file\tC:\\gone\\x.exe\tHKCU\t\\SOFTWARE\\T\tv",
    }));
}

TEST_F(SystemReportsTest, ArgumentsAreAUsageError)
{
    FILE* out = std::tmpfile();
    FILE* err = std::tmpfile();
    ReportContext context{prefix.env(), host, state, {"extra"}, out, err};
    // Any argument makes the report a usage error with exit code 2.
    EXPECT_EQ(RunRegistryReport(context), 2);
    std::fclose(out);
    std::fclose(err);
}

} // namespace
} // namespace tw
