#include "quarnel_ui/civil.hpp"

#include <chrono>

namespace quarnel_ui::civil {

namespace {

constexpr std::int64_t seconds_per_day = 86'400;

std::int64_t floor_div(std::int64_t a, std::int64_t b) {
    std::int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
    return q;
}

// Days since the epoch of 1 January of a proleptic Gregorian year (the inverse of the split below).
std::int64_t days_of_new_year(std::int64_t year) {
    // 1 January belongs to the March-based year before it.
    const std::int64_t y = year - 1;
    const std::int64_t era = floor_div(y, 400);
    const std::int64_t year_of_era = y - era * 400;
    const std::int64_t march_day = 306;  // 1 January counted from 1 March
    const std::int64_t day_of_era = year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + march_day;
    return era * 146'097 + day_of_era - 719'468;
}

}  // namespace

CivilTime from_unix(std::int64_t seconds) {
    const std::int64_t days = floor_div(seconds, seconds_per_day);
    // The remainder directly: days * 86,400 would overflow at the ends of the range.
    std::int64_t second_of_day = seconds % seconds_per_day;
    if (second_of_day < 0) second_of_day += seconds_per_day;

    // Eras of 146,097 days begin on 1 March of a year divisible by 400.
    const std::int64_t shifted = days + 719'468;
    const std::int64_t era = floor_div(shifted, 146'097);
    const std::int64_t day_of_era = shifted - era * 146'097;
    const std::int64_t year_of_era = (day_of_era - day_of_era / 1460 + day_of_era / 36'524 - day_of_era / 146'096) / 365;
    const std::int64_t day_of_year = day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
    const std::int64_t month_index = (5 * day_of_year + 2) / 153;
    const std::int64_t day = day_of_year - (153 * month_index + 2) / 5 + 1;
    const std::int64_t month = month_index < 10 ? month_index + 3 : month_index - 9;
    const std::int64_t year = year_of_era + era * 400 + (month <= 2 ? 1 : 0);

    std::int64_t weekday = (days + 4) % 7;
    if (weekday < 0) weekday += 7;

    CivilTime out;
    out.year = year;
    out.month = static_cast<std::uint32_t>(month);
    out.day = static_cast<std::uint32_t>(day);
    out.hour = static_cast<std::uint32_t>(second_of_day / 3600);
    out.minute = static_cast<std::uint32_t>((second_of_day % 3600) / 60);
    out.second = static_cast<std::uint32_t>(second_of_day % 60);
    out.weekday = static_cast<std::uint32_t>(weekday);
    out.year_day = static_cast<std::uint32_t>(days - days_of_new_year(year) + 1);
    return out;
}

std::uint64_t unix_seconds() {
    const auto since = std::chrono::system_clock::now().time_since_epoch();
    const auto whole = std::chrono::duration_cast<std::chrono::seconds>(since).count();
    return whole < 0 ? 0 : static_cast<std::uint64_t>(whole);
}

}  // namespace quarnel_ui::civil
