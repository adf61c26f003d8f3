#pragma once

#include <string_view>

#include "common/base/result.h"

namespace tw {

class FileSystem;

// Gives the file or folder at a Windows path a new name in the same folder. The
// new name must be one Windows can hold and must still be free: nothing that
// stands there is ever replaced. A link is renamed as a link. Fails with the
// reason for the user.
Result<void> RenameEntry(const FileSystem& fileSystem, std::string_view windowsPath, std::string_view newName);

} // namespace tw
