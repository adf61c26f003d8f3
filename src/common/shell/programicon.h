#pragma once

#include <string>
#include <string_view>

// The icon of a Windows program, read from the resources of its .exe or .dll.
namespace tw {

class FileSystem;

// The first icon group of the program at a Windows path, as the bytes of an .ico
// file holding its image nearest to 16 by 16 pixels; "" when the file is no
// Windows program or has no icon. Reads only the headers and the few resource
// entries it needs (a handful of small reads), never more than a bounded amount,
// so a listing that asks for many icons stays fast; malformed files give "".
std::string ProgramIconFile(const FileSystem& fileSystem, std::string_view windowsPath);

} // namespace tw
