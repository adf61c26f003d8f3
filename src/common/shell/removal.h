#pragma once

#include <cstdint>
#include <string_view>

namespace tw {

class Shell;

// Modes of RunFileOperation; the first three are the stored removal methods
// ("Remove method" 1..3), so a stored number converts to a mode as it is. A
// number outside these four names no mode and requests nothing.
enum class RemoveMode : int32_t { RecycleBin = 1, Delete = 2, MoveToFolder = 3, CopyToFolder = 4 };

// Removes (1 Recycle Bin, 2 permanently), moves (3) or copies (4) one file through
// the shell's file operation, replacing a file of the same name in the folder; true
// only when the shell answers 0. Any other mode, and modes 3 and 4 with an empty
// folder text or one that names no existing folder, fail without touching anything
// (a missing folder must never become the file's new name; the shell refuses it).
bool RunFileOperation(Shell& shell, std::string_view file, std::string_view folder, RemoveMode mode);

} // namespace tw
