/*
 * Compiles Lua source text, runs it and hands back its results or the error. run_text, eval_values
 * and arity hold a LuaEntry for the whole run and work inside protect, where the loading and
 * pushing helpers are free to raise. Results are read inside that protected call, while they are
 * still on the stack.
 */
#include "quarnel_ui/script/host/chunk.hpp"

#include <string>

#include <lua.hpp>

#include "quarnel_ui/script/host/budget.hpp"
#include "quarnel_ui/script/stdlib.hpp"

namespace quarnel_ui::script::host {

namespace chunk_detail {

[[noreturn]] void raise_text(lua_State* L, std::string_view text) {
    lua_pushlstring(L, text.data(), text.size());
    lua_error(L);
    __builtin_unreachable();
}

// Compiles without raising: true and the function pushed, or false and the message pushed.
bool compile_text(lua_State* L, std::string_view source, std::string_view name) {
    Step loaded = stdlib::load_source(L, source, name);
    if (loaded) return true;
    lua_pushlstring(L, loaded.error().message.data(), loaded.error().message.size());
    return false;
}

EvalValue read_eval_value(lua_State* L, int index) {
    // The type is tested before any conversion, so the string "12" stays a string and is not read
    // as a number.
    switch (lua_type(L, index)) {
    case LUA_TNIL:
    case LUA_TNONE:
        return EvalNil{};
    case LUA_TBOOLEAN:
        return lua_toboolean(L, index) != 0;
    case LUA_TNUMBER:
        return double(lua_tonumber(L, index));
    case LUA_TSTRING: {
        size_t length = 0;
        const char* text = lua_tolstring(L, index, &length);
        // The length is passed on, so zero bytes inside a string survive.
        return std::string(text, length);
    }
    default:
        return EvalOther{lua_typename(L, lua_type(L, index))};
    }
}

}  // namespace chunk_detail


void load_text_chunk(lua_State* L, std::string_view source, std::string_view name) {
    if (!chunk_detail::compile_text(L, source, name)) lua_error(L);
}

Step run_text(lua_State* L, std::string_view source, std::string_view name) {
    // Taken outside protect, so its destructor runs normally after an error was caught and the
    // entry depth comes back down.
    LuaEntry entry(L);
    return protect(L, [&](lua_State* state) {
        load_text_chunk(state, source, name);
        lua_call(state, 0, 0);
    });
}

Step run_source(lua_State* L, std::string_view source, std::string_view name) {
    return run_text(L, stdlib::strip_source_preamble(source), name);
}

int lua_gettop_of(lua_State* L) { return lua_gettop(L); }

int eval_push_results(lua_State* L, std::string_view source) {
    const int base = lua_gettop(L);
    // Checked on the bare source: with "return " in front, the binary mark would no longer be at
    // the start.
    if (stdlib::is_binary_chunk(source)) chunk_detail::raise_text(L, stdlib::binary_chunk_message);
    std::string expression = "return ";
    expression.append(source);
    // "1 + 2" compiles as "return 1 + 2" and yields 3; "x = 1" does not, so its message is popped
    // and the source is compiled as written. The pop keeps the first result at base + 1.
    if (!chunk_detail::compile_text(L, expression, EVAL_CHUNK_NAME)) {
        lua_pop(L, 1);
        if (!chunk_detail::compile_text(L, source, EVAL_CHUNK_NAME)) lua_error(L);
    }
    lua_call(L, 0, LUA_MULTRET);
    return base;
}

int chunk_push_results(lua_State* L, std::string_view source, std::string_view name) {
    const int base = lua_gettop(L);
    load_text_chunk(L, source, name);
    lua_call(L, 0, LUA_MULTRET);
    return base;
}

std::expected<std::vector<EvalValue>, LuaError> eval_values(lua_State* L, std::string_view source) {
    LuaEntry entry(L);
    std::vector<EvalValue> values;
    Step done = eval_then(L, source, [&](lua_State* state, int first, int count) {
        values.reserve(size_t(count));
        for (int i = 0; i < count; ++i) values.push_back(chunk_detail::read_eval_value(state, first + i));
    });
    if (!done) return std::unexpected(std::move(done.error()));
    return values;
}

std::expected<size_t, LuaError> arity(lua_State* L, std::string_view expression) {
    LuaEntry entry(L);
    size_t count = 0;
    Step done = protect(L, [&](lua_State* state) {
        if (stdlib::is_binary_chunk(expression)) chunk_detail::raise_text(state, stdlib::binary_chunk_message);
        std::string source = "return ";
        source.append(expression);
        load_text_chunk(state, source, EVAL_CHUNK_NAME);
        lua_call(state, 0, LUA_MULTRET);
        // Counts the whole stack, which relies on the protected body starting with an empty one.
        // "1, nil" gives 2, since nil is counted too.
        count = size_t(lua_gettop(state));
    });
    if (!done) return std::unexpected(std::move(done.error()));
    return count;
}

}  // namespace quarnel_ui::script::host
