/*
 * Checks ProgramIconFile, which takes the icon out of a program file in the prefix as a one-image
 * .ico. The fixture writes the given bytes to C:\p.exe and reads the icon back through the
 * prefix's file system. BuildProgramWithIcons makes the programs, and icoOf builds the exact bytes
 * each answer must equal. Files that are empty, too short, not programs, missing or folders must
 * give an empty string.
 */
#include "common/shell/programicon.h"

#include <gtest/gtest.h>

#include "common/machine/environment.h"
#include "support/pebuilder.h"
#include "support/tempprefix.h"

namespace tw {
namespace {

// The .ico file of one image as the reader should build it.
std::string icoOf(int width, const std::string& image)
{
    // Six header bytes come first, then one 16-byte directory entry, then the image. Width and
    // height get one byte each, so 256 cannot fit and is written as 0.
    std::string ico("\0\0\1\0\1\0", 6);
    ico += static_cast<char>(width == 256 ? 0 : width);
    ico += static_cast<char>(width == 256 ? 0 : width);
    ico += std::string("\0\0\1\0\x20\0", 6);
    // Image size and image offset, each as four little-endian bytes. The offset 22 is the 6 header
    // bytes plus the 16-byte entry, so the image follows the entry directly.
    for (uint32_t value : {static_cast<uint32_t>(image.size()), 22u})
        for (int i = 0; i < 4; ++i)
            ico += static_cast<char>((value >> (8 * i)) & 0xFF);
    return ico + image;
}

class ProgramIcon : public ::testing::Test {
protected:
    std::string iconOf(const std::string& bytes)
    {
        prefix.writeFile("C:\\p.exe", bytes);
        return ProgramIconFile(prefix.env().fileSystem(), "C:\\p.exe");
    }
    test::TempPrefix prefix;
};

TEST_F(ProgramIcon, TheImageNearestToSixteenPixels)
{
    const std::string big(300, 'B');
    const std::string small(100, 's');
    EXPECT_EQ(iconOf(test::BuildProgramWithIcons({{32, big}, {16, small}, {48, big}})), icoOf(16, small));
    // With no 16-pixel image, 32 (16 away) wins over 256 (240 away), whichever image holds more
    // bytes.
    EXPECT_EQ(iconOf(test::BuildProgramWithIcons({{256, big}, {32, small}})), icoOf(32, small));
}

TEST_F(ProgramIcon, NoIconForOtherFiles)
{
    EXPECT_EQ(iconOf(""), "");
    EXPECT_EQ(iconOf("MZ"), "");
    EXPECT_EQ(iconOf("plain text, no program"), "");
    EXPECT_EQ(ProgramIconFile(prefix.env().fileSystem(), "C:\\missing.exe"), "");
    prefix.makeFolder("C:\\folder.exe");
    EXPECT_EQ(ProgramIconFile(prefix.env().fileSystem(), "C:\\folder.exe"), "");
}

// Every cut-off and every single damaged byte gives an icon or none, never a crash.
TEST_F(ProgramIcon, DamagedProgramsAreSafe)
{
    const std::string good = test::BuildProgramWithIcons({{16, std::string(64, 'i')}});
    // Lengths go in steps of 7 and damaged positions in steps of 3. The answers are thrown away:
    // only a crash or a sanitizer report fails here.
    for (size_t length = 0; length < good.size(); length += 7)
        (void)iconOf(good.substr(0, length));
    for (size_t at = 0; at < good.size(); at += 3) {
        std::string damaged = good;
        damaged[at] = static_cast<char>(0xFF);
        (void)iconOf(damaged);
    }
    // The undamaged program must still read fully, so the loops above prove nothing through a
    // reader that never finds an icon.
    EXPECT_EQ(iconOf(good), icoOf(16, std::string(64, 'i')));
}

} // namespace
} // namespace tw
