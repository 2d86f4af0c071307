// The argument readers of the tooltip line methods and the remaining-time text of the builders.
#include <lua.hpp>

#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

#include "quarnel_ui/script/binding_abi.hpp"
#include "quarnel_ui/script/model.hpp"
#include "quarnel_ui/script/tooltip/tooltip.hpp"
#include "quarnel_ui/strings.hpp"

namespace quarnel_ui::script::tooltip {

namespace tooltip_args_detail {

// Whether the index names an argument that is there (0 and indices past the top do not).
bool present(lua_State* L, int index) { return index > 0 && index <= lua_gettop(L); }

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

// The result views the caller's bytes and copies nothing; text made of blanks alone ends up empty,
// which read_float turns into no value.
std::string_view trimmed(std::string_view text) {
    while (!text.empty() && is_space(text.front())) text.remove_prefix(1);
    while (!text.empty() && is_space(text.back())) text.remove_suffix(1);
    return text;
}

bool equals_folded(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        const auto fold = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
        if (fold(a[i]) != fold(b[i])) return false;
    }
    return true;
}

// A decimal floating-point text as a 32-bit float, the whole text read; "inf" and "nan" words too.
std::optional<float> read_float(std::string_view text) {
    // std::from_chars takes a leading minus but no plus, so one plus is dropped first: "+1.5"
    // reads as 1.5, "++1" as no value.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty() || text.front() == '+') return std::nullopt;
    // std::from_chars would also take the "nan(...)" spelling; the parenthesis test shuts it out.
    if (text.find('(') != std::string_view::npos) return std::nullopt;
    float value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::general);
    // Must come before the range test: from_chars sets the end past the number even when the value
    // is out of range, so "1.5x" and "1e99x" both fail here.
    if (end != text.data() + text.size()) return std::nullopt;
    if (error == std::errc::result_out_of_range) {
        // Past the float range: the magnitude decides between infinity and zero.
        const auto e = text.find_first_of("eE");
        // "1e60" has no minus after the e and becomes infinity; "-1e-60" has one and becomes
        // negative zero. The whole-text check above ensures that a character follows the e.
        const bool large = e == std::string_view::npos || text.substr(e + 1).front() != '-';
        const bool negative = text.front() == '-';
        value = large ? (negative ? -HUGE_VALF : HUGE_VALF) : (negative ? -0.0f : 0.0f);
    } else if (error != std::errc{}) {
        return std::nullopt;
    }
    return value;
}

// Integral doubles below this size are exact and fit int64_t, so the cast in number_text loses
// nothing.
constexpr double kDigitsLimit = 1e15;

}  // namespace tooltip_args_detail

using namespace tooltip_args_detail;

std::string number_text(double value) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
    if (value == std::trunc(value) && std::fabs(value) < kDigitsLimit) {
        // Negative zero reads as "0".
        return std::to_string(int64_t(value));
    }
    // The shortest digits that read back as the same number, laid out without an exponent.
    std::array<char, 400> buffer{};
    // Fixed layout can be long: the largest double has 309 digits and 5e-324 takes 326 characters,
    // which the 400-byte buffer holds.
    const auto [end, error] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::fixed);
    if (error != std::errc{}) return {};
    return std::string(buffer.data(), end);
}

std::string text_of(lua_State* L, int index) {
    if (!present(L, index)) return {};
    switch (lua_type(L, index)) {
    // Formatted here because lua_tolstring would use Lua's own number format and turn the stack
    // value itself into a string.
    case LUA_TNUMBER: return number_text(double(lua_tonumber(L, index)));
    case LUA_TSTRING: {
        size_t size = 0;
        const char* bytes = lua_tolstring(L, index, &size);
        const std::string_view text{bytes, size};
        // One malformed byte sequence drops the whole text; nothing is repaired or cut short.
        if (!binding_abi::is_utf8(text)) return {};
        return std::string(text);
    }
    default: return {};
    }
}

std::optional<float> color_num(lua_State* L, int index) {
    if (!present(L, index)) return std::nullopt;
    switch (lua_type(L, index)) {
    case LUA_TNUMBER: return float(lua_tonumber(L, index));
    case LUA_TSTRING: {
        size_t size = 0;
        const char* bytes = lua_tolstring(L, index, &size);
        // Parsed here and not by lua_tonumber, so hexadecimal text such as "0x10" gives no value:
        // the parse stops at the x.
        return read_float(trimmed(std::string_view{bytes, size}));
    }
    default: return std::nullopt;
    }
}

bool bool_arg(lua_State* L, int index) {
    if (!present(L, index)) return false;
    switch (lua_type(L, index)) {
    case LUA_TNIL: return false;
    case LUA_TBOOLEAN: return lua_toboolean(L, index) != 0;
    case LUA_TNUMBER: return lua_tonumber(L, index) != 0.0;
    case LUA_TSTRING: {
        size_t size = 0;
        const char* bytes = lua_tolstring(L, index, &size);
        const std::string_view text{bytes, size};
        // Text is true unless listed here, so the empty string and "false" both count as true.
        return !(text == "0" || equals_folded(text, "off") || equals_folded(text, "disabled"));
    }
    default: return true;
    }
}

Rgba parse_line_color(lua_State* L, int r, int g, int b) {
    const std::optional<float> red = color_num(L, r);
    // Red decides alone: unreadable red gives gold even when green and blue are present, while red
    // 1 with nothing after it gives {1, 0, 0, 1}.
    if (!red) return kGold;
    return Rgba{*red, color_num(L, g).value_or(0.0f), color_num(L, b).value_or(0.0f), 1.0f};
}

LineTail parse_line_tail(lua_State* L, int first) {
    if (first <= 0) return LineTail{};
    return LineTail{parse_line_color(L, first, first + 1, first + 2), bool_arg(L, first + 3)};
}

std::optional<std::string> plural_template(lua_State* L, std::string_view key, int64_t count) {
    return strings::plural(key, count, [L](std::string_view name) { return strings::global(L, name); });
}

std::optional<std::string> duration_text(lua_State* L, uint32_t ms, std::string_view prefix, bool round_up) {
    struct Unit {
        std::string_view name;
        uint32_t ms;
    };
    // Ordered from largest to smallest, because the loop below stops at the first unit that fits.
    constexpr std::array<Unit, 4> units{
        Unit{"DAYS", 86'400'000u}, Unit{"HOURS", 3'600'000u}, Unit{"MIN", 60'000u}, Unit{"SEC", 1'000u}};
    // Below 1,000 ms no unit fits, so seconds stay chosen with a count of 0.
    const Unit* unit = &units.back();
    for (const Unit& candidate : units) {
        if (ms >= candidate.ms) {
            unit = &candidate;
            break;
        }
    }
    uint64_t count = ms / unit->ms;
    // 90,000 ms is 1 minute with 30,000 over, so it rounds up to 2; seconds are cut, 1,999 ms
    // giving 1. The unit is not chosen again: 3,599,999 ms rounds up to 60 under _MIN.
    if (round_up && unit->name != "SEC" && ms % unit->ms != 0) count += 1;
    std::string key(prefix);
    key += '_';
    key += unit->name;
    const std::optional<std::string> tmpl = plural_template(L, key, int64_t(count));
    if (!tmpl) return std::nullopt;
    std::string text = *tmpl;
    // Fills the first %d; a template without one is returned unchanged.
    if (const size_t at = text.find("%d"); at != std::string::npos) text.replace(at, 2, std::to_string(count));
    return text;
}

double now(lua_State* L) { return model::borrow(L)->now; }

}  // namespace quarnel_ui::script::tooltip
