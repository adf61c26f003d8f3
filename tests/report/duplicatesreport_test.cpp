/*
 * Runs the duplicates report in-process over a temporary prefix with a D: drive and a dfext.ini
 * that defines the Text and Data extension groups. Each test checks the tab-separated result list,
 * the stage times and row count on the error stream, and the exit code. The fixture sets up the
 * state before any test body writes its files. Each call to run replaces output and errors with
 * what that run wrote. Usage errors end with 2, and an unknown group or a missing folder ends with
 * 1.
 */
#include "report/duplicatesreport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "common/base/text.h"
#include "common/tool/mainstate.h"
#include "config/checksettings.h"
#include "report/headlesshost.h"
#include "report/reportcontext.h"
#include "support/tempprefix.h"

namespace tw::test {
namespace {

// The duplicates report over a throw-away prefix, its two streams caught in memory.
class DuplicatesReportTest : public ::testing::Test {
protected:
    DuplicatesReportTest()
    {
        prefix.addDrive('D');
        prefix.makeFolder(ProgramFolder);
        // MainState is made in the body, after the prefix exists, because it takes the prefix's
        // file system.
        state = std::make_unique<MainState>(prefix.env().fileSystem());
        state->ProgramFolder = ProgramFolder;
        EnsureSettingsKey(prefix.env(), ProgramFolder);
        // These are the groups that --group picks from. Data is asked for as "data" below, so this
        // test expects group names to match regardless of case.
        prefix.writeFile(ProgramFolder + "\\config\\dfext.ini",
                         joinLinesCrLf({"[Text]", "1=*.txt", "[Data]", "1=*.bin"}));
    }

    int run(std::vector<std::string> args)
    {
        char* outText = nullptr;
        char* errText = nullptr;
        size_t outSize = 0;
        size_t errSize = 0;
        // open_memstream sets outText and outSize only on flush or close, so both streams are
        // closed before the buffers are copied and then freed.
        FILE* out = open_memstream(&outText, &outSize);
        FILE* err = open_memstream(&errText, &errSize);
        ReportContext context{prefix.env(), host, *state, std::move(args), out, err};
        const int code = RunDuplicatesReport(context);
        std::fclose(out);
        std::fclose(err);
        // The memstream buffer ends with a NUL, so assigning it copies the whole text.
        output = outText;
        errors = errText;
        std::free(outText);
        std::free(errText);
        return code;
    }

    const std::string ProgramFolder = "C:\\Program Files\\Tidewick";
    TempPrefix prefix;
    HeadlessHost host;
    std::unique_ptr<MainState> state;
    std::string output;
    std::string errors;
};

TEST_F(DuplicatesReportTest, PrintsTheResultListAndTheStageTimes)
{
    prefix.writeFile("D:\\a.txt", "abc");
    prefix.writeFile("D:\\sub\\b.txt", "abc");
    prefix.writeFile("D:\\c.bin", "abc");
    ASSERT_EQ(run({"D:\\"}), 0) << errors;
    const std::vector<std::string> lines = splitLines(output);
    // A header plus three rows: a.txt, b.txt and c.bin hold the same three bytes, and all three
    // appear whatever their extension.
    ASSERT_EQ(lines.size(), 4u) << output;
    EXPECT_EQ(lines[0], "checked\tFile name\tExt\tPath\tSize\thash\treal sized");
    EXPECT_EQ(lines[1], "0\ta.txt\t.txt\tD:\\\t3 b\t900150983CD24FB0D6963F7D28E17F72\t3");
    EXPECT_EQ(lines[3], "0\tb.txt\t.txt\tD:\\sub\t3 b\t900150983CD24FB0D6963F7D28E17F72\t3");
    for (const char* stage : {"walk_ms: ", "narrow_ms: ", "hash_ms: ", "rows: 3"})
        EXPECT_NE(errors.find(stage), std::string::npos) << stage << " in " << errors;
}

TEST_F(DuplicatesReportTest, OptionsMirrorThePanel)
{
    prefix.writeFile("D:\\a.txt", "abc");
    prefix.writeFile("D:\\b.txt", "abc");
    prefix.writeFile("D:\\c.bin", "abc");
    prefix.writeFile("D:\\e1.txt", "");
    prefix.writeFile("D:\\e2.txt", "");
    // Only c.bin is in the Data group, and a file with no duplicate gives no row, so only the
    // header is left.
    ASSERT_EQ(run({"--group", "data", "D:\\"}), 0) << errors;
    EXPECT_EQ(splitLines(output).size(), 1u) << "one .bin file alone";
    // With --zero, the two empty files join a.txt and b.txt, giving a header plus four rows.
    ASSERT_EQ(run({"--group", "Text", "--zero", "D:\\"}), 0);
    EXPECT_EQ(splitLines(output).size(), 5u);
    // Every file holds 3 or 0 bytes, so a 4-byte minimum leaves only the header.
    ASSERT_EQ(run({"--min", "4b", "D:\\"}), 0);
    EXPECT_EQ(splitLines(output).size(), 1u);
    // A header plus the three 3-byte files; the empty ones stay out without --zero.
    ASSERT_EQ(run({"--max", "1Kb", "D:\\"}), 0);
    EXPECT_EQ(splitLines(output).size(), 4u);
}

TEST_F(DuplicatesReportTest, BadInputAndUsageErrorsHaveTheirExitCodes)
{
    // No path, a size that does not parse and an unknown option are usage errors (2). An unknown
    // group and a missing folder fail with 1.
    EXPECT_EQ(run({}), 2);
    EXPECT_EQ(run({"--min", "3xb", "D:\\"}), 2);
    EXPECT_EQ(run({"--frobnicate", "D:\\"}), 2);
    EXPECT_EQ(run({"--group", "Nope", "D:\\"}), 1);
    EXPECT_NE(errors.find("no such group: Nope"), std::string::npos);
    EXPECT_EQ(run({"D:\\missing"}), 1);
}

} // namespace
} // namespace tw::test
