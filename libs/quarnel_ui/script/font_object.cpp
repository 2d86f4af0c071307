/*
 * Keeps one Lua table per font name in a registry cache, so that asking again with the same name
 * gives the same table. publish_wrapper runs that lookup in protected mode and hands the table to
 * object::publish_global; the model's lookup is separate and finds the settings through font_key.
 */
#include "quarnel_ui/script/font_object.hpp"

#include <string>
#include <string_view>

#include <lua.hpp>

#include "quarnel_bytes/ascii_case.hpp"
#include "quarnel_ui/script/model.hpp"
#include "quarnel_ui/script/object.hpp"

namespace quarnel_ui::script {

namespace font {

namespace font_object_detail {
constexpr const char* wrappers_key = "__quarnel_font_wrappers";
constexpr const char* meta_key = "__quarnel_font_meta";
}  // namespace font_object_detail

std::string font_key(std::string_view name) { return quarnel_bytes::ascii_lower(name); }

void wrapper(lua_State* L, std::string_view name) {
    using namespace font_object_detail;
    // The table of wrappers made so far, made itself on first use.
    lua_getfield(L, LUA_REGISTRYINDEX, wrappers_key);
    if (lua_type(L, -1) != LUA_TTABLE) {
        lua_pop(L, 1);
        lua_newtable(L);
        lua_pushvalue(L, -1);
        lua_setfield(L, LUA_REGISTRYINDEX, wrappers_key);
    }
    // The cache is keyed by the name byte for byte, without font_key's lower-casing.
    lua_pushlstring(L, name.data(), name.size());
    lua_rawget(L, -2);
    if (lua_type(L, -1) == LUA_TTABLE) {
        lua_remove(L, -2);
        return;
    }
    lua_pop(L, 1);
    lua_newtable(L);
    lua_pushlstring(L, name.data(), name.size());
    lua_rawseti(L, -2, 0);
    lua_getfield(L, LUA_REGISTRYINDEX, meta_key);
    // With no metatable registered, the value found is popped, so the wrapper is on top again and
    // stays a plain table.
    if (lua_type(L, -1) == LUA_TTABLE)
        lua_setmetatable(L, -2);
    else
        lua_pop(L, 1);
    // Key and wrapper copy lie above wrapper and cache, which puts the cache at -4; removing it
    // afterwards leaves just the wrapper.
    lua_pushlstring(L, name.data(), name.size());
    lua_pushvalue(L, -2);
    lua_rawset(L, -4);
    lua_remove(L, -2);
}

Step publish_wrapper(lua_State* L, std::string_view name) {
    Step published;
    Step ran = protect(L, [name, &published](lua_State* state) {
        wrapper(state, name);
        published = object::publish_global(state, name, -1);
        lua_pop(state, 1);
    });
    // A caught Lua error goes first, because published may then still be unassigned.
    if (!ran) return ran;
    return published;
}

}  // namespace font

namespace model {

const font::FontObject* Model::font_object(std::string_view name) const {
    const auto found = font_objects.find(font::font_key(name));
    return found == font_objects.end() ? nullptr : &found->second;
}

}  // namespace model

}  // namespace quarnel_ui::script
