/*
 * Tests drive an AttributeManager through its toolbar and menu handlers against a temporary prefix
 * file system and a fake host that records message boxes. The fixture writes a small tree of files
 * and gives the manager ScriptedDialogs, so each dialog the manager shows runs a lambda the test
 * stored, which ticks boxes and presses OK. Results are read back through the prefix's file
 * system, masked to the four bits the change dialog controls. Later tests cover the info dialog,
 * climbing up, view styles, refresh, in-place renaming and the rounding of local times into file
 * times at the FAT range limits.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>

#include "filetools/attributeinfo.h"
#include "filetools/attributemanager.h"
#include "filetools/changeattribute.h"
#include "filetools/localtime.h"
#include "support/fakehost.h"
#include "support/hostfiles.h"
#include "support/tempprefix.h"

namespace tw::test {
namespace {

namespace fs = std::filesystem;
// Mask of the four bits the change dialog sets; settable() applies it so any other bit the file
// system reports never enters a comparison.
constexpr uint32_t Settable = FileAttribute::ReadOnly | FileAttribute::Hidden | FileAttribute::System |
                              FileAttribute::Archive;

// The dialogs of the window: each shown dialog runs the script the test set.
class ScriptedDialogs : public AttributeDialogs {
public:
    // Script run when the change dialog is shown; if it is left empty the dialog is only counted,
    // and since OK is never pressed nothing is applied.
    std::function<void(ChangeAttribute&)> onChange;
    std::function<void(AttributeInfo&)> onInfo;
    // Counters let a test assert how many dialogs appeared, for example none at all when nothing
    // is selected.
    int changeDialogs = 0;
    int infoDialogs = 0;
    void showChangeAttribute(ChangeAttribute& dialog) override
    {
        ++changeDialogs;
        if (onChange)
            onChange(dialog);
    }
    void showAttributeInfo(AttributeInfo& dialog) override
    {
        ++infoDialogs;
        if (onInfo)
            onInfo(dialog);
    }
};

class AttributeManagerTest : public ::testing::Test {
protected:
    // The dialogs are attached before any button is pressed. Writing each file also creates its
    // parent folders, which the tests later read as items in their own right; fresh files report
    // Archive and fresh folders report none of the settable bits.
    AttributeManagerTest() : tool(prefix.env(), host)
    {
        tool.setDialogs(&dialogs);
        // C:\top\a.txt, C:\top\sub\b.txt, C:\top\sub\deep\c.txt, C:\second\d.txt, C:\loose.txt
        prefix.writeFile("C:\\top\\a.txt", "a");
        prefix.writeFile("C:\\top\\sub\\b.txt", "b");
        prefix.writeFile("C:\\top\\sub\\deep\\c.txt", "c");
        prefix.writeFile("C:\\second\\d.txt", "d");
        prefix.writeFile("C:\\loose.txt", "l");
    }

    uint32_t settable(std::string_view path)
    {
        // Reads through the same file system the manager writes to, so the check sees exactly what
        // the tool changed.
        const std::optional<uint32_t> attributes = prefix.env().fileSystem().GetFileAttributes(path);
        // A missing path records a failure naming the path, and the 0 returned by value_or then
        // fails the caller's comparison as well.
        EXPECT_TRUE(attributes) << path;
        return attributes.value_or(0) & Settable;
    }

    void select(const std::vector<std::string>& paths)
    {
        // Every item is given a size of 0.
        std::vector<SelectedItem> items;
        for (const std::string& path : paths)
            items.push_back({path, 0});
        tool.setSelection(items);
    }

    // Opens the change dialog with a button, sets the boxes and presses OK.
    void applyWith(void (AttributeManager::*button)(), bool subfolders, uint32_t value)
    {
        // Captures value by reference, which stays valid because the dialog runs inside the button
        // call below. Box 1 is the subfolders switch and boxes 2 to 5 map to ReadOnly, Archive,
        // System and Hidden; the EXPECT checks that the dialog folds the boxes back into the same
        // mask, e.g. boxes 4 and 5 give Hidden | System. sBitBtn1Click is the OK press that
        // applies it.
        dialogs.onChange = [&](ChangeAttribute& dialog) {
            dialog.sCheckBox1 = subfolders;
            dialog.sCheckBox2 = value & FileAttribute::ReadOnly;
            dialog.sCheckBox3 = value & FileAttribute::Archive;
            dialog.sCheckBox4 = value & FileAttribute::System;
            dialog.sCheckBox5 = value & FileAttribute::Hidden;
            EXPECT_EQ(dialog.attributeValue(), value);
            dialog.sBitBtn1Click();
        };
        (tool.*button)();
    }

    // Members are built in declaration order, so prefix and host already exist when tool's
    // initializer passes them in; moving tool above them would hand it unbuilt objects.
    TempPrefix prefix;
    FakeHost host;
    ScriptedDialogs dialogs;
    AttributeManager tool;
};

constexpr uint32_t HiddenSystem = FileAttribute::Hidden | FileAttribute::System;

// ToolButton3 with subfolders walks the whole tree below the folder and touches only files; one
// selection shows exactly one dialog.
TEST_F(AttributeManagerTest, FilesOnlyWithSubfoldersChangesEveryFileBelowAndNoFolder)
{
    select({"C:\\top"});
    applyWith(&AttributeManager::ToolButton3Click, true, HiddenSystem);
    EXPECT_EQ(dialogs.changeDialogs, 1);
    for (const char* file : {"C:\\top\\a.txt", "C:\\top\\sub\\b.txt", "C:\\top\\sub\\deep\\c.txt"})
        EXPECT_EQ(settable(file), HiddenSystem) << file;
    // Folders are reached by the walk but keep 0, not Hidden | System.
    for (const char* folder : {"C:\\top", "C:\\top\\sub", "C:\\top\\sub\\deep"})
        EXPECT_EQ(settable(folder), 0u) << folder;
}

// ToolButton1 without subfolders changes only the folders in the selection. The selected file and
// everything below the folders keep Archive, and the folders get exactly Hidden: the value
// replaces the settable bits rather than adding to them.
TEST_F(AttributeManagerTest, FoldersOnlyWithoutSubfoldersChangesTheSelectedFoldersOnly)
{
    select({"C:\\top", "C:\\second", "C:\\loose.txt"});
    applyWith(&AttributeManager::ToolButton1Click, false, FileAttribute::Hidden);
    EXPECT_EQ(settable("C:\\top"), FileAttribute::Hidden);
    EXPECT_EQ(settable("C:\\second"), FileAttribute::Hidden);
    EXPECT_EQ(settable("C:\\loose.txt"), FileAttribute::Archive);
    EXPECT_EQ(settable("C:\\top\\sub"), 0u);
    EXPECT_EQ(settable("C:\\top\\a.txt"), FileAttribute::Archive);
}

// Without subfolders the selected folder is skipped and not entered, so a.txt inside it keeps
// Archive.
TEST_F(AttributeManagerTest, FilesOnlyWithoutSubfoldersChangesTheSelectedFilesOnly)
{
    select({"C:\\top", "C:\\loose.txt"});
    applyWith(&AttributeManager::ToolButton3Click, false, FileAttribute::Hidden);
    EXPECT_EQ(settable("C:\\loose.txt"), FileAttribute::Hidden);
    EXPECT_EQ(settable("C:\\top"), 0u);
    EXPECT_EQ(settable("C:\\top\\a.txt"), FileAttribute::Archive);
}

// With subfolders every folder below the selection gets System, while files such as b.txt keep
// their Archive.
TEST_F(AttributeManagerTest, FoldersOnlyWithSubfoldersChangesEveryFolderBelowAndNoFile)
{
    select({"C:\\top"});
    applyWith(&AttributeManager::ToolButton1Click, true, FileAttribute::System);
    for (const char* folder : {"C:\\top", "C:\\top\\sub", "C:\\top\\sub\\deep"})
        EXPECT_EQ(settable(folder), FileAttribute::System) << folder;
    EXPECT_EQ(settable("C:\\top\\sub\\b.txt"), FileAttribute::Archive);
}

TEST_F(AttributeManagerTest, AllWithAndWithoutSubfolders)
{
    select({"C:\\top"});
    // First pass, no subfolders: only the selected folder changes; its file a.txt stays at
    // Archive.
    applyWith(&AttributeManager::ToolButton4Click, false, FileAttribute::Hidden);
    EXPECT_EQ(settable("C:\\top"), FileAttribute::Hidden);
    EXPECT_EQ(settable("C:\\top\\a.txt"), FileAttribute::Archive);

    // Second pass, with subfolders, over the same selection: files deep in the tree receive
    // ReadOnly | Archive, while d.txt under C:\second lies outside the selection and keeps
    // Archive.
    applyWith(&AttributeManager::ToolButton4Click, true, FileAttribute::ReadOnly | FileAttribute::Archive);
    for (const char* path : {"C:\\top\\a.txt", "C:\\top\\sub\\deep\\c.txt"})
        EXPECT_EQ(settable(path), FileAttribute::ReadOnly | FileAttribute::Archive) << path;
    // A folder keeps its write bits (read-only is a file's attribute on the host).
    for (const char* path : {"C:\\top", "C:\\top\\sub", "C:\\top\\sub\\deep"})
        EXPECT_EQ(settable(path), FileAttribute::Archive) << path;
    EXPECT_EQ(settable("C:\\second\\d.txt"), FileAttribute::Archive);
}

// All four bits are set first, so an all-zero value proves the change clears bits and does not
// merely leave them alone.
TEST_F(AttributeManagerTest, AllBoxesUncheckedClearsEverySettableBit)
{
    FileSystem& fileSystem = prefix.env().fileSystem();
    ASSERT_TRUE(fileSystem.SetFileAttributes("C:\\loose.txt", Settable));
    ASSERT_EQ(settable("C:\\loose.txt"), Settable);
    select({"C:\\loose.txt"});
    applyWith(&AttributeManager::ToolButton4Click, true, 0);
    EXPECT_EQ(settable("C:\\loose.txt"), 0u);
}

// Box 6 makes OK write the three dialog times as well. Each is stored rounded down to an even
// second with milliseconds dropped: 37.800 becomes 36, 9.999 becomes 8, and 58.001 becomes 58.
TEST_F(AttributeManagerTest, UseDateTimeStoresEvenSecondsOfLocalTime)
{
    select({"C:\\loose.txt"});
    const LocalDateTime created {2011, 3, 4, 10, 15, 37, 800};
    const LocalDateTime modified {2012, 5, 6, 7, 8, 9, 999};
    const LocalDateTime accessed {2013, 7, 8, 23, 59, 58, 1};
    dialogs.onChange = [&](ChangeAttribute& dialog) {
        dialog.sCheckBox6 = true;
        dialog.created = created;
        dialog.modified = modified;
        dialog.accessed = accessed;
        dialog.sBitBtn1Click();
    };
    tool.ToolButton4Click();
    const std::optional<FileTimes> times = prefix.env().fileSystem().GetFileTimes("C:\\loose.txt");
    ASSERT_TRUE(times);
    EXPECT_EQ(FileTimeToLocal(times->creation), (LocalDateTime {2011, 3, 4, 10, 15, 36, 0}));
    EXPECT_EQ(FileTimeToLocal(times->lastWrite), (LocalDateTime {2012, 5, 6, 7, 8, 8, 0}));
    EXPECT_EQ(FileTimeToLocal(times->lastAccess), (LocalDateTime {2013, 7, 8, 23, 59, 58, 0}));
    // Exactly the even second: no milliseconds survive.
    EXPECT_EQ(times->creation % 10000000, 0u);
}

// Read-only and the times are applied in one OK, and the time write still lands. The dialog's
// times are left untouched, so the stored modified time is the dialog's starting moment.
TEST_F(AttributeManagerTest, UseDateTimeAlsoOnAnItemMadeReadOnly)
{
    select({"C:\\loose.txt"});
    dialogs.onChange = [&](ChangeAttribute& dialog) {
        dialog.sCheckBox2 = true;
        dialog.sCheckBox6 = true;
        dialog.sBitBtn1Click();
    };
    tool.ToolButton4Click();
    EXPECT_EQ(settable("C:\\loose.txt"), FileAttribute::ReadOnly);
    const std::optional<FileTimes> times = prefix.env().fileSystem().GetFileTimes("C:\\loose.txt");
    ASSERT_TRUE(times);
    EXPECT_EQ(FileTimeToLocal(times->lastWrite), DefaultChangeMoment);
}

TEST_F(AttributeManagerTest, LinkedFolderInsideTheTreeIsNeitherChangedNorEntered)
{
    const fs::path outside = prefix.root() / "outside";
    writeHostFile(outside / "target.txt", "t");
    // A directory link and a file link, both pointing outside the prefix tree, are placed inside
    // the selected folder.
    fs::create_directory_symlink(outside, prefix.host("C:\\top") / "linked");
    fs::create_symlink(outside / "target.txt", prefix.host("C:\\top") / "filelink.txt");
    const auto before = fs::last_write_time(outside / "target.txt");
    // Confirms the file system reports the link as a folder, so the walk really meets it as one.
    ASSERT_TRUE(prefix.env().fileSystem().DirectoryExists("C:\\top\\linked"));

    select({"C:\\top"});
    dialogs.onChange = [&](ChangeAttribute& dialog) {
        dialog.sCheckBox2 = true;
        dialog.sCheckBox5 = true;
        dialog.sCheckBox6 = true;
        dialog.sBitBtn1Click();
    };
    tool.ToolButton4Click();
    EXPECT_EQ(settable("C:\\top\\a.txt"), FileAttribute::ReadOnly | FileAttribute::Hidden);
    const fs::perms perms = fs::status(outside / "target.txt").permissions();
    // The target's owner write permission, its folder's permission and its modified time must all
    // be unchanged after read-only and times were applied.
    EXPECT_NE(perms & fs::perms::owner_write, fs::perms::none) << "the link's target was made read-only";
    EXPECT_NE(fs::status(outside).permissions() & fs::perms::owner_write, fs::perms::none);
    EXPECT_EQ(fs::last_write_time(outside / "target.txt"), before);
    // Read through the link, the target must also lack Hidden.
    EXPECT_EQ(prefix.env().fileSystem().GetFileAttributes("C:\\top\\linked\\target.txt").value_or(0) & FileAttribute::Hidden,
              0u);
}

// A file below the selected folder with a second name elsewhere is left as it
// is: its attributes and times are those of the other name too.
TEST_F(AttributeManagerTest, HardLinkedFileBelowIsNotChanged)
{
    // A second name for the same file is made inside C:\top with a hard link, so changing the
    // inner name would show on the outside name too.
    const fs::path outside = prefix.root() / "outside" / "shared.txt";
    writeHostFile(outside, "s");
    fs::create_hard_link(outside, prefix.host("C:\\top") / "shared.txt");
    const auto before = fs::last_write_time(outside);

    select({"C:\\top"});
    dialogs.onChange = [&](ChangeAttribute& dialog) {
        dialog.sCheckBox2 = true;
        dialog.sCheckBox5 = true;
        dialog.sCheckBox6 = true;
        dialog.sBitBtn1Click();
    };
    tool.ToolButton3Click();
    EXPECT_EQ(settable("C:\\top\\a.txt"), FileAttribute::ReadOnly | FileAttribute::Hidden);
    // The hard-linked name keeps Archive even though its sibling a.txt received ReadOnly | Hidden.
    EXPECT_EQ(settable("C:\\top\\shared.txt"), FileAttribute::Archive);
    EXPECT_NE(fs::status(outside).permissions() & fs::perms::owner_write, fs::perms::none);
    EXPECT_EQ(fs::last_write_time(outside), before);
}

TEST_F(AttributeManagerTest, WalkNeverEntersTheRecycleBin)
{
    // The deleted file sits under the home trash folder, which lies inside the tree of drive H.
    const fs::path trashed = prefix.homeTrash() / "files" / "old.txt";
    writeHostFile(trashed, "deleted already");
    writeHostFile(prefix.home() / "kept.txt", "k");
    prefix.addDrive('H', prefix.home());
    // A second manager is built after drive H is added and is given the same scripted dialogs.
    AttributeManager manager(prefix.env(), host);
    manager.setDialogs(&dialogs);
    manager.setSelection({{"H:\\", 0}});
    dialogs.onChange = [](ChangeAttribute& dialog) {
        dialog.sCheckBox4 = true;
        dialog.sBitBtn1Click();
    };
    manager.ToolButton3Click();
    FileSystem& fileSystem = prefix.env().fileSystem();
    EXPECT_EQ(fileSystem.GetFileAttributes("H:\\kept.txt").value_or(0) & FileAttribute::System, FileAttribute::System);
    // Maps the host path of the trashed file back to a Windows path so its attributes can be read
    // through the same file system.
    const std::optional<std::string> trashedPath = fileSystem.windowsPath(trashed);
    ASSERT_TRUE(trashedPath);
    EXPECT_EQ(fileSystem.GetFileAttributes(*trashedPath).value_or(0) & FileAttribute::System, 0u) << *trashedPath;
}

// Each button that needs a selection shows a plain message instead of a dialog: ToolButton1 asks
// for a folder, the others for a file or folder.
TEST_F(AttributeManagerTest, NoSelectionShowsThePlainBoxAndNoDialog)
{
    struct Case {
        void (AttributeManager::*button)();
        const char* text;
    };
    for (const Case& c : {Case {&AttributeManager::ToolButton1Click, "Please select a folder."},
                          Case {&AttributeManager::ToolButton3Click, "Please select a file or folder."},
                          Case {&AttributeManager::ToolButton4Click, "Please select a file or folder."},
                          Case {&AttributeManager::ToolButton13Click, "Please select a file or folder."}}) {
        (tool.*c.button)();
        // Checked after every call, so each case is judged by its own last message.
        ASSERT_FALSE(host.messages().empty());
        EXPECT_EQ(host.messages().back().text, c.text);
        EXPECT_EQ(host.messages().back().kind, MessageKind::Plain);
    }
    EXPECT_EQ(dialogs.changeDialogs, 0);
    EXPECT_EQ(dialogs.infoDialogs, 0);
}

// The change dialog opens with the subfolders box ticked and every other box clear; modified and
// accessed start at DefaultChangeMoment.
TEST_F(AttributeManagerTest, ChangeDialogStartsAtTheStoredMomentAndCurrentSetsNow)
{
    select({"C:\\loose.txt"});
    dialogs.onChange = [&](ChangeAttribute& dialog) {
        EXPECT_TRUE(dialog.sCheckBox1);
        EXPECT_FALSE(dialog.sCheckBox2 || dialog.sCheckBox3 || dialog.sCheckBox4 || dialog.sCheckBox5 ||
                     dialog.sCheckBox6);
        EXPECT_EQ(dialog.created, (LocalDateTime {2006, 10, 10, 20, 59, 24, 0}));
        EXPECT_EQ(dialog.modified, DefaultChangeMoment);
        EXPECT_EQ(dialog.accessed, DefaultChangeMoment);
        // The injected clock returns a moment with 500 ms; the dialog keeps it as given, since
        // rounding happens only when times are written.
        const LocalDateTime now {2024, 2, 29, 12, 0, 1, 500};
        dialog.clock = [now] { return now; };
        // sButton2 fills only modified; created still holds its starting value until sButton1 sets
        // it, and sButton3 sets accessed.
        dialog.sButton2Click();
        EXPECT_EQ(dialog.modified, now);
        EXPECT_EQ(dialog.created, DefaultChangeMoment);
        dialog.sButton1Click();
        dialog.sButton3Click();
        EXPECT_EQ(dialog.created, now);
        EXPECT_EQ(dialog.accessed, now);
    };
    tool.ToolButton4Click();
    // Closing without OK changes nothing.
    EXPECT_EQ(settable("C:\\loose.txt"), FileAttribute::Archive);
}

// The info dialog shows the current item set on the manager, not the selection.
TEST_F(AttributeManagerTest, InfoDialogFields)
{
    FileSystem& fileSystem = prefix.env().fileSystem();
    // 2048 bytes appear in the size label as "2.00 Kb".
    prefix.writeFile("C:\\info.bin", std::string(2048, 'i'));
    ASSERT_TRUE(fileSystem.SetFileAttributes("C:\\info.bin", FileAttribute::ReadOnly | FileAttribute::System));
    // The seconds 07 and 15 come back as 06 and 14, because stored times are rounded down to an
    // even second.
    ASSERT_TRUE(SetItemTimes(fileSystem, "C:\\info.bin", {2001, 2, 3, 4, 5, 7, 0}, {2003, 1, 1, 0, 0, 0, 0},
                             {2002, 12, 31, 13, 14, 15, 0}));
    tool.setCurrentItem(SelectedItem {"C:\\info.bin", 2048});
    dialogs.onInfo = [](AttributeInfo& dialog) {
        dialog.FormShow();
        EXPECT_EQ(dialog.sEdit1(), "C:\\info.bin");
        EXPECT_EQ(dialog.sLabel3(), "2.00 Kb");
        EXPECT_TRUE(dialog.readOnly);
        EXPECT_TRUE(dialog.system);
        EXPECT_FALSE(dialog.archive);
        EXPECT_FALSE(dialog.hidden);
        EXPECT_EQ(dialog.sLabel7, (LocalDateTime {2001, 2, 3, 4, 5, 6, 0}));
        EXPECT_EQ(dialog.sLabel8, (LocalDateTime {2002, 12, 31, 13, 14, 14, 0}));
        EXPECT_EQ(dialog.sLabel9, (LocalDateTime {2003, 1, 1, 0, 0, 0, 0}));
    };
    tool.ToolButton13Click();
    EXPECT_EQ(dialogs.infoDialogs, 1);

    // A folder has no size text; a missing item keeps every date unset.
    AttributeInfo folder(prefix.env(), "C:\\top", 4096);
    folder.FormShow();
    EXPECT_EQ(folder.sLabel3(), "");
    // For a path that does not exist, all three date labels stay unset.
    AttributeInfo missing(prefix.env(), "C:\\gone.txt", 0);
    missing.FormShow();
    EXPECT_FALSE(missing.sLabel7 || missing.sLabel8 || missing.sLabel9);
}

TEST_F(AttributeManagerTest, UpClimbsToMyComputerAndViewMenuSetsTheStyle)
{
    // Each Up press moves to the parent: C:\top\sub, then C:\top, then C:\, then the empty path
    // for My Computer, which a further press leaves as it is.
    tool.setCurrentFolder("C:\\top\\sub");
    tool.ToolButton7Click();
    EXPECT_EQ(tool.currentFolder(), "C:\\top");
    tool.ToolButton7Click();
    EXPECT_EQ(tool.currentFolder(), "C:\\");
    tool.ToolButton7Click();
    EXPECT_EQ(tool.currentFolder(), "");
    tool.ToolButton7Click();
    EXPECT_EQ(tool.currentFolder(), "");

    // Details is the starting style; each view menu item sets its own style, and the loop ends
    // back on Details.
    EXPECT_EQ(tool.viewStyle(), ItemViewStyle::Details);
    const std::pair<void (AttributeManager::*)(), ItemViewStyle> items[] = {
        {&AttributeManager::lagreicons1Click, ItemViewStyle::LargeIcons},
        {&AttributeManager::Smallicons1Click, ItemViewStyle::SmallIcons},
        {&AttributeManager::List1Click, ItemViewStyle::List},
        {&AttributeManager::Details1Click, ItemViewStyle::Details},
    };
    for (const auto& [item, style] : items) {
        (tool.*item)();
        EXPECT_EQ(tool.viewStyle(), style);
    }
    // ToolButton8 refreshes once, raising the count by exactly one.
    const int refreshes = tool.refreshCount();
    tool.ToolButton8Click();
    EXPECT_EQ(tool.refreshCount(), refreshes + 1);
}

TEST_F(AttributeManagerTest, RenameInPlaceNeverReplaces)
{
    // Renaming keeps the item in its own folder and moves its contents, so the old host path is
    // gone and the new one reads "l".
    EXPECT_TRUE(tool.renameItem("C:\\loose.txt", "renamed.txt"));
    EXPECT_FALSE(present(prefix.host("C:\\loose.txt")));
    EXPECT_EQ(readHostFile(prefix.host("C:\\renamed.txt")), "l");

    // A name that is taken: refused with an error box, both files kept.
    EXPECT_FALSE(tool.renameItem("C:\\renamed.txt", "top"));
    ASSERT_FALSE(host.messages().empty());
    EXPECT_EQ(host.messages().back().kind, MessageKind::Error);
    EXPECT_EQ(readHostFile(prefix.host("C:\\renamed.txt")), "l");
    EXPECT_TRUE(prefix.env().fileSystem().DirectoryExists("C:\\top"));

    // Names Windows cannot hold.
    for (const char* name : {"", "a\\b", "a/b", "x:y", "what?", "..", "trailing."})
        EXPECT_FALSE(tool.renameItem("C:\\renamed.txt", name)) << name;
    EXPECT_TRUE(present(prefix.host("C:\\renamed.txt")));

    // A link is renamed as a link; what it points to stays.
    const fs::path target = prefix.root() / "target.txt";
    writeHostFile(target, "t");
    fs::create_symlink(target, prefix.host("C:\\top") / "link.txt");
    // The link itself is moved and stays a link; the target's contents are unchanged.
    EXPECT_TRUE(tool.renameItem("C:\\top\\link.txt", "moved-link.txt"));
    EXPECT_TRUE(fs::is_symlink(prefix.host("C:\\top") / "moved-link.txt"));
    EXPECT_EQ(readHostFile(target), "t");
}

// FAT timestamps cover 1980 to 2107 with two-second steps. Moments inside the range round down to
// an even second with milliseconds cleared, for example 59.999 becomes 58; moments outside it,
// even by one second, give no file time at all.
TEST(LocalToFileTime, FatRoundingAndRange)
{
    struct Case {
        const char* name;
        LocalDateTime moment;
        std::optional<LocalDateTime> shown;
    };
    const Case cases[] = {
        {"odd second and milliseconds", {2020, 6, 1, 10, 15, 37, 800}, LocalDateTime {2020, 6, 1, 10, 15, 36, 0}},
        {"even second", {2020, 6, 1, 10, 15, 36, 0}, LocalDateTime {2020, 6, 1, 10, 15, 36, 0}},
        {"first FAT year", {1980, 1, 1, 0, 0, 1, 0}, LocalDateTime {1980, 1, 1, 0, 0, 0, 0}},
        {"last FAT year", {2107, 12, 31, 23, 59, 59, 999}, LocalDateTime {2107, 12, 31, 23, 59, 58, 0}},
        {"before FAT", {1979, 12, 31, 23, 59, 59, 0}, std::nullopt},
        {"after FAT", {2108, 1, 1, 0, 0, 0, 0}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<FileTime> time = LocalToFileTime(c.moment);
        // The presence of a result must match the case before its value is compared.
        ASSERT_EQ(time.has_value(), c.shown.has_value());
        if (time) {
            EXPECT_EQ(FileTimeToLocal(*time), c.shown);
        }
    }
}

} // namespace
} // namespace tw::test
