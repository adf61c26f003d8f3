/*
 * Unit tests of the text rules behind the start-up tool: how a command line splits into path and
 * parameters, how a store line is read, written and keyed, which entries a line can hold, which
 * store file belongs to a key and which Run key a path names. Case tables drive parameterised
 * tests, each named by RowName from its row's label.
 */
#include "startup/startupentry.h"

#include <gtest/gtest.h>

#include "support/rowname.h"

namespace tw {
namespace {

struct SplitCase {
    const char* label;
    const char* text;
    const char* path;
    const char* parameters;
};

// Rules the rows show. A quoted path ends at the closing quote, and the rest is trimmed. An
// unclosed quote gives an empty path and the trimmed rest as parameters. Unquoted text splits
// before a '/', keeping the blank in the path, even when a '-' comes earlier (SlashBeforeDash);
// otherwise it splits before the first '-'. With neither, all of the text is the path.
const SplitCase splitCases[] = {
    {"Empty", "", "", ""},
    {"QuotedWithParameters", "\"C:\\Program Files\\Upd\\upd.exe\" -min", "C:\\Program Files\\Upd\\upd.exe", "-min"},
    {"QuotedWithoutParameters", "\"C:\\a b\\x.exe\"", "C:\\a b\\x.exe", ""},
    {"QuotedParametersTrimmed", "\"C:\\x.exe\"   /a /b  ", "C:\\x.exe", "/a /b"},
    {"QuoteNeverClosed", "\"C:\\x.exe -q ", "", "C:\\x.exe -q"},
    {"UnquotedSlashKeepsTheBlank", "C:\\tools\\x.exe /s", "C:\\tools\\x.exe ", "/s"},
    {"UnquotedDash", "C:\\tools\\x.exe -q", "C:\\tools\\x.exe ", "-q"},
    {"DashInAFolder", "C:\\my-tools\\sync.exe", "C:\\my", "-tools\\sync.exe"},
    {"SlashBeforeDash", "C:\\a-b\\x.exe /s", "C:\\a-b\\x.exe ", "/s"},
    {"NoSeparator", "C:\\windows\\notepad.exe", "C:\\windows\\notepad.exe", ""},
    {"Expandable", "%ProgramFiles%\\App\\app.exe", "%ProgramFiles%\\App\\app.exe", ""},
};

class SplitCommandLineRule : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SplitCommandLineRule, GivesPathAndParameters)
{
    const CommandParts parts = SplitCommandLine(GetParam().text);
    EXPECT_EQ(parts.path, GetParam().path);
    EXPECT_EQ(parts.parameters, GetParam().parameters);
}

INSTANTIATE_TEST_SUITE_P(Rules, SplitCommandLineRule, ::testing::ValuesIn(splitCases),
                         test::RowName<SplitCase>);

struct LineCase {
    const char* label;
    const char* line;
    StoreLine expected;
};

// Layout: name, <>, quoted path, <>, parameters, then optionally a tab, <>, a tab and type:text.
// The tail is cut at the last marker and kept only for types 1 and 2. Tails of type 4 or 0 are cut
// and dropped, while a tab without a type number stays in the parameters.
const LineCase lineCases[] = {
    {"Plain", "Upd<>\"C:\\Upd\\upd.exe\"<>-min", {"Upd", "C:\\Upd\\upd.exe", "-min", std::nullopt}},
    {"EmptyParameters", "X<>\"C:\\x.exe\"<>", {"X", "C:\\x.exe", "", std::nullopt}},
    {"PathWithTrailingBlank", "X<>\"C:\\x.exe \"<>/s", {"X", "C:\\x.exe ", "/s", std::nullopt}},
    {"NoSeparatorAtAll", "abcdef", {"", "", "def", std::nullopt}},
    {"NoSecondSeparator", "Name<>\"C:\\x.exe", {"Name", "", "", std::nullopt}},
    {"ParametersHoldingSeparators", "N<>\"C:\\x\"<>a<>b", {"N", "C:\\x", "a<>b", std::nullopt}},
    {"KeptValue", "N<>\"C:\\my\"<>-tools\\sync.exe\t<>\t1:C:\\my-tools\\sync.exe",
     {"N", "C:\\my", "-tools\\sync.exe", StoredValue{1, "C:\\my-tools\\sync.exe"}}},
    {"KeptExpandableValue", "N<>\"%ProgramFiles%\\a.exe\"<>\t<>\t2:%ProgramFiles%\\a.exe",
     {"N", "%ProgramFiles%\\a.exe", "", StoredValue{2, "%ProgramFiles%\\a.exe"}}},
    {"TailOfAnotherTypeIsIgnored", "N<>\"C:\\a\"<>\t<>\t4:x", {"N", "C:\\a", "", std::nullopt}},
    {"TabInParametersIsNoTail", "N<>\"C:\\a\"<>x\t<>\ty", {"N", "C:\\a", "x\t<>\ty", std::nullopt}},
    {"ParametersEndingLikeATail", "N<>\"C:\\a\"<>x\t<>\t1:y\t<>\t0:", {"N", "C:\\a", "x\t<>\t1:y", std::nullopt}},
};

class StoreLineFormat : public ::testing::TestWithParam<LineCase> {};

TEST_P(StoreLineFormat, Reads)
{
    EXPECT_EQ(ParseStoreLine(GetParam().line), GetParam().expected);
}

// Lines that hold a complete entry are written back to the same text.
TEST_P(StoreLineFormat, WritesBackWhatItRead)
{
    const StoreLine& line = GetParam().expected;
    const std::string written = FormatStoreLine(line);
    // Parsing what was written gives the row back. The key part of the written line equals the key
    // built from name, path and parameters, so a line can be found again by its entry.
    EXPECT_EQ(ParseStoreLine(written), line);
    EXPECT_EQ(StoreLineKeyPart(written), StoreLineKey(line.name, line.path, line.parameters));
}

INSTANTIATE_TEST_SUITE_P(Lines, StoreLineFormat, ::testing::ValuesIn(lineCases),
                         test::RowName<LineCase>);

TEST(StoreLine, ValueWithALineBreakIsNotKept)
{
    const StoreLine line{"N", "C:\\a", "", StoredValue{1, "a\r\nb"}};
    // Store files are read line by line, so a value holding a line break is left off and the line
    // ends after the parameters.
    EXPECT_EQ(FormatStoreLine(line), "N<>\"C:\\a\"<>");
}

// A value whose text holds the tail marker would be cut at the wrong marker when
// read back (the entry listed with other Parameters, enabling it writing a piece
// of the text): it is not kept, and the line reads back as the entry it was.
TEST(StoreLine, ValueHoldingTheTailMarkerIsNotKept)
{
    const StoreLine line{"N", "C:\\a.exe", "x", StoredValue{1, "C:\\a.exe x\t<>\t1:y"}};
    const std::string written = FormatStoreLine(line);
    EXPECT_EQ(written, "N<>\"C:\\a.exe\"<>x");
    EXPECT_EQ(ParseStoreLine(written), (StoreLine{"N", "C:\\a.exe", "x", std::nullopt}));
}

TEST(StoreLine, HoldsEveryEntryButSeparatorsInNameOrPathAndLineBreaks)
{
    // An entry is refused only for a separator in its name or path or a line break anywhere. A
    // lone '<', quotes and the tail marker in the parameters are all held.
    EXPECT_TRUE(StoreLineHolds("N", "C:\\a.exe", "x<>y"));
    EXPECT_TRUE(StoreLineHolds("N<", "C:\\a<.exe\"", "x\t<>\t1:y"));
    EXPECT_TRUE(StoreLineHolds("", "", ""));
    EXPECT_FALSE(StoreLineHolds("a<>b", "C:\\a.exe", ""));
    EXPECT_FALSE(StoreLineHolds("N", "C:\\a<>.exe", ""));
    EXPECT_FALSE(StoreLineHolds("N", "C:\\a.exe", "x\ny"));
    EXPECT_FALSE(StoreLineHolds("N\r", "C:\\a.exe", ""));
}

TEST(StoreFileNames, NineOfOldAndTheNewOnes)
{
    // A name is all or curr for the hive, Wow6432Node for the 32-bit view, then the key's name and
    // .ini.
    EXPECT_EQ(StoreFileName(Hive::Machine, RunKey::Run, false), "allRun.ini");
    EXPECT_EQ(StoreFileName(Hive::Machine, RunKey::RunServicesOnce, false), "allRunServicesOnce.ini");
    EXPECT_EQ(StoreFileName(Hive::User, RunKey::RunServices, false), "currRunServices.ini");
    EXPECT_EQ(StoreFileName(Hive::User, RunKey::RunServicesOnce, false), "currRunServicesOnce.ini");
    EXPECT_EQ(StoreFileName(Hive::Machine, RunKey::RunOnceEx, true), "allWow6432NodeRunOnceEx.ini");
}

TEST(RunKeys, PathsAreComparedAsWritten)
{
    bool twin = true;
    // Paths must match exactly, trailing backslash and case included. The pointer reports whether
    // the 32-bit view was named and is set to false as well as true.
    EXPECT_EQ(RunKeyOf("Software\\Microsoft\\Windows\\CurrentVersion\\RunOnce\\", &twin), RunKey::RunOnce);
    EXPECT_FALSE(twin);
    EXPECT_EQ(RunKeyOf("Software\\Wow6432Node\\Microsoft\\Windows\\CurrentVersion\\Run\\", &twin), RunKey::Run);
    EXPECT_TRUE(twin);
    EXPECT_FALSE(RunKeyOf("software\\microsoft\\windows\\currentversion\\run\\"));
    EXPECT_FALSE(RunKeyOf("Software\\Microsoft\\Windows\\CurrentVersion\\Run"));
}

} // namespace
} // namespace tw
