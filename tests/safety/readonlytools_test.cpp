// The tools' changes on a drive whose file system is mounted read-only: each
// refused change is skipped, nothing on the drive changes, and the tool goes on;
// with the drive writable again the same change is made.

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

#include "filetools/changeattribute.h"
#include "safety/smallvolume.h"
#include "support/tempprefix.h"

namespace tw {
namespace {

namespace fs = std::filesystem;
using test::SmallVolume;
using test::Snapshot;
using test::SnapshotTimes;

TEST(ReadOnlyDriveTest, AttributeChangesAreRefusedWithoutATraceAndTheToolGoesOn)
{
    test::TempPrefix prefix;
    SmallVolume volume(prefix.root() / "volume", 1 << 20);
    if (!volume.mounted())
        GTEST_SKIP() << "mounting a tmpfs for the read-only drive was refused (" << volume.refusal()
                     << "); it needs root";
    prefix.addDrive('E', volume.folder() / "drive_e");
    prefix.writeFile("E:\\docs\\a.txt", "a");
    prefix.writeFile("E:\\docs\\sub\\b.txt", "b");
    const auto before = Snapshot(volume.folder(), {}, SnapshotTimes::Include);

    const auto changeAll = [&] {
        ChangeAttribute change(prefix.env(), ChangeMode::All, {"E:\\docs"});
        change.sCheckBox2 = true;  // read-only
        change.sCheckBox6 = true;  // with the dialog's times
        change.sBitBtn1Click();
    };
    ASSERT_TRUE(volume.remount(true)) << std::strerror(errno);
    EXPECT_NO_THROW(changeAll());
    EXPECT_EQ(Snapshot(volume.folder(), {}, SnapshotTimes::Include), before);

    ASSERT_TRUE(volume.remount(false)) << std::strerror(errno);
    changeAll();
    struct stat st {};
    ASSERT_EQ(::stat((volume.folder() / "drive_e" / "docs" / "sub" / "b.txt").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0222, 0u) << "the change was not made with the drive writable again";
}

} // namespace
} // namespace tw
