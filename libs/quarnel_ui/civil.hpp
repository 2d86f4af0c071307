// Calendar dates of Unix times, always in Coordinated Universal Time: no zone or daylight saving is
// ever applied. Used by the script clock functions and by the game side to name screenshots.
#pragma once

#include <cstdint>

namespace quarnel_ui::civil {

// One instant broken into its proleptic Gregorian calendar parts.
struct CivilTime {
    std::int64_t year = 1970;  // may be negative
    std::uint32_t month = 1;   // 1-12
    std::uint32_t day = 1;     // 1-31
    std::uint32_t hour = 0;    // 0-23
    std::uint32_t minute = 0;  // 0-59
    std::uint32_t second = 0;  // 0-59
    std::uint32_t weekday = 4;  // 0-6, 0 = Sunday
    std::uint32_t year_day = 1;  // 1-366, 1 = 1 January

    friend bool operator==(const CivilTime&, const CivilTime&) = default;
};

// The calendar parts of a count of seconds since 1970-01-01 00:00:00 UTC; days are counted with
// floor division, so negative counts fall on the days before the epoch.
CivilTime from_unix(std::int64_t seconds);

// The wall clock as whole seconds since the epoch; 0 when the clock reads earlier than that.
std::uint64_t unix_seconds();

}  // namespace quarnel_ui::civil
