// The 5.0 table functions against the stock 5.1 ones over 10^6 elements, each pair timed in the
// same iteration so the "ratio" counter (dialect time / stock time) reads on its own: appending
// with `table.insert`, and reading the length with `table.getn` against `#` for a table whose size
// is counted and for one whose size is kept explicitly.
#include <benchmark/benchmark.h>
#include <lua.hpp>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "quarnel_ui/script/lua50.hpp"

namespace {

constexpr int kElements = 1'000'000;

lua_State* open_state(bool dialect) {
    lua_State* L = luaL_newstate();
    const lua_CFunction libraries[] = {luaopen_base, luaopen_package, luaopen_table, luaopen_io,
                                       luaopen_os,   luaopen_string,  luaopen_math};
    for (lua_CFunction open : libraries) {
        lua_pushcfunction(L, open);
        lua_call(L, 0, 0);
    }
    if (dialect && !quarnel_ui::script::lua50::install(L)) {
        std::fprintf(stderr, "dialect install failed\n");
        std::abort();
    }
    return L;
}

void run_chunk(lua_State* L, const std::string& code) {
    if (luaL_loadbuffer(L, code.data(), code.size(), "=bench") != 0 || lua_pcall(L, 0, 0, 0) != 0) {
        std::fprintf(stderr, "bench chunk failed: %s\n", lua_tostring(L, -1));
        std::abort();
    }
}

// Seconds taken by one run of the chunk.
double timed_chunk(lua_State* L, const std::string& code) {
    const auto start = std::chrono::steady_clock::now();
    run_chunk(L, code);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Runs `setup` untimed in both states, then times `dialect_code` in the dialect state and
// `stock_code` in the stock state each iteration; the iteration time is the dialect's.
void compare(benchmark::State& state, const std::string& setup, const std::string& dialect_code, const std::string& stock_code) {
    lua_State* dialect = open_state(true);
    lua_State* stock = open_state(false);
    double dialect_total = 0.0;
    double stock_total = 0.0;
    for (auto _ : state) {
        state.PauseTiming();
        // A full collection after the setup keeps the previous iteration's garbage out of the timing.
        run_chunk(dialect, setup + " collectgarbage()");
        run_chunk(stock, setup + " collectgarbage()");
        stock_total += timed_chunk(stock, stock_code);
        state.ResumeTiming();
        const double seconds = timed_chunk(dialect, dialect_code);
        dialect_total += seconds;
        state.SetIterationTime(seconds);
    }
    state.counters["ratio"] = stock_total > 0.0 ? dialect_total / stock_total : 0.0;
    state.counters["stock_ms"] = 1e3 * stock_total / double(state.iterations());
    lua_close(dialect);
    lua_close(stock);
}

const std::string kCount = std::to_string(kElements);

void BM_InsertAppend(benchmark::State& state) {
    const std::string body = "local insert = table.insert local t = {} for i = 1, " + kCount + " do insert(t, i) end";
    compare(state, "", body, body);
}

// Without an explicit size every 5.0 size read counts the table from index 1, as under 5.0.
void BM_GetnCounted(benchmark::State& state) {
    const std::string setup = "filled = {} for i = 1, " + kCount + " do filled[i] = i end";
    compare(state, setup, "local getn, t = table.getn, filled for i = 1, 10 do local n = getn(t) end",
            "local t = filled for i = 1, 10 do local n = #t end");
}

// With the size kept (as `table.insert` keeps it) a read is one lookup.
void BM_GetnExplicit(benchmark::State& state) {
    const std::string setup = "filled = {} for i = 1, " + kCount + " do filled[i] = i end if getn then table.setn(filled, " +
                              kCount + ") end";
    compare(state, setup, "local getn, t = table.getn, filled for i = 1, " + kCount + " do local n = getn(t) end",
            "local t = filled for i = 1, " + kCount + " do local n = #t end");
}

BENCHMARK(BM_InsertAppend)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GetnCounted)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GetnExplicit)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
