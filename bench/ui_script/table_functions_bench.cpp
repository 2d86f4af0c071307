// The 5.0 table functions against the stock 5.1 ones over 10^6 elements, each pair timed in the
// same iteration so the "ratio" counter (dialect time / stock time) reads on its own: appending
// with `table.insert`, and reading the length with `table.getn` against `#` for a table whose size
// is counted and for one whose size is kept explicitly.
#include <benchmark/benchmark.h>

#include <string>

#include "lua_compare.hpp"

namespace {

using lua_compare::compare;

constexpr int kElements = 1'000'000;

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
