/*
 * Checks the helpers behind the registry scan: how a value's text is cut down to a file path to
 * test, how an extension is stripped, how an unnamed value is named for the walk, and how root
 * abbreviations read back.
 */
#include "system/registryscan.h"

#include <gtest/gtest.h>

#include "common/registry/registry.h"

namespace tw {
namespace {

TEST(NormalizeValuePath, CutsThePathOutOfTheText)
{
    struct Case {
        const char* text;
        std::optional<std::string> candidate;
    };
    // Each row pairs a text with the path the scan would test, or nullopt where the text is not
    // taken as a path. A trailing switch, ",index" or "!entry" is cut off, and "%1" or "^b" is
    // dropped from the name. Quoted texts, forward slashes, UNC paths, a bare drive, no extension,
    // two paths, or a |, = or * give nothing.
    const std::vector<Case> cases = {
        {"C:\\Tools\\app.exe /s", "C:\\Tools\\app.exe"},
        {"C:\\Lib\\icons.dll,3", "C:\\Lib\\icons.dll"},
        {"C:\\WINDOWS\\system32\\rundll32.exe shell32.dll,Control_RunDLL",
            "C:\\WINDOWS\\system32\\rundll32.exe shell32.dll"},
        {"C:\\p\\app.exe!entry", "C:\\p\\app.exe"},
        {"C:\\p\\a%1.exe", "C:\\p\\a.exe"},
        {"C:\\p\\a^b.exe", "C:\\p\\a.exe"},
        {"C:\\dir\\file.", "C:\\dir\\file."},
        {"C:\\dir\\archive.tar.gz", "C:\\dir\\archive.tar.gz"},
        {"C:\\Tools\\readme", std::nullopt},
        {"C:\\a.exe C:\\b.exe", std::nullopt},
        {"C:\\x|y.exe", std::nullopt},
        {"C:\\x=y.exe", std::nullopt},
        {"C:\\x*.exe", std::nullopt},
        {"\"C:\\x\\y.exe\"", std::nullopt},
        {"C:\\x\\\"y.exe", std::nullopt},
        {"C:\\x\\y.exe\" \"%1\"", std::nullopt},
        {"C:/x/y.exe", std::nullopt},
        {"C:\\", std::nullopt},
        {"C:", std::nullopt},
        {"", std::nullopt},
        {"\\\\server\\share\\x.exe", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NormalizeValuePath(c.text), c.candidate) << c.text;
}

TEST(StripExtension, CutsBeforeTheFirstOccurrenceOfTheExtension)
{
    // The extension is taken after the last dot, and the text is cut before that extension's first
    // occurrence. In "a.b.a.b" the extension "b" first appears as ".b" after "a", giving "a".
    // "app.exe /s" takes "exe /s", which first appears after "app".
    EXPECT_EQ(StripExtension("app.exe"), "app");
    EXPECT_EQ(StripExtension("archive.tar.gz"), "archive.tar");
    EXPECT_EQ(StripExtension("readme"), "readme");
    EXPECT_EQ(StripExtension("app.exe /s"), "app");
    EXPECT_EQ(StripExtension("a.b.a.b"), "a");
    EXPECT_EQ(StripExtension("file."), "file");
}

TEST(WalkName, AnEmptyNameBecomesItsPositionWithFourDigits)
{
    // An empty name becomes its index padded to four digits. Longer indexes keep all their digits,
    // and a non-empty name is kept as is.
    EXPECT_EQ(WalkName("", 0), "0000");
    EXPECT_EQ(WalkName("", 3), "0003");
    EXPECT_EQ(WalkName("", 12345), "12345");
    EXPECT_EQ(WalkName("Name", 3), "Name");
}

TEST(RootAbbreviation, ReadsBackWhatItWrites)
{
    for (const RegRoot root : {RegRoot::ClassesRoot, RegRoot::LocalMachine, RegRoot::CurrentUser})
        EXPECT_EQ(RootFromAbbreviation(RootAbbreviation(root)), root);
    // "HKU" maps to none of these roots, so RootFromAbbreviation returns an empty result.
    EXPECT_FALSE(RootFromAbbreviation("HKU"));
}

} // namespace
} // namespace tw
