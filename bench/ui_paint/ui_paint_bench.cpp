// paint_host over an interface of 2,000 draw entries (a panel, 1,000 colour textures and 999 font
// strings) with the fixture installation's fonts: in every iteration one frame on the full path (the
// paint's memory emptied, as after a reload), one unchanged frame (a skip) and one frame after a
// single font string's text changed (a splice), each timed alone. The counters skip_ratio and
// splice_ratio are those two frames' times divided by the full path's in the same run.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <fmt/core.h>

#include "quarnel_app/interface/ui_script/extract/paint.hpp"
#include "quarnel_app/render2d/ui_text/engine/gpu.hpp"
#include "quarnel_app/render2d/ui_text/measurer.hpp"
#include "quarnel_assets/world_assets.hpp"
#include "quarnel_ui/script.hpp"
#include "tests/fixtures/installation/interface_fonts.hpp"
#include "tests/fixtures/memory_chain.hpp"

namespace ui_paint_bench {

using Clock = std::chrono::steady_clock;
namespace extract = quarnel_app::ui_script::extract;

constexpr std::string_view kSetup = R"lua(
Panel = CreateFrame("Frame", "BenchPanel")
Panel:SetWidth(1024) Panel:SetHeight(768)
Panel:SetPoint("TOPLEFT", nil, "TOPLEFT", 0, 0)
for i = 1, 1000 do
  local t = Panel:CreateTexture(nil, "BACKGROUND")
  t:SetWidth(30) t:SetHeight(14)
  t:SetPoint("TOPLEFT", Panel, "TOPLEFT", math.mod(i, 32) * 32, -math.floor(i / 32) * 16)
  t:SetTexture(0.2, 0.2, 0.2 + math.mod(i, 7) / 10, 1)
end
for i = 1, 999 do
  local s = Panel:CreateFontString("BenchLabel" .. i, "ARTWORK")
  s:SetWidth(30) s:SetHeight(14)
  s:SetPoint("TOPLEFT", Panel, "TOPLEFT", math.mod(i, 32) * 32, -math.floor(i / 32) * 16)
  s:SetText("L" .. math.mod(i, 100))
end
)lua";

double nanos(Clock::duration d) { return std::chrono::duration<double, std::nano>(d).count(); }

void BM_PaintSkipAndSpliceAgainstFull(benchmark::State& state) {
    quarnel_fixtures::MemoryChain chain;
    chain.archive("fonts.MPQ", quarnel_fixtures::installation::interface_font_files());
    const quarnel_assets::WorldAssets assets(chain.shared());
    engine::Assets<engine::Image> images;
    auto atlas = quarnel_app::ui_text::engine::gpu::start_engine(assets, 1, images);
    if (!atlas) {
        state.SkipWithError("no text engine over the fixture fonts");
        return;
    }
    auto created = quarnel_ui::script::UiScript::create();
    if (!created) {
        state.SkipWithError(("host: " + created.error().message).c_str());
        return;
    }
    quarnel_ui::script::UiScript host = std::move(*created);
    host.set_screen_size(1024, 768);
    host.set_text_measurer(std::make_shared<quarnel_app::ui_text::measurer::AtlasMeasurer>(atlas->engine, 1.0f));
    if (auto ran = host.run(kSetup); !ran) {
        state.SkipWithError(("setup: " + ran.error().message).c_str());
        return;
    }

    extract::GateInputs memory;
    quarnel_app::ui_pass::UiQuads quads;
    quarnel_app::ui_script::UiFrameCost cost;
    quarnel_app::ui_script::UiPassState pass;
    pass.ticked = true;
    pass.pixel_scale = 1;
    pass.window_scale = 1;
    extract::PaintFrame frame;
    frame.window = {1024, 768, 1, 1};
    frame.pass = &pass;
    frame.glyph_generation = atlas->generation;
    extract::ConversionContext context;
    context.width = 1024;
    context.height = 768;
    context.atlas = &*atlas;
    const auto paint = [&] { return extract::paint_host(host, memory, frame, context, {quads, cost, nullptr, stderr}); };
    paint();  // measure every font string once

    double full = 0, skip = 0, splice = 0;
    uint64_t round = 0;
    for (auto _ : state) {
        memory = extract::GateInputs{};
        auto t0 = Clock::now();
        const auto full_path = paint();
        full += nanos(Clock::now() - t0);
        t0 = Clock::now();
        const auto skip_path = paint();
        skip += nanos(Clock::now() - t0);
        state.PauseTiming();
        // Two characters either way, so the splice stays in place.
        (void)host.run(fmt::format("BenchLabel500:SetText(\"S{}\")", round++ % 10));
        state.ResumeTiming();
        t0 = Clock::now();
        const auto splice_path = paint();
        splice += nanos(Clock::now() - t0);
        if (full_path != extract::PaintPath::Full || skip_path != extract::PaintPath::Skip ||
            splice_path != extract::PaintPath::Splice) {
            state.SkipWithError("a frame took another path than planned");
            return;
        }
    }
    const double n = double(state.iterations());
    state.counters["entries"] = double(memory.entries.size());
    state.counters["quads"] = double(quads.base.size());
    state.counters["full_us"] = full / n / 1000;
    state.counters["skip_ratio"] = skip / full;
    state.counters["splice_ratio"] = splice / full;
}
BENCHMARK(BM_PaintSkipAndSpliceAgainstFull)->Unit(benchmark::kMicrosecond);

}  // namespace ui_paint_bench

BENCHMARK_MAIN();
