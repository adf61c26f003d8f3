/*
 * Reads and changes the places where start-up entries live. These are Run-type registry values,
 * shortcuts in the two start-up folders, and the program's own stores of disabled entries: text
 * files of Name<>"Path"<>Parameters lines for registry values, and folders of moved .lnk files for
 * shortcuts. The List methods turn each source into StartupEntry rows through the caller's sink.
 * The Enable, Disable and Delete methods take such a row back and use its Section, Source, Kind,
 * Name, Path and Parameters to find the value, line or file again. Store lines are matched on
 * their identifying part with case ignored, so the tail holding a kept value never affects lookup.
 */
#include "startup/startupsources.h"

#include "common/base/text.h"
#include "common/base/winpath.h"
#include "common/fs/filesystem.h"
#include "common/machine/environment.h"
#include "common/registry/registry.h"
#include "common/shell/programicon.h"
#include "common/shell/shell.h"
#include "common/shell/shelllink.h"
#include "config/checksettings.h"
#include "config/configpaths.h"

namespace tw {
namespace {

RegRoot rootOf(Hive hive) { return hive == Hive::Machine ? RegRoot::LocalMachine : RegRoot::CurrentUser; }

// The index of the first stored line whose identifying part equals key, letter case ignored.
std::optional<size_t> findLine(const std::vector<std::string>& lines, std::string_view key)
{
    for (size_t i = 0; i < lines.size(); ++i)
        if (equalsIgnoreCase(StoreLineKeyPart(lines[i]), key))
            return i;
    return std::nullopt;
}

// The value's text and type when it is a text value; nullopt when missing or of another type.
std::optional<StoredValue> readTextValue(Registry& registry, RegRoot root, std::string_view keyPath,
                                         std::string_view name)
{
    const std::optional<RegKey> key = registry.openKey(root, keyPath);
    if (!key)
        return std::nullopt;
    const std::optional<uint32_t> type = key->valueType(name);
    // A value of any other type, such as a number, yields nullopt. Disabling it then records no
    // value, and enabling writes the quoted form.
    if (!type || (*type != RegType::Sz && *type != RegType::ExpandSz))
        return std::nullopt;
    return StoredValue{*type, key->readString(name)};
}

} // namespace

Hive HiveOfSection(std::string_view section)
{
    // Only the exact text HKLM means the machine hive; any other section, including an empty one,
    // reads as the user hive.
    return section == StartupText::MachineHive ? Hive::Machine : Hive::User;
}

std::string_view HiveMarker(Hive hive)
{
    return hive == Hive::Machine ? StartupText::MachineHive : StartupText::UserHive;
}

StartupSources::StartupSources(Environment& env, std::string programFolder)
    : m_env(env), m_programFolder(std::move(programFolder))
{
}

// The qualified name calls the namespace-level function that takes two arguments, not this member.
void StartupSources::EnsureStoreFiles() { tw::EnsureStoreFiles(m_env, m_programFolder); }

bool StartupSources::hasWow64View() const
{
    // A 64-bit prefix is recognised by this key existing, and the plans add the twin keys only
    // then.
    return m_env.registry().keyExists(RegRoot::LocalMachine, "Software\\Wow6432Node");
}

std::string StartupSources::startupFolder(std::string_view section) const
{
    // "All users" picks the common start-up folder; every other section, Current user included,
    // picks the user's own.
    return m_env.shell().SpecialFolderPath(section == StartupText::AllUsers ? Csidl::CommonStartUp : Csidl::StartUp);
}

std::string StartupSources::shortcutStoreFolder(std::string_view section) const
{
    return ExcludeTrailingBackslash(ConfigPath::configFile(
        m_programFolder, section == StartupText::AllUsers ? ConfigPath::DisabledStartupAllFolder
                                                          : ConfigPath::DisabledStartupCurrentFolder));
}

std::optional<std::string> StartupSources::storeFile(Hive hive, std::string_view keyPath) const
{
    // keyPath must equal one of the ten Run-type paths exactly, trailing backslash and case
    // included, and a twin path only has a store under HKLM. For example, HKLM with the
    // Wow6432Node RunOnce path gives the registry store folder's path followed by
    // allWow6432NodeRunOnce.ini.
    bool twin = false;
    const std::optional<RunKey> key = RunKeyOf(keyPath, &twin);
    if (!key || (twin && hive != Hive::Machine))
        return std::nullopt;
    return ConfigPath::configFile(m_programFolder, ConfigPath::DisabledRegistryFolder) + StoreFileName(hive, *key, twin);
}

std::vector<std::string> StartupSources::readStore(const std::string& file) const
{
    // A store that cannot be read counts as empty. Listing then shows nothing, and disabling
    // starts a new file.
    return m_env.fileSystem().ReadLines(file).value_or(std::vector<std::string>{});
}

void StartupSources::ListRunKey(Hive hive, std::string_view keyPath, const Sink& sink)
{
    const std::optional<RegKey> key = m_env.registry().openKey(rootOf(hive), keyPath);
    if (!key)
        return;
    for (const std::string& name : key->valueNames()) {
        // The unnamed default value is skipped.
        if (name.empty())
            continue;
        // Throws "Invalid data type for '<name>'" for a value that is not text.
        const std::string text = key->readString(name);
        // For example, C:\app.exe /min contains no quote, so it splits at the "/": Path is
        // "C:\app.exe " with its trailing blank and Parameters is "/min".
        const CommandParts parts = SplitCommandLine(text);
        StartupEntry entry;
        entry.Name = name;
        entry.Path = parts.path;
        entry.Parameters = parts.parameters;
        entry.Section = std::string(HiveMarker(hive));
        entry.Source = std::string(keyPath);
        entry.Kind = std::string(StartupText::RegistryKind);
        entry.active = true;
        // Windows drops trailing blanks of a path, so "C:\x.exe /s" shows x.exe's icon.
        entry.icon = ProgramIconFile(m_env.fileSystem(), trim(parts.path));
        sink(std::move(entry));
    }
}

// Both the live and the disabled listings use this. folder is where the .lnk files are read,
// source is what each row records as its home, and active sets its tick.
void StartupSources::listShortcuts(std::string_view folder, std::string_view section, std::string_view source,
                                   bool active, const Sink& sink)
{
    if (folder.empty())
        return;
    const FileSystem& fileSystem = m_env.fileSystem();
    const std::string pattern = IncludeTrailingBackslash(folder) + "*.lnk";
    FindData found;
    uint32_t error = 0;
    std::unique_ptr<FindHandle> find = fileSystem.FindFirstFile(pattern, found, error);
    if (!find)
        return;
    do {
        // Directories and names too short to end in .lnk are skipped. A shortcut that cannot be
        // read is skipped as well, without ending the listing.
        if ((found.attributes & FileAttribute::Directory) || found.name.size() < 4)
            continue;
        const Result<ShellLink> link = ReadShellLink(fileSystem, IncludeTrailingBackslash(folder) + found.name);
        if (!link)
            continue;
        StartupEntry entry;
        // The last four characters are dropped, so Foo.lnk lists as Foo. The move and delete paths
        // rebuild the file name from Name.
        entry.Name = found.name.substr(0, found.name.size() - 4);
        entry.Path = link->target;
        entry.Parameters = link->arguments;
        entry.Section = std::string(section);
        entry.Source = std::string(source);
        entry.Kind = std::string(StartupText::ShortcutKind);
        entry.active = active;
        entry.icon = ProgramIconFile(fileSystem, link->target);
        sink(std::move(entry));
    } while (find->next(found));
}

void StartupSources::ListStartupFolder(std::string_view folder, std::string_view section, const Sink& sink)
{
    listShortcuts(folder, section, folder, true, sink);
}

void StartupSources::ListDisabledValues(Hive hive, std::string_view keyPath, const Sink& sink)
{
    EnsureStoreFiles();
    const std::optional<std::string> file = storeFile(hive, keyPath);
    if (!file)
        return;
    // Each non-empty line becomes an inactive registry row with this key's Section and Source. The
    // kept value is not shown, and these rows get no icon.
    for (const std::string& text : readStore(*file)) {
        if (text.empty())
            continue;
        const StoreLine line = ParseStoreLine(text);
        StartupEntry entry;
        entry.Name = line.name;
        entry.Path = line.path;
        entry.Parameters = line.parameters;
        entry.Section = std::string(HiveMarker(hive));
        entry.Source = std::string(keyPath);
        entry.Kind = std::string(StartupText::RegistryKind);
        entry.active = false;
        sink(std::move(entry));
    }
}

void StartupSources::ListDisabledShortcuts(std::string_view section, const Sink& sink)
{
    EnsureStoreFiles();
    // Rows are read from the store folder but record the live start-up folder as Source, so
    // EnableShortcut moves them back there.
    listShortcuts(shortcutStoreFolder(section), section, startupFolder(section), false, sink);
}

Result<void> StartupSources::DisableRunValue(Hive hive, std::string_view keyPath, std::string_view name,
                                             std::string_view path, std::string_view parameters)
{
    EnsureStoreFiles();
    const std::optional<std::string> file = storeFile(hive, keyPath);
    if (!file)
        return Result<void>::failure("no store for this key");
    // An entry its store line cannot name exactly could never be found again to be
    // enabled or deleted: it stays active.
    if (!StoreLineHolds(name, path, parameters))
        return Result<void>::failure("The entry '" + std::string(name) + "' cannot be kept in the store");
    FileSystem& fileSystem = m_env.fileSystem();
    // before is kept so that an unchanged store is not rewritten, and so that a refused delete can
    // put the file back as it was.
    const std::vector<std::string> before = readStore(*file);
    std::vector<std::string> lines = before;

    // Record first: the line, with the value's type and data, is saved before the
    // value leaves its key.
    StoreLine line{std::string(name), std::string(path), std::string(parameters),
                   readTextValue(m_env.registry(), rootOf(hive), keyPath, name)};
    const std::string key = StoreLineKey(name, path, parameters);
    // When the value is missing or not text, line.value is empty, and an existing line keeps the
    // value it already holds.
    if (const std::optional<size_t> existing = findLine(lines, key)) {
        // Disabled twice: one line, holding the value that was in the key last.
        if (line.value)
            lines[*existing] = FormatStoreLine(line);
    } else {
        lines.push_back(FormatStoreLine(line));
    }
    // A failed store write returns before the registry is touched, so the value stays and the
    // entry stays active.
    if (lines != before && !fileSystem.WriteLines(*file, lines))
        return Result<void>::failure("Unable to write to " + *file);

    // Then act: delete the value. When that is refused the line is taken back.
    const std::optional<RegKey> readKey = m_env.registry().openKey(rootOf(hive), keyPath);
    if (!readKey || !readKey->hasValue(name))
        return Done{}; // nothing left in the key: the entry is disabled
    // The key is opened for writing only now, after reading has shown there is a value to delete.
    std::optional<RegKey> writeKey = m_env.registry().openKeyForWrite(rootOf(hive), keyPath);
    if (writeKey && writeKey->deleteValue(name))
        return Done{};
    // The store is rolled back only when this call changed it.
    if (lines != before)
        fileSystem.WriteLines(*file, before);
    return Result<void>::failure("The value '" + std::string(name) + "' cannot be deleted");
}

Result<void> StartupSources::EnableRunValue(Hive hive, std::string_view keyPath, std::string_view name,
                                            std::string_view path, std::string_view parameters)
{
    const std::optional<std::string> file = storeFile(hive, keyPath);
    if (!file)
        return Result<void>::failure("no store for this key");
    std::optional<RegKey> key = m_env.registry().createKey(rootOf(hive), keyPath);
    // If createKey returns no key, the enable ends before the store is read or changed.
    if (!key)
        return Result<void>::failure("The key cannot be opened");
    std::vector<std::string> lines = readStore(*file);
    const std::optional<size_t> found = findLine(lines, StoreLineKey(name, path, parameters));
    // A kept value only comes from a line whose tail has type REG_SZ or REG_EXPAND_SZ, because
    // ParseStoreLine drops other types; the two kept branches below therefore cover every kept
    // value.
    const std::optional<StoredValue> kept = found ? ParseStoreLine(lines[*found]).value : std::nullopt;
    if (kept && kept->type == RegType::ExpandSz) {
        key->writeExpandString(name, kept->data);
    } else if (kept) {
        key->writeString(name, kept->data);
    } else {
        // Without a kept value the data is rebuilt. Path C:\a.exe with Parameters /s gives
        // "C:\a.exe" /s, and empty Parameters leave a trailing blank.
        std::string data = "\"";
        data += path;
        data += "\" ";
        data += parameters;
        key->writeString(name, data);
    }
    // The line is removed only after the write calls. When no line was found, the value is still
    // written and the call succeeds.
    if (found) {
        lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(*found));
        if (!m_env.fileSystem().WriteLines(*file, lines))
            return Result<void>::failure("Unable to write to " + *file);
    }
    return Done{};
}

Result<void> StartupSources::moveShortcut(const StartupEntry& entry, const std::string& fromFolder,
                                          const std::string& toFolder)
{
    FileSystem& fileSystem = m_env.fileSystem();
    const std::string source = IncludeTrailingBackslash(fromFolder) + entry.Name + ".lnk";
    if (!fileSystem.FileExists(source))
        return Result<void>::failure(source + " does not exist");
    // The file keeps its own name (".LNK" stays upper case) on both sides.
    const std::optional<std::filesystem::path> host = fileSystem.hostPath(source);
    // Without a host path, the name falls back to Name plus ".lnk".
    const std::string fileName = host ? host->filename().string() : entry.Name + ".lnk";
    // Either spelling at the destination blocks the move, so a moving Foo.LNK never lands beside
    // an existing Foo.lnk.
    if (fileSystem.FileExists(IncludeTrailingBackslash(toFolder) + fileName)
        || fileSystem.FileExists(IncludeTrailingBackslash(toFolder) + entry.Name + ".lnk"))
        return Result<void>::failure(IncludeTrailingBackslash(toFolder) + fileName + " exists already");
    FileOperation operation;
    operation.function = ShellOp::FO_MOVE;
    // SHFileOperation reads from as a list of names ended by an empty name, hence the NUL
    // characters after the single source.
    operation.from = source + std::string(2, '\0');
    operation.to = toFolder;
    // FOF_ALLOWUNDO asks the shell to keep undo information, and FOF_FILESONLY restricts a
    // wildcard match to files.
    operation.flags = ShellOp::FOF_ALLOWUNDO | ShellOp::FOF_FILESONLY;
    // Any non-zero return counts as failure. The destination is a folder, so the file keeps its
    // name.
    if (m_env.shell().SHFileOperation(operation) != 0)
        return Result<void>::failure("Cannot move " + source);
    return Done{};
}

Result<void> StartupSources::DisableShortcut(const StartupEntry& entry)
{
    EnsureStoreFiles();
    // Source is the live folder the row was listed from; Section picks the all-users or the
    // current-user store folder.
    return moveShortcut(entry, entry.Source, shortcutStoreFolder(entry.Section));
}

Result<void> StartupSources::EnableShortcut(const StartupEntry& entry)
{
    // This is the reverse move: the Source of a disabled row is the live start-up folder that
    // ListDisabledShortcuts recorded.
    return moveShortcut(entry, shortcutStoreFolder(entry.Section), entry.Source);
}

Result<void> StartupSources::DeleteStartupEntry(const StartupEntry& entry)
{
    FileSystem& fileSystem = m_env.fileSystem();
    const bool shortcut = entry.Kind == StartupText::ShortcutKind;
    // An active registry row is removed from its key directly, and the store is not touched.
    if (entry.active && !shortcut) {
        std::optional<RegKey> key = m_env.registry().openKeyForWrite(rootOf(HiveOfSection(entry.Section)), entry.Source);
        if (!key || !key->deleteValue(entry.Name))
            return Result<void>::failure("The value '" + entry.Name + "' cannot be deleted");
        return Done{};
    }
    if (shortcut) {
        // An active shortcut is in the live folder for its Section; a disabled one is in the store
        // folder.
        const std::string folder = entry.active ? startupFolder(entry.Section) : shortcutStoreFolder(entry.Section);
        if (folder.empty())
            return Result<void>::failure("no start-up folder");
        const std::string file = IncludeTrailingBackslash(folder) + entry.Name + ".lnk";
        if (!fileSystem.DeleteFile(file))
            return Result<void>::failure("Cannot delete " + file);
        return Done{};
    }
    // An inactive registry row exists only as a store line, found by its identifying part; the
    // value's key is never opened.
    const std::optional<std::string> file = storeFile(HiveOfSection(entry.Section), entry.Source);
    if (!file)
        return Result<void>::failure("no store for this key");
    std::vector<std::string> lines = readStore(*file);
    const std::optional<size_t> found = findLine(lines, StoreLineKey(entry.Name, entry.Path, entry.Parameters));
    // A row whose line has gone since the last fill fails without rewriting the file.
    if (!found)
        return Result<void>::failure("no such store line");
    lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(*found));
    if (!fileSystem.WriteLines(*file, lines))
        return Result<void>::failure("Unable to write to " + *file);
    return Done{};
}

} // namespace tw
