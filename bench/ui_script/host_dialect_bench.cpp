// The host's own Lua forms against stock Lua 5.1 doing the same work, each pair timed in the same
// iteration (the "ratio" counter is host time / stock time):
//  - `string.format` with a plain pattern, with a width (which the host scans for positions), and
//    with positional arguments against the same text built with sequential ones;
//  - a generic `for` over `pairs` and over `next, t` in a chunk loaded through the host's source
//    loader (which hands each loop's values to the helper that lets a loop walk a plain table)
//    against the stock loader: a million starts of a short loop, where the start is most of the
//    work, and walks of a wider table with a body.
#include <benchmark/benchmark.h>

#include <string>

#include "lua_compare.hpp"

namespace {

using lua_compare::compare;
using lua_compare::Pair;
using lua_compare::Setup;

constexpr Pair kHost{Setup::Host, true};
// The stock function in a host state of its own: the same globals and the same garbage to
// collect, so the ratio is the two functions' alone.
constexpr Pair kSameState{Setup::Host, true, Setup::Host};

const std::string kCalls = "200000";

// `format` is the function named by `function` in a local of that name.
std::string format_loop(const std::string& call, const char* function = "string.format") {
    return std::string("local format = ") + function + " for i = 1, " + kCalls + " do local s = " + call + " end";
}

// Each pattern beside the stock interpreter's function (argument 0) or beside the stock function
// in a host state (argument 1).
void format_pair(benchmark::State& state, const std::string& host_call, const std::string& stock_call) {
    if (state.range(0) == 0) {
        compare(state, "", format_loop(host_call), format_loop(stock_call), kHost);
    } else {
        compare(state, "", format_loop(host_call), format_loop(stock_call, "stock_format"), kSameState);
    }
}

void BM_FormatPlain(benchmark::State& state) { format_pair(state, "format('%d: %s', i, 'x')", "format('%d: %s', i, 'x')"); }

// A width makes the host scan the pattern for positions.
void BM_FormatWidth(benchmark::State& state) { format_pair(state, "format('%5.1f|%3d', i, i)", "format('%5.1f|%3d', i, i)"); }

// Against the same text written with sequential conversions.
void BM_FormatPositional(benchmark::State& state) {
    format_pair(state, "format('%2$s %1$d', i, 'x')", "format('%s %d', 'x', i)");
}

// Flags, widths and precisions: each conversion goes through the C formatter, as in the stock one.
void BM_FormatPositionalWidth(benchmark::State& state) {
    format_pair(state, "format('%2$5.1f|%1$-3d', i, i)", "format('%5.1f|%-3d', i, i)");
}

// A million entries of a loop over a four-entry table: the loop's start is most of the work.
const std::string kLoops = "1000000";

void BM_ForPairsEntry(benchmark::State& state) {
    const std::string body = "local t, pairs = small, pairs for i = 1, " + kLoops + " do for k, v in pairs(t) do end end";
    compare(state, "small = {a = 1, b = 2, c = 3, d = 4}", body, body, kHost);
}

void BM_ForNextEntry(benchmark::State& state) {
    const std::string body = "local t, next = small, next for i = 1, " + kLoops + " do for k, v in next, t do end end";
    compare(state, "small = {a = 1, b = 2, c = 3, d = 4}", body, body, kHost);
}

// A loop that does some work: 10^5 walks of 32 entries, adding the values up.
void BM_ForPairsWalk(benchmark::State& state) {
    const std::string body = "local t, pairs, n = wide, pairs, 0 for i = 1, 100000 do for k, v in pairs(t) do n = n + v end end";
    compare(state, "wide = {} for i = 1, 32 do wide['k' .. i] = i end", body, body, kHost);
}

BENCHMARK(BM_FormatPlain)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FormatWidth)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FormatPositional)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FormatPositionalWidth)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ForPairsEntry)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ForNextEntry)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ForPairsWalk)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
