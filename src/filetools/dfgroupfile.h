#pragma once

#include <string>
#include <string_view>
#include <vector>

// The groups of wildcards of the duplicate finder in "\config\dfext.ini": one
// section per group, one key per wildcard, read and written with the profile
// file semantics (names compared without regard to case).
namespace tw {

class Environment;

class DFGroupFile {
public:
    // The file of the program folder; the default file and the config folders are
    // created first when missing.
    DFGroupFile(Environment& env, std::string_view programFolder);

    const std::string& path() const { return m_path; }
    // Creates the default file and the config folders when they are missing.
    void ensure();
    bool exists() const;
    // Section names in file order.
    std::vector<std::string> groups() const;
    // The wildcards of a group: the text after the first "=" of each line, in order.
    std::vector<std::string> wildcards(std::string_view group) const;
    // True when the group has at least one key.
    bool hasGroup(std::string_view group) const;
    // Erases the group's section; throws PlatformError "Unable to write to <file>".
    void erase(std::string_view group);
    // Erases the group and writes the wildcards anew under the keys "1".."n"
    // (at the end of the file); no wildcard leaves the group erased.
    void rewrite(std::string_view group, const std::vector<std::string>& wildcards);
    // Writes one wildcard under a key (replaced in place, or appended).
    void write(std::string_view group, std::string_view key, std::string_view wildcard);
    // Renames the first section header "[from]" (letter case ignored) to "[to]"
    // through the file's text lines; false when there is no such header. Throws
    // PlatformError when the file cannot be written.
    bool rename(std::string_view from, std::string_view to);

private:
    Environment& m_env;
    std::string m_programFolder;
    std::string m_path;
};

// An item of the panel's group list: the name, three spaces and the wildcards
// joined by "," in parentheses.
std::string GroupListItem(std::string_view group, const std::vector<std::string>& wildcards);

} // namespace tw
