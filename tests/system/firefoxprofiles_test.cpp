/*
 * Checks that FirefoxProfiles turns the lines of a profiles.ini into each profile's cache and file
 * folders, given the Roaming and Local AppData paths. Each table row runs as one named test, and a
 * separate test covers a missing Local path.
 */
#include "system/firefoxprofiles.h"

#include <gtest/gtest.h>

#include "common/base/text.h"
#include "support/rowname.h"

namespace tw {
namespace {

constexpr const char* Roaming = "C:\\users\\me\\AppData\\Roaming";
constexpr const char* Local = "C:\\users\\me\\AppData\\Local";

struct ProfilesCase {
    const char* label;
    const char* ini;
    std::vector<FirefoxProfileFolders> expected;
};

// Each expected pair is the cache folder, then the file folder. A relative Path resolves below
// Mozilla\Firefox, under Local for the cache and Roaming for the files. An absolute Path keeps its
// cache inside itself. Sections named General, whatever their case, and sections with an empty or
// missing Path yield nothing.
const ProfilesCase profilesCases[] = {
    {"RelativeProfile",
     "[General]\r\nStartWithLastProfile=1\r\n[Profile0]\r\nIsRelative=1\r\nPath=Profiles/abc.default\r\n",
     {{"C:\\users\\me\\AppData\\Local\\Mozilla\\Firefox\\Profiles\\abc.default\\Cache\\",
       "C:\\users\\me\\AppData\\Roaming\\Mozilla\\Firefox\\Profiles\\abc.default"}}},
    {"AbsoluteProfileIsItsOwnFolder", "[Profile0]\nIsRelative=0\nPath=D:\\ff\\mine\n",
     {{"D:\\ff\\mine\\cache", "D:\\ff\\mine"}}},
    {"GeneralAndSectionsWithoutPathAreNoProfiles", "[general]\nPath=C:\\x\n[Profile0]\nName=x\n[Profile1]\nPath=\n", {}},
    {"ClimbingPathsAreSkipped", "[P0]\nPath=Profiles/../../..\n[P1]\nPath=C:\\ff\\..\\..\n[P2]\nPath=C:\\ok\n",
     {{"C:\\ok\\cache", "C:\\ok"}}},
    // "Profiles/" alone would make the Profiles folder itself the profile.
    {"RelativePathNamingNoFolderIsSkipped", "[P0]\nPath=Profiles/\n[P1]\nPath=Profiles/./\n[P2]\nPath=Profiles//\n", {}},
    {"FileOrderAndFirstOfTwinSections", "[P1]\nPath=C:\\b\n[P0]\nPath=C:\\a\n[p1]\nPath=C:\\c\n",
     {{"C:\\b\\cache", "C:\\b"}, {"C:\\a\\cache", "C:\\a"}}},
};

class FirefoxProfilesCase : public ::testing::TestWithParam<ProfilesCase> {};

TEST_P(FirefoxProfilesCase, ListsTheProfileFolders)
{
    // The rows mix CRLF and LF text, and both must give the same clean paths.
    EXPECT_EQ(FirefoxProfiles(splitLines(GetParam().ini), Roaming, Local), GetParam().expected);
}

// RowName makes each row's label its test name, e.g.
// Ini/FirefoxProfilesCase.ListsTheProfileFolders/RelativeProfile.
INSTANTIATE_TEST_SUITE_P(Ini, FirefoxProfilesCase, ::testing::ValuesIn(profilesCases), test::RowName<ProfilesCase>);

TEST(FirefoxProfiles, WithoutLocalAppDataARelativeProfileHasNoCache)
{
    // With an empty Local path the profile is still listed, but its cache folder is empty instead
    // of being resolved against nothing.
    const auto profiles = FirefoxProfiles(splitLines("[P0]\nPath=Profiles/x\n"), Roaming, "");
    ASSERT_EQ(profiles.size(), 1u);
    EXPECT_EQ(profiles[0].cacheFolder, "");
    EXPECT_EQ(profiles[0].fileFolder, std::string(Roaming) + "\\Mozilla\\Firefox\\Profiles\\x");
}

} // namespace
} // namespace tw
