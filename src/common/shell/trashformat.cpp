/*
 * Converts between the texts of a trash folder and their values: percent-encoded names and paths,
 * info files with their [Trash Info] group, and the lines of the directorysizes cache. The parsers
 * return nullopt or skip bad lines instead of failing, and every cache name they return passes
 * isTrashItemName.
 */
#include "common/shell/trashformat.h"

#include "common/base/text.h"

namespace tw {

std::string percentEncode(std::string_view bytes)
{
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    // Bytes are read as unsigned, so those of 0x80 and above also get two hex digits; a space
    // becomes "%20", and '/' stays as it is so paths keep their separators.
    for (unsigned char c : bytes) {
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')
            || c == '-' || c == '.' || c == '_' || c == '~' || c == '/';
        if (plain) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 0xf];
        }
    }
    return out;
}

std::optional<std::string> percentDecode(std::string_view text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out += text[i];
            continue;
        }
        // Two characters must follow a '%': "%41" decodes, while "%4" at the end fails. A decoded
        // byte may be '/' or NUL, which the callers check.
        if (i + 2 >= text.size())
            return std::nullopt;
        const int high = hexDigitValue(text[i + 1]);
        const int low = hexDigitValue(text[i + 2]);
        if (high < 0 || low < 0)
            return std::nullopt;
        out += static_cast<char>(high * 16 + low);
        i += 2;
    }
    return out;
}

bool isTrashItemName(std::string_view name)
{
    // A single path component with no NUL, so joining it to files/ stays inside that folder.
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos
        && name.find('\0') == std::string_view::npos;
}

std::optional<TrashInfo> parseTrashInfo(std::string_view text)
{
    const std::vector<std::string> lines = splitLines(text);
    if (lines.empty() || lines[0] != "[Trash Info]")
        return std::nullopt;
    std::optional<std::string> path;
    std::optional<std::string> date;
    for (size_t i = 1; i < lines.size(); ++i) {
        const std::string_view line = lines[i];
        // A second group ends the one this file is about.
        if (!line.empty() && line.front() == '[')
            break;
        // Only the first Path= and the first DeletionDate= lines count; later repeats are ignored.
        if (!path && line.rfind("Path=", 0) == 0) {
            path = percentDecode(line.substr(5));
            // A path that does not decode, or one no file system can hold, is no path.
            if (!path || path->empty() || path->find('\0') != std::string::npos)
                return std::nullopt;
        } else if (!date && line.rfind("DeletionDate=", 0) == 0) {
            date = std::string(line.substr(13));
        }
    }
    if (!path)
        return std::nullopt;
    // A missing date becomes "".
    return TrashInfo {std::move(*path), date.value_or(std::string())};
}

std::string formatTrashInfo(const TrashInfo& info)
{
    // The date is written exactly as given, without encoding.
    return "[Trash Info]\nPath=" + percentEncode(info.path) + "\nDeletionDate=" + info.deletionDate + "\n";
}

DirectorySizes parseDirectorySizes(std::string_view text)
{
    DirectorySizes sizes;
    for (const std::string& line : splitLines(text)) {
        const size_t first = line.find(' ');
        // The name is everything after the second space, and because it is percent-encoded it
        // contains no space. Example: "4096 1234 My%20Folder" gives "My Folder" with size 4096 and
        // mtime 1234.
        const size_t second = first == std::string::npos ? first : line.find(' ', first + 1);
        if (second == std::string::npos)
            continue;
        int64_t size = 0;
        int64_t mtime = 0;
        const std::optional<std::string> name = percentDecode(std::string_view(line).substr(second + 1));
        // Negative sizes are rejected while mtime may be negative; a later line for the same name
        // replaces an earlier one.
        if (!parseInt64(std::string_view(line).substr(0, first), size) || size < 0
            || !parseInt64(std::string_view(line).substr(first + 1, second - first - 1), mtime) || !name
            || !isTrashItemName(*name))
            continue;
        sizes[*name] = {static_cast<uint64_t>(size), mtime};
    }
    return sizes;
}

std::string formatDirectorySizes(const DirectorySizes& sizes)
{
    std::string text;
    // Lines come out in map order, sorted by name.
    for (const auto& [name, entry] : sizes)
        text += std::to_string(entry.size) + " " + std::to_string(entry.mtime) + " " + percentEncode(name) + "\n";
    return text;
}

} // namespace tw
