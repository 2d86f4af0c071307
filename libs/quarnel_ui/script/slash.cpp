/*
 * Finds and runs the Lua handler of a slash command. push_handler walks SlashCmdList and, for each
 * function in it, key_names_word compares the word with that key's numbered SLASH_ globals. run
 * calls the match under protection and records failures in the model, while UiScript offers a test
 * for a command and a way to run it. Words are passed without their leading slash.
 */
#include "quarnel_ui/script/slash.hpp"

#include <string>

#include <lua.hpp>

#include "quarnel_ui/script.hpp"
#include "quarnel_ui/script/host/budget.hpp"
#include "quarnel_ui/script/model.hpp"
#include "quarnel_ui/script/step.hpp"
#include "quarnel_ui/xml.hpp"

namespace quarnel_ui::script::slash {

namespace slash_detail {

// The text of the value at the top when it is a string or a number (converted on a copy, so a
// traversal key is left as it is); none otherwise.
std::optional<std::string> text_at_top(lua_State* L) {
    const int type = lua_type(L, -1);
    if (type != LUA_TSTRING && type != LUA_TNUMBER) return std::nullopt;
    // lua_tolstring turns a number into a string in place, and doing that to the key itself would
    // confuse the next lua_next.
    lua_pushvalue(L, -1);
    size_t length = 0;
    const char* data = lua_tolstring(L, -1, &length);
    std::string text(data, length);
    lua_pop(L, 1);
    return text;
}

// Whether one of the key's numbered globals names the word.
bool key_names_word(lua_State* L, const std::string& key, std::string_view word) {
    for (uint64_t n = 1;; ++n) {
        const std::string global = "SLASH_" + key + std::to_string(n);
        lua_getfield(L, LUA_GLOBALSINDEX, global.c_str());
        const auto text = text_at_top(L);
        lua_pop(L, 1);
        // Numbering must be unbroken from 1: with 1 and 3 defined but not 2, the third is never
        // read.
        if (!text) return false;
        const size_t start = text->find_first_not_of('/');
        const std::string_view command = start == std::string::npos ? std::string_view() : std::string_view(*text).substr(start);
        if (xml::equals_ignoring_case(command, word)) return true;
    }
}

}  // namespace slash_detail

// On true exactly one value, the handler, is left above the old top; on false the stack is as
// before. Lua errors can be raised here, so both callers wrap it in protect.
bool push_handler(lua_State* L, std::string_view word) {
    luaL_checkstack(L, 6, "slash command lookup");
    const int base = lua_gettop(L);
    lua_getfield(L, LUA_GLOBALSINDEX, "SlashCmdList");
    if (lua_type(L, -1) != LUA_TTABLE) {
        lua_settop(L, base);
        return false;
    }
    // An absolute index, since the pushes during the walk would shift a relative one. lua_next has
    // no fixed order, so if two keys claim the same word, either may win.
    const int list = base + 1;
    lua_pushnil(L);
    while (lua_next(L, list) != 0) {
        if (lua_type(L, -1) == LUA_TFUNCTION) {
            lua_pushvalue(L, -2);
            const auto key = slash_detail::text_at_top(L);
            lua_pop(L, 1);
            if (key && slash_detail::key_names_word(L, *key, word)) {
                // Moves the handler into the list's slot, so that cutting the stack there drops
                // the leftover key.
                lua_replace(L, list);
                lua_settop(L, list);
                return true;
            }
        }
        // Removes the value but keeps the key, which lua_next needs to continue.
        lua_pop(L, 1);
    }
    lua_settop(L, base);
    return false;
}

bool run(lua_State* L, std::string_view word, std::string_view rest) {
    bool found = false;
    std::optional<std::string> failure;
    auto step = protect(L, [&](lua_State* S) {
        if (!push_handler(S, word)) return;
        // Set before the call, so a handler that fails still counts as found and run returns true.
        found = true;
        lua_pushlstring(S, rest.data(), rest.size());
        if (auto call = pcall_step(S, 1, 0); !call) failure = call.error().message;
    });
    if (!step) failure = step.error().message;
    // The model is borrowed only after the handler has finished, as the handler may call functions
    // that borrow it too.
    if (failure) model::borrow_mut(L)->record_script_error("/" + std::string(word) + ": " + *failure);
    return found;
}

}  // namespace quarnel_ui::script::slash

namespace quarnel_ui::script {

bool UiScript::has_slash_command(std::string_view word) {
    lua_State* L = lua();
    host::LuaEntry entry(L);
    bool found = false;
    const auto step = protect(L, [&](lua_State* S) {
        found = slash::push_handler(S, word);
        // The handler is dropped without being called; only its existence matters.
        if (found) lua_pop(S, 1);
    });
    return step && found;
}

bool UiScript::run_slash_command(std::string_view word, std::string_view rest) {
    lua_State* L = lua();
    host::LuaEntry entry(L);
    return slash::run(L, word, rest);
}

}  // namespace quarnel_ui::script
