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

// Pushes the closure of `fn` the state keeps in its registry under the function's address and says
// so; pushes nothing when there is none yet. Reading it allocates nothing and cannot raise.
bool push_kept_function(lua_State* L, lua_CFunction fn) {
    lua_pushlightuserdata(L, reinterpret_cast<void*>(fn));
    lua_rawget(L, LUA_REGISTRYINDEX);
    if (lua_type(L, -1) == LUA_TFUNCTION) return true;
    lua_pop(L, 1);
    return false;
}

// lua_cpcall would allocate a fresh C closure for every protected step, and the loader takes several
// per element it builds: the state keeps one shared closure of `run_job` (push_shared_function). The
// first step of a state goes through lua_cpcall, so the closure is made under its protection, and
// leaves it behind.
int run_first_job(lua_State* L) {
    push_shared_function(L, run_job);
    lua_pop(L, 1);
    return run_job(L);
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
    int status = 0;
    // Two slots for the closure and the job; without them lua_cpcall, which grows the stack
    // inside its own protection, takes the step.
    if (lua_checkstack(L, 2)) {
        if (push_kept_function(L, run_job)) {
            lua_pushlightuserdata(L, &job);
            status = lua_pcall(L, 1, 0, 0);
        } else {
            status = lua_cpcall(L, run_first_job, &job);
        }
    } else {
        status = lua_cpcall(L, run_job, &job);
    }
    if (status == 0) return {};
    std::string message = pop_error_text(L);
    lua_settop(L, top);
    return std::unexpected(LuaError{std::move(message)});
}

void push_shared_function(lua_State* L, int (*fn)(lua_State*)) {
    if (push_kept_function(L, fn)) return;
    lua_pushcfunction(L, fn);
    lua_pushlightuserdata(L, reinterpret_cast<void*>(fn));
    lua_pushvalue(L, -2);
    lua_rawset(L, LUA_REGISTRYINDEX);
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
