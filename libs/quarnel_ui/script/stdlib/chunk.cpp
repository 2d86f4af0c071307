// Loading Lua source text as a chunk. Precompiled chunks are never loaded: the interpreter does not
// verify bytecode, so one crafted by an addon or written into a saved-variables file could corrupt
// memory. The text is compiled in the 5.0 dialect's reading (lua50::source).
#include <lua.hpp>

#include "quarnel_ui/script/lua50.hpp"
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

namespace {

// Compiles and pushes the function: true, or false with nothing pushed and the message kept.
bool compile_chunk(lua_State* L, std::string_view bytes, const std::string& name, std::string& message) {
    // The parser runs protected: syntax and memory errors come back as a status and a message.
    if (luaL_loadbuffer(L, bytes.data(), bytes.size(), name.c_str()) == 0) return true;
    std::size_t length = 0;
    const char* text = lua_tolstring(L, -1, &length);
    message = text ? std::string(text, length) : std::string("(error object is not a string)");
    lua_pop(L, 1);
    return false;
}

// Whether the dialect's loop helper is there for rewritten loops to call. Nothing here allocates,
// so the check is safe outside a protected call.
bool has_iterate_helper(lua_State* L) {
    lua50::push_iteration_mark(L);
    lua_rawget(L, LUA_REGISTRYINDEX);
    const bool present = lua_toboolean(L, -1) != 0;
    lua_pop(L, 1);
    return present;
}

}  // namespace

Step load_source(lua_State* L, std::string_view bytes, std::string_view chunk_name) {
    if (is_binary_chunk(bytes)) return std::unexpected(LuaError{std::string(binary_chunk_message)});
    const std::string name(chunk_name);
    std::string message;
    using lua50::source::Loops;
    const Loops loops = has_iterate_helper(L) ? Loops::LocalHelper : Loops::Keep;
    const auto rewritten = lua50::source::rewrite(bytes, loops);
    if (!rewritten) {
        if (compile_chunk(L, bytes, name, message)) return {};
        return std::unexpected(LuaError{std::move(message)});
    }
    if (compile_chunk(L, rewritten->text, name, message)) return {};
    if (rewritten->loops) {
        // The helper's local may be one too many for the chunk; the loops can read the global.
        if (const auto global = lua50::source::rewrite(bytes, Loops::GlobalHelper); global && compile_chunk(L, global->text, name, message)) {
            return {};
        }
        // A text that does not compile is reported as written, its loops untouched.
        const auto plain = lua50::source::rewrite(bytes, Loops::Keep);
        if (compile_chunk(L, plain ? std::string_view(plain->text) : bytes, name, message)) return {};
    }
    return std::unexpected(LuaError{std::move(message)});
}

}  // namespace quarnel_ui::script::stdlib
