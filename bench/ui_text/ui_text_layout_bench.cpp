// Laying out and measuring one chat page of about 2,000 glyphs (chat lines with channel and name
// colours and two item links, wrapped in a chat-frame-wide box) with the text engine's cells warm,
// against HarfBuzz shaping the same characters in the same face and pixel size, line by line, in the
// same run. The reporter prints layout and measuring as ratios to that shaping.
//
// Bursts of new text, from a rewound sheet, every glyph shaped and rasterised in the frame: the chat
// page filling, and the arena's results panel through the node interface's text backend with its
// cells handed to the render world in the same frame's extraction (as now), beside the same panel
// whose cells waited for the next frame's publication (as before). The reporter prints each burst
// against the same texts laid out warm, and the results panel now against before.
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
#include "engine/ui/node.hpp"
#include "quarnel_app/render2d/ui_text/engine/gpu.hpp"
#include "quarnel_app/render2d/ui_text/layout.hpp"
#include "quarnel_app/render2d/ui_text/layout/measure.hpp"
#include "quarnel_app/render2d/ui_text/markup.hpp"
#include "quarnel_app/render2d/ui_text/node_text.hpp"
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
        atlas = te::gpu::start_engine(quarnel_assets::WorldAssets(chain.shared()), 1, images);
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

// Every cell forgotten and the cursor back at the top-left corner, as after a full sheet; the
// uploads of the last burst dropped.
void rewind(te::TextEngine& e) {
    e.sheet_full = true;
    te::gpu::rewind_if_full(e);
    e.sheet.uploads.clear();
}

void BM_ChatPageBurst(benchmark::State& state) {
    Page& p = page();
    te::gpu::GlyphUploadQueue queue;
    size_t cells = 0;
    for (auto _ : state) {
        state.PauseTiming();
        rewind(*p.atlas->lock());
        queue.uploads.clear();
        state.ResumeTiming();
        {
            auto e = p.atlas->lock();
            auto out = layout::layout_text_quads(*e, p.text, Page::box(), kWhite, quarnel_ui::justify::Horizontal::Left,
                                                 quarnel_ui::justify::Vertical::Top, 0, {}, false);
            benchmark::DoNotOptimize(out.data());
        }
        te::gpu::publish(*p.atlas, 1, queue);
        cells = queue.uploads.size();
    }
    state.counters["cells"] = double(cells);
}

// The arena's results panel: its title, result line, five statistics with their labels, the
// statistics line, the task line and two buttons, at the sizes the panel gives them.
struct Panel {
    struct Line {
        engine::Text text;
        engine::TextFont font;
    };
    std::vector<Line> lines;
    std::shared_ptr<quarnel_app::ui_text::node_text::NodeText> backend;
    explicit Panel(Page& p) : backend(std::make_shared<quarnel_app::ui_text::node_text::NodeText>(p.atlas->engine)) {
        auto add = [&](std::string text, float size) {
            lines.push_back({engine::Text::plain(std::move(text)), engine::TextFont{"", size, 400, std::nullopt}});
        };
        add("The Barrens are yours", 64);
        add("You held out for the whole fifteen minutes.", 18);
        for (const char* label : {"survived", "level", "kills", "damage", "bosses"}) add(label, 13);
        for (const char* value : {"15:00", "35", "4,744", "605,974", "3"}) add(value, 26);
        add("Human Mage in The Barrens on Normal   \u2014   press Enter to play again", 15);
        add("The Barrens at Normal: won 1 of 1, longest 15:00", 15);
        add("Play again", 18);
        add("Quit game", 18);
    }
    size_t lay_out() {
        size_t glyphs = 0;
        for (const Line& l : lines) {
            auto out = backend->layout(l.text, l.font, engine::TextLayout{}, 1.0f, {1200, 200});
            glyphs += out.size();
            benchmark::DoNotOptimize(out.data());
        }
        return glyphs;
    }
};

Panel& panel() {
    static Panel p(page());
    return p;
}

// The frame's share of the panel: its layout, and, when `hand_over`, its new cells moved to the
// render world as the frame's extraction moves them.
void results_panel(benchmark::State& state, bool burst, bool hand_over) {
    Panel& panel_texts = panel();
    Page& p = page();
    te::gpu::GlyphUploads render_side;
    size_t glyphs = 0, cells = 0;
    panel_texts.lay_out();
    for (auto _ : state) {
        if (burst) {
            state.PauseTiming();
            rewind(*p.atlas->lock());
            render_side.uploads.clear();
            state.ResumeTiming();
        }
        glyphs = panel_texts.lay_out();
        if (hand_over) {
            auto e = p.atlas->lock();
            for (auto& up : e->sheet.uploads) render_side.uploads.push_back(std::move(up));
            e->sheet.uploads.clear();
            cells = render_side.uploads.size();
        }
    }
    if (!hand_over) cells = p.atlas->lock()->sheet.uploads.size();
    state.counters["glyphs"] = double(glyphs);
    state.counters["cells"] = double(cells);
}

void BM_ResultsPanelWarm(benchmark::State& state) { results_panel(state, false, true); }
void BM_ResultsPanelBurst(benchmark::State& state) { results_panel(state, true, true); }
void BM_ResultsPanelBurstBefore(benchmark::State& state) { results_panel(state, true, false); }

BENCHMARK(BM_HarfBuzzShape)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LayoutTextQuads)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MeasureText)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ChatPageBurst)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ResultsPanelWarm)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ResultsPanelBurst)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ResultsPanelBurstBefore)->Unit(benchmark::kMicrosecond);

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
        std::printf("\nbursts of new text (medians):\n");
        const std::pair<const char*, const char*> pairs[] = {{"BM_ChatPageBurst", "BM_LayoutTextQuads"},
                                                             {"BM_ResultsPanelBurst", "BM_ResultsPanelWarm"},
                                                             {"BM_ResultsPanelBurst", "BM_ResultsPanelBurstBefore"}};
        for (const auto& [burst, against] : pairs)
            if (const double t = median(burst), b = median(against); t > 0 && b > 0)
                std::printf("  %s / %s = %.2f\n", burst, against, t / b);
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
