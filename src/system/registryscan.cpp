/*
 * Walks registry keys and reports two kinds of finding through the sink. In HKCR it reports
 * top-level extension keys that hold nothing. In other roots it reports string values whose text
 * reads as a drive path to a file that is missing. Helpers in this file split a path text into
 * drive, folder, name and extension, and NormalizeValuePath uses them to pull a file path out of a
 * command-like text. The shared running flag is read before each key and each subkey, so Stop
 * takes effect quickly. Volume serials are cached for each drive letter.
 */
#include "system/registryscan.h"

#include <cstdio>

#include "common/fs/filesystem.h"
#include "common/machine/environment.h"
#include "common/base/text.h"
#include "common/registry/registry.h"
#include "common/shell/entryidentity.h"

namespace tw {
namespace {

bool isLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// The pieces of a path text: the name after the last "\" or ":", the folder up to
// and including it, the extension from the last "." after it.
size_t nameStart(std::string_view text)
{
    // For "C:\dir\app.exe" the name is "app.exe", the folder is "C:\dir\" and the extension is
    // ".exe". For "C:app" the name is "app".
    const size_t separator = text.find_last_of("\\:");
    return separator == std::string_view::npos ? 0 : separator + 1;
}

std::string_view nameOf(std::string_view text) { return text.substr(nameStart(text)); }
std::string_view folderOf(std::string_view text) { return text.substr(0, nameStart(text)); }

std::string_view extensionOf(std::string_view text)
{
    const std::string_view name = nameOf(text);
    const size_t dot = name.rfind('.');
    return dot == std::string_view::npos ? std::string_view() : name.substr(dot);
}

// "C:\x" gives "C:". "\\srv\share\x" and "\\srv\share" both give "\\srv\share". "\\srv" and "\\\x"
// give an empty drive.
std::string_view driveOf(std::string_view text)
{
    if (text.size() >= 2 && isLetter(text[0]) && text[1] == ':')
        return text.substr(0, 2);
    if (text.starts_with("\\\\")) {
        const size_t server = text.find('\\', 2);
        if (server == std::string_view::npos || server == 2)
            return {};
        const size_t share = text.find('\\', server + 1);
        return text.substr(0, share);
    }
    return {};
}

// Cuts text at the first occurrence of c (c and what follows go).
std::string_view cutAt(std::string_view text, char c)
{
    const size_t at = text.find(c);
    return at == std::string_view::npos ? text : text.substr(0, at);
}

} // namespace

std::string StripExtension(std::string_view name)
{
    const std::string_view extension = extensionOf(name);
    if (extension.empty())
        return std::string(name);
    // Cuts at the first place where the extension text occurs, so "a.txt.txt" gives "a".
    return std::string(name.substr(0, name.find(extension)));
}

// For example, "C:\Windows\x.dll,1" gives "C:\Windows\x.dll", and "C:\Program Files\app.exe /s"
// gives "C:\Program Files\app.exe". Only text that begins with a letter, ":" and "\" can pass, so
// UNC paths give nullopt.
std::optional<std::string> NormalizeValuePath(std::string_view text)
{
    const std::string_view drive = driveOf(text);
    std::string_view name = nameOf(text);
    std::string_view extension = extensionOf(text);
    // The extension is cut at the first space, "!" or ",", which drops the arguments and resource
    // indexes that follow a file name.
    extension = cutAt(cutAt(cutAt(extension, ' '), '!'), ',');
    name = cutAt(cutAt(name, '^'), '%');

    // Two drive paths in one text.
    if (const size_t first = text.find(":\\"); first != std::string_view::npos
        && text.find(":\\", first + 2) != std::string_view::npos)
        return std::nullopt;
    if (text.find_first_of("|=*") != std::string_view::npos)
        return std::nullopt;
    // The name before its extension: switches and arguments after the extension
    // ("app.exe /s") do not make the text a non-path.
    if (StripExtension(name).find_first_of("/\\\"") != std::string::npos)
        return std::nullopt;
    if (text.size() <= 3 || text[1] != ':' || text[2] != '\\' || drive.empty() || name.empty() || extension.empty())
        return std::nullopt;

    std::string candidate(folderOf(text));
    // A text that ends in "." keeps its whole name, because there the extension would be just the
    // final dot.
    if (text.back() == '.')
        candidate += nameOf(name);
    else
        candidate += StripExtension(nameOf(name)) + std::string(extension);
    // A name no file can carry names no file.
    if (std::string_view(candidate).substr(3).find_first_of("\"<>|:") != std::string_view::npos)
        return std::nullopt;
    return candidate;
}

// An empty subkey name cannot be used to build a path, so its index stands in, with at least four
// digits: index 7 gives "0007".
std::string WalkName(std::string_view listed, size_t index)
{
    if (!listed.empty())
        return std::string(listed);
    char number[24];
    std::snprintf(number, sizeof number, "%.04zu", index);
    return number;
}

std::string_view RootAbbreviation(RegRoot root)
{
    switch (root) {
    case RegRoot::ClassesRoot: return "HKCR";
    case RegRoot::LocalMachine: return "HKLM";
    case RegRoot::CurrentUser: return "HKCU";
    }
    return {};
}

// Reads back what RootAbbreviation writes into the Parameter column. Any other text gives nullopt.
std::optional<RegRoot> RootFromAbbreviation(std::string_view text)
{
    if (text == "HKCR")
        return RegRoot::ClassesRoot;
    if (text == "HKLM")
        return RegRoot::LocalMachine;
    if (text == "HKCU")
        return RegRoot::CurrentUser;
    return std::nullopt;
}

RegistryScan::RegistryScan(Environment& env, const std::atomic<uint8_t>& running, FindingSink found)
    : m_env(env), m_running(running), m_found(std::move(found))
{
}

// Gives 0 for a non-letter and for a drive with no volume information. The first answer for each
// letter, 0 included, is cached: 'c' and 'C' both use slot 2.
uint32_t RegistryScan::DriveVolumeSerial(char letter)
{
    if (!isLetter(letter))
        return 0;
    const int index = (letter | 0x20) - 'a';
    if (!m_serials[index]) {
        const std::string root = std::string(1, static_cast<char>('A' + index)) + ":\\";
        const std::optional<VolumeInformation> volume = m_env.fileSystem().GetVolumeInformation(root);
        m_serials[index] = volume ? volume->serialNumber : 0;
    }
    return *m_serials[index];
}

void RegistryScan::ScanKeyTree(RegRoot root, const std::string& path, bool descend)
{
    if (!running())
        return;
    const std::optional<RegKey> key = m_env.registry().openKey(root, path);
    // A link is not entered, and a key with no subkeys has nothing to walk.
    if (!key || key->isLink() || key->subkeyCount() == 0)
        return;
    const std::vector<std::string> names = key->subkeyNames();
    for (size_t i = 0; i < names.size(); ++i) {
        if (!running())
            return;
        const std::string name = WalkName(names[i], i);
        // Paths begin with "\", so a top-level HKCR key ".txt" gets the path "\.txt".
        const std::string subkey = path + "\\" + name;
        CheckKey(subkey, name, root);
        if (descend)
            ScanKeyTree(root, subkey, true);
    }
}

void RegistryScan::CheckKey(const std::string& path, const std::string& name, RegRoot root)
{
    if (!running())
        return;
    const std::optional<RegKey> key = m_env.registry().openKey(root, path);
    if (!key)
        return;
    const uint32_t values = key->valueCount();
    // Outside HKCR, a key with no values has nothing to check.
    if (values == 0 && root != RegRoot::ClassesRoot)
        return;
    if (root == RegRoot::ClassesRoot) {
        // Reported only when the key starts with ".", is at the top of HKCR, and has no values and
        // no subkeys.
        if (name.starts_with(".") && values == 0 && key->subkeyCount() == 0 && path == "\\" + name)
            m_found({std::string(InvalidExtension), name, "HKCR", path, ""});
        return;
    }
    FileSystem& files = m_env.fileSystem();
    for (const std::string& valueName : key->valueNames()) {
        const std::optional<RegValue> value = key->readValue(valueName);
        if (!value || value->type != RegType::Sz)
            continue;
        std::u16string units;
        // REG_SZ data is read as little-endian UTF-16 up to the first NUL. An odd trailing byte is
        // ignored.
        for (size_t i = 0; i + 1 < value->data.size(); i += 2) {
            const char16_t unit = static_cast<char16_t>(value->data[i] | (value->data[i + 1] << 8));
            if (unit == u'\0')
                break;
            units.push_back(unit);
        }
        const std::string text = toUtf8(units);
        // Texts that start with 'A' or 'a' are skipped, and so are texts whose first character is
        // not a drive letter with a volume.
        if (text.empty() || text[0] == 'A' || text[0] == 'a' || DriveVolumeSerial(text[0]) == 0)
            continue;
        // One look at the disk per text: a name that is not there exactly costs a
        // reading of its folder (the case-blind match), which in a folder of
        // thousands of files is most of the scan's time.
        const std::optional<EntryIdentity> named = IdentifyEntry(files, text, FollowLink::Yes);
        if (named && named->kind == EntryKind::File)
            continue;
        const std::optional<std::string> candidate = NormalizeValuePath(text);
        if (!candidate || extensionOf(*candidate).empty())
            continue;
        // Most texts are their own candidate: then the look above answers for it.
        const std::optional<EntryIdentity> entry =
            *candidate == text ? named : IdentifyEntry(files, *candidate, FollowLink::Yes);
        // A candidate that exists as a file or a folder is not a finding. The finding reports the
        // value's original text, not the candidate.
        if (entry && (entry->kind == EntryKind::Folder || entry->kind == EntryKind::File))
            continue;
        m_found({std::string(InvalidLinkToFile), text, std::string(RootAbbreviation(root)), path, valueName});
    }
}

} // namespace tw
