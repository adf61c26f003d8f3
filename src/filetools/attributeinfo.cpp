/*
 * Fills the attribute manager's info dialog for one item from the file system when it is shown.
 * Location comes from the path, size from the byte count given at construction, and flags and time
 * stamps from the file system.
 */
#include "filetools/attributeinfo.h"

#include "common/base/sizetext.h"
#include "common/fs/filesystem.h"
#include "common/machine/environment.h"

namespace tw {

AttributeInfo::AttributeInfo(Environment& env, std::string path, uint64_t size)
    : m_env(env), m_path(std::move(path)), m_bytes(size)
{
}

void AttributeInfo::FormShow()
{
    const FileSystem& fileSystem = m_env.fileSystem();
    m_location = m_path;
    // Sizes are 64-bit: a file of 4 GiB and more shows its real size.
    m_size = fileSystem.FileExists(m_path) ? SizeText(static_cast<int64_t>(m_bytes)) : std::string();
    // When the attributes cannot be read, the value becomes 0, so all four check boxes are
    // cleared.
    const uint32_t attributes = fileSystem.GetFileAttributes(m_path).value_or(0);
    readOnly = attributes & FileAttribute::ReadOnly;
    archive = attributes & FileAttribute::Archive;
    hidden = attributes & FileAttribute::Hidden;
    system = attributes & FileAttribute::System;
    const std::optional<FileTimes> times = fileSystem.GetFileTimes(m_path);
    // When the times cannot be read, the three labels keep their previous values.
    if (!times)
        return;
    sLabel9 = FileTimeToLocal(times->lastAccess);
    sLabel8 = FileTimeToLocal(times->lastWrite);
    sLabel7 = FileTimeToLocal(times->creation);
}

} // namespace tw
