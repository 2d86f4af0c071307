// The layout pass over 2,000 frames with 6,000 regions, three ways, each timed in the same
// iterations as the bare anchor solver on the same inputs (one solver round over every frame and
// one edge resolution per region, without the pass's bookkeeping), so each reads as a ratio:
//   - a full pass: the graph derived and every node resolved;
//   - an incremental pass after one frame's width changed;
//   - a quiet frame: no layout write since the last pass.
//
// The frames are laid out like a busy interface: 20 panels on the screen, each with 9 rows stacked
// under one another, each row a strip of 10 buttons chained left to right. Every frame holds a
// solid backdrop spanning it, a label centred on it and a small icon at its left.
#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "quarnel_ui/layout.hpp"
#include "quarnel_ui/script/layout/pass.hpp"
#include "quarnel_ui/script/model.hpp"
#include "quarnel_ui/widget.hpp"

namespace ui_layout_bench {

using quarnel_ui::layout::Anchor;
using quarnel_ui::layout::LayoutInput;
using quarnel_ui::layout::LayoutSolver;
using quarnel_ui::layout::Rect;
using quarnel_ui::script::ids::ScriptId;
using quarnel_ui::script::model::Model;
using quarnel_ui::widget::FrameHandle;
using quarnel_ui::widget::RegionHandle;
namespace point = quarnel_ui::layout::point;
namespace layout_pass = quarnel_ui::script::layout_pass;

constexpr uint32_t kPanels = 20, kRows = 9, kButtons = 10;

struct Scene {
    Model model;
    std::vector<FrameHandle> frames;
    std::vector<RegionHandle> regions;
    FrameHandle touched{};

    FrameHandle add(std::optional<FrameHandle> parent, std::vector<Anchor> anchors, float width, float height) {
        const FrameHandle frame = model.arena.create(quarnel_ui::widget::FrameKind::Frame, std::nullopt, parent);
        const ScriptId id = model.frame_id(frame);
        model.layout_inputs[frame] = LayoutInput::sized(std::move(anchors), width, height);
        frames.push_back(frame);
        add_region(frame, quarnel_ui::widget::region_kind::texture,
                   {Anchor{id, 0, 0, point::TopLeft, point::TopLeft},
                    Anchor{id, 0, 0, point::BottomRight, point::BottomRight}},
                   true);
        add_region(frame, quarnel_ui::widget::region_kind::font_string, {Anchor{id, 0, 0, point::Center, point::Center}},
                   false);
        const RegionHandle icon = add_region(frame, quarnel_ui::widget::region_kind::texture,
                                             {Anchor{id, 1, 0, point::Left, point::Left}}, false);
        model.region_data[icon].size = std::array<float, 2>{12, 12};
        return frame;
    }

    RegionHandle add_region(FrameHandle owner, uint8_t kind, std::vector<Anchor> anchors, bool solid) {
        const RegionHandle region = *model.arena.create_region(owner, kind, quarnel_ui::widget::draw_layer::artwork, 0);
        auto& data = model.region_data[region];
        data.anchors = std::move(anchors);
        if (solid) data.solid_color = quarnel_ui::script::types::Color{};
        if (kind == quarnel_ui::widget::region_kind::font_string) {
            data.text = "Label";
            data.measured = quarnel_ui::script::types::TextMeasurement{1, 30, 12, 30};
        }
        model.region_id(region);
        regions.push_back(region);
        return region;
    }

    Scene() {
        for (uint32_t p = 0; p < kPanels; ++p) {
            const float x = float(p % 5) * 200 + 8, y = -float(p / 5) * 190 - 8;
            const FrameHandle panel = add(std::nullopt, {Anchor{0, x, y, point::TopLeft, point::TopLeft}}, 196, 186);
            const ScriptId panel_id = *model.frame_id_of(panel);
            ScriptId above = panel_id;
            for (uint32_t r = 0; r < kRows; ++r) {
                const uint8_t rel = r == 0 ? point::Top : point::Bottom;
                const FrameHandle row = add(panel,
                                            {Anchor{above, 0, -2, point::Top, rel}, Anchor{panel_id, 4, 0, point::Left, point::Left},
                                             Anchor{panel_id, -4, 0, point::Right, point::Right}},
                                            0, 18);
                ScriptId left = *model.frame_id_of(row);
                for (uint32_t b = 0; b < kButtons; ++b) {
                    const uint8_t from = b == 0 ? point::Left : point::Right;
                    const FrameHandle button =
                        add(row, {Anchor{left, b == 0 ? 1.0f : 2.0f, 0, point::Left, from}}, 16.5f, 16);
                    if (p == 7 && r == 4 && b == 7) touched = button;
                    left = *model.frame_id_of(button);
                }
                above = *model.frame_id_of(row);
            }
        }
        layout_pass::resolve_layout(model);
    }

    // The bare solver over the same inputs: one round for the frames, one edge resolution per region.
    void bare_round(LayoutSolver& solver) const {
        solver.begin();
        solver.ensure(0);
        solver.set_external(0, model.screen);
        for (const FrameHandle frame : frames) {
            const ScriptId id = *model.frame_id_of(frame);
            solver.ensure(id);
            solver.set_frame(id, model.layout_inputs.at(frame));
        }
        solver.solve();
        const quarnel_ui::layout::TargetLookup lookup = [&solver](uint32_t index) { return solver.rect(index); };
        for (const RegionHandle region : regions) {
            const auto& data = model.region_data.at(region);
            LayoutInput input = LayoutInput::sized(data.anchors, data.size ? (*data.size)[0] : 30,
                                                   data.size ? (*data.size)[1] : 12);
            benchmark::DoNotOptimize(quarnel_ui::layout::resolve_rect_edges(input, lookup));
        }
    }

    void full_pass() {
        model.layout_scope.reset();
        model.layout_fingerprint.reset();
        model.touch_layout();
        layout_pass::resolve_layout(model);
    }

    void edit_and_pass(bool wide) {
        model.layout_inputs[touched].width = wide ? 20.5f : 16.5f;
        model.touch_layout_frame(touched);
        layout_pass::resolve_layout(model);
    }

    void quiet_pass() { layout_pass::resolve_layout(model); }
};

using Clock = std::chrono::steady_clock;

// Runs `measured` and the bare solver in every iteration and reports both and their ratio.
template <class Measured>
void timed_beside_bare(benchmark::State& state, Scene& scene, Measured measured) {
    LayoutSolver bare;
    scene.bare_round(bare);
    Clock::duration measured_time{}, bare_time{};
    uint64_t i = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        measured(i++);
        const auto t1 = Clock::now();
        scene.bare_round(bare);
        const auto t2 = Clock::now();
        measured_time += t1 - t0;
        bare_time += t2 - t1;
    }
    const double n = double(state.iterations());
    state.counters["pass_us"] = std::chrono::duration<double, std::micro>(measured_time).count() / n;
    state.counters["bare_us"] = std::chrono::duration<double, std::micro>(bare_time).count() / n;
    state.counters["over_bare"] = double(measured_time.count()) / double(bare_time.count());
    state.counters["frames"] = double(scene.frames.size());
    state.counters["regions"] = double(scene.regions.size());
    state.counters["rects"] = double(scene.model.frame_rects.size() + scene.model.region_rects.size());
}

void BM_FullPass(benchmark::State& state) {
    Scene scene;
    timed_beside_bare(state, scene, [&scene](uint64_t) { scene.full_pass(); });
}

void BM_IncrementalPassAfterOneEdit(benchmark::State& state) {
    Scene scene;
    timed_beside_bare(state, scene, [&scene](uint64_t i) { scene.edit_and_pass(i % 2 == 0); });
    state.counters["scope_frames"] = double(scene.model.layout_counters.last_scope[0]);
    state.counters["scope_regions"] = double(scene.model.layout_counters.last_scope[1]);
}

void BM_QuietFrame(benchmark::State& state) {
    Scene scene;
    timed_beside_bare(state, scene, [&scene](uint64_t) { scene.quiet_pass(); });
}

// The draw extraction over the same tree (ns per quad) belongs here, beside the layout measures.

}  // namespace ui_layout_bench

BENCHMARK(ui_layout_bench::BM_FullPass)->Unit(benchmark::kMicrosecond);
BENCHMARK(ui_layout_bench::BM_IncrementalPassAfterOneEdit)->Unit(benchmark::kMicrosecond);
BENCHMARK(ui_layout_bench::BM_QuietFrame)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
