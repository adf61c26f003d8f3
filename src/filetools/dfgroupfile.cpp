/*
 * Reads and writes the duplicate finder's wildcard groups through the profile-file helpers, with
 * one section per group. Reads go through the section and key listings. Writes go through
 * WritePrivateProfileString, and erase and rewrite are built on it. rename instead edits the
 * header as a plain text line, so the section keeps its place. GroupListItem formats one group for
 * the finder's list.
 */
#include "filetools/dfgroupfile.h"

#include "common/base/platformerror.h"
#include "common/base/text.h"
#include "common/fs/filesystem.h"
#include "common/fs/profilefile.h"
#include "common/machine/environment.h"
#include "config/checksettings.h"
#include "config/configpaths.h"

namespace tw {

DFGroupFile::DFGroupFile(Environment& env, std::string_view programFolder)
    : m_env(env), m_programFolder(programFolder),
      m_path(ConfigPath::configFile(programFolder, ConfigPath::FileGroupFile))
{
}

void DFGroupFile::ensure()
{
    EnsureFileGroupFile(m_env, m_programFolder);
}

bool DFGroupFile::exists() const
{
    return m_env.fileSystem().FileExists(m_path);
}

std::vector<std::string> DFGroupFile::groups() const
{
    // The names come back in file order, which the finder uses to match list rows to sections.
    return ProfileSectionNames(m_env.fileSystem(), m_path);
}

std::vector<std::string> DFGroupFile::wildcards(std::string_view group) const
{
    std::vector<std::string> values;
    // Keys are dropped and only the values are kept, in file order.
    for (auto& [key, value] : ProfileSectionEntries(m_env.fileSystem(), m_path, group))
        values.push_back(std::move(value));
    return values;
}

bool DFGroupFile::hasGroup(std::string_view group) const
{
    return !ProfileKeyNames(m_env.fileSystem(), m_path, group).empty();
}

void DFGroupFile::erase(std::string_view group)
{
    // Passing no key deletes the whole section, as in the Windows profile API.
    WritePrivateProfileString(m_env.fileSystem(), m_path, group, std::nullopt, std::nullopt);
}

void DFGroupFile::rewrite(std::string_view group, const std::vector<std::string>& wildcards)
{
    // Erasing first removes keys that a shorter list no longer has. The rewritten section is then
    // appended at the end of the file.
    erase(group);
    for (size_t i = 0; i < wildcards.size(); ++i)
        write(group, decimal(static_cast<int64_t>(i + 1)), wildcards[i]);
}

void DFGroupFile::write(std::string_view group, std::string_view key, std::string_view wildcard)
{
    WritePrivateProfileString(m_env.fileSystem(), m_path, group, key, wildcard);
}

bool DFGroupFile::rename(std::string_view from, std::string_view to)
{
    FileSystem& fileSystem = m_env.fileSystem();
    std::optional<std::vector<std::string>> lines = fileSystem.ReadLines(m_path);
    if (!lines)
        return false;
    // Only a whole line equal to "[from]" (case ignored) matches. Editing just that line keeps the
    // section's place and its keys.
    const std::string header = "[" + std::string(from) + "]";
    for (std::string& line : *lines) {
        if (equalsIgnoreCase(line, header)) {
            line = "[" + std::string(to) + "]";
            // The file is written back only when a header was changed.
            if (!fileSystem.WriteLines(m_path, *lines))
                throw PlatformError("Unable to write to " + m_path);
            return true;
        }
    }
    return false;
}

// Example: group "Images" with "*.jpg" and "*.png" gives "Images   (*.jpg,*.png)"; a group with no
// wildcards gives "Images   ()".
std::string GroupListItem(std::string_view group, const std::vector<std::string>& wildcards)
{
    std::string item(group);
    item += "   (";
    for (size_t i = 0; i < wildcards.size(); ++i) {
        if (i > 0)
            item += ',';
        item += wildcards[i];
    }
    item += ')';
    return item;
}

} // namespace tw
