/*
 * Backs a dialog that adds a start-up entry. OK writes either a shortcut into one of two start-up
 * folders (locations 0 and 1) or a string value under a run key in a registry hive (locations 2 to
 * 10). locationCBChange decides whether the working-folder browse is enabled. OK and Cancel both
 * end by marking the dialog closed, and any messages go through the host.
 */
#include "startup/addentry.h"

#include "common/base/winpath.h"
#include "common/machine/environment.h"
#include "common/shell/shell.h"
#include "common/shell/shelllink.h"
#include "common/tool/host.h"
#include "startup/startupentry.h"

namespace tw {
namespace {

// The hive and key of the registry locations 2..10.
struct RegistryLocation {
    bool machineHive;
    RunKey key;
};
// Indexed by locationCB - 2. Location 2 is the current user's Run key, location 6 the machine's
// Run key and location 10 the machine's RunServicesOnce.
constexpr std::array<RegistryLocation, 9> RegistryLocations = {{
    {false, RunKey::Run},
    {false, RunKey::RunOnce},
    {false, RunKey::RunOnceEx},
    {false, RunKey::RunServices},
    {true, RunKey::Run},
    {true, RunKey::RunOnce},
    {true, RunKey::RunOnceEx},
    {true, RunKey::RunServices},
    {true, RunKey::RunServicesOnce},
}};

} // namespace

TfrmAddEntry::TfrmAddEntry(Environment& env, Host& host) : m_env(env), m_host(host) { FormCreate(); }

void TfrmAddEntry::FormCreate()
{
    commandEdit.clear();
    nameEdit.clear();
    paramEdit.clear();
    wdEdit.clear();
    activeCB = false;
    locationCB = 0;
    m_wdEnabled = true;
    m_closed = false;
}

void TfrmAddEntry::locationCBChange(int index)
{
    if (index < 0 || index >= static_cast<int>(AddEntryLocations.size()))
        return;
    locationCB = index;
    // Only the two shortcut locations use a working folder; registry entries never read wdEdit.
    m_wdEnabled = index <= 1;
}

void TfrmAddEntry::wdBrowseClick()
{
    if (!m_wdEnabled)
        return;
    if (const std::optional<std::string> folder = m_host.pickFolder("Select working directory"))
        wdEdit = *folder;
}

void TfrmAddEntry::okBtnClick()
{
    // With an empty name or command nothing is written, but the dialog still closes.
    if (!nameEdit.empty() && !commandEdit.empty()) {
        if (locationCB == 0 || locationCB == 1) {
            const int csidl = locationCB == 0 ? Csidl::StartUp : Csidl::CommonStartUp;
            CreateStartupShortcut(commandEdit, m_env.shell().SpecialFolderPath(csidl), nameEdit, paramEdit, wdEdit);
        } else if (locationCB >= 2 && locationCB <= 10) {
            const RegistryLocation& location = RegistryLocations[static_cast<size_t>(locationCB - 2)];
            SaveRegistry(location.machineHive, RunKeyPath(location.key), paramEdit, commandEdit, nameEdit);
        }
    }
    m_closed = true;
}

void TfrmAddEntry::cancelBtnClick() { m_closed = true; }

void TfrmAddEntry::SaveRegistry(bool machineHive, std::string_view keyPath, std::string_view parameters,
                                std::string_view command, std::string_view name)
{
    std::optional<RegKey> key =
        m_env.registry().createKey(machineHive ? RegRoot::LocalMachine : RegRoot::CurrentUser, keyPath);
    // If the key cannot be created or opened, nothing is written and no message is shown.
    if (!key)
        return;
    // The command is quoted and the parameters follow a space. Command C:\a.exe with parameters -x
    // gives "C:\a.exe" -x, and empty parameters leave a trailing space.
    std::string data = "\"";
    data += command;
    data += "\" ";
    data += parameters;
    key->writeString(name, data);
}

void TfrmAddEntry::CreateStartupShortcut(std::string_view target, std::string_view folder, std::string_view name,
                                         std::string_view parameters, std::string_view workingDirectory)
{
    if (!m_env.fileSystem().FileExists(target)) {
        m_host.messageBox(MessageKind::Error, "Cannot create shortcut. Target file does not exist", MessageButtons::Ok);
        return;
    }
    const std::string file = IncludeTrailingBackslash(folder) + std::string(name) + ".lnk";
    ShellLink link;
    link.target = std::string(target);
    link.arguments = std::string(parameters);
    link.description = std::string(name);
    link.workingFolder = std::string(workingDirectory);
    link.showCommand = ShowCommand::Normal;
    // A name that a file name cannot hold, or a folder that is missing, fails the save.
    const bool validName = !name.empty() && name.find_first_of("\\/:*?\"<>|") == std::string_view::npos
        && !folder.empty();
    const bool saved = validName && WriteShellLink(m_env.fileSystem(), file, link).ok();
    m_host.messageBox(MessageKind::Plain, saved ? "Shortcut created" : "Can not create shortcut", MessageButtons::Ok);
}

} // namespace tw
