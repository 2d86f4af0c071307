// The saved-variables writer on a nested table of 50,000 entries (500 sub-tables of 100 mixed
// entries: strings needing escapes, fractions, integers, flags and string keys), written and then
// read back in a fresh host, against a serializer written in Lua with string.format("%q") doing the
// same round trip in the same kind of host. Both are timed in each iteration; the "ratio" counter is
// the writer's time over the Lua serializer's.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "quarnel_ui/script.hpp"
#include "quarnel_ui/script/saved/saved.hpp"

namespace {

using quarnel_ui::script::UiScript;

// Each sub-table gets 60 + 30 + 10 = 100 entries. In the list part every third value is j / 7 (j =
// 3 gives 0.428..., j = 21 gives a whole 3) and the other 40 are strings. After the C++ and Lua
// escapes are undone, such a string holds a line break, two double quotes and one backslash.
constexpr const char* kBuildTable =
    "Bench = {}\n"
    "for i = 1, 500 do\n"
    "  local sub = {}\n"
    "  for j = 1, 60 do sub[j] = (j % 3 == 0) and (j / 7) or ('line ' .. j .. '\\n\\\"quoted\\\"\\\\') end\n"
    "  for j = 1, 30 do sub['key' .. j] = j * 1000 + i end\n"
    "  for j = 1, 10 do sub['flag' .. j] = (j % 2 == 0) end\n"
    "  Bench[i] = sub\n"
    "end\n";

// Pieces go into one flat list joined once at the end, so nested tables don't copy their text
// again at each level. `n` is the last used slot: ser takes it and returns it advanced, and a
// caller that dropped the result would overwrite pieces. The chunk reads the global Bench and
// leaves its text in the global BenchText.
constexpr const char* kLuaSerializer =
    "local format, rep, type, tostring, pairs = string.format, string.rep, type, tostring, pairs\n"
    "local function ser(v, depth, out, n)\n"
    "  local t = type(v)\n"
    "  if t == 'table' then\n"
    "    n = n + 1; out[n] = '{\\n'\n"
    "    local indent = rep('\\t', depth)\n"
    "    for k, x in pairs(v) do\n"
    "      local key = type(k) == 'string' and format('%q', k) or tostring(k)\n"
    "      n = n + 1; out[n] = indent .. '[' .. key .. '] = '\n"
    "      n = ser(x, depth + 1, out, n)\n"
    "      n = n + 1; out[n] = ',\\n'\n"
    "    end\n"
    "    n = n + 1; out[n] = rep('\\t', depth - 1) .. '}'\n"
    "  elseif t == 'string' then n = n + 1; out[n] = format('%q', v)\n"
    "  else n = n + 1; out[n] = tostring(v) end\n"
    "  return n\n"
    "end\n"
    "local out = {}\n"
    "local n = ser(Bench, 1, out, 0)\n"
    "BenchText = 'Bench = ' .. table.concat(out, '', 1, n) .. '\\n'\n";

UiScript bench_host() {
    auto host = UiScript::create_with_steps({});
    // The test order matters: host->lua() is reached only once creation has succeeded.
    if (!host || !quarnel_ui::script::saved::install(host->lua())) {
        std::fprintf(stderr, "bench host failed\n");
        std::abort();
    }
    return std::move(*host);
}

void must(const quarnel_ui::script::Step& step, const char* what) {
    if (!step) {
        std::fprintf(stderr, "%s failed: %s\n", what, step.error().message.c_str());
        std::abort();
    }
}

double seconds_since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_SavedWriterRoundTrip(benchmark::State& state) {
    // One source host serves all iterations, so the table is built once, outside the timed loop.
    UiScript source = bench_host();
    must(source.run(kBuildTable), "building the table");
    const std::vector<std::string> names{"Bench"};
    double writer_total = 0.0;
    double lua_total = 0.0;
    size_t bytes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // New targets each round, so reading back never replaces a Bench left by the round before.
        UiScript writer_target = bench_host();
        UiScript lua_target = bench_host();
        state.ResumeTiming();

        auto start = std::chrono::steady_clock::now();
        const std::string text = source.saved_variables_bytes_for(names);
        must(writer_target.run(text), "reading the writer's text back");
        const double writer_seconds = seconds_since(start);

        // The benchmark's own timer stays paused for the whole Lua trip, which only the steady
        // clock measures. The reported milliseconds are therefore the writer's trip alone.
        state.PauseTiming();
        start = std::chrono::steady_clock::now();
        must(source.run(kLuaSerializer), "the Lua serializer");
        const std::string lua_text = source.eval_string("BenchText").value_or("");
        must(lua_target.run(lua_text), "reading the Lua serializer's text back");
        lua_total += seconds_since(start);
        // Runs after lua_total is taken, so neither side pays for it. Without it the old text
        // would stay in the source host and weigh on the next round's writer.
        must(source.run("BenchText = nil; collectgarbage()"), "dropping the Lua text");
        writer_total += writer_seconds;
        bytes = text.size();
        state.ResumeTiming();
    }
    state.counters["ratio"] = lua_total > 0 ? writer_total / lua_total : 0.0;
    state.counters["bytes"] = double(bytes);
}
BENCHMARK(BM_SavedWriterRoundTrip)->Unit(benchmark::kMillisecond);

}  // namespace
