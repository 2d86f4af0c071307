// The saved-variables serialiser on a table whose text is about one megabyte (400 sub-tables of 100
// mixed entries: strings needing escapes, fractions, integers, flags and string keys), timed beside
// a bare walk of the same table with lua_next that reads every key and value and builds nothing.
// Both run in each iteration; the "ratio" counter is the serialiser's time over the walk's.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <lua.hpp>

#include "quarnel_ui/script.hpp"
#include "quarnel_ui/script/saved/saved.hpp"

namespace {

using quarnel_ui::script::UiScript;

constexpr const char* kBuildTable =
    "Bench = {}\n"
    "for i = 1, 400 do\n"
    "  local sub = {}\n"
    "  for j = 1, 60 do sub[j] = (j % 3 == 0) and (j / 7) or ('line ' .. j .. '\\n\\\"quoted\\\"\\\\') end\n"
    "  for j = 1, 30 do sub['key' .. j] = j * 1000 + i end\n"
    "  for j = 1, 10 do sub['flag' .. j] = (j % 2 == 0) end\n"
    "  Bench[i] = sub\n"
    "end\n";

// Reads every key and value below the table at `index`; the sum keeps the reads from being dropped.
size_t bare_walk(lua_State* L, int index, int depth) {
    size_t seen = 0;
    lua_pushnil(L);
    while (lua_next(L, index) != 0) {
        for (const int at : {-2, -1}) {
            size_t length = 0;
            switch (lua_type(L, at)) {
            case LUA_TSTRING:
                lua_tolstring(L, at, &length);
                seen += length;
                break;
            case LUA_TNUMBER:
                seen += size_t(lua_tonumber(L, at) != 0);
                break;
            case LUA_TBOOLEAN:
                seen += size_t(lua_toboolean(L, at));
                break;
            case LUA_TTABLE:
                if (depth < 32) seen += bare_walk(L, lua_gettop(L) + at + 1, depth + 1);
                break;
            default:
                break;
            }
        }
        lua_pop(L, 1);
    }
    return seen;
}

double seconds_since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_SerialiseOneMegabyteTable(benchmark::State& state) {
    auto created = UiScript::create_with_steps({});
    if (!created || !created->run(kBuildTable)) {
        std::fprintf(stderr, "bench host failed\n");
        std::abort();
    }
    UiScript host = std::move(*created);
    lua_State* L = host.lua();
    const std::vector<std::string> names{"Bench"};
    double serialise_total = 0.0;
    double walk_total = 0.0;
    size_t bytes = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        const quarnel_ui::script::saved::FileText file = quarnel_ui::script::saved::file_text(L, names);
        serialise_total += seconds_since(start);
        bytes = file.text.size();
        benchmark::DoNotOptimize(file.text.data());

        state.PauseTiming();
        start = std::chrono::steady_clock::now();
        lua_getglobal(L, "Bench");
        benchmark::DoNotOptimize(bare_walk(L, lua_gettop(L), 1));
        lua_pop(L, 1);
        walk_total += seconds_since(start);
        state.ResumeTiming();
    }
    state.counters["ratio"] = walk_total > 0 ? serialise_total / walk_total : 0.0;
    state.counters["bytes"] = double(bytes);
}
BENCHMARK(BM_SerialiseOneMegabyteTable)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
