// The dialect's set-up in its fixed order: the size rule first (the bare globals below copy its
// functions), then the removal of what 5.0 lacked, the bare 5.0 globals, `__pow`, `bit`, the
// collection pair, `assert` and the loop helper.
#include "quarnel_ui/script/lua50.hpp"

#include <lua.hpp>

#include <cmath>
#include <cstdint>
#include <initializer_list>

#include "quarnel_ui/script/lua50/support.hpp"

namespace quarnel_ui::script::lua50 {

namespace {

int dialect_pow(lua_State* L) {
    const lua_Number base = detail::number_argument(L, 1, "__pow");
    const lua_Number exponent = detail::number_argument(L, 2, "__pow");
    lua_pushnumber(L, std::pow(base, exponent));
    return 1;
}

// `string.rep` as Lua provides it, with two bounds: an empty piece gives the empty text at once
// (the stock loop would append nothing as many times as asked, which for a count near 2^63 never
// ends and allocates nothing for the memory cap to stop), and a result longer than the state's
// memory cap is refused before any of it is built. The count is truncated by the bindings' rule.
constexpr uint64_t kLongestRepeat = uint64_t(1) << 30;

int dialect_rep(lua_State* L) {
    size_t length = 0;
    const char* piece = luaL_checklstring(L, 1, &length);
    const int64_t count = saturating_i64(luaL_checknumber(L, 2));
    if (length == 0 || count <= 0) {
        lua_pushliteral(L, "");
        return 1;
    }
    if (uint64_t(count) > kLongestRepeat / length) return luaL_error(L, "resulting string too large");
    luaL_Buffer buffer;
    luaL_buffinit(L, &buffer);
    for (int64_t i = 0; i < count; ++i) luaL_addlstring(&buffer, piece, length);
    luaL_pushresult(&buffer);
    return 1;
}

void guard_string_rep(lua_State* L) {
    lua_getglobal(L, "string");
    if (lua_type(L, -1) == LUA_TTABLE) {
        lua_pushcfunction(L, dialect_rep);
        lua_setfield(L, -2, "rep");
    }
    lua_pop(L, 1);
}

// Sets the listed fields of the global `library` to nil when that global is a table.
void clear_library_fields(lua_State* L, const char* library, std::initializer_list<const char*> fields) {
    lua_getglobal(L, library);
    if (lua_type(L, -1) == LUA_TTABLE) {
        for (const char* field : fields) {
            lua_pushnil(L);
            lua_setfield(L, -2, field);
        }
    }
    lua_pop(L, 1);
}

void clear_globals(lua_State* L, std::initializer_list<const char*> names) {
    for (const char* name : names) {
        lua_pushnil(L);
        lua_setglobal(L, name);
    }
}

// What 5.0 lacked, the string metatable, the bare 5.0 names of the table functions, `__pow`.
void reshape_globals(lua_State* L) {
    clear_library_fields(L, "string", {"gmatch", "match", "reverse"});
    guard_string_rep(L);
    clear_library_fields(L, "table", {"maxn"});
    clear_library_fields(L, "math", {"fmod", "modf", "huge", "cosh", "sinh", "tanh"});
    clear_globals(L, {"coroutine", "select"});

    // Without the string metatable, method calls on string values raise an indexing error.
    lua_pushliteral(L, "");
    lua_pushnil(L);
    lua_setmetatable(L, -2);
    lua_pop(L, 1);

    lua_getglobal(L, "table");
    if (lua_type(L, -1) != LUA_TTABLE) detail::raise_text(L, "the global table is not a table");
    for (const char* name : {"sort", "foreach", "foreachi"}) {
        lua_pushstring(L, name);
        lua_rawget(L, -2);
        if (lua_isnil(L, -1)) {
            lua_pop(L, 1);
        } else {
            lua_setglobal(L, name);
        }
    }
    lua_pushliteral(L, "getn");
    lua_rawget(L, -2);
    lua_setglobal(L, "getn");
    lua_pop(L, 1);

    clear_globals(L, {"print", "_VERSION"});

    lua_pushcfunction(L, dialect_pow);
    lua_setglobal(L, "__pow");
}

}  // namespace

Step install(lua_State* L) {
    if (auto step = table_size::install(L); !step) return step;
    if (auto step = protect(L, [](lua_State* state) { reshape_globals(state); }); !step) return step;
    if (auto step = install_bit(L); !step) return step;
    if (auto step = install_gc::install(L); !step) return step;
    if (auto step = install_assert(L); !step) return step;
    return install_iteration(L);
}

}  // namespace quarnel_ui::script::lua50
