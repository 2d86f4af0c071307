// The anchor layout solver over 2,000 frames, two ways: a full round that places every frame, and
// an incremental round after one frame was touched, which places that frame and the frames that
// hang on it while every other target stands as a fixed rectangle. The third benchmark times both
// in the same iterations and reports the touch as a ratio to the full solve.
//
// The frames are laid out like a busy interface: 20 panels on the screen, each with 9 rows stacked
// under one another, each row a strip of 10 buttons chained left to right.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <utility>
#include <vector>

#include "quarnel_ui/layout.hpp"

namespace layout_solver_bench {

using quarnel_ui::layout::Anchor;
using quarnel_ui::layout::LayoutInput;
using quarnel_ui::layout::LayoutSolver;
using quarnel_ui::layout::Rect;
namespace point = quarnel_ui::layout::point;

constexpr Rect kScreen{0, 0, 768, 1024};
constexpr uint32_t kPanels = 20, kRows = 9, kButtons = 10;

struct Scene {
    std::vector<LayoutInput> inputs;  // by solver index; index 0 is the screen
    std::vector<std::vector<uint32_t>> dependents;
    std::vector<Rect> rects;  // the full solve's results, standing in for the frame tree's
    uint32_t touched = 0;

    uint32_t add(LayoutInput in) {
        inputs.push_back(std::move(in));
        dependents.emplace_back();
        const uint32_t index = uint32_t(inputs.size() - 1);
        for (const Anchor& a : inputs.back().anchors) dependents[a.target].push_back(index);
        return index;
    }

    Scene() {
        inputs.emplace_back();
        dependents.emplace_back();
        for (uint32_t p = 0; p < kPanels; ++p) {
            const float x = float(p % 5) * 200 + 8, y = -float(p / 5) * 190 - 8;
            const uint32_t panel = add(LayoutInput::sized({Anchor{0, x, y, point::TopLeft, point::TopLeft}}, 196, 186));
            uint32_t above = panel;
            for (uint32_t r = 0; r < kRows; ++r) {
                const uint8_t rel = r == 0 ? point::Top : point::Bottom;
                const uint32_t row = add(LayoutInput::sized(
                    {Anchor{above, 0, -2, point::Top, rel}, Anchor{panel, 4, 0, point::Left, point::Left}}, 0, 18));
                // The row's width comes from the panel: its right edge is anchored too.
                inputs[row].anchors.push_back(Anchor{panel, -4, 0, point::Right, point::Right});
                uint32_t left = row;
                for (uint32_t b = 0; b < kButtons; ++b) {
                    const uint8_t from = b == 0 ? point::Left : point::Right;
                    const uint32_t button =
                        add(LayoutInput::sized({Anchor{left, b == 0 ? 1.0f : 2.0f, 0, point::Left, from}}, 16.5f, 16));
                    if (p == 7 && r == 4 && b == 7) touched = button;
                    left = button;
                }
                above = row;
            }
        }
        LayoutSolver s;
        s.begin();
        s.set_external(0, kScreen);
        for (uint32_t i = 1; i < inputs.size(); ++i) s.set_frame(i, inputs[i]);
        s.solve();
        rects.resize(inputs.size());
        for (uint32_t i = 1; i < inputs.size(); ++i) rects[i] = s.rect(i).value_or(Rect{});
    }

    uint32_t frames() const { return uint32_t(inputs.size() - 1); }

    void full_round(LayoutSolver& s) const {
        s.begin();
        s.set_external(0, kScreen);
        for (uint32_t i = 1; i < inputs.size(); ++i) s.set_frame(i, inputs[i]);
        s.solve();
    }

    // The touched frame and everything that hangs on it, as the layout pass's scope names them.
    std::vector<uint32_t> scope() const {
        std::vector<uint32_t> out{touched};
        for (size_t i = 0; i < out.size(); ++i) {
            for (uint32_t d : dependents[out[i]]) out.push_back(d);
        }
        return out;
    }

    void touch_round(LayoutSolver& s, const std::vector<uint32_t>& placed) const {
        s.begin();
        s.set_external(0, kScreen);
        for (uint32_t i : placed) {
            for (const Anchor& a : inputs[i].anchors) {
                if (a.target != 0 && a.target != i) s.set_external(a.target, rects[a.target]);
            }
        }
        for (uint32_t i : placed) s.set_frame(i, inputs[i]);
        s.solve();
    }
};

const Scene& scene() {
    static const Scene s;
    return s;
}

void BM_FullSolve(benchmark::State& state) {
    const Scene& sc = scene();
    LayoutSolver s;
    sc.full_round(s);
    for (auto _ : state) {
        sc.full_round(s);
        benchmark::DoNotOptimize(s.rect(sc.touched));
    }
    state.counters["frames"] = double(sc.frames());
    state.counters["failed"] = double(s.failed().size());
}

void BM_IncrementalTouch(benchmark::State& state) {
    const Scene& sc = scene();
    const std::vector<uint32_t> placed = sc.scope();
    LayoutSolver s;
    sc.full_round(s);
    for (auto _ : state) {
        sc.touch_round(s, placed);
        benchmark::DoNotOptimize(s.rect(sc.touched));
    }
    state.counters["scope"] = double(placed.size());
}

// Both rounds in every iteration, each on its own solver, timed apart.
void BM_TouchToFullRatio(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    const Scene& sc = scene();
    const std::vector<uint32_t> placed = sc.scope();
    LayoutSolver full, inc;
    sc.full_round(full);
    sc.full_round(inc);
    Clock::duration full_time{}, touch_time{};
    for (auto _ : state) {
        const auto t0 = Clock::now();
        sc.full_round(full);
        const auto t1 = Clock::now();
        sc.touch_round(inc, placed);
        const auto t2 = Clock::now();
        benchmark::DoNotOptimize(full.rect(sc.touched));
        benchmark::DoNotOptimize(inc.rect(sc.touched));
        full_time += t1 - t0;
        touch_time += t2 - t1;
    }
    const double n = double(state.iterations());
    state.counters["full_us"] = std::chrono::duration<double, std::micro>(full_time).count() / n;
    state.counters["touch_us"] = std::chrono::duration<double, std::micro>(touch_time).count() / n;
    state.counters["touch_over_full"] = double(touch_time.count()) / double(full_time.count());
}

}  // namespace layout_solver_bench

BENCHMARK(layout_solver_bench::BM_FullSolve)->Unit(benchmark::kMicrosecond);
BENCHMARK(layout_solver_bench::BM_IncrementalTouch)->Unit(benchmark::kMicrosecond);
BENCHMARK(layout_solver_bench::BM_TouchToFullRatio)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
