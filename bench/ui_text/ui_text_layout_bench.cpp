// Laying out and measuring one chat page of about 2,000 glyphs (chat lines with channel and name
// colours and two item links, wrapped in a chat-frame-wide box) with the text engine's cells warm,
// against HarfBuzz shaping the same characters in the same face and pixel size, line by line, in the
// same run. The reporter prints layout and measuring as ratios to that shaping.
#include <benchmark/benchmark.h>

#include <hb.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/assets/assets.hpp"
#include "engine/render/image.hpp"
#include "quarnel_app/ui_text/engine/gpu.hpp"
#include "quarnel_app/ui_text/layout.hpp"
#include "quarnel_app/ui_text/layout/measure.hpp"
#include "quarnel_app/ui_text/markup.hpp"
#include "quarnel_assets/world_assets.hpp"
#include "tests/fixtures/installation/interface_fonts.hpp"
#include "tests/fixtures/memory_chain.hpp"

namespace {

namespace te = quarnel_app::ui_text::engine;
namespace layout = quarnel_app::ui_text::layout;
namespace markup = quarnel_app::ui_text::markup;

constexpr size_t kGlyphs = 2000;
constexpr float kChatWidth = 430;  // the chat frame's width in interface pixels
constexpr markup::Rgba kWhite{1, 1, 1, 1};

// The lines of a busy evening in a city, repeated in turn until the page holds
// enough glyphs.
const char* const kLines[] = {
    "|cff40ff40[Guild] [Thaldren]: anyone up for the sunken ruins tonight? we still need a healer and one more "
    "damage dealer, meeting at the gate in ten|r",
    "|cffffc0c0[2. Trade] [Mirelle]: WTS |cff1eff00|Hitem:31207:0:0:0|h[Linen Wrap]|h|r|cffffc0c0 x20, cheap, pst|r",
    "[Oskar] says: the road east is clear now, the patrols went back to the keep",
    "|cffff80ff[Wyn] whispers: did you get the |cffa335ee|Hitem:31544:0:0:0|h[Ember Blade]|h|r|cffff80ff in the end? "
    "grats if so|r",
    "|cffffff00You receive loot: 3 Silver, 12 Copper.|r",
    "|cff40c0ff[Party] [Brannoc]: pulling in 5, mana check please|r",
    "|cffffc0c0[1. General] [Isolde]: where do I learn fishing in this town?|r",
};

std::string chat_page() {
    std::string page;
    size_t visible = 0;
    for (size_t n = 0; visible < kGlyphs; ++n) {
        const std::string line = kLines[n % std::size(kLines)];
        if (!page.empty()) page += '\n';
        page += line;
        for (char c : markup::visible_map(line).text)
            if (c != ' ') ++visible;
    }
    return page;
}

struct Page {
    quarnel_fixtures::MemoryChain chain;
    engine::Assets<engine::Image> images;
    std::optional<te::gpu::UiFontAtlas> atlas;
    std::string text = chat_page();
    std::vector<std::string> visible_lines;  // the characters drawn, one string per line
    std::vector<uint8_t> face_bytes;         // the default interface font

    Page() {
        auto files = quarnel_fixtures::installation::interface_font_files();
        for (const auto& [path, bytes] : files)
            if (path == te::kDefaultFontPath) face_bytes = bytes;
        chain.archive("fonts.MPQ", std::move(files));
        atlas = te::gpu::start_engine(quarnel_assets::WorldAssets(chain.shared()), 1, images, false);
        std::string line;
        for (char c : markup::visible_map(text).text) {
            if (c == '\n') {
                visible_lines.push_back(std::move(line));
                line.clear();
            } else {
                line += c;
            }
        }
        visible_lines.push_back(std::move(line));
        // Warm: every cell shaped and rasterised once.
        auto e = atlas->lock();
        layout::layout_text_quads(*e, text, box(), kWhite, quarnel_ui::justify::Horizontal::Left,
                                  quarnel_ui::justify::Vertical::Top, 0, {}, false);
    }
    static layout::Box box() { return {0, 0, kChatWidth, 4096}; }
};

Page& page() {
    static Page p;
    return p;
}

void BM_HarfBuzzShape(benchmark::State& state) {
    Page& p = page();
    hb_blob_t* blob = hb_blob_create(reinterpret_cast<const char*>(p.face_bytes.data()), unsigned(p.face_bytes.size()),
                                     HB_MEMORY_MODE_READONLY, nullptr, nullptr);
    hb_face_t* face = hb_face_create(blob, 0);
    hb_font_t* font = hb_font_create(face);
    const int scale = int(p.atlas->lock()->ppem(layout::kDefaultFontSize)) * 64;
    hb_font_set_scale(font, scale, scale);
    hb_buffer_t* buffer = hb_buffer_create();
    size_t glyphs = 0;
    for (auto _ : state) {
        glyphs = 0;
        for (const std::string& line : p.visible_lines) {
            hb_buffer_clear_contents(buffer);
            hb_buffer_add_utf8(buffer, line.data(), int(line.size()), 0, int(line.size()));
            hb_buffer_guess_segment_properties(buffer);
            hb_shape(font, buffer, nullptr, 0);
            glyphs += hb_buffer_get_length(buffer);
            benchmark::DoNotOptimize(hb_buffer_get_glyph_positions(buffer, nullptr));
        }
    }
    state.counters["glyphs"] = double(glyphs);
    hb_buffer_destroy(buffer);
    hb_font_destroy(font);
    hb_face_destroy(face);
    hb_blob_destroy(blob);
}

void BM_LayoutTextQuads(benchmark::State& state) {
    Page& p = page();
    auto e = p.atlas->lock();
    size_t quads = 0;
    for (auto _ : state) {
        auto out = layout::layout_text_quads(*e, p.text, Page::box(), kWhite, quarnel_ui::justify::Horizontal::Left,
                                             quarnel_ui::justify::Vertical::Top, 0, {}, false);
        quads = out.size();
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["quads"] = double(quads);
}

void BM_MeasureText(benchmark::State& state) {
    Page& p = page();
    auto e = p.atlas->lock();
    layout::measure::TextSize size;
    for (auto _ : state) {
        size = layout::measure::measure_text(*e, p.text, true, kChatWidth, {});
        benchmark::DoNotOptimize(size);
    }
    state.counters["rows"] = double(size.height / layout::face_key(*e, {}).line_height);
}

BENCHMARK(BM_HarfBuzzShape)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LayoutTextQuads)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MeasureText)->Unit(benchmark::kMicrosecond);

// Prints each benchmark against the shaping, from the medians of the repetitions.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.error_occurred) continue;
            if (run.run_type == Run::RT_Iteration) times_[run.run_name.function_name].push_back(run.GetAdjustedRealTime());
            // Only the aggregates arrive when the repetitions are not reported one by one.
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
                medians_[run.run_name.function_name] = run.GetAdjustedRealTime();
        }
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        const double base = median("BM_HarfBuzzShape");
        if (base <= 0) return;
        std::printf("\nas ratios to HarfBuzz shaping the same characters (medians):\n");
        for (const char* name : {"BM_LayoutTextQuads", "BM_MeasureText"})
            if (const double t = median(name); t > 0) std::printf("  %s / BM_HarfBuzzShape = %.2f\n", name, t / base);
    }

private:
    double median(const std::string& name) {
        if (const auto it = medians_.find(name); it != medians_.end()) return it->second;
        std::vector<double>& t = times_[name];
        if (t.empty()) return 0;
        std::sort(t.begin(), t.end());
        return t.size() % 2 ? t[t.size() / 2] : (t[t.size() / 2 - 1] + t[t.size() / 2]) / 2;
    }
    std::map<std::string, std::vector<double>> times_;
    std::map<std::string, double> medians_;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
