// Loading Lua source text as a chunk. Precompiled chunks are never loaded: the interpreter does not
// verify bytecode, so one crafted by an addon or written into a saved-variables file could corrupt
// memory.
#include <lua.hpp>

#include "quarnel_ui/script/stdlib.hpp"

namespace quarnel_ui::script::stdlib {

std::string_view strip_source_preamble(std::string_view source) {
    if (source.size() >= 3 && source.starts_with("\xEF\xBB\xBF")) source.remove_prefix(3);
    if (source.starts_with('#')) {
        const std::size_t line_feed = source.find('\n');
        source = line_feed == std::string_view::npos ? std::string_view{} : source.substr(line_feed);
    }
    return source;
}

bool is_binary_chunk(std::string_view bytes) { return !bytes.empty() && bytes.front() == LUA_SIGNATURE[0]; }

Step load_source(lua_State* L, std::string_view bytes, std::string_view chunk_name) {
    if (is_binary_chunk(bytes)) return std::unexpected(LuaError{std::string(binary_chunk_message)});
    const std::string name(chunk_name);
    // The parser runs protected: syntax and memory errors come back as a status and a message.
    if (luaL_loadbuffer(L, bytes.data(), bytes.size(), name.c_str()) == 0) return {};
    std::size_t length = 0;
    const char* text = lua_tolstring(L, -1, &length);
    LuaError error{text ? std::string(text, length) : std::string("(error object is not a string)")};
    lua_pop(L, 1);
    return std::unexpected(std::move(error));
}

}  // namespace quarnel_ui::script::stdlib
