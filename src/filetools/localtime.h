#pragma once

#include <optional>

#include "common/fs/filesystem.h"

// Local dates and times of the attribute dialogs, and their way to and from
// file times through the packed date and time of the FAT file system, which
// keeps even seconds of the years 1980 to 2107 only.
namespace tw {

// A moment of the local clock.
struct LocalDateTime {
    int year = 1980;
    int month = 1;
    int day = 1;
    int hour = 0;
    int minute = 0;
    int second = 0;
    int millisecond = 0;

    bool operator==(const LocalDateTime&) const = default;
};

// The moment the change dialog starts with: 2006-10-10 20:59:24.
inline constexpr LocalDateTime DefaultChangeMoment {2006, 10, 10, 20, 59, 24, 0};

// LocalToFileTime: a local moment as a file time, its milliseconds dropped and
// its second rounded down to an even one, as FAT stores it; nullopt outside the
// years 1980 to 2107, which FAT cannot hold.
std::optional<FileTime> LocalToFileTime(const LocalDateTime& moment);

// A file time as the local moment shown for it: in local time, the second
// rounded down to an even one within FAT's years; outside them the local moment
// as it is. nullopt for 0 (no time).
std::optional<LocalDateTime> FileTimeToLocal(FileTime time);

// The present moment of the local clock.
LocalDateTime CurrentLocalDateTime();

} // namespace tw
