// What the window refresh benchmarks share: a refresh loop in Lua timed against std::stable_sort of
// the window's own records in the same run, so the figure reads as a ratio that does not depend on
// the machine's speed. Each iteration times one call of the refresh function (which runs a number
// of refreshes) and then that many sorts of a freshly shuffled copy of the records, the shuffle
// untimed; only the refresh time is the iteration's manual time. With `renew`, each timed call is
// preceded (untimed) by a fresh store of the window's records, as the game side's update brings.
//
// Counters: "ratio" is one refresh over one sort; "refresh_us" and "sort_us" are one of each;
// "rows" is the number of rows a refresh reads.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "bench/shared/ui_host.hpp"
#include "quarnel_ui/script.hpp"

namespace bench_ui_api {

struct RefreshRun {
    const char* refresh_function;  // a Lua global taking the number of refreshes to run
    int refreshes_per_call = 20;
    int sorts_per_iteration = 20;
    double rows = 0;
    std::function<void()> renew{};  // called before each timed call when set
};

// Runs the benchmark loop; on a script error the benchmark is skipped with it.
template <class Record, class Less>
void refresh_against_sort(benchmark::State& state, quarnel_ui::script::UiScript& host, const RefreshRun& run,
                          std::vector<Record> records, Less less) {
    std::mt19937 shuffle_seed(12345);
    double refresh_seconds = 0;
    double sort_seconds = 0;
    for (auto _ : state) {
        if (run.renew) run.renew();
        const std::optional<double> refresh =
            bench_ui_host::timed_call(state, host.lua(), run.refresh_function, run.refreshes_per_call);
        if (!refresh) return;
        refresh_seconds += *refresh;
        for (int s = 0; s < run.sorts_per_iteration; ++s) {
            std::ranges::shuffle(records, shuffle_seed);
            const auto start = std::chrono::steady_clock::now();
            std::stable_sort(records.begin(), records.end(), less);
            sort_seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            benchmark::DoNotOptimize(records.data());
        }
        state.SetIterationTime(*refresh);
    }
    if (auto errors = host.take_errors(); !errors.empty()) {
        state.SkipWithError(("script error: " + errors.front()).c_str());
        return;
    }
    const double refreshes = double(state.iterations()) * run.refreshes_per_call;
    const double sorts = double(state.iterations()) * run.sorts_per_iteration;
    const double refresh_one = refresh_seconds / refreshes;
    const double sort_one = sort_seconds / sorts;
    state.counters["ratio"] = sort_one > 0 ? refresh_one / sort_one : 0.0;
    state.counters["refresh_us"] = 1e6 * refresh_one;
    state.counters["sort_us"] = 1e6 * sort_one;
    state.counters["rows"] = run.rows;
}

}  // namespace bench_ui_api
