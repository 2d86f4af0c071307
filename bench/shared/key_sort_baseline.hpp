// What the sort benchmarks share: the work under test timed beside the plainest sort of the same
// rows, std::stable_sort of (key, row) pairs by their precomputed integer key, in the same run, so
// that the work reads as a ratio of the baseline whatever the machine's load.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include <benchmark/benchmark.h>

namespace quarnel_bench {

// Each iteration runs `prepare` (untimed), times `work`, then shuffles `keyed` (untimed) and times
// its stable sort by key; the iteration's time is the work's. Sets the counters "ratio" (work over
// baseline), `work_counter` and "baseline_us" (microseconds per run of each).
template <class Row, class Prepare, class Work>
void time_against_key_sort(benchmark::State& state, std::vector<std::pair<uint32_t, Row>>& keyed, Prepare&& prepare,
                           Work&& work, const std::string& work_counter) {
    using Clock = std::chrono::steady_clock;
    const auto seconds = [](Clock::time_point from, Clock::time_point to) {
        return std::chrono::duration<double>(to - from).count();
    };
    std::mt19937 shuffle_seed(12345);
    double work_total = 0, baseline_total = 0;
    for (auto _ : state) {
        prepare(shuffle_seed);
        const auto start = Clock::now();
        work();
        const double work_time = seconds(start, Clock::now());

        std::ranges::shuffle(keyed, shuffle_seed);
        const auto base_start = Clock::now();
        std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        baseline_total += seconds(base_start, Clock::now());
        benchmark::DoNotOptimize(keyed.data());

        work_total += work_time;
        state.SetIterationTime(work_time);
    }
    const double runs = double(state.iterations());
    state.counters["ratio"] = baseline_total > 0 ? work_total / baseline_total : 0.0;
    state.counters[work_counter] = 1e6 * work_total / runs;
    state.counters["baseline_us"] = 1e6 * baseline_total / runs;
}

// Stops the benchmark when the work's rows and the baseline's differ in order (by `same`), since the
// ratio would then compare different work.
template <class Rows, class Keyed, class Same>
void require_same_order(const char* bench, const Rows& rows, const Keyed& keyed, Same&& same) {
    for (size_t i = 0; i < keyed.size(); ++i) {
        if (i >= rows.size() || !same(rows[i], keyed[i].second)) {
            std::fprintf(stderr, "%s bench: the two orders differ at row %zu\n", bench, i);
            std::abort();
        }
    }
}

}  // namespace quarnel_bench
