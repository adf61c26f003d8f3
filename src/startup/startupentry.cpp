#include "startup/startupentry.h"

#include "common/base/text.h"
#include "common/registry/registry.h"

namespace tw {
namespace {

constexpr std::array<std::string_view, 5> KeyPaths = {
    "Software\\Microsoft\\Windows\\CurrentVersion\\Run\\",
    "Software\\Microsoft\\Windows\\CurrentVersion\\RunOnce\\",
    "Software\\Microsoft\\Windows\\CurrentVersion\\RunOnceEx\\",
    "Software\\Microsoft\\Windows\\CurrentVersion\\RunServices\\",
    "Software\\Microsoft\\Windows\\CurrentVersion\\RunServicesOnce\\",
};
constexpr std::array<std::string_view, 5> TwinPaths = {
    "Software\\Wow6432Node\\Microsoft\\Windows\\CurrentVersion\\Run\\",
    "Software\\Wow6432Node\\Microsoft\\Windows\\CurrentVersion\\RunOnce\\",
    "Software\\Wow6432Node\\Microsoft\\Windows\\CurrentVersion\\RunOnceEx\\",
    "Software\\Wow6432Node\\Microsoft\\Windows\\CurrentVersion\\RunServices\\",
    "Software\\Wow6432Node\\Microsoft\\Windows\\CurrentVersion\\RunServicesOnce\\",
};
constexpr std::array<std::string_view, 5> KeyShortNames = {"Run", "RunOnce", "RunOnceEx", "RunServices",
                                                           "RunServicesOnce"};

// Separates a stored line's identifying part from the value kept after it.
constexpr std::string_view ValueTail = "\t<>\t";

// Blanks and control characters at both ends removed.
std::string trimmed(std::string_view text) { return std::string(trim(text)); }

} // namespace

std::string_view RunKeyPath(RunKey key) { return KeyPaths[static_cast<size_t>(key)]; }
std::string_view RunKeyTwinPath(RunKey key) { return TwinPaths[static_cast<size_t>(key)]; }

std::optional<RunKey> RunKeyOf(std::string_view keyPath, bool* twin)
{
    for (const RunKey key : AllRunKeys) {
        if (keyPath == RunKeyPath(key) || keyPath == RunKeyTwinPath(key)) {
            if (twin)
                *twin = keyPath == RunKeyTwinPath(key);
            return key;
        }
    }
    return std::nullopt;
}

CommandParts SplitCommandLine(std::string_view text)
{
    CommandParts parts;
    if (text.empty())
        return parts;
    if (text[0] == '"') {
        const std::string_view rest = text.substr(1);
        const size_t close = rest.find('"');
        if (close == std::string_view::npos) {
            parts.parameters = trimmed(rest);
            return parts;
        }
        parts.path = std::string(rest.substr(0, close));
        parts.parameters = trimmed(rest.substr(close + 1));
        return parts;
    }
    size_t at = text.find('/');
    if (at == std::string_view::npos)
        at = text.find('-');
    if (at == std::string_view::npos) {
        parts.path = std::string(text);
        return parts;
    }
    parts.path = std::string(text.substr(0, at));
    parts.parameters = trimmed(text.substr(at));
    return parts;
}

std::string StoreLineKey(std::string_view name, std::string_view path, std::string_view parameters)
{
    std::string line(name);
    line += "<>\"";
    line += path;
    line += "\"<>";
    line += parameters;
    return line;
}

std::string_view StoreLineKeyPart(std::string_view line)
{
    const size_t tail = line.rfind(ValueTail);
    if (tail == std::string_view::npos)
        return line;
    // A tail is the marker, a type number and ":"; anything else is part of the Parameters.
    const std::string_view rest = line.substr(tail + ValueTail.size());
    const size_t colon = rest.find(':');
    if (colon == std::string_view::npos || colon == 0)
        return line;
    for (size_t i = 0; i < colon; ++i)
        if (rest[i] < '0' || rest[i] > '9')
            return line;
    return line.substr(0, tail);
}

std::string FormatStoreLine(const StoreLine& line)
{
    std::string text = StoreLineKey(line.name, line.path, line.parameters);
    // The tail is found as the last marker of the line: data holding a marker would
    // cut the line in the wrong place, and a line break would split it. Such a value
    // is not kept (enabling writes the quoted form back).
    if (line.value && line.value->data.find_first_of("\r\n") == std::string::npos
        && line.value->data.find(ValueTail) == std::string::npos) {
        text += ValueTail;
        text += decimal(line.value->type);
        text += ':';
        text += line.value->data;
    } else if (StoreLineKeyPart(text).size() != text.size()) {
        // Parameters that end like a tail: an empty tail of type 0 (no value) marks
        // where they really end.
        text += ValueTail;
        text += "0:";
    }
    return text;
}

bool StoreLineHolds(std::string_view name, std::string_view path, std::string_view parameters)
{
    for (const std::string_view part : {name, path, parameters})
        if (part.find_first_of("\r\n") != std::string_view::npos)
            return false;
    const StoreLine line{std::string(name), std::string(path), std::string(parameters), std::nullopt};
    return ParseStoreLine(FormatStoreLine(line)) == line;
}

StoreLine ParseStoreLine(std::string_view text)
{
    StoreLine line;
    const std::string_view key = StoreLineKeyPart(text);
    if (key.size() < text.size()) {
        const std::string_view tail = text.substr(key.size() + ValueTail.size());
        const size_t colon = tail.find(':');
        int64_t type = 0;
        if (parseInt64(tail.substr(0, colon), type) && (type == RegType::Sz || type == RegType::ExpandSz))
            line.value = StoredValue{static_cast<uint32_t>(type), std::string(tail.substr(colon + 1))};
    }
    // Name before the first "<>"; the rest starts three characters after it (past
    // "<", ">" and the opening quote); Path is the rest before its first "<>" less
    // the closing quote; Parameters follow that "<>". A missing part stays empty.
    const size_t first = key.find("<>");
    if (first == std::string_view::npos) {
        // Without any "<>" the line reads as a row with only Parameters: the line
        // less its first three characters.
        line.parameters = key.size() > 3 ? std::string(key.substr(3)) : std::string();
        return line;
    }
    line.name = std::string(key.substr(0, first));
    const std::string_view rest = first + 3 <= key.size() ? key.substr(first + 3) : std::string_view();
    const size_t second = rest.find("<>");
    if (second == std::string_view::npos)
        return line;
    const std::string_view quotedPath = rest.substr(0, second);
    line.path = quotedPath.empty() ? std::string() : std::string(quotedPath.substr(0, quotedPath.size() - 1));
    line.parameters = std::string(rest.substr(second + 2));
    return line;
}

std::string StoreFileName(Hive hive, RunKey key, bool twin)
{
    std::string name = hive == Hive::Machine ? "all" : "curr";
    if (twin)
        name += "Wow6432Node";
    name += KeyShortNames[static_cast<size_t>(key)];
    name += ".ini";
    return name;
}

} // namespace tw
