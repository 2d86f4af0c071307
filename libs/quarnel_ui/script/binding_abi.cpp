/*
 * Turns Lua arguments into C++ values, and numbers into text, without keeping state between calls.
 * Most readers rule out an absent index first, then a type that does not fit, and convert last.
 * Failures are returned as a LuaError value, not raised, so the caller chooses when to raise. Text
 * handed out is repaired through lossy_utf8, and the integer readers build on saturating_i64 or on
 * the range-checked double readers.
 */
#include "quarnel_ui/script/binding_abi.hpp"

#include "engine/core/utf8.hpp"
#include "quarnel_bytes/ascii_case.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <system_error>

#include <lua.hpp>

namespace quarnel_ui::script::binding_abi {

namespace argument_detail {

// An argument beyond the top of the stack was not passed at all (unlike an explicit nil).
bool absent(lua_State* L, int index) { return index > 0 && index > lua_gettop(L); }

// The view points into Lua's own string, so it lasts only while that value stays alive. Callers
// test for LUA_TSTRING first, because lua_tolstring would turn a number on the stack into a string
// in place.
std::string_view raw_string(lua_State* L, int index) {
    size_t length = 0;
    const char* data = lua_tolstring(L, index, &length);
    return {data, length};
}

// The text of a string or number at `index` as Lua converts it. A number is formatted here as Lua
// formats it (LUA_NUMBER_FMT), so the caller's argument keeps its type and nothing is allocated.
std::string text_of(lua_State* L, int index) {
    if (lua_type(L, index) == LUA_TSTRING) return lossy_utf8(raw_string(L, index));
    std::array<char, LUAI_MAXNUMBER2STR> text{};
    const int length = std::snprintf(text.data(), text.size(), LUA_NUMBER_FMT, lua_tonumber(L, index));
    // snprintf answers the length it wanted, or a negative value on error; the clamp keeps the
    // count inside the buffer, less the terminating zero.
    return std::string(text.data(), size_t(std::clamp(length, 0, int(text.size()) - 1)));
}

bool is_text_like(lua_State* L, int index) {
    const int type = lua_type(L, index);
    return type == LUA_TSTRING || type == LUA_TNUMBER;
}


// How many continuation bytes a lead byte wants and the range its first continuation must lie
// in (the ranges that exclude overlong forms, surrogates and code points above U+10FFFF).
struct Lead {
    int continuations = -1;  // -1: not a lead byte
    uint8_t low = 0x80;
    uint8_t high = 0xBF;
};

// C0, C1 and F5 upwards get no entry, since no valid sequence starts with them. E0, ED, F0 and F4
// narrow the first continuation: E0 80 80, for one, would be an overlong form of U+0000.
Lead lead_of(uint8_t b) {
    if (b >= 0xC2 && b <= 0xDF) return {1};
    if (b == 0xE0) return {2, 0xA0, 0xBF};
    if (b == 0xED) return {2, 0x80, 0x9F};
    if (b >= 0xE1 && b <= 0xEF) return {2};
    if (b == 0xF0) return {3, 0x90, 0xBF};
    if (b >= 0xF1 && b <= 0xF3) return {3};
    if (b == 0xF4) return {3, 0x80, 0x8F};
    return {};
}

// The length of the valid sequence starting at `at`, or 0 with `invalid` set to the length of the
// maximal prefix of a sequence to replace by one U+FFFD.
size_t sequence_length(std::string_view bytes, size_t at, size_t& invalid) {
    const auto b = uint8_t(bytes[at]);
    invalid = 0;
    if (b < 0x80) return 1;
    const Lead lead = lead_of(b);
    if (lead.continuations < 0) {
        invalid = 1;
        return 0;
    }
    // `i` counts the bytes accepted so far, lead included, so on failure it is the length of the
    // bad prefix. In E2 82 41 the 41 is no continuation: `invalid` becomes 2 and decoding resumes
    // at the 41, which is kept.
    size_t i = 1;
    for (int k = 0; k < lead.continuations; ++k, ++i) {
        if (at + i >= bytes.size()) {
            invalid = i;
            return 0;
        }
        const auto c = uint8_t(bytes[at + i]);
        const uint8_t low = k == 0 ? lead.low : 0x80;
        const uint8_t high = k == 0 ? lead.high : 0xBF;
        if (c < low || c > high) {
            invalid = i;
            return 0;
        }
    }
    return i;
}

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

}  // namespace argument_detail

std::string lossy_utf8(std::string_view bytes) {
    // Names and keywords are nearly always plain ASCII, which needs no replacement.
    size_t ascii = 0;
    while (ascii < bytes.size() && static_cast<unsigned char>(bytes[ascii]) < 0x80) ++ascii;
    if (ascii == bytes.size()) return std::string(bytes);
    std::string out;
    // A starting size, not a bound: a replacement takes three bytes and may stand for a single
    // one.
    out.reserve(bytes.size());
    size_t at = 0;
    while (at < bytes.size()) {
        size_t invalid = 0;
        const size_t length = argument_detail::sequence_length(bytes, at, invalid);
        if (length > 0) {
            out.append(bytes.substr(at, length));
            at += length;
        } else {
            out.append(argument_detail::kReplacement);
            // `invalid` is at least 1 whenever the length is 0, so the loop always moves forward.
            at += invalid;
        }
    }
    return out;
}

bool is_utf8(std::string_view bytes) { return engine::utf8::valid(bytes); }

// Converting a double outside the target range is undefined behaviour, so NaN and both bounds are
// dealt with before the cast. The upper test uses 2^63 because 2^63 - 1 has no exact double.
int64_t saturating_i64(double x) {
    if (std::isnan(x)) return 0;
    constexpr double kTwo63 = 9223372036854775808.0;
    if (x >= kTwo63) return std::numeric_limits<int64_t>::max();
    if (x <= -kTwo63) return std::numeric_limits<int64_t>::min();
    return int64_t(x);
}

// The unsigned steps keep the low 32 bits: 4294967295 gives -1 and 4294967296 gives 0. A huge
// value such as 1e300 saturates to 2^63 - 1 first and so gives -1.
int32_t wrapping_i32(double x) { return int32_t(uint32_t(uint64_t(saturating_i64(x)))); }

std::expected<int32_t, LuaError> number_arg(lua_State* L, int index, std::string_view usage) {
    if (argument_detail::absent(L, index) || !lua_isnumber(L, index))
        return std::unexpected(LuaError{std::string(usage)});
    return wrapping_i32(lua_tonumber(L, index));
}

std::expected<int64_t, LuaError> integer64_arg(lua_State* L, int index, std::string_view usage) {
    if (argument_detail::absent(L, index) || !lua_isnumber(L, index))
        return std::unexpected(LuaError{std::string(usage)});
    return saturating_i64(lua_tonumber(L, index));
}

std::expected<double, LuaError> truncated_number_arg(lua_State* L, int index, std::string_view usage) {
    if (argument_detail::absent(L, index) || !lua_isnumber(L, index))
        return std::unexpected(LuaError{std::string(usage)});
    const double x = lua_tonumber(L, index);
    // NaN and the infinities fail here, where number_arg would turn them into an integer. The
    // range is left to integer_arg, which sees the truncated value: -0.5 becomes negative zero and
    // passes as 0 even for an unsigned type.
    if (!std::isfinite(x)) return std::unexpected(LuaError{std::string(usage)});
    return std::trunc(x);
}

std::expected<double, LuaError> whole_number_arg(lua_State* L, int index, double low, double high) {
    auto bad = [index](std::string_view why) {
        return std::unexpected(LuaError{"bad argument #" + std::to_string(index) + " (" + std::string(why) + ")"});
    };
    if (argument_detail::absent(L, index) || !lua_isnumber(L, index))
        return bad("number expected, got " + std::string(value_type_name(L, index)));
    const double x = lua_tonumber(L, index);
    // Wholeness is tested before range, so an infinity or 1.5 is reported as having no integer
    // representation. For a uint32_t, 4294967296 is whole but equals the exclusive `high`, and is
    // out of range.
    if (!std::isfinite(x) || std::trunc(x) != x) return bad("number has no integer representation");
    if (!(x >= low && x < high)) return bad("number out of range");
    return x;
}

// lua_isnil is false for an index beyond the top, so both tests are needed.
bool absent_or_nil(lua_State* L, int index) { return argument_detail::absent(L, index) || lua_isnil(L, index); }

std::expected<std::string, LuaError> string_arg(lua_State* L, int index, std::string_view usage) {
    if (argument_detail::absent(L, index) || !argument_detail::is_text_like(L, index))
        return std::unexpected(LuaError{std::string(usage)});
    return argument_detail::text_of(L, index);
}

double coerced_number(lua_State* L, int index) {
    if (argument_detail::absent(L, index) || !lua_isnumber(L, index)) return 0;
    return lua_tonumber(L, index);
}

bool bool_or_default(lua_State* L, int index, bool fallback) {
    // An argument left out and an explicit nil differ: the first takes the fallback, the second is
    // false.
    if (argument_detail::absent(L, index)) return fallback;
    switch (lua_type(L, index)) {
    case LUA_TNIL:
        return false;
    case LUA_TBOOLEAN:
        return lua_toboolean(L, index) != 0;
    case LUA_TNUMBER:
        return wrapping_i32(lua_tonumber(L, index)) != 0;
    case LUA_TSTRING: {
        const std::string_view text = argument_detail::raw_string(L, index);
        // The empty test must come before text.front(), which needs at least one character.
        if (text.empty() || !is_utf8(text)) return fallback;
        switch (text.front()) {
        case '0':
        case 'F':
        case 'N':
        case 'f':
        case 'n':
            return false;
        case 'T':
        case 'Y':
        case 't':
        case 'y':
            return true;
        default:
            break;
        }
        if (text.front() >= '1' && text.front() <= '9') return true;
        // These words begin with letters the switch above does not decide, so they are compared
        // whole. Other words go by their first letter alone: "nothing" is false and "yellow" is
        // true.
        if (quarnel_bytes::ascii_iequals(text, "on") || quarnel_bytes::ascii_iequals(text, "enabled")) return true;
        if (quarnel_bytes::ascii_iequals(text, "off") || quarnel_bytes::ascii_iequals(text, "disabled")) return false;
        return fallback;
    }
    default:
        return fallback;
    }
}

// Strings are not interpreted: "0" and the empty string are true here, unlike in bool_or_default.
bool truth(lua_State* L, int index) {
    switch (lua_type(L, index)) {
        case LUA_TNONE:
        case LUA_TNIL: return false;
        case LUA_TBOOLEAN: return lua_toboolean(L, index) != 0;
        case LUA_TNUMBER: return lua_tonumber(L, index) != 0;  // NaN compares unequal: true
        default: return true;
    }
}

std::optional<std::string> optional_string(lua_State* L, int index) {
    if (argument_detail::absent(L, index) || !argument_detail::is_text_like(L, index)) return std::nullopt;
    return argument_detail::text_of(L, index);
}

std::optional<std::string_view> optional_text(lua_State* L, int index, std::string& held) {
    if (!argument_detail::absent(L, index) && lua_type(L, index) == LUA_TSTRING) {
        const std::string_view text = argument_detail::raw_string(L, index);
        if (std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
            return text;
    }
    std::optional<std::string> made = optional_string(L, index);
    if (!made) return std::nullopt;
    // The text moves into the caller's `held` because `made` ends with this function; the returned
    // view is good only until `held` changes or dies.
    held = std::move(*made);
    return std::string_view(held);
}

std::expected<bool, LuaError> positive_number_flag(lua_State* L, int index) {
    if (argument_detail::absent(L, index) || !lua_isnumber(L, index)) return false;
    // NaN compares false here, whereas `truth` takes it as true.
    return lua_tonumber(L, index) > 0;
}

std::expected<std::optional<std::string>, LuaError> text_arg(lua_State* L, int index) {
    // None is kept apart from an empty text: nil gives no string, while "" gives a string of
    // length 0.
    if (argument_detail::absent(L, index) || lua_isnil(L, index)) return std::optional<std::string>{};
    if (argument_detail::is_text_like(L, index)) return std::optional<std::string>{argument_detail::text_of(L, index)};
    return std::unexpected(LuaError{std::string("string expected, got ") + luaL_typename(L, index)});
}

// The number must be finite, since the last branch relies on finding an exponent in the text.
// Negative zero takes the integer path and gives "0".
std::string full_decimal(double x) {
    if (x == std::trunc(x) && x >= -9223372036854775808.0 && x < 9223372036854775808.0)
        return std::to_string(int64_t(x));
    std::array<char, 512> text{};
    // Every double with a fractional part is far below 2^63, so all fractions are written here,
    // and 512 characters hold even the smallest ones.
    if (std::fabs(x) < 9223372036854775808.0) {
        const auto written = std::to_chars(text.data(), text.data() + text.size(), x, std::chars_format::fixed);
        return std::string(text.data(), written.ptr);
    }
    // A whole number past 2^63: its shortest digits, then zeros up to the units.
    const auto written = std::to_chars(text.data(), text.data() + text.size(), x, std::chars_format::scientific);
    const std::string_view sci(text.data(), size_t(written.ptr - text.data()));
    const size_t e = sci.find('e');
    std::string out;
    for (const char c : sci.substr(0, e))
        if (c != '.') out += c;
    int exponent = 0;
    // from_chars does not accept a leading plus, so it is stepped over.
    std::from_chars(sci.data() + e + 1 + (sci[e + 1] == '+' ? 1 : 0), sci.data() + sci.size(), exponent);
    const size_t digits = out.size() - (out.front() == '-' ? 1 : 0);
    // 1.5e+19 leaves the digits "15" and exponent 19: 20 places less 2 digits gives 18 zeros. The
    // subtraction cannot wrap, as the exponent is at least 18 and a double's shortest form has at
    // most 17 digits.
    out.append(size_t(exponent + 1) - digits, '0');
    return out;
}

std::string lua_number_text(double x) {
    if (std::isnan(x)) return std::signbit(x) ? "-1.#IND" : "1.#QNAN";
    if (std::isinf(x)) return x > 0 ? "1.#INF" : "-1.#INF";
    // Negative zero compares equal to 0 and so prints without its sign.
    if (x == 0) return "0";

    // The exponent is the one of the number written with 14 significant digits, after rounding.
    std::array<char, 64> sci{};
    // Precision 13 means one digit before the point and 13 after. Rounding can raise the exponent:
    // 99999999999999.9 becomes 1.0000000000000e+14 and therefore prints as "1e+014".
    const auto sci_end = std::to_chars(sci.data(), sci.data() + sci.size(), x, std::chars_format::scientific, 13).ptr;
    const std::string_view sci_text(sci.data(), size_t(sci_end - sci.data()));
    const size_t e_at = sci_text.find('e');
    const int exponent = std::atoi(std::string(sci_text.substr(e_at + 1)).c_str());

    const auto trim_fraction = [](std::string text) {
        // Without a point the zeros at the end belong to the number, so 10000000000000 must stay
        // whole.
        if (text.find('.') == std::string::npos) return text;
        while (text.back() == '0') text.pop_back();
        if (text.back() == '.') text.pop_back();
        return text;
    };

    if (exponent >= -4 && exponent < 14) {
        std::array<char, 64> fixed{};
        // 13 - exponent decimals keep 14 significant digits: 123.5 has exponent 2, is written with
        // 11 decimals and is trimmed back to "123.5".
        const auto end = std::to_chars(fixed.data(), fixed.data() + fixed.size(), x, std::chars_format::fixed, 13 - exponent).ptr;
        return trim_fraction(std::string(fixed.data(), end));
    }
    std::string out = trim_fraction(std::string(sci_text.substr(0, e_at)));
    out += 'e';
    out += exponent < 0 ? '-' : '+';
    std::string digits = std::to_string(std::abs(exponent));
    // The exponent is padded to three digits, so 1.5e-7 gives "1.5e-007"; 300 stays as it is.
    if (digits.size() < 3) digits.insert(0, 3 - digits.size(), '0');
    return out + digits;
}

std::string_view value_type_name(lua_State* L, int index) {
    switch (lua_type(L, index)) {
    case LUA_TBOOLEAN: return "boolean";
    case LUA_TLIGHTUSERDATA: return "lightuserdata";
    case LUA_TNUMBER: {
        // Only real numbers come here; a numeric string such as "5" is named "string".
        const double x = lua_tonumber(L, index);
        const bool integral = std::isfinite(x) && std::trunc(x) == x && x >= -9223372036854775808.0 &&
                              x < 9223372036854775808.0;
        return integral ? "integer" : "number";
    }
    case LUA_TSTRING: return "string";
    case LUA_TTABLE: return "table";
    case LUA_TFUNCTION: return "function";
    case LUA_TTHREAD: return "thread";
    case LUA_TUSERDATA: return "userdata";
    default: return "nil";
    }
}

}  // namespace quarnel_ui::script::binding_abi
