// The script tick: the pixel scale and virtual screen a window gives, the measurer kept seated
// across scale changes and new interpreters, the measure-and-resolve rounds with their cost
// samples, message-line row counts (font height cap, 16-bit truncation), and a tick without a
// glyph atlas.
#include "quarnel_app/interface/ui_script/tick/tick.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/assets/assets.hpp"
#include "engine/core/env.hpp"
#include "engine/core/log.hpp"
#include "engine/core/time.hpp"
#include "engine/ecs/observer.hpp"
#include "engine/ecs/world.hpp"
#include "engine/render/image.hpp"
#include "quarnel_app/game/portrait/booths.hpp"
#include "quarnel_app/tests/game/ui_text/layout/fixed_cells.hpp"
#include "quarnel_app/game/ui_models/tiles.hpp"
#include "quarnel_app/render2d/ui_text/engine/gpu.hpp"
#include "quarnel_app/render2d/ui_text/layout/measure.hpp"
#include "quarnel_assets/world_assets.hpp"
#include "quarnel_ui/script.hpp"
#include "quarnel_ui/script/measure/host.hpp"
#include "quarnel_ui/script/measure/lines.hpp"
#include "tests/fixtures/installation/interface_fonts.hpp"
#include "tests/fixtures/log_lines.hpp"
#include "tests/fixtures/memory_chain.hpp"

namespace interface_ui_script_tick_test_file {

namespace {

namespace tick = quarnel_app::ui_script::tick;
namespace te = quarnel_app::ui_text::engine;
using quarnel_app::ui_script::UiClock;
using quarnel_app::ui_script::UiFrameCost;
using quarnel_app::ui_script::UiPassState;
using quarnel_ui::script::UiScript;
using quarnel_ui::script::measure::LineMeasureRequest;

// The glyph atlas over a chain holding the installation's four interface fonts.
struct TickFonts {
    // The archive has to be in the chain before the atlas starts, because the atlas is built from
    // the chain's shared handle. That is why the atlas is an optional, filled in the constructor
    // body and not in the member list.
    quarnel_fixtures::MemoryChain chain;
    engine::Assets<engine::Image> images;
    std::optional<te::gpu::UiFontAtlas> atlas;

    TickFonts() {
        chain.archive("fonts.MPQ", quarnel_fixtures::installation::interface_font_files());
        atlas = te::gpu::start_engine(quarnel_assets::WorldAssets(chain.shared()), 1, images);
    }
};

UiScript new_host() { return std::move(*UiScript::create()); }

// Runs a chunk; the error text when it fails.
std::string run(UiScript& host, std::string_view lua) {
    // Frames are placed on the screen through the interface's root frame.
    const std::string code = "if not UIParent then CreateFrame(\"Frame\", \"UIParent\") "
                             "UIParent:SetPoint(\"TOPLEFT\", nil, \"TOPLEFT\", 0, 0) "
                             "UIParent:SetPoint(\"BOTTOMRIGHT\", nil, \"BOTTOMRIGHT\", 0, 0) end\n" + std::string(lua);
    const auto ran = host.run_chunk(std::span(reinterpret_cast<const uint8_t*>(code.data()), code.size()));
    return ran ? "" : ran.error().message;
}

// The second text is 45 two-byte characters, 90 bytes, so a cut after 40 characters (80 bytes)
// differs from a cut after 40 bytes (20 characters). Texts four and five exist to be measured
// without being sampled.
constexpr std::string_view kFiveStrings = R"lua(
    local f = CreateFrame("Frame", "TickPanel")
    f:SetWidth(300) f:SetHeight(200) f:SetPoint("CENTER", UIParent, "CENTER", 0, 0)
    local texts = {"first text", string.rep("\195\169", 45), "a third text that runs well past the forty characters kept",
                   "fourth", "fifth"}
    for i, t in ipairs(texts) do
        local s = f:CreateFontString("TickText" .. i, "ARTWORK")
        s:SetFont("Fonts\\FRIZQT__.TTF", 12)
        s:SetPoint("TOPLEFT", 0, -20 * i)
        s:SetText(t)
    end
)lua";

// One tick's frame facts: a window of that size and scale factor.
tick::TickFrame frame_of(uint32_t w, uint32_t h, float scale_factor = 1, float ui_scale = 1, bool cost_wanted = true) {
    tick::TickFrame frame;
    frame.window = {w, h, std::nullopt, scale_factor};
    frame.ui_scale = ui_scale;
    frame.delta_secs = 0.016f;
    frame.cost_wanted = cost_wanted;
    frame.costs_on = cost_wanted;
    return frame;
}

// A host with its tick's state between frames.
struct TickRun {
    UiScript host = new_host();
    tick::MeasurerSeat seat;
    UiFrameCost cost;
    UiClock clock;
    UiPassState pass;

    void tick_once(const tick::TickFrame& frame, const te::gpu::UiFontAtlas* atlas) {
        tick::tick_host(host, frame, seat, atlas, cost, clock, pass, nullptr, nullptr);
    }
};

TEST(TickScales, WindowGivesPixelScaleAndVirtualScreen) {
    struct Case {
        const char* what;
        tick::WindowFacts window;
        float ui_scale;
        // The window's scale comes first and the interface's pixel scale second, the order in
        // which the pass state's window_scale and pixel_scale are checked further down.
        tick::Scales scales;
        float width, height;
    };
    // The two scales multiply to height / 768 * uiScale. For 1080 rows at uiScale 1 that is
    // 1.40625, and 1920 / 1.40625 gives the width 1365.33. With system factor 2 the pixel scale
    // halves to 0.703125 and the virtual screen stays the same. At uiScale 0.5 the product is
    // 0.703125, which gives 2730.67 x 1536. A window of height 0 would make the scale 0, so it
    // falls back to scales of 1 and a height of 768.
    const Case cases[] = {
        {"1920 x 1080 at uiScale 1", {1920, 1080, std::nullopt, 1}, 1.0f, {1, 1.40625f}, 1365.3334f, 768},
        {"1920 x 1080 at uiScale 0.5", {1920, 1080, std::nullopt, 1}, 0.5f, {1, 0.703125f}, 2730.6667f, 1536},
        {"minimised", {1920, 0, std::nullopt, 1}, 1.0f, {1, 1}, 1920, 768},
        {"system factor 2", {1920, 1080, std::nullopt, 2}, 1.0f, {2, 0.703125f}, 1365.3334f, 768},
        {"override wins over the system factor", {1920, 1080, 2.0f, 1.5f}, 1.0f, {2, 0.703125f}, 1365.3334f, 768},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const tick::Scales scales = tick::scales_for(c.window, c.ui_scale);
        EXPECT_EQ(scales, c.scales);
        const tick::ScreenSize screen = tick::screen_size_for(c.window, scales);
        // The widths are repeating fractions such as 1365.333..., so they are compared with a
        // float tolerance, while the heights come out as whole numbers and are compared exactly.
        EXPECT_FLOAT_EQ(screen.width, c.width);
        EXPECT_EQ(screen.height, c.height);
    }
}

TEST(TickScript, TickSizesTheScreenAndHandsOverToThePaint) {
    TickFonts fonts;
    TickRun run_;
    run_.tick_once(frame_of(1920, 1080), &*fonts.atlas);
    EXPECT_EQ(run(run_.host, "assert(math.abs(GetScreenWidth() - 1365.333) < 0.01, GetScreenWidth())\n"
                             "assert(GetScreenHeight() == 768, GetScreenHeight())"),
              "");
    // These are the values the tick leaves behind for the paint: the flag that this frame ticked,
    // both scales, and a clock that agrees with the host's own time.
    EXPECT_TRUE(run_.pass.ticked);
    EXPECT_EQ(run_.pass.pixel_scale, 1.40625f);
    EXPECT_EQ(run_.pass.window_scale, 1.0f);
    EXPECT_EQ(run_.clock.now, run_.host.now());
    EXPECT_TRUE(run_.host.has_text_measurer());
}

TEST(TickScript, MeasuresStaleTextsWithSamplesAndReseatsOnScaleChange) {
    TickFonts fonts;
    TickRun run_;
    ASSERT_EQ(run(run_.host, kFiveStrings), "");

    run_.tick_once(frame_of(1920, 1080), &*fonts.atlas);
    EXPECT_EQ(run_.cost.measured, 5u);
    // All five texts are counted but just the first three are kept as samples, so measured and
    // samples.size() differ on purpose.
    ASSERT_EQ(run_.cost.samples.size(), 3u);
    EXPECT_EQ(run_.cost.samples[0], "first text");
    std::string forty_accents;
    for (int i = 0; i < 40; ++i) forty_accents += "\xC3\xA9";
    EXPECT_EQ(run_.cost.samples[1], forty_accents) << "cut after 40 characters, not 40 bytes";
    // The kept part is exactly 40 characters long and ends inside the word "forty".
    EXPECT_EQ(run_.cost.samples[2], "a third text that runs well past the for");
    EXPECT_TRUE(run_.host.fontstrings_needing_measure().empty());

    // The same scales: nothing is measured again, and the record starts empty every frame.
    run_.tick_once(frame_of(1920, 1080), &*fonts.atlas);
    EXPECT_EQ(run_.cost.measured, 0u);
    EXPECT_TRUE(run_.cost.samples.empty());

    // Only the display's scale factor changes (another monitor): every text is measured again.
    run_.tick_once(frame_of(1920, 1080, 2.0f), &*fonts.atlas);
    EXPECT_EQ(run_.cost.measured, 5u);
    EXPECT_EQ(run_.pass.window_scale, 2.0f);
    // The interface scale alone.
    run_.tick_once(frame_of(1920, 1080, 2.0f, 0.8f), &*fonts.atlas);
    EXPECT_EQ(run_.cost.measured, 5u);

    // Without costs wanted nothing is counted, though the texts are still measured.
    run_.tick_once(frame_of(1920, 1080, 1.0f, 1.0f, false), &*fonts.atlas);
    EXPECT_EQ(run_.cost.measured, 0u);
    EXPECT_TRUE(run_.cost.samples.empty());
    EXPECT_TRUE(run_.host.fontstrings_needing_measure().empty());
    EXPECT_EQ(run_.pass.solves_before, 0u);
}

TEST(TickScript, FirstFrameKeepsMeasuresAndANewInterpreterGetsTheMeasurer) {
    TickFonts fonts;
    TickRun run_;
    ASSERT_EQ(run(run_.host, kFiveStrings), "");
    run_.tick_once(frame_of(1920, 1080), &*fonts.atlas);
    ASSERT_EQ(run_.cost.measured, 5u);

    // A fresh seat meets the host's current measures: its first frame throws none away.
    run_.seat = {};
    run_.tick_once(frame_of(1920, 1080), &*fonts.atlas);
    EXPECT_EQ(run_.cost.measured, 0u);

    // A new interpreter at unchanged scales has no measurer until the tick seats one.
    run_.host = new_host();
    ASSERT_FALSE(run_.host.has_text_measurer());
    run_.tick_once(frame_of(1920, 1080), &*fonts.atlas);
    EXPECT_TRUE(run_.host.has_text_measurer());
}

TEST(TickRounds, AtMostTwoMeasureAndResolveRounds) {
    struct Case {
        const char* what;
        bool first_measured;
        // Cases that expect a pass not to run still carry an entry for it, so a surplus call reads
        // a valid element and shows up as a wrong count, not as an index past the end.
        std::vector<bool> later_passes;  // what each further measuring pass reports, in order
        int measures, resolves;           // further passes run, resolves run
    };
    // In the last case the first pass has measured, so a resolve is followed by the second pass;
    // that one measures too and brings one more resolve, after which the rounds stop. This gives 1
    // further pass and 2 resolves, and bounds the work of a frame even when each pass would report
    // new measures.
    const Case cases[] = {
        {"nothing measured: one resolve, no second pass", false, {true}, 0, 1},
        {"the second pass finds nothing", true, {false}, 1, 1},
        {"the second pass measures: a second resolve, never a third pass", true, {true, true}, 1, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int measures = 0, resolves = 0;
        // The cast gives the callback a plain bool result, independent of what indexing a
        // vector<bool> returns. The post-increment uses the current entry and counts the call in
        // one step.
        tick::resolve_rounds(
            c.first_measured, [&] { return bool(c.later_passes[size_t(measures++)]); }, [&] { ++resolves; });
        EXPECT_EQ(measures, c.measures);
        EXPECT_EQ(resolves, c.resolves);
    }
}

TEST(TickScript, WithoutAtlasResolvesButMeasuresNothing) {
    TickRun run_;
    ASSERT_EQ(run(run_.host, kFiveStrings), "");
    ASSERT_EQ(run(run_.host, R"lua(
        local m = CreateFrame("ScrollingMessageFrame", "TickLines", UIParent)
        m:SetWidth(200) m:SetHeight(100) m:SetPoint("CENTER", UIParent, "CENTER", 0, 0)
        m:AddMessage("a line of chat")
    )lua"),
              "");
    // Two ticks run so that the second meets whatever the first left behind: texts still
    // unmeasured must stay pending and must not be marked done with a made-up size. They are then
    // measured once an atlas is there.
    run_.tick_once(frame_of(1920, 1080), nullptr);
    run_.tick_once(frame_of(1920, 1080), nullptr);
    EXPECT_TRUE(run_.pass.ticked);
    EXPECT_FALSE(run_.host.has_text_measurer());
    EXPECT_EQ(run_.cost.measured, 0u);
    EXPECT_EQ(run_.host.fontstrings_needing_measure().size(), 5u) << "no measurement was stored";
    EXPECT_EQ(run_.host.message_lines_needing_measure().size(), 1u) << "no line row was stored";
}

TEST(TickLines, FontHeightIsCappedAndDefaulted) {
    TickFonts fonts;
    // The engine is reached through a lock on the atlas, which this test holds to its end. Both
    // the reference and the checked row counts therefore come from the same engine.
    const auto engine = fonts.atlas->lock();
    const std::string text = "one two three four five six seven eight nine ten eleven twelve";
    // Wraps the text at 150 with a given font size and returns the rows, which gives the expected
    // value without going through the request's own height rules.
    const auto reference = [&](float size) {
        quarnel_app::ui_text::layout::FontSpec font;
        font.size = size;
        return quarnel_app::ui_text::layout::measure::measure_wrapped_rows(*engine, text, 150, font);
    };
    // These two checks guard the test itself. If sizes 48 and 60 wrapped to the same number of
    // rows, a missing cap at 32 would go unnoticed; the second does the same for the default of 12
    // against 32.
    ASSERT_NE(reference(32 * 1.5f), reference(40 * 1.5f)) << "the text must tell the two heights apart";
    ASSERT_NE(reference(12 * 1.5f), reference(32 * 1.5f));

    struct Case {
        std::optional<float> height;
        float measured_at;
    };
    // The cap applies before the scale: height 40 becomes 32 and is then measured at 32 * 1.5 =
    // 48, not at 60. No height means 12, measured at 18, and 20 lies under the cap and is measured
    // at 30.
    for (const Case& c : {Case{40.0f, 32}, Case{std::nullopt, 12}, Case{20.0f, 20}}) {
        LineMeasureRequest request;
        request.text = text;
        request.font_height = c.height;
        request.width = 150;
        request.scale = 1.5f;
        // Pixel scale 1: the frame's effective scale sizes the font; the width is the frame's.
        EXPECT_EQ(tick::line_row_count(*engine, 1.0f, request), reference(c.measured_at * 1.5f))
            << (c.height ? *c.height : 0.0f);
    }
}

TEST(TickLines, RowCountTruncatesToSixteenBits) {
    quarnel_app_tests::ui_text::FixedCells cells;
    struct Case {
        size_t line_feeds;
        uint16_t rows;
    };
    // Unwrapped, n line feeds count n rows.
    for (const Case& c : {Case{2, 2}, Case{65535, 65535}, Case{65536, 0}, Case{65537, 1}}) {
        LineMeasureRequest request;
        request.text = std::string(c.line_feeds, '\n');
        // Width 0 turns wrapping off, so the line feeds alone decide the count.
        request.width = 0;
        EXPECT_EQ(tick::line_row_count(cells.engine, 1.0f, request), c.rows) << c.line_feeds;
    }
}

TEST(TickLines, TickStoresLineRows) {
    TickFonts fonts;
    TickRun run_;
    ASSERT_EQ(run(run_.host, R"lua(
        local m = CreateFrame("ScrollingMessageFrame", "TickLines", UIParent)
        m:SetWidth(200) m:SetHeight(100) m:SetPoint("CENTER", UIParent, "CENTER", 0, 0)
        m:AddMessage("a line of chat")
        m:AddMessage("another")
    )lua"),
              "");
    // The pending lines are read before any tick has run, so the host is resolved by hand here.
    // The count of 2 shows there was work for the tick to clear.
    run_.host.resolve();
    ASSERT_EQ(run_.host.message_lines_needing_measure().size(), 2u);
    run_.tick_once(frame_of(1920, 1080), &*fonts.atlas);
    EXPECT_TRUE(run_.host.message_lines_needing_measure().empty());
}

// The system in a world: no host or no window is no tick; a tick stamps the clock with the real
// clock's last update and logs the scripts' errors.
TEST(TickScriptSystem, TicksOnlyWithHostAndOneWindow) {
    // The log ring is shared by the whole process. It is emptied here so that the counts below
    // come from this test, and its capacity is put back at the end for the tests that follow.
    engine::log::set_ring_capacity(400);
    engine::log::clear_recent();
    engine::World w;
    engine::RealTime real;
    real.update_with_duration(std::chrono::milliseconds(10));
    real.update_with_duration(std::chrono::milliseconds(20));
    // The local clock is kept after the insert and not updated again, so its last update can be
    // compared with the stamp the tick writes.
    w.insert_resource(real);
    w.insert_resource(quarnel_app::ui_script::UiScaleCvar{1.0f});
    w.insert_resource(UiFrameCost{});
    w.insert_resource(UiClock{});
    w.insert_resource(UiPassState{});
    const engine::SystemId id = w.register_system("tick_script", &tick::tick_script);
    const auto ticked = [&] {
        // Setting the flag first makes a false result meaningful: the system must have cleared it
        // and then not ticked. The run itself succeeds in either case, since a frame without a
        // tick is no error.
        w.res_mut<UiPassState>()->ticked = true;  // the system clears it first
        EXPECT_TRUE(w.run_system(id));
        return w.res<UiPassState>()->ticked;
    };

    EXPECT_FALSE(ticked()) << "no host";
    UiScript& host = w.insert_non_send_resource(new_host());
    // The chunk itself succeeds, because the handler's error is raised when OnUpdate runs. The
    // text "tick boom" in the log is therefore the sign that a tick reached the scripts.
    ASSERT_EQ(run(host, "local f = CreateFrame('Frame') f:SetScript('OnUpdate', function() error('tick boom') end)"),
              "");
    EXPECT_FALSE(ticked()) << "no window";
    engine::platform::Window window;
    window.physical = {1920, 1080};
    w.spawn(window, engine::platform::PrimaryWindow{});
    const auto second = w.spawn(window, engine::platform::PrimaryWindow{});
    EXPECT_FALSE(ticked()) << "two primary windows";
    EXPECT_EQ(quarnel_fixtures::log_lines_with("tick boom"), 0u) << "no tick ran the handler";

    // With the second window gone exactly one primary window is left, the one condition that was
    // still unmet.
    w.despawn(second);
    EXPECT_TRUE(ticked());
    EXPECT_EQ(w.res<UiClock>()->at, *real.last_update());
    EXPECT_EQ(w.res<UiPassState>()->pixel_scale, 1.40625f);
    EXPECT_GE(quarnel_fixtures::log_lines_with("ui_script: "), 1u);
    EXPECT_GE(quarnel_fixtures::log_lines_with("tick boom"), 1u);
    engine::log::set_ring_capacity(engine::log::DEFAULT_RING_CAPACITY);
}

// Model tiles are sized in the window's physical pixels: the tick hands them the window's scale
// factor (the override when one is set). A frame that cannot tick empties the pane requests, since
// no paint renews them.
TEST(TickScriptSystem, TellsTheModelTilesTheWindowScaleAndDropsPaneRequestsWhenItCannotTick) {
    using quarnel_app::portrait::BoothPanes;
    using quarnel_app::ui_models::UiModelTiles;
    engine::World w;
    w.insert_resource(engine::RealTime{});
    w.insert_resource(quarnel_app::ui_script::UiScaleCvar{1.0f});
    w.insert_resource(UiFrameCost{});
    w.insert_resource(UiClock{});
    w.insert_resource(UiPassState{});
    w.insert_resource(UiModelTiles{});
    w.insert_resource(BoothPanes{});
    const engine::SystemId id = w.register_system("tick_script", &tick::tick_script);
    // Puts a pane request in before every run and reports whether it survived, so false means the
    // system emptied the requests and true means it left them alone.
    const auto tick_with_panes = [&] {
        w.res_mut<BoothPanes>()->requests["player"] = 1.0f;
        EXPECT_TRUE(w.run_system(id));
        return !w.res<BoothPanes>()->requests.empty();
    };

    EXPECT_FALSE(tick_with_panes()) << "no host";
    w.insert_non_send_resource(new_host());
    EXPECT_FALSE(tick_with_panes()) << "no window";
    engine::platform::Window window;
    window.physical = {2560, 1440};
    const engine::Entity primary = w.spawn(window, engine::platform::PrimaryWindow{});

    struct Case {
        float scale_factor;
        std::optional<float> scale_override;
        float want;
    };
    // The last case has an override of 1 against a system factor of 1.25. An override equal to the
    // default still counts as set, so the result is 1 and not 1.25.
    const Case cases[] = {{1.0f, std::nullopt, 1.0f}, {2.0f, std::nullopt, 2.0f}, {2.0f, 1.5f, 1.5f}, {1.25f, 1.0f, 1.0f}};
    for (const Case& c : cases) {
        auto& win = *w.get_mut<engine::platform::Window>(primary);
        win.scale_factor = c.scale_factor;
        win.scale_override = c.scale_override;
        EXPECT_TRUE(tick_with_panes()) << "a ticking frame leaves the panes to the paint";
        EXPECT_EQ(w.res<UiModelTiles>()->window_scale, c.want) << c.scale_factor;
        EXPECT_EQ(w.res<UiPassState>()->window_scale, c.want);
    }
}

}  // namespace
}  // namespace interface_ui_script_tick_test_file
