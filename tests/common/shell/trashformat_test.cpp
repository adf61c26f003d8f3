/*
 * Checks the text formats of the trash. parseTrashInfo yields a TrashInfo only for text with the
 * [Trash Info] header and a non-empty, well-escaped Path. formatTrashInfo writes text that parses
 * back to the same bytes. parseDirectorySizes keeps only lines of size, mtime and a decoded name
 * that stays inside the folder.
 */
#include "common/shell/trashformat.h"

#include <gtest/gtest.h>

namespace tw {
namespace {

struct InfoCase {
    const char* label;
    std::string text;
    std::optional<TrashInfo> expected;
};

class TrashInfoParseTest : public ::testing::TestWithParam<InfoCase> {};

TEST_P(TrashInfoParseTest, ReadsPathAndDateOrRefuses)
{
    EXPECT_EQ(parseTrashInfo(GetParam().text), GetParam().expected);
}

// The first Path wins, and CRLF and other keys are accepted. A second group header before Path
// hides it. A cut-short %2, %zz, a decoded NUL or an empty Path refuse the whole file. A relative
// Path is kept as written.
INSTANTIATE_TEST_SUITE_P(Texts, TrashInfoParseTest,
    ::testing::Values(
        InfoCase{"plain", "[Trash Info]\nPath=/home/me/a%20b\nDeletionDate=2026-12-12T10:00:00\n",
                 TrashInfo{"/home/me/a b", "2026-12-12T10:00:00"}},
        InfoCase{"crlf_and_other_keys", "[Trash Info]\r\nX=1\r\nDeletionDate=d\r\nPath=/x\r\n", TrashInfo{"/x", "d"}},
        InfoCase{"relative_path_of_a_topdir_trash", "[Trash Info]\nPath=dir/file\n", TrashInfo{"dir/file", ""}},
        InfoCase{"first_path_counts", "[Trash Info]\nPath=/first\nPath=/second\n", TrashInfo{"/first", ""}},
        InfoCase{"second_group_ignored", "[Trash Info]\n[Other]\nPath=/x\n", std::nullopt},
        InfoCase{"no_header", "Path=/x\n", std::nullopt},
        InfoCase{"empty", "", std::nullopt},
        InfoCase{"truncated_escape", "[Trash Info]\nPath=/x%2\n", std::nullopt},
        InfoCase{"bad_escape", "[Trash Info]\nPath=/x%zz\n", std::nullopt},
        InfoCase{"nul_in_path", "[Trash Info]\nPath=/x%00y\n", std::nullopt},
        InfoCase{"empty_path", "[Trash Info]\nPath=\n", std::nullopt}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(TrashInfoFormatTest, WrittenInfoReadsBackWithEveryByteOfThePath)
{
    const TrashInfo info{"/a b/%/\xc3\xbc/\n/\xff", "2026-01-02T03:04:05"};
    EXPECT_EQ(formatTrashInfo(info), "[Trash Info]\nPath=/a%20b/%25/%C3%BC/%0A/%FF\nDeletionDate=2026-01-02T03:04:05\n");
    EXPECT_EQ(parseTrashInfo(formatTrashInfo(info)), info);
}

TEST(DirectorySizesTest, MalformedLinesAndNamesThatLeaveTheFolderAreSkipped)
{
    const DirectorySizes sizes = parseDirectorySizes(
        "10 20 good\n"
        "-1 20 negative\n"
        "10 x nodate\n"
        "10 20\n"
        "10 20 a%2Fb\n"
        "10 20 ..\n"
        "10 20 bad%g1\n"
        "30 40 sp%20ace\r\n");
    // Only good and the CRLF line survive. A negative size, a non-numeric mtime, a missing name,
    // an encoded slash, ".." and a bad escape each drop their own line only.
    const DirectorySizes expected{{"good", {10, 20}}, {"sp ace", {30, 40}}};
    EXPECT_EQ(sizes, expected);
    // Formatting and parsing again gives the same map.
    EXPECT_EQ(parseDirectorySizes(formatDirectorySizes(sizes)), sizes);
}

} // namespace
} // namespace tw
