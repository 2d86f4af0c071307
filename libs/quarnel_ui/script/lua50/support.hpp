// Small helpers shared by the dialect's host functions: raising a message with or without a position,
// raw element access by 64-bit index, saturating index arithmetic and the count-hook charge of host loops. Included by the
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

// Raises the message on top of the stack behind the position of the calling line, as Lua's own
// argument errors read ("chunk:12: bad argument ..."); called from a host function, no position.
[[noreturn]] inline void raise_at_caller(lua_State* L) {
    luaL_where(L, 1);
    lua_insert(L, -2);
    lua_concat(L, 2);
    lua_error(L);
    __builtin_unreachable();
}

// The conversion error of an argument, worded like Lua's own and, like it, at the caller's line.
[[noreturn]] inline void raise_argument(lua_State* L, int index, const char* function, const char* expected) {
    lua_pushfstring(L, "bad argument #%d to '%s' (%s expected, got %s)", index, function, expected,
                    lua_type(L, index) == LUA_TNONE ? "no value" : dialect_type_name(L, index));
    raise_at_caller(L);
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

// A host function's loop whose callback is a host function counts each round as one VM instruction
// towards the state's count hook (the instruction budget), so the budget stops it although the
// callback runs no instructions of its own. A Lua callback needs no charge: the hook counts it.
class HookCharge {
public:
    explicit HookCharge(lua_State* L) : L_(L) {}

    void round() {
        if ((lua_gethookmask(L_) & LUA_MASKCOUNT) == 0) return;
        lua_Hook hook = lua_gethook(L_);
        if (hook == nullptr || ++rounds_ < lua_gethookcount(L_)) return;
        rounds_ = 0;
        lua_Debug record{};
        record.event = LUA_HOOKCOUNT;
        hook(L_, &record);
    }

private:
    lua_State* L_;
    int rounds_ = 0;
};

}  // namespace quarnel_ui::script::lua50::detail
