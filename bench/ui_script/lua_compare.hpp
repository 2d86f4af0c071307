// Timing one Lua chunk in the script host's dialect beside the same work in stock Lua 5.1, each
// pair in the same iteration and in CPU time, so the "ratio" counter (dialect time / stock time)
// reads on its own whatever else the machine is doing.
#pragma once

#include <benchmark/benchmark.h>
#include <lua.hpp>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include <time.h>

#include "quarnel_ui/script/lua50.hpp"
#include "quarnel_ui/script/stdlib.hpp"

namespace lua_compare {

// How much of the host's set-up a state gets: none (stock 5.1), the 5.0 dialect alone, or the
// sandbox, the dialect and the prelude as the host installs them. A host state keeps the stock
// `string.format` as the global `stock_format`, to time it beside the host's in the same state.
enum class Setup { Stock, Dialect, Host };

inline lua_State* open_state(Setup setup) {
    lua_State* L = luaL_newstate();
    const lua_CFunction libraries[] = {luaopen_base, luaopen_package, luaopen_table, luaopen_io,
                                       luaopen_os,   luaopen_string,  luaopen_math};
    for (lua_CFunction open : libraries) {
        lua_pushcfunction(L, open);
        lua_call(L, 0, 0);
    }
    bool ok = true;
    if (setup == Setup::Host) ok = quarnel_ui::script::stdlib::sandbox(L).has_value();
    if (ok && setup != Setup::Stock) ok = quarnel_ui::script::lua50::install(L).has_value();
    if (ok && setup == Setup::Host) {
        lua_getglobal(L, "string");
        lua_getfield(L, -1, "format");
        lua_setglobal(L, "stock_format");
        lua_pop(L, 1);
        ok = quarnel_ui::script::stdlib::install(L).has_value();
    }
    if (!ok) {
        std::fprintf(stderr, "host set-up failed\n");
        std::abort();
    }
    return L;
}

// Loads the chunk as the host loads interface code (through its source loader) or as stock Lua
// does, and runs it.
inline void run_chunk(lua_State* L, const std::string& code, bool host_loader = false) {
    bool loaded = false;
    if (host_loader) {
        loaded = quarnel_ui::script::stdlib::load_source(L, code, "=bench").has_value();
        if (!loaded) lua_pushliteral(L, "the host refused the chunk");
    } else {
        loaded = luaL_loadbuffer(L, code.data(), code.size(), "=bench") == 0;
    }
    if (!loaded || lua_pcall(L, 0, 0, 0) != 0) {
        std::fprintf(stderr, "bench chunk failed: %s\n", lua_tostring(L, -1));
        std::abort();
    }
}

// The CPU time this thread has used, in seconds: unlike the wall clock it does not count the time
// other programs of a busy machine take.
inline double thread_seconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + 1e-9 * double(now.tv_nsec);
}

// CPU seconds taken by one run of the chunk.
inline double timed_chunk(lua_State* L, const std::string& code, bool host_loader = false) {
    const double start = thread_seconds();
    run_chunk(L, code, host_loader);
    return thread_seconds() - start;
}

struct Pair {
    Setup setup = Setup::Dialect;     // the state `dialect_code` runs in
    bool host_loader = false;         // load `dialect_code` through the host's source loader
    Setup baseline = Setup::Stock;    // the state `stock_code` runs in
};

// Runs `setup` untimed in both states, then times `dialect_code` in the dialect state and
// `stock_code` in the baseline state each iteration; the iteration time is the dialect's.
inline void compare(benchmark::State& state, const std::string& setup, const std::string& dialect_code,
                    const std::string& stock_code, Pair pair = {}) {
    lua_State* dialect = open_state(pair.setup);
    lua_State* stock = open_state(pair.baseline);
    double dialect_total = 0.0;
    double stock_total = 0.0;
    for (auto _ : state) {
        state.PauseTiming();
        // A full collection after the setup keeps the previous iteration's garbage out of the timing.
        run_chunk(dialect, setup + " collectgarbage()");
        run_chunk(stock, setup + " collectgarbage()");
        stock_total += timed_chunk(stock, stock_code);
        state.ResumeTiming();
        const double seconds = timed_chunk(dialect, dialect_code, pair.host_loader);
        dialect_total += seconds;
        state.SetIterationTime(seconds);
    }
    state.counters["ratio"] = stock_total > 0.0 ? dialect_total / stock_total : 0.0;
    state.counters["stock_ms"] = 1e3 * stock_total / double(state.iterations());
    lua_close(dialect);
    lua_close(stock);
}

}  // namespace lua_compare
