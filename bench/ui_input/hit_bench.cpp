// Pointer hit tests over 1,000 overlapping mouse-enabled frames, against a plain scan of the same
// rectangles from the top down. The hit-test benchmark also reports its speed as a ratio to the
// plain scan's ("vs_plain_scan": hit tests per second divided by scans per second).
#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <random>
#include <utility>
#include <vector>

#include "quarnel_ui/layout.hpp"
#include "quarnel_ui/script.hpp"
#include "quarnel_ui/script/model.hpp"
#include "quarnel_ui/script/pointer/pointer.hpp"
#include "quarnel_ui/widget.hpp"

namespace {

using quarnel_ui::layout::Rect;
using quarnel_ui::script::UiScript;
using quarnel_ui::widget::FrameHandle;
using quarnel_ui::widget::FrameKind;

constexpr size_t frame_count = 1000;
constexpr size_t point_count = 4096;

struct Scene {
    UiScript host;
    std::vector<Rect> rects;  // in creation order: the later drawn above, equal strata and level
    std::vector<std::array<float, 2>> points;

    Scene() : host(std::move(*UiScript::create_with_steps({}))) {
        std::mt19937 random(7);
        std::uniform_real_distribution<float> corner(0, 900), size(20, 200), place(0, 1024);
        auto model = host.model_mut();
        for (size_t i = 0; i < frame_count; ++i) {
            const FrameHandle frame = model->arena.create(FrameKind::Frame, std::nullopt, std::nullopt);
            model->arena.set_mouse_enabled(frame, true);
            model->arena.set_frame_level(frame, uint16_t(i % 8), false);
            model->frame_id(frame);
            const float left = corner(random), bottom = corner(random) * 0.75f;
            const Rect rect{bottom, left, bottom + size(random), left + size(random)};
            model->frame_rects[frame] = rect;
            rects.push_back(rect);
        }
        for (size_t i = 0; i < point_count; ++i) points.push_back({place(random), place(random) * 0.75f});
        for (int level = 7; level >= 0; --level)
            for (size_t i = 0; i < rects.size(); ++i)
                if (int(i % 8) == level) ordered.push_back(rects[i]);
    }

    // The first rectangle containing the point in hit order (highest level first, inside a level
    // the first made first): the hit test's answer without its filters, clipping and insets.
    std::optional<size_t> plain_scan(float x, float y) const {
        for (size_t i = 0; i < ordered.size(); ++i) {
            const Rect& r = ordered[i];
            if (r.bottom <= y && y <= r.top && r.left <= x && x <= r.right) return i;
        }
        return std::nullopt;
    }

    std::vector<Rect> ordered;
};

Scene& scene() {
    static Scene built;
    return built;
}

double plain_scans_per_second(const Scene& s) {
    const auto start = std::chrono::steady_clock::now();
    size_t found = 0;
    constexpr size_t rounds = 8;
    for (size_t round = 0; round < rounds; ++round)
        for (const auto& [x, y] : s.points) found += s.plain_scan(x, y).has_value();
    benchmark::DoNotOptimize(found);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return double(rounds * s.points.size()) / seconds;
}

void BM_PointerHitTest(benchmark::State& state) {
    Scene& s = scene();
    size_t next = 0, tests = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        const auto& [x, y] = s.points[next++ % s.points.size()];
        auto model = s.host.model_mut();
        benchmark::DoNotOptimize(quarnel_ui::script::pointer::hit_test_frame(*model, x, y));
        ++tests;
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.SetItemsProcessed(int64_t(tests));
    state.counters["vs_plain_scan"] = (double(tests) / seconds) / plain_scans_per_second(s);
}
BENCHMARK(BM_PointerHitTest);

void BM_PlainRectScan(benchmark::State& state) {
    const Scene& s = scene();
    size_t next = 0;
    for (auto _ : state) {
        const auto& [x, y] = s.points[next++ % s.points.size()];
        benchmark::DoNotOptimize(s.plain_scan(x, y));
    }
    state.SetItemsProcessed(int64_t(state.iterations()));
}
BENCHMARK(BM_PlainRectScan);

}  // namespace
