#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tw {

// Replaces (or creates) a host file with the given bytes atomically: a temporary
// file in the same folder, fsync, rename over the target, fsync of the folder.
// A failure leaves the old file as it was; the error text says what failed.
bool writeFileAtomically(const std::filesystem::path& file, std::string_view bytes, std::string* error = nullptr);

// Extended attributes (name, value) that the new file carries from its first
// moment: they are set on the temporary file before the rename, so that no end of
// the process leaves the new content without them. A file system without
// extended attributes takes the content without them.
using ExtendedAttributes = std::vector<std::pair<std::string, std::string>>;
bool writeFileAtomically(const std::filesystem::path& file, std::string_view bytes, std::string* error,
                         const ExtendedAttributes& attributes);

// Reads a regular host file, at most limit bytes of it; false when it cannot be
// opened or read or is not a regular file (a FIFO or device is never read, and
// opening one does not wait for a writer). errno tells why (EISDIR for a
// folder, EINVAL for another kind of entry).
bool readWholeFile(const std::filesystem::path& file, std::string& bytes, size_t limit = SIZE_MAX);

// Renames a host entry to a name that must still be free: 0 on success, else the
// errno value (EEXIST when something stands at the new name). On file systems
// without an atomic no-replace rename the name is checked first, then renamed.
int renameWithoutReplacing(const std::filesystem::path& from, const std::filesystem::path& to);

} // namespace tw
