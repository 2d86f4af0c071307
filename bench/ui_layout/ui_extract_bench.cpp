// The draw extraction's cost per item: 2,000 laid-out frames holding 6,000 regions (a backdrop on
// every tenth frame, a texture, a tinted solid fill and a font string on each), extracted as the
// game side does once per rendered frame. The counter `ns_per_quad` is the time of one extraction
// divided by the items it returned.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include <fmt/core.h>

#include "quarnel_ui/layout.hpp"
#include "quarnel_ui/script/backdrop.hpp"
#include "quarnel_ui/script/extract.hpp"
#include "quarnel_ui/script/model.hpp"
#include "quarnel_ui/script/types.hpp"
#include "quarnel_ui/widget.hpp"

namespace ui_extract_bench {

using quarnel_ui::layout::Rect;
using quarnel_ui::widget::FrameKind;
namespace types = quarnel_ui::script::types;
namespace widget = quarnel_ui::widget;

constexpr int kFrames = 2000;
constexpr int kRegionsPerFrame = 3;

// A tree of `kFrames` frames in chains of ten under the screen, each with its rectangle resolved.
void build_tree(quarnel_ui::script::model::Model& model) {
    std::optional<widget::FrameHandle> parent;
    for (int i = 0; i < kFrames; ++i) {
        if (i % 10 == 0) parent.reset();
        const auto frame = model.arena.create(FrameKind::Frame, fmt::format("BenchFrame{}", i), parent);
        const float x = float(i % 40) * 25, y = float(i / 40) * 15;
        model.frame_rects[frame] = Rect{y, x, y + 14, x + 24};
        if (i % 10 == 0) {
            quarnel_ui::script::backdrop::Backdrop drop;
            drop.bg_file = "Interface\\Bench\\Background";
            drop.edge_file = "Interface\\Bench\\Border";
            drop.edge_size = 4;
            model.backdrops[frame] = drop;
        }
        for (int r = 0; r < kRegionsPerFrame; ++r) {
            const uint8_t kind = r == 2 ? widget::region_kind::font_string : widget::region_kind::texture;
            const auto region = *model.arena.create_region(frame, kind, uint8_t(r), 0);
            model.region_rects[region] = Rect{y + 1, x + 1, y + 13, x + 23};
            types::RegionData& data = model.region_data[region];
            if (r == 0) data.texture = "Interface\\Bench\\Art";
            if (r == 1) {
                data.solid_color = types::Color{0.2f, 0.4f, 0.6f, 1};
                data.vertex_color = types::Color{1, 1, 1, 0.5f};
            }
            if (r == 2) {
                data.text = fmt::format("Label {}", i);
                data.font = "Fonts\\Bench.ttf";
                data.font_height = 12;
            }
        }
        parent = frame;
    }
}

void BM_ExtractDrawList(benchmark::State& state) {
    quarnel_ui::script::model::Model model;
    build_tree(model);
    size_t quads = 0;
    double nanos = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        std::vector<types::ExtractedQuad> list = quarnel_ui::script::extract::extract(model);
        nanos += std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
        quads += list.size();
        benchmark::DoNotOptimize(list.data());
    }
    state.counters["quads"] = double(quads) / double(state.iterations());
    state.counters["ns_per_quad"] = quads ? nanos / double(quads) : 0.0;
}
BENCHMARK(BM_ExtractDrawList)->Unit(benchmark::kMicrosecond);

}  // namespace ui_extract_bench

BENCHMARK_MAIN();
