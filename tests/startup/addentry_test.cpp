/*
 * Drives the add-entry dialog the way a user would: fill its edit fields, pick a location by index
 * with locationCBChange, press OK, then check what landed in the registry or a start-up folder and
 * which messages the FakeHost got. Indices 0 and 1 are the current user's and all users' start-up
 * folders and make a shortcut; indices 2 to 10 are Run keys and write a value. Each test gets a
 * fresh TempPrefix, so nothing carries over between tests.
 */
#include "startup/addentry.h"

#include <gtest/gtest.h>

#include "common/machine/environment.h"
#include "common/registry/registry.h"
#include "common/shell/shell.h"
#include "common/shell/shelllink.h"
#include "startup/startupentry.h"
#include "support/fakehost.h"
#include "support/tempprefix.h"

namespace tw {
namespace {

class AddEntry : public ::testing::Test {
protected:
    std::string startupFolder(bool allUsers)
    {
        return prefix.env().shell().SpecialFolderPath(allUsers ? Csidl::CommonStartUp : Csidl::StartUp);
    }
    std::string text(RegRoot root, std::string_view key, std::string_view name)
    {
        const std::optional<RegKey> regKey = prefix.env().registry().openKey(root, key);
        return regKey && regKey->hasValue(name) ? regKey->readString(name) : "<none>";
    }

    test::TempPrefix prefix;
    test::FakeHost host;
};

struct RegistryLocationCase {
    int index;
    RegRoot root;
    RunKey key;
};

// Rows follow AddEntryLocations from index 2 on; LocationTexts checks index 5 against its text.
const RegistryLocationCase registryLocations[] = {
    {2, RegRoot::CurrentUser, RunKey::Run},          {3, RegRoot::CurrentUser, RunKey::RunOnce},
    {4, RegRoot::CurrentUser, RunKey::RunOnceEx},    {5, RegRoot::CurrentUser, RunKey::RunServices},
    {6, RegRoot::LocalMachine, RunKey::Run},         {7, RegRoot::LocalMachine, RunKey::RunOnce},
    {8, RegRoot::LocalMachine, RunKey::RunOnceEx},   {9, RegRoot::LocalMachine, RunKey::RunServices},
    {10, RegRoot::LocalMachine, RunKey::RunServicesOnce},
};

class RegistryLocation : public AddEntry, public ::testing::WithParamInterface<RegistryLocationCase> {};

TEST_P(RegistryLocation, WritesTheQuotedCommandIntoItsKey)
{
    TfrmAddEntry dialog(prefix.env(), host);
    dialog.commandEdit = "C:\\Program Files\\A\\a.exe";
    dialog.nameEdit = "A";
    dialog.paramEdit = "-x";
    // A working folder is given but never appears: the expected value holds only the quoted
    // command and the parameters.
    dialog.wdEdit = "C:\\ignored";
    dialog.locationCBChange(GetParam().index);
    dialog.okBtnClick();
    EXPECT_TRUE(dialog.closed());
    // Worked example: command C:\Program Files\A\a.exe and parameters -x give "C:\Program
    // Files\A\a.exe" -x, with the quotes holding the blank inside the path.
    EXPECT_EQ(text(GetParam().root, RunKeyPath(GetParam().key), "A"), "\"C:\\Program Files\\A\\a.exe\" -x");
    EXPECT_TRUE(host.messages().empty());
    // Nothing went anywhere else: no other location holds it.
    for (const RegistryLocationCase& other : registryLocations)
        if (other.index != GetParam().index) {
            // Streaming the index names the location that wrongly holds the value when this check
            // fails.
            EXPECT_EQ(text(other.root, RunKeyPath(other.key), "A"), "<none>") << other.index;
        }
}

// The suffix comes from the table's index, which gives test names Location2 to Location10.
INSTANTIATE_TEST_SUITE_P(Locations, RegistryLocation, ::testing::ValuesIn(registryLocations),
                         [](const auto& info) { return "Location" + std::to_string(info.param.index); });

TEST_F(AddEntry, LocationTexts)
{
    // Eleven texts, one for each index the dialog takes: two folders and nine registry keys.
    EXPECT_EQ(AddEntryLocations.size(), 11u);
    EXPECT_EQ(AddEntryLocations[0], "StartUp Menu/Current User");
    EXPECT_EQ(AddEntryLocations[5], "Registry\\Current User\\RunServices");
    EXPECT_EQ(AddEntryLocations[10], "Registry\\Local machine\\RunServicesOnce");
}

TEST_F(AddEntry, EmptyParametersKeepTheBlankAndAnExistingValueIsReplaced)
{
    // An existing value of the same name must be replaced, not kept.
    prefix.env().registry().createKey(RegRoot::CurrentUser, RunKeyPath(RunKey::Run))->writeString("A", "old");
    TfrmAddEntry dialog(prefix.env(), host);
    dialog.commandEdit = "C:\\a.exe /q";
    dialog.nameEdit = "A";
    dialog.locationCBChange(2);
    dialog.okBtnClick();
    // The whole command edit is quoted even though it holds a switch, and the blank before the
    // empty parameters stays.
    EXPECT_EQ(text(RegRoot::CurrentUser, RunKeyPath(RunKey::Run), "A"), "\"C:\\a.exe /q\" ");
}

struct ShortcutLocationCase {
    int index;
    bool allUsers;
};

class ShortcutLocation : public AddEntry, public ::testing::WithParamInterface<ShortcutLocationCase> {};

TEST_P(ShortcutLocation, WritesALinkThatReadsBack)
{
    // A shortcut needs its target on disk (see MissingTargetIsAnError), so the target file is made
    // first.
    prefix.writeFile("C:\\Program Files\\A\\a.exe", "MZ");
    const std::string folder = startupFolder(GetParam().allUsers);
    prefix.makeFolder(folder);
    TfrmAddEntry dialog(prefix.env(), host);
    // Here the location is picked before the fields; the registry test picks it after them.
    dialog.locationCBChange(GetParam().index);
    dialog.commandEdit = "C:\\Program Files\\A\\a.exe";
    dialog.nameEdit = "My A";
    dialog.paramEdit = "-x \"y\"";
    dialog.wdEdit = "C:\\Program Files\\A";
    dialog.okBtnClick();
    // Shortcuts end with one plain success message, while the registry case expects no message at
    // all.
    EXPECT_EQ(host.messageTexts(), std::vector<std::string>{"Shortcut created"});
    EXPECT_EQ(host.messages()[0].kind, MessageKind::Plain);
    const Result<ShellLink> link = ReadShellLink(prefix.env().fileSystem(), folder + "\\My A.lnk");
    ASSERT_TRUE(link.ok()) << link.error();
    EXPECT_EQ(link->target, "C:\\Program Files\\A\\a.exe");
    EXPECT_EQ(link->arguments, "-x \"y\"");
    EXPECT_EQ(link->description, "My A");
    EXPECT_EQ(link->workingFolder, "C:\\Program Files\\A");
    EXPECT_EQ(link->showCommand, ShowCommand::Normal);
    EXPECT_EQ(link->hotKey, 0);
    EXPECT_EQ(link->iconLocation, "");
}

// Index 0 writes into the user's folder and index 1 into the common one.
INSTANTIATE_TEST_SUITE_P(Locations, ShortcutLocation, ::testing::Values(ShortcutLocationCase{0, false},
                                                                   ShortcutLocationCase{1, true}),
                         [](const auto& info) { return info.param.allUsers ? "AllUsers" : "CurrentUser"; });

TEST_F(AddEntry, ExistingShortcutIsOverwritten)
{
    prefix.writeFile("C:\\b.exe", "MZ");
    const std::string folder = startupFolder(false);
    // The old file is not even a valid link and is still replaced. No location is chosen, so the
    // default index 0 applies.
    prefix.writeFile(folder + "\\B.lnk", "old bytes");
    TfrmAddEntry dialog(prefix.env(), host);
    dialog.commandEdit = "C:\\b.exe";
    dialog.nameEdit = "B";
    dialog.okBtnClick();
    EXPECT_EQ(ReadShellLink(prefix.env().fileSystem(), folder + "\\B.lnk")->target, "C:\\b.exe");
}

TEST_F(AddEntry, EmptyNameOrCommandAddsNothingAndSaysNothing)
{
    // Pass 0 leaves the command empty and pass 1 leaves the name empty; each dialog still closes.
    for (int which = 0; which < 2; ++which) {
        TfrmAddEntry dialog(prefix.env(), host);
        dialog.locationCBChange(2);
        dialog.commandEdit = which == 0 ? "" : "C:\\a.exe";
        dialog.nameEdit = which == 0 ? "A" : "";
        dialog.okBtnClick();
        EXPECT_TRUE(dialog.closed());
    }
    // Passes both when the Run key was never made and when it exists without the value A.
    EXPECT_FALSE(prefix.env().registry().keyExists(RegRoot::CurrentUser, RunKeyPath(RunKey::Run))
                 && prefix.env().registry().openKey(RegRoot::CurrentUser, RunKeyPath(RunKey::Run))->hasValue("A"));
    EXPECT_TRUE(host.messages().empty());
}

TEST_F(AddEntry, MissingTargetIsAnError)
{
    TfrmAddEntry dialog(prefix.env(), host);
    // No file exists for this command, neither as written nor as C:\a.exe, so the target check
    // fails. The error comes with caption Error, and the dialog still closes.
    dialog.commandEdit = "\"C:\\a.exe\" -x";
    dialog.nameEdit = "A";
    dialog.okBtnClick();
    ASSERT_EQ(host.messages().size(), 1u);
    EXPECT_EQ(host.messages()[0].text, "Cannot create shortcut. Target file does not exist");
    EXPECT_EQ(host.messages()[0].caption, "Error");
    EXPECT_TRUE(dialog.closed());
    EXPECT_FALSE(prefix.env().fileSystem().FileExists(startupFolder(false) + "\\A.lnk"));
}

TEST_F(AddEntry, FolderThatCannotTakeItOrBadNameCannotCreate)
{
    prefix.writeFile("C:\\a.exe", "MZ");
    // The start-up folder is a file here: nothing can be written into it.
    const std::string folder = startupFolder(false);
    // The folder is removed on the host side and a file is written at its path, so creating the
    // link inside it fails.
    std::filesystem::remove_all(prefix.host(folder));
    prefix.writeFile(folder, "a file, not a folder");
    TfrmAddEntry dialog(prefix.env(), host);
    dialog.commandEdit = "C:\\a.exe";
    dialog.nameEdit = "A";
    dialog.okBtnClick();
    EXPECT_EQ(host.messageTexts(), std::vector<std::string>{"Can not create shortcut"});
    EXPECT_TRUE(dialog.closed());

    // Second case: the folder exists, but the name holds ':' and '?'. The same plain message
    // comes, with no caption.
    prefix.makeFolder(startupFolder(true));
    TfrmAddEntry bad(prefix.env(), host);
    bad.locationCBChange(1);
    bad.commandEdit = "C:\\a.exe";
    bad.nameEdit = "a:b?";
    bad.okBtnClick();
    EXPECT_EQ(host.messageTexts().back(), "Can not create shortcut");
    EXPECT_EQ(host.messages().back().kind, MessageKind::Plain);
    EXPECT_EQ(host.messages().back().caption, "");
}

TEST_F(AddEntry, WorkingDirectoryFollowsTheLocation)
{
    TfrmAddEntry dialog(prefix.env(), host);
    // Defaults: index 0, the working folder enabled and the active box off.
    EXPECT_EQ(dialog.locationCB, 0);
    EXPECT_TRUE(dialog.wdEnabled());
    EXPECT_FALSE(dialog.activeCB);
    // Index 4 is a registry key, which has no working folder, so the edit is disabled; index 1
    // turns it back on.
    dialog.locationCBChange(4);
    EXPECT_FALSE(dialog.wdEnabled());
    dialog.locationCBChange(1);
    EXPECT_TRUE(dialog.wdEnabled());
    // Sets the folder the fake host answers to the next browse; the pick is written into wdEdit.
    host.answerFolder("C:\\work");
    dialog.wdBrowseClick();
    EXPECT_EQ(dialog.wdEdit, "C:\\work");
}

} // namespace
} // namespace tw
