/*
 * Collects drive data from the FileSystem abstraction and turns drives or folders into rows of the
 * path-list table. BuildDriveList keeps only removable, fixed and remote drives, filling whatever
 * volume and space data can be read. OfferedInDriveRows decides whether a drive gets a row, and
 * DriveRow and FolderRow produce seven cells in the same column order.
 */
#include "common/tool/drivelist.h"

#include <cstdio>
#include <filesystem>

#include "common/base/sizetext.h"
#include "common/base/text.h"
#include "common/fs/filesystem.h"

namespace tw {
namespace {

std::string serialText(uint32_t serial)
{
    char text[16];
    // 0x1234ABCD gives "1234-ABCD".
    std::snprintf(text, sizeof text, "%04X-%04X", serial >> 16, serial & 0xFFFFu);
    return text;
}

} // namespace

void BuildDriveList(const FileSystem& fileSystem, std::vector<TDriveInfo>& drives)
{
    for (const std::string& root : fileSystem.GetLogicalDriveStrings()) {
        const uint32_t type = fileSystem.GetDriveType(root);
        if (type != DriveType::Removable && type != DriveType::Fixed && type != DriveType::Remote)
            continue;
        TDriveInfo drive;
        drive.RootPath = root;
        drive.DriveType = static_cast<int32_t>(type);
        uint32_t serial = 0;
        if (const std::optional<VolumeInformation> volume = fileSystem.GetVolumeInformation(root)) {
            drive.VolumeLabel = volume->label;
            drive.FileSystem = volume->fileSystem;
            serial = volume->serialNumber;
        }
        // The serial stays 0, and so reads "0000-0000", when the volume information cannot be
        // read.
        drive.SerialText = serialText(serial);
        if (const std::optional<DiskSpace> space = fileSystem.GetDiskFreeSpaceEx(root)) {
            drive.TotalSize = static_cast<int64_t>(space->totalBytes);
            drive.FreeSize = static_cast<int64_t>(space->freeBytes);
        }
        drives.push_back(std::move(drive));
    }
}

bool OfferedInDriveRows(const FileSystem& fileSystem, const TDriveInfo& drive)
{
    const std::optional<std::filesystem::path> root = fileSystem.hostPath(drive.RootPath);
    // A drive with no host path cannot be the host's root, so it is offered.
    if (!root)
        return true;
    std::error_code error;
    const std::filesystem::path resolved = std::filesystem::canonical(*root, error);
    // Symlinks are resolved first, so a drive linked to "/" is also left out. A path that cannot
    // be resolved is still offered.
    return error || resolved != resolved.root_path();
}

std::vector<std::string> DriveRow(const TDriveInfo& drive)
{
    return {drive.RootPath,           drive.VolumeLabel,        drive.FileSystem,         drive.SerialText,
            SizeText(drive.TotalSize), SizeText(drive.FreeSize), decimal(drive.DriveType)};
}

std::vector<std::string> FolderRow(std::string_view path)
{
    // "-1" in the drive-type column separates added folders from drive rows, which carry 2, 3 or
    // 4.
    return {std::string(path), "", "", "", "", "", "-1"};
}

} // namespace tw
