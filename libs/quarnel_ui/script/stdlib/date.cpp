// The strftime-style formatter behind `date`. Every conversion is in UTC and the names are the
// English ones, whatever the machine's locale.
#include "quarnel_ui/script/stdlib.hpp"

#include <array>
#include <iterator>

#include <fmt/format.h>

#include "quarnel_ui/civil.hpp"

namespace quarnel_ui::script::stdlib {

namespace {

// Indexed by `weekday`, so Sunday must stay first; `%a` cuts its three letters from the same
// names.
constexpr std::array<std::string_view, 7> stdlib_weekday_names{"Sunday",   "Monday", "Tuesday", "Wednesday",
                                                               "Thursday", "Friday", "Saturday"};
constexpr std::array<std::string_view, 12> stdlib_month_names{"January", "February", "March",     "April",
                                                              "May",     "June",     "July",      "August",
                                                              "September", "October", "November", "December"};

// Two is the least width: 7 becomes "07", and a longer number is not cut.
void stdlib_two_digits(std::string& out, std::uint32_t value) { fmt::format_to(std::back_inserter(out), "{:02}", value); }

// Appends the directive's text; false when the character names no directive.
bool stdlib_append_directive(std::string& out, char directive, const civil::CivilTime& t) {
    const std::string_view weekday = stdlib_weekday_names[t.weekday % 7];
    // Months count from 1 and the array from 0: December is 12, so index 11.
    const std::string_view month = stdlib_month_names[(t.month - 1) % 12];
    switch (directive) {
    case 'a': out += weekday.substr(0, 3); return true;
    case 'A': out += weekday; return true;
    case 'b':
    case 'h': out += month.substr(0, 3); return true;
    case 'B': out += month; return true;
    // The day is padded with a zero, not a space: second 0 gives "Thu Jan 01 00:00:00 1970".
    case 'c':
        fmt::format_to(std::back_inserter(out), "{} {} {:02} {:02}:{:02}:{:02} {}", weekday.substr(0, 3),
                       month.substr(0, 3), t.day, t.hour, t.minute, t.second, t.year);
        return true;
    case 'd': stdlib_two_digits(out, t.day); return true;
    case 'H': stdlib_two_digits(out, t.hour); return true;
    // The twelve-hour clock has no hour 0: 0 and 12 both print "12", and 13 prints "01".
    case 'I': stdlib_two_digits(out, t.hour % 12 == 0 ? 12 : t.hour % 12); return true;
    case 'j': fmt::format_to(std::back_inserter(out), "{:03}", t.year_day); return true;
    case 'm': stdlib_two_digits(out, t.month); return true;
    case 'M': stdlib_two_digits(out, t.minute); return true;
    case 'p': out += t.hour < 12 ? "AM" : "PM"; return true;
    case 'S': stdlib_two_digits(out, t.second); return true;
    // Sunday is 0 here, one less than the `wday` field of the "*t" table.
    case 'w': fmt::format_to(std::back_inserter(out), "{}", t.weekday); return true;
    case 'x': {
        // The remainder of a negative year is negative in C++, so 100 is added and the remainder
        // taken again: -5 gives 95, and 2024 still gives 24.
        const std::int64_t year = ((t.year % 100) + 100) % 100;
        fmt::format_to(std::back_inserter(out), "{:02}/{:02}/{:02}", t.month, t.day, year);
        return true;
    }
    case 'X': fmt::format_to(std::back_inserter(out), "{:02}:{:02}:{:02}", t.hour, t.minute, t.second); return true;
    case 'y': fmt::format_to(std::back_inserter(out), "{:02}", ((t.year % 100) + 100) % 100); return true;
    case 'Y': fmt::format_to(std::back_inserter(out), "{}", t.year); return true;
    case '%': out += '%'; return true;
    default: return false;
    }
}

}  // namespace

// Splits the time into calendar fields once, then walks the format byte by byte, so all directives
// describe the same moment.
std::string format_epoch(std::int64_t seconds, std::string_view format) {
    const civil::CivilTime t = civil::from_unix(seconds);
    std::string out;
    out.reserve(format.size());
    for (std::size_t i = 0; i < format.size(); ++i) {
        const char c = format[i];
        // Other bytes are copied as they are; UTF-8 text passes whole, because "%" never occurs
        // inside a multi-byte character.
        if (c != '%') {
            out += c;
            continue;
        }
        // A "%" at the very end has no letter to read, so it is kept: "50%" stays "50%".
        if (i + 1 == format.size()) {
            out += '%';
            break;
        }
        // Steps past the letter as well, so the second "%" of "%%" cannot start a directive: "%%d"
        // gives "%d".
        const char directive = format[++i];
        // An unknown directive is written back unchanged, so "%Q" stays "%Q".
        if (!stdlib_append_directive(out, directive, t)) {
            out += '%';
            out += directive;
        }
    }
    return out;
}

}  // namespace quarnel_ui::script::stdlib
