// Preparing and running Lua source handed over by the game side: the byte-order mark and a leading
// "#" line are passed over, precompiled chunks are refused (5.1 bytecode is not verified, so a
// crafted file could corrupt memory), and errors come back as their display text.
#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "quarnel_ui/script/step.hpp"

struct lua_State;

namespace quarnel_ui::script::host {

// The chunk name of run and run_chunk.
inline constexpr std::string_view PLAIN_CHUNK_NAME = "(chunk)";
// The chunk name under which eval and arity compile their source.
inline constexpr std::string_view EVAL_CHUNK_NAME = "=(quarnel eval)";
// The chunk name of a plain evaluation: the code location that runs it.
inline constexpr std::string_view PLAIN_EVAL_CHUNK_NAME = "@quarnel_ui/script.cpp";

// Inside a protected call: compiles the bytes as Lua text under the name and pushes the function;
// a binary chunk or a syntax error is raised as the Lua error.
void load_text_chunk(lua_State* L, std::string_view source, std::string_view name);

// Prepares, loads and calls the source with no arguments, discarding its results.
Step run_source(lua_State* L, std::string_view source, std::string_view name);
// The same for bytes run as they are written: no byte-order mark or "#" line is passed over.
Step run_text(lua_State* L, std::string_view source, std::string_view name);

// Inside a protected call: loads the source as an expression ("return " + source) when it
// compiles as one, otherwise as a block, calls it and returns the stack index just below its
// results (they are the slots above it, up to the top).
int eval_push_results(lua_State* L, std::string_view source);
// The same for a block alone: the source is compiled once as a chunk under the name.
int chunk_push_results(lua_State* L, std::string_view source, std::string_view name);

// One result of an evaluation, read into host values.
struct EvalNil {};
struct EvalOther {
    std::string type_name;
};
using EvalValue = std::variant<EvalNil, bool, double, std::string, EvalOther>;

// Evaluates the source and reads every result.
std::expected<std::vector<EvalValue>, LuaError> eval_values(lua_State* L, std::string_view source);

// lua_gettop, for the template below without the Lua headers.
int lua_gettop_of(lua_State* L);

// Evaluates the source, then runs read(L, first, count) on its results inside the same protected
// call, before they leave the stack.
template <class Read>
Step eval_then(lua_State* L, std::string_view source, Read&& read) {
    return protect(L, [&](lua_State* state) {
        const int base = eval_push_results(state, source);
        read(state, base + 1, lua_gettop_of(state) - base);
    });
}
// The same over a block run as a chunk under the name.
template <class Read>
Step chunk_then(lua_State* L, std::string_view source, std::string_view name, Read&& read) {
    return protect(L, [&](lua_State* state) {
        const int base = chunk_push_results(state, source, name);
        read(state, base + 1, lua_gettop_of(state) - base);
    });
}

// The number of values "return " + expression yields.
std::expected<size_t, LuaError> arity(lua_State* L, std::string_view expression);

}  // namespace quarnel_ui::script::host
