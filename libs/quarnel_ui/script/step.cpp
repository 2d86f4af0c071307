#include "quarnel_ui/script/step.hpp"

#include <lua.hpp>

namespace quarnel_ui::script {

namespace {

struct Job {
    void (*body)(lua_State*, void*);
    void* context;
};

int run_job(lua_State* L) {
    auto* job = static_cast<Job*>(lua_touserdata(L, 1));
    lua_settop(L, 0);
    job->body(L, job->context);
    return 0;
}

}  // namespace

namespace {

std::string pop_error_text(lua_State* L) {
    std::string message;
    size_t length = 0;
    if (const char* text = lua_tolstring(L, -1, &length)) {
        message.assign(text, length);
    } else {
        message = "(error object is not a string)";
    }
    lua_pop(L, 1);
    return message;
}

}  // namespace

Step pcall_step(lua_State* L, int arguments, int results) {
    if (lua_pcall(L, arguments, results, 0) == 0) return {};
    return std::unexpected(LuaError{pop_error_text(L)});
}

Step protected_call(lua_State* L, void (*body)(lua_State*, void*), void* context) {
    Job job{body, context};
    const int top = lua_gettop(L);
    if (lua_cpcall(L, run_job, &job) == 0) return {};
    std::string message = pop_error_text(L);
    lua_settop(L, top);
    return std::unexpected(LuaError{std::move(message)});
}

Step set_global_functions(lua_State* L, std::span<const GlobalFunction> functions) {
    for (const GlobalFunction& function : functions) {
        Step step = protect(L, [&function](lua_State* state) {
            lua_pushcfunction(state, function.fn);
            lua_setglobal(state, function.name);
        });
        if (!step) return step;
    }
    return {};
}

Step set_flagged_globals(lua_State* L, std::span<const FlaggedGlobal> globals) {
    for (const FlaggedGlobal& global : globals) {
        Step step = protect(L, [&global](lua_State* state) {
            if (global.flag < 0) {
                lua_pushcfunction(state, global.fn);
            } else {
                lua_pushboolean(state, global.flag);
                lua_pushcclosure(state, global.fn, 1);
            }
            lua_setglobal(state, global.name);
        });
        if (!step) return step;
    }
    return {};
}

}  // namespace quarnel_ui::script
