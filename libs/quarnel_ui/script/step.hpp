// How the host's install steps and Lua-facing helpers report a Lua failure: as the error text that
// Lua raised. The Lua headers stay out of here; callers pass the state as an opaque pointer.
#pragma once

#include <expected>
#include <span>
#include <string>
#include <utility>

struct lua_State;

namespace quarnel_ui::script {

// The text of a Lua error (or of a host failure reported the same way).
struct LuaError {
    std::string message;
};

// What an install step or another Lua-touching operation returns.
using Step = std::expected<void, LuaError>;

// Runs body(L, context) in protected mode on a fresh stack level. Any Lua error raised inside
// (a failed allocation, a raised message, an error of a called function) comes back as the error;
// C++ destructors on the way out run because Lua is built as C++ and raises by throwing.
Step protected_call(lua_State* L, void (*body)(lua_State*, void*), void* context);

// lua_pcall of the function and its `arguments` on top of the stack: nothing, or the error text (the
// error value is popped). Results, when asked for, stay on the stack.
Step pcall_step(lua_State* L, int arguments, int results = 0);

// The same for any callable taking the state.
template <class F>
Step protect(lua_State* L, F&& f) {
    auto thunk = [](lua_State* state, void* context) { (*static_cast<std::remove_reference_t<F>*>(context))(state); };
    return protected_call(L, thunk, const_cast<void*>(static_cast<const void*>(std::addressof(f))));
}

// Pushes the state's one closure of `fn` (no upvalues), made at the first push and kept in the
// registry, so that a helper that calls a C function through lua_pcall allocates nothing per call.
// The first push allocates and may raise, like lua_pushcfunction.
void push_shared_function(lua_State* L, int (*fn)(lua_State*));

// One Lua API function to publish as a global of the interface.
struct GlobalFunction {
    const char* name;
    int (*fn)(lua_State*);
};

// Sets each function as the global of its name, in order, each in protected mode; the first
// failure ends it and is returned.
Step set_global_functions(lua_State* L, std::span<const GlobalFunction> functions);

// A global that is either a plain function (flag -1) or a closure over a boolean upvalue (flag 0
// or 1), so that one body serves a pair such as Collapse/Expand.
struct FlaggedGlobal {
    const char* name;
    int (*fn)(lua_State*);
    int flag;
};

// The same as `set_global_functions` for flagged globals.
Step set_flagged_globals(lua_State* L, std::span<const FlaggedGlobal> globals);

}  // namespace quarnel_ui::script
