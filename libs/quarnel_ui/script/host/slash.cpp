/*
 * Turns a host chat command into Lua globals and a closure, and later turns a call of that closure
 * back into a line of text. Registration stores the first command word as the closure's upvalue;
 * the handler reads it from there, so it needs no table of commands. Whichever alias was typed,
 * the queued line therefore begins with the first word.
 */
#include "quarnel_ui/script/host/slash.hpp"

#include <string>

#include <fmt/format.h>

#include <lua.hpp>

#include "quarnel_ui/script/host/budget.hpp"
#include "quarnel_ui/script/binding_abi.hpp"
#include "quarnel_ui/script/host/chat_input.hpp"
#include "quarnel_ui/script/object.hpp"

namespace quarnel_ui::script::host {

namespace {

// SlashCmdList[key]: queues the captured command word, a space and the rest of the typed line.
int host_slash_handler(lua_State* L) {
    size_t word_length = 0;
    const char* word = lua_tolstring(L, lua_upvalueindex(1), &word_length);
    std::string line(word, word_length);
    // The space is added even when nothing follows, so a bare command is queued as its word plus
    // one trailing space.
    line.push_back(' ');
    {
        auto rest = binding_abi::text_arg(L, 1);
        if (!rest) object::raise(L, rest.error());
        if (*rest) line.append(**rest);
    }
    push_chat_input_line(L, std::move(line));
    return 0;
}

}  // namespace

Step register_host_slash_command(lua_State* L, std::string_view key, std::span<const std::string> words) {
    LuaEntry entry(L);
    return protect(L, [&](lua_State* state) {
        lua_getglobal(state, "SlashCmdList");
        // Leaving here keeps every SLASH_ global untouched, and the check for no words also
        // protects words.front() below.
        if (!lua_istable(state, -1) || words.empty()) return;
        const int list = lua_gettop(state);
        for (size_t n = 0; n < words.size(); ++n) {
            // Numbering starts at 1: key "FOO" with two words sets SLASH_FOO1 and SLASH_FOO2.
            const std::string global = fmt::format("SLASH_{}{}", key, n + 1);
            lua_pushlstring(state, words[n].data(), words[n].size());
            lua_setglobal(state, global.c_str());
        }
        lua_pushlstring(state, key.data(), key.size());
        lua_pushlstring(state, words.front().data(), words.front().size());
        lua_pushcclosure(state, host_slash_handler, 1);
        // Pops the key and the closure; the absolute index in list still finds the table beneath
        // them.
        lua_settable(state, list);
    });
}

}  // namespace quarnel_ui::script::host
