// Small helpers shared by the dialect's host functions: raising a message without a position,
// raw element access by 64-bit index, saturating index arithmetic and UTF-8 checks. Included by the
// dialect's .cpp files only (it pulls in the Lua headers).
#pragma once

#include <lua.hpp>

#include <climits>
#include <cstdint>
#include <string>
#include <string_view>

namespace quarnel_ui::script::lua50::detail {

// Raises `message` as the error value, as written: a host function's failure carries no position.
[[noreturn]] inline void raise_text(lua_State* L, std::string_view message) {
    lua_pushlstring(L, message.data(), message.size());
    lua_error(L);
    __builtin_unreachable();
}

// An index that stays valid while the stack grows.
inline int absolute_index(lua_State* L, int index) {
    return (index < 0 && index > LUA_REGISTRYINDEX) ? lua_gettop(L) + index + 1 : index;
}

inline int64_t saturating_add(int64_t a, int64_t b) {
    int64_t out = 0;
    if (__builtin_add_overflow(a, b, &out)) return b > 0 ? INT64_MAX : INT64_MIN;
    return out;
}

inline int64_t saturating_sub(int64_t a, int64_t b) {
    int64_t out = 0;
    if (__builtin_sub_overflow(a, b, &out)) return b < 0 ? INT64_MAX : INT64_MIN;
    return out;
}

// Pushes t[key] without metamethods; keys beyond the int range go through a number key.
inline void raw_get_at(lua_State* L, int table, int64_t key) {
    if (key >= INT_MIN && key <= INT_MAX) {
        lua_rawgeti(L, table, static_cast<int>(key));
    } else {
        lua_pushnumber(L, static_cast<lua_Number>(key));
        lua_rawget(L, table);
    }
}

// Pops the top value into t[key] without metamethods.
inline void raw_set_at(lua_State* L, int table, int64_t key) {
    if (key >= INT_MIN && key <= INT_MAX) {
        lua_rawseti(L, table, static_cast<int>(key));
    } else {
        lua_pushnumber(L, static_cast<lua_Number>(key));
        lua_insert(L, -2);
        lua_rawset(L, table);
    }
}

// The type name the dialect's argument messages use: every kind of userdata reads "userdata".
inline const char* dialect_type_name(lua_State* L, int index) {
    switch (lua_type(L, index)) {
        case LUA_TNIL: return "nil";
        case LUA_TBOOLEAN: return "boolean";
        case LUA_TNUMBER: return "number";
        case LUA_TSTRING: return "string";
        case LUA_TTABLE: return "table";
        case LUA_TFUNCTION: return "function";
        case LUA_TTHREAD: return "thread";
        default: return "userdata";
    }
}

// The conversion error of an argument, worded like Lua's own but, as every host function's
// failure, without a position.
[[noreturn]] inline void raise_argument(lua_State* L, int index, const char* function, const char* expected) {
    lua_pushfstring(L, "bad argument #%d to '%s' (%s expected, got %s)", index, function, expected,
                    lua_type(L, index) == LUA_TNONE ? "no value" : dialect_type_name(L, index));
    lua_error(L);
    __builtin_unreachable();
}

// A number argument: a number, or a string that reads as one.
inline lua_Number number_argument(lua_State* L, int index, const char* function) {
    if (lua_type(L, index) == LUA_TNUMBER || (lua_type(L, index) == LUA_TSTRING && lua_isnumber(L, index))) {
        return lua_tonumber(L, index);
    }
    raise_argument(L, index, function, "number");
}

inline void expect_argument_type(lua_State* L, int index, int type, const char* function) {
    if (lua_type(L, index) != type) raise_argument(L, index, function, lua_typename(L, type));
}

// Length of the valid UTF-8 sequence starting at bytes[at], or 0 when it is not one (overlong
// forms, surrogates and code points above U+10FFFF are invalid).
inline size_t utf8_sequence_length(std::string_view bytes, size_t at) {
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(bytes[i]); };
    const unsigned char lead = byte(at);
    if (lead < 0x80) return 1;
    size_t length = 0;
    unsigned char low = 0x80, high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        return 0;
    }
    for (size_t i = 1; i < length; ++i) {
        if (at + i >= bytes.size()) return 0;
        const unsigned char next = byte(at + i);
        const unsigned char lo = i == 1 ? low : 0x80;
        const unsigned char hi = i == 1 ? high : 0xBF;
        if (next < lo || next > hi) return 0;
    }
    return length;
}

inline bool valid_utf8(std::string_view bytes) {
    for (size_t at = 0; at < bytes.size();) {
        const size_t length = utf8_sequence_length(bytes, at);
        if (length == 0) return false;
        at += length;
    }
    return true;
}

// The bytes with each invalid sequence replaced by U+FFFD: a lead byte with the continuation
// bytes that fit it counts as one maximal invalid prefix.
inline std::string lossy_utf8_text(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (size_t at = 0; at < bytes.size();) {
        const size_t length = utf8_sequence_length(bytes, at);
        if (length != 0) {
            out.append(bytes.substr(at, length));
            at += length;
            continue;
        }
        out.append("\xEF\xBF\xBD");
        // Skip the lead byte and any continuation bytes that were a valid start of its sequence.
        const unsigned char lead = static_cast<unsigned char>(bytes[at]);
        size_t expected = lead >= 0xF0 && lead <= 0xF4 ? 4 : lead >= 0xE0 && lead <= 0xEF ? 3
                          : lead >= 0xC2 && lead <= 0xDF                       ? 2
                                                                               : 1;
        size_t taken = 1;
        while (taken < expected && at + taken < bytes.size()) {
            const unsigned char next = static_cast<unsigned char>(bytes[at + taken]);
            unsigned char lo = 0x80, hi = 0xBF;
            if (taken == 1) {
                if (lead == 0xE0) lo = 0xA0;
                if (lead == 0xED) hi = 0x9F;
                if (lead == 0xF0) lo = 0x90;
                if (lead == 0xF4) hi = 0x8F;
            }
            if (next < lo || next > hi) break;
            ++taken;
        }
        at += taken;
    }
    return out;
}

}  // namespace quarnel_ui::script::lua50::detail
