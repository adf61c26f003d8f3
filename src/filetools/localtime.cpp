/*
 * Converts between local calendar moments and file times, counted in 100-nanosecond ticks from
 * 1601, through the C library's local time functions, applying FAT's even seconds and its 1980 to
 * 2107 year range.
 */
#include "filetools/localtime.h"

#include <chrono>
#include <ctime>

namespace tw {
namespace {

constexpr int64_t TicksPerSecond = 10000000;
// Seconds from 1601-01-01 to 1970-01-01.
constexpr int64_t EpochOffset = 11644473600LL;

bool inFatRange(int year)
{
    return year >= 1980 && year <= 2107;
}

LocalDateTime fromTm(const std::tm& tm)
{
    return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, 0};
}

} // namespace

std::optional<FileTime> LocalToFileTime(const LocalDateTime& moment)
{
    // Day 31 is accepted for every month; mktime then carries it over, so April 31 becomes May 1.
    if (!inFatRange(moment.year) || moment.month < 1 || moment.month > 12 || moment.day < 1 || moment.day > 31 ||
        moment.hour < 0 || moment.hour > 23 || moment.minute < 0 || moment.minute > 59 || moment.second < 0 ||
        moment.second > 59)
        return std::nullopt;
    std::tm tm {};
    tm.tm_year = moment.year - 1900;
    tm.tm_mon = moment.month - 1;
    tm.tm_mday = moment.day;
    tm.tm_hour = moment.hour;
    tm.tm_min = moment.minute;
    // FAT keeps seconds in units of two; the milliseconds are lost.
    tm.tm_sec = moment.second / 2 * 2;
    // Lets mktime decide whether daylight saving time applies to that moment.
    tm.tm_isdst = -1;
    const std::time_t seconds = std::mktime(&tm);
    if (seconds == static_cast<std::time_t>(-1))
        return std::nullopt;
    // Example: 0 seconds since 1970 gives (0 + 11644473600) × 10000000 = 116444736000000000 ticks.
    return static_cast<FileTime>((static_cast<int64_t>(seconds) + EpochOffset) * TicksPerSecond);
}

std::optional<LocalDateTime> FileTimeToLocal(FileTime time)
{
    if (time == 0)
        return std::nullopt;
    // Integer division drops the ticks below a whole second.
    const std::time_t seconds = static_cast<std::time_t>(static_cast<int64_t>(time / TicksPerSecond) - EpochOffset);
    std::tm tm {};
    if (!::localtime_r(&seconds, &tm))
        return std::nullopt;
    LocalDateTime local = fromTm(tm);
    if (inFatRange(local.year))
        local.second = local.second / 2 * 2;
    return local;
}

LocalDateTime CurrentLocalDateTime()
{
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    std::tm tm {};
    ::localtime_r(&seconds, &tm);
    LocalDateTime local = fromTm(tm);
    const auto sinceSecond = now - std::chrono::system_clock::from_time_t(seconds);
    // The part of the current second left over after to_time_t truncates it.
    local.millisecond = static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(sinceSecond).count() % 1000);
    return local;
}

} // namespace tw
