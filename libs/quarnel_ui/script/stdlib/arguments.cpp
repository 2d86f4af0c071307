#include "quarnel_ui/script/stdlib/arguments.hpp"

#include <cmath>
#include <cstdlib>
#include <limits>

#include <fmt/format.h>
#include <lua.hpp>

namespace quarnel_ui::script::stdlib::arguments {

namespace {

// Length of the well-formed UTF-8 sequence at `at`, or 0 when the bytes there are not one.
std::size_t stdlib_utf8_sequence(std::string_view bytes, std::size_t at) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
    const unsigned char lead = byte(at);
    if (lead < 0x80) return 1;
    std::size_t length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;  // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        return 0;
    }
    if (at + length > bytes.size()) return 0;
    for (std::size_t i = 1; i < length; ++i) {
        const unsigned char next = byte(at + i);
        const unsigned char lo = i == 1 ? low : 0x80;
        const unsigned char hi = i == 1 ? high : 0xBF;
        if (next < lo || next > hi) return 0;
    }
    return length;
}

[[noreturn]] void stdlib_conversion_error(lua_State* L, int index, std::string_view function, std::string_view wanted) {
    raise(L, fmt::format("bad argument #{} to `{}' ({} expected, got {})", index, function, wanted,
                         luaL_typename(L, index)));
}

}  // namespace

void raise(lua_State* L, std::string_view message) {
    lua_pushlstring(L, message.data(), message.size());
    lua_error(L);
    std::abort();  // lua_error does not return
}

std::optional<std::string> optional_text(lua_State* L, int index, std::string_view function) {
    const int type = lua_type(L, index);
    if (type == LUA_TNONE || type == LUA_TNIL) return std::nullopt;
    if (type != LUA_TSTRING && type != LUA_TNUMBER) stdlib_conversion_error(L, index, function, "string");
    std::size_t length = 0;
    // A number is converted in place, as Lua's own readers do.
    const char* text = lua_tolstring(L, index, &length);
    std::string_view bytes(text, length);
    if (!is_valid_utf8(bytes)) raise(L, fmt::format("bad argument #{} to `{}' (invalid UTF-8 text)", index, function));
    return std::string(bytes);
}

std::optional<std::int64_t> optional_integer(lua_State* L, int index, std::string_view function) {
    const int type = lua_type(L, index);
    if (type == LUA_TNONE || type == LUA_TNIL) return std::nullopt;
    if (type != LUA_TNUMBER && !(type == LUA_TSTRING && lua_isnumber(L, index))) {
        stdlib_conversion_error(L, index, function, "number");
    }
    return truncate_to_i64(lua_tonumber(L, index));
}

std::int64_t truncate_to_i64(double value) {
    if (std::isnan(value)) return 0;
    // 2^63 is exact as a double; everything at or above it saturates.
    if (value >= 9223372036854775808.0) return std::numeric_limits<std::int64_t>::max();
    if (value <= -9223372036854775808.0) return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(value);
}

std::uint64_t truncate_to_u64(double value) {
    if (std::isnan(value) || value <= 0.0) return 0;
    if (value >= 18446744073709551616.0) return std::numeric_limits<std::uint64_t>::max();
    return static_cast<std::uint64_t>(value);
}

bool is_valid_utf8(std::string_view bytes) {
    for (std::size_t at = 0; at < bytes.size();) {
        const std::size_t length = stdlib_utf8_sequence(bytes, at);
        if (length == 0) return false;
        at += length;
    }
    return true;
}

std::string to_utf8_lossy(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (std::size_t at = 0; at < bytes.size();) {
        const std::size_t length = stdlib_utf8_sequence(bytes, at);
        if (length == 0) {
            out += "\xEF\xBF\xBD";
            ++at;
        } else {
            out.append(bytes.substr(at, length));
            at += length;
        }
    }
    return out;
}

}  // namespace quarnel_ui::script::stdlib::arguments
