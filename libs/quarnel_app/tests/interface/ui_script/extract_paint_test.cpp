// The paint over a real script host: an unchanged interface is a skip, a changed texture a splice in
// place, a hidden frame a rebuilt splice, too many changes, a moved window or a new interpreter the
// full path, and a capture run never skips and draws the cursor's money at the pointer. Every splice
// leaves the quads a full conversion of the same entries gives, which the splice check confirms and
// a planted wrong quad fails.
#include "quarnel_app/interface/ui_script/extract/paint.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <limits>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include <fmt/format.h>

#include "engine/core/env.hpp"
#include "engine/ecs/observer.hpp"
#include "engine/ecs/world.hpp"
#include "engine/platform/window.hpp"
#include "engine/platform/window_plugin.hpp"
#include "quarnel_app/interface/minimap/types.hpp"
#include "quarnel_app/session/ui_script/installed_host.hpp"
#include "quarnel_app/interface/ui_script/extract/diagnostics.hpp"
#include "quarnel_app/interface/ui_script/extract/equality.hpp"
#include "quarnel_assets/world_assets.hpp"
#include "quarnel_ui/script.hpp"
#include "quarnel_ui/script/cursor/payload.hpp"
#include "quarnel_ui/script/model.hpp"
#include "tests/fixtures/memory_chain.hpp"
#include "tests/fixtures/tga_writer.hpp"

namespace quarnel_app::ui_script::extract {
namespace {

using quarnel_ui::script::UiScript;
using ui_pass::UiQuad;

// `count` colour textures in one 800 × 600 panel, one per 20-unit cell, each a global T<i>, and a
// second panel `Side` with two more.
std::string panel_chunk(int count) {
    // Column and row come from i mod 40 and i / 40, and i starts at 1: T1 is in column 1 of row 0,
    // and T40 opens row 1 at column 0. The tests index quads by draw order, T1 to T<count> first
    // and the two of `Side` last. fmt fills the one pair of braces, so any other brace added to
    // the Lua must be doubled.
    return fmt::format(R"lua(
Panel = CreateFrame("Frame", "Panel")
Panel:SetWidth(800) Panel:SetHeight(600)
Panel:SetPoint("TOPLEFT", nil, "TOPLEFT", 0, 0)
for i = 1, {} do
  local t = Panel:CreateTexture("T" .. i, "ARTWORK")
  t:SetWidth(18) t:SetHeight(18)
  t:SetPoint("TOPLEFT", Panel, "TOPLEFT", math.mod(i, 40) * 20, -math.floor(i / 40) * 20)
  t:SetTexture(1, 0, 0, 1)
end
Side = CreateFrame("Frame", "Side", Panel)
Side:SetWidth(100) Side:SetHeight(100)
Side:SetPoint("BOTTOMRIGHT", Panel, "BOTTOMRIGHT", 0, 0)
for i = 1, 2 do
  local t = Side:CreateTexture("S" .. i, "ARTWORK")
  t:SetWidth(40) t:SetHeight(40)
  t:SetPoint("TOPLEFT", Side, "TOPLEFT", i * 45 - 45, 0)
  t:SetTexture(0, 0, 1, 1)
end
)lua",
                       count);
}

// A script host with everything a paint reads or leaves behind. `memory` and `quads` carry over
// from one paint() to the next, and the path chosen depends on them, so a test's first paint is
// the full one that later paints are compared with.
struct Rig {
    UiScript host;
    GateInputs memory;
    ui_pass::UiQuads quads;
    UiFrameCost cost;
    UiPassState pass;
    PaintFrame frame;
    ConversionContext context;
    std::optional<MinimapOutput> minimap;

    static UiScript new_host() {
        auto created = UiScript::create();
        // A fatal gtest assertion works only in a function returning void. This one returns the
        // host, so it records the failure and aborts, as there is no host to go on with.
        if (!created) {
            ADD_FAILURE() << created.error().message;
            std::abort();
        }
        return std::move(*created);
    }
    explicit Rig(int count) : host(new_host()) {
        host.set_screen_size(800, 600);
        const auto ran = host.run(panel_chunk(count));
        EXPECT_TRUE(ran) << ran.error().message;
        pass.ticked = true;
        pass.pixel_scale = 1;
        pass.window_scale = 1;
        frame.window = {800, 600, 1, 1};
        // `frame` points into this same object. A copied Rig would still point at the first one's
        // `pass`, which is why copying is deleted below.
        frame.pass = &pass;
        context.pixel_scale = 1;
        context.width = 800;
        context.height = 600;
    }
    Rig(const Rig&) = delete;
    Rig& operator=(const Rig&) = delete;
    PaintPath paint() {
        // Clearing the flag first means that afterwards it tells whether this paint, and not an
        // earlier one, changed the list.
        quads.base_dirty = false;
        return paint_host(host, memory, frame, context, {quads, cost, &minimap, stderr});
    }
    void run(std::string_view lua) {
        const auto ran = host.run(lua);
        // A failed assertion leaves only this helper; the calling test carries on with its next
        // line.
        ASSERT_TRUE(ran) << ran.error().message;
    }
    // What a full conversion of the host's current draw list gives.
    std::vector<UiQuad> full_conversion() {
        // The quads go into local lists, so working out the expected result touches neither the
        // painted quads nor the gate's memory.
        std::vector<UiQuad> out;
        std::vector<quarnel_ui::script::feeds::LinkSpan> links;
        std::optional<MinimapOutput> map;
        host.resolve();
        for (const auto& e : host.extract()) convert_entry(e, context, {out, links, map});
        return out;
    }
};

TEST(Paint, UnchangedInterfaceIsASkipAfterTheFirstFullPaint) {
    Rig rig(10);
    EXPECT_EQ(rig.paint(), PaintPath::Full);
    EXPECT_TRUE(rig.quads.base_dirty);
    // Ten textures of the panel and two of `Side`; the frames themselves give no quads.
    ASSERT_EQ(rig.quads.base.size(), 12u);
    // This is a copy, not a reference, so the second paint is compared with what the first one
    // left.
    const auto painted = rig.quads.base;
    EXPECT_EQ(rig.paint(), PaintPath::Skip);
    EXPECT_FALSE(rig.quads.base_dirty);
    EXPECT_TRUE(same_quads(rig.quads.base, painted));
}

TEST(Paint, OneChangedTextureIsSplicedInPlace) {
    Rig rig(10);
    ASSERT_EQ(rig.paint(), PaintPath::Full);
    const auto spans = rig.memory.span_ends;
    // The recoloured texture still gives one quad, so no later quad moves and each span keeps its
    // end. That is what allows writing over the old quad where it stands.
    rig.run("T3:SetTexture(0, 1, 0, 0.5)");
    EXPECT_EQ(rig.paint(), PaintPath::Splice);
    EXPECT_TRUE(rig.quads.base_dirty);
    EXPECT_EQ(rig.memory.span_ends, spans) << "in place: the span table stands";
    EXPECT_EQ(rig.memory.spare_quads.capacity(), 0u) << "in place: no list was rebuilt";
    EXPECT_TRUE(same_quads(rig.quads.base, rig.full_conversion()));
    // The splice must also have stored the new entry, or this paint would find the same change
    // again.
    EXPECT_EQ(rig.paint(), PaintPath::Skip);
}

TEST(Paint, HiddenFrameIsARebuiltSplice) {
    Rig rig(10);
    ASSERT_EQ(rig.paint(), PaintPath::Full);
    rig.run("Side:Hide()");
    // Switched on so that the dropped and changed counts checked below are measured.
    rig.frame.costs_on = true;
    EXPECT_EQ(rig.paint(), PaintPath::Splice);
    EXPECT_TRUE(rig.quads.base_dirty);
    // 12 quads less the two of `Side`. Quads have to close up here, so the list is rebuilt rather
    // than patched.
    EXPECT_EQ(rig.quads.base.size(), 10u);
    EXPECT_EQ(rig.cost.dropped, 3u) << "the frame and its two textures";
    EXPECT_EQ(rig.cost.changed, 0u);
    EXPECT_GT(rig.memory.spare_quads.capacity(), 0u) << "the old list is kept for its capacity";
    // The last span has to end at the size of the quad list, or later splices would cut at wrong
    // places.
    EXPECT_EQ(rig.memory.span_ends.back(), 10u);
    EXPECT_TRUE(same_quads(rig.quads.base, rig.full_conversion()));

    rig.run("Side:Show()");
    // The opposite case: entries come back that the remembered list lacks, and their quads are
    // inserted.
    EXPECT_EQ(rig.paint(), PaintPath::Splice);
    EXPECT_TRUE(same_quads(rig.quads.base, rig.full_conversion()));
}

TEST(Paint, MoreThanSixtyFourChangedOrDroppedEntriesTakeTheFullPath) {
    // A recoloured texture counts twice: its new entry changed and its old one dropped.
    for (const auto& [recoloured, want] : {std::pair{32, PaintPath::Splice}, std::pair{33, PaintPath::Full}}) {
        // A new rig for each case, so that the count starts from a full paint and not from the
        // other case's changes.
        Rig rig(40);
        ASSERT_EQ(rig.paint(), PaintPath::Full);
        // 32 textures make 32 + 32 = 64, which is still spliced; 33 make 66, which is not.
        rig.run(fmt::format("for i = 1, {} do getglobal('T' .. i):SetTexture(0, 1, 0, 1) end", recoloured));
        EXPECT_EQ(rig.paint(), want) << recoloured;
        EXPECT_TRUE(same_quads(rig.quads.base, rig.full_conversion()));
    }
}

TEST(Paint, WindowGlyphSheetAndInterpreterChangesTakeTheFullPath) {
    Rig rig(4);
    ASSERT_EQ(rig.paint(), PaintPath::Full);
    rig.frame.window.pixel_scale = 1.5f;  // "uiScale" moved
    EXPECT_EQ(rig.paint(), PaintPath::Full);
    // The full paint stored the new scale, so the same value no longer counts as a change.
    EXPECT_EQ(rig.paint(), PaintPath::Skip);
    rig.frame.glyph_generation = 7;  // an atlas appeared
    EXPECT_EQ(rig.paint(), PaintPath::Full);
    // A step from 7 to 8 is enough: a different generation, not a particular value, forces the
    // full path.
    rig.frame.glyph_generation = 8;  // the sheet reset
    EXPECT_EQ(rig.paint(), PaintPath::Full);
    portrait::PortraitImages portraits;
    portraits.entries["player"] = portrait::PortraitTexture{"Interface\\CharacterFrame\\TempPortrait"};
    // The frame keeps only a pointer, so `portraits` must live through the paints that follow.
    rig.frame.portraits = &portraits;  // a booth published a portrait
    EXPECT_EQ(rig.paint(), PaintPath::Full);
    EXPECT_EQ(rig.paint(), PaintPath::Skip);
    // Empty memory holds nothing to compare with, although the old quads are still in the list.
    rig.memory = GateInputs{};  // a new interpreter's memo
    EXPECT_EQ(rig.paint(), PaintPath::Full);
    // Taking the full path does not by itself mark the list dirty; the flag stays down when the
    // result equals what is already there.
    EXPECT_FALSE(rig.quads.base_dirty) << "the same quads again: the list is left as it is";
}

TEST(Paint, CaptureNeverSkipsAndDrawsTheCursorsMoneyAtThePointer) {
    quarnel_fixtures::TgaWriter coin;
    coin.width = coin.height = 4;
    coin.descriptor = 8;
    // 4 × 4 pixels at four bytes each make 64 bytes.
    coin.pixels.assign(64, 0xFF);
    quarnel_fixtures::MemoryChain chain;
    // Only the icon that 1500 copper selects is in the archive, so the texture check below also
    // covers the choice of coin.
    chain.archive("interface.MPQ", {{"Interface\\Icons\\INV_Misc_Coin_04.tga", coin.bytes()}});
    quarnel_assets::WorldAssets assets(chain.shared());
    engine::Assets<engine::Image> images;

    Rig rig(4);
    rig.context.assets = &assets;
    rig.context.images = &images;
    rig.frame.capture = true;
    rig.frame.cursor = glm::vec2{300, 200};
    rig.host.model_mut()->cursor->payload = quarnel_ui::script::cursor::payload::Money{1500};
    EXPECT_EQ(rig.paint(), PaintPath::Full);
    // Nothing changed between the two paints; without the capture flag this one would be a skip.
    EXPECT_EQ(rig.paint(), PaintPath::Full) << "a capture frame is never skipped";
    ASSERT_FALSE(rig.quads.base.empty());
    // The icon carries the highest possible z and comes last in the list, above the whole
    // interface.
    const UiQuad& icon = rig.quads.base.back();
    // The pointer is the icon's top-left corner and the icon is 32 units square: 300 + 32 = 332
    // and 200 + 32 = 232.
    EXPECT_EQ(icon.rect, (ui_pass::UiRect{300, 200, 332, 232}));
    EXPECT_EQ(icon.z, std::numeric_limits<uint64_t>::max());
    // Sprites are looked up by the path in lower case and without its extension.
    EXPECT_EQ(icon.texture, assets.sprites.at("interface\\icons\\inv_misc_coin_04"));

    const struct Case {
        uint32_t copper;
        std::string_view icon;
    } coins[] = {{9, "Interface\\Icons\\INV_Misc_Coin_05"},     {10, "Interface\\Icons\\INV_Misc_Coin_06"},
                 {999, "Interface\\Icons\\INV_Misc_Coin_03"},   {1500, "Interface\\Icons\\INV_Misc_Coin_04"},
                 {99999, "Interface\\Icons\\INV_Misc_Coin_01"}, {100000, "Interface\\Icons\\INV_Misc_Coin_02"}};
    // The amounts probe the borders between icons: 9 and 10 differ, and so do 99999 and 100000.
    for (const Case& c : coins) EXPECT_EQ(coin_icon(c.copper), c.icon) << c.copper;
}

// The whole of a temporary file's text.
std::string read_all(std::FILE* f) {
    // Writing leaves the position at the end of the file, and C requires a repositioning between
    // writing to a stream and reading from it.
    std::rewind(f);
    std::string text;
    char buffer[512];
    while (size_t n = std::fread(buffer, 1, sizeof buffer, f)) text.append(buffer, n);
    return text;
}

TEST(Paint, SpliceCheckPassesACorrectSpliceAndNamesAPlantedWrongQuad) {
    Rig rig(6);
    ASSERT_EQ(rig.paint(), PaintPath::Full);
    rig.run("T6:SetTexture(0, 1, 0, 1)");
    ASSERT_EQ(rig.paint(), PaintPath::Splice);

    std::FILE* out = std::tmpfile();
    ASSERT_NE(out, nullptr);
    // The check is called directly on what the splice left behind, so no environment switch is
    // needed.
    verify_splice(rig.memory.entries, rig.memory.span_ends, rig.quads.base, rig.context, rig.host, out);
    EXPECT_EQ(read_all(out), "");

    // The last texture's quad planted wrong: the report names its position and its entry's kind.
    std::vector<UiQuad> planted = rig.quads.base;
    // T1 to T6 hold quads 0 to 5 and `Side` holds 6 and 7, so index 5 is T6's quad out of 8. Only
    // the copy is altered; the rig's own list stays right for the span check below.
    planted[5].color.r = 0.25f;
    std::FILE* fail = std::tmpfile();
    verify_splice(rig.memory.entries, rig.memory.span_ends, planted, rig.context, rig.host, fail);
    const std::string report = read_all(fail);
    EXPECT_TRUE(report.starts_with("[ui-splice] VERIFY FAIL: quad 5 of 8/8 differs"));
    EXPECT_NE(report.find("(Panel, texture)"), std::string::npos) << report;
    EXPECT_NE(report.find("\n  spliced z="), std::string::npos) << report;

    std::vector<uint32_t> stale = rig.memory.span_ends;
    // Here the quads are right and one span end is off by one, so the report must come from
    // comparing the table and name entry 2.
    stale[2] += 1;
    std::FILE* spans = std::tmpfile();
    verify_splice(rig.memory.entries, stale, rig.quads.base, rig.context, rig.host, spans);
    EXPECT_TRUE(read_all(spans).starts_with("[ui-splice] VERIFY FAIL: span table diverges at entry 2 of "));
    std::fclose(out);
    std::fclose(fail);
    std::fclose(spans);
}

TEST(Paint, GateLogNamesTheFirstReasonAndTheCaptureRun) {
    engine::env::ScopedEnv env{{"QUARNEL_UI_GATE", "1"}};
    Rig rig(3);
    std::FILE* out = std::tmpfile();
    // Calls paint_host directly because Rig::paint logs to stderr. Each paint gets its own file,
    // so the text returned belongs to that paint alone.
    const auto paint_to = [&]() {
        std::FILE* log = std::tmpfile();
        rig.quads.base_dirty = false;
        paint_host(rig.host, rig.memory, rig.frame, rig.context, {rig.quads, rig.cost, &rig.minimap, log});
        std::string text = read_all(log);
        std::fclose(log);
        return text;
    };
    // The first paint differs from the empty memory in more than the window, but only the first
    // reason found is logged.
    EXPECT_TRUE(paint_to().starts_with("[ui-gate] miss: window size / seam scale / DPI changed\n"));
    rig.frame.capture = true;
    // Nothing else changed, so the capture run is the sole reason, logged once by the gate and
    // once by the splice.
    EXPECT_EQ(paint_to(), "[ui-gate] miss: capture mode (the gate never skips under a capture)\n"
                          "[ui-splice] miss: capture mode\n");
    rig.frame.capture = false;
    // The capture paint refreshed the memory as well, which is why the next ordinary paint can
    // skip.
    EXPECT_EQ(paint_to(), "");  // a skip
    rig.run("T2:SetTexture(0, 1, 0, 1)");
    const std::string changed = paint_to();
    // The log names the entry that differs and prints its earlier form below, so both can be
    // compared.
    EXPECT_TRUE(changed.starts_with("[ui-gate] miss: entry ")) << changed;
    EXPECT_NE(changed.find("\n           was ExtractedQuad"), std::string::npos) << changed;
    std::fclose(out);
}

// The system over a world: nothing before the tick completed, then the installed interpreter's
// quads in the base lane, the minimap's placement cleared, and the memo following the interpreter.
TEST(Paint, SystemPaintsTheInstalledInterpreterOnceTicked) {
    engine::World w;
    w.init_resource<UiPassState>();
    w.init_resource<UiFrameCost>();
    w.init_resource<ui_pass::UiQuads>();
    minimap::MinimapWidget placed;
    // Starts out as placed, so that the paint's clearing of it can be seen.
    placed.placed = true;
    w.insert_resource(placed);
    engine::platform::Window window;
    // 1600 × 1200 physical pixels at scale 2 give the 800 × 600 logical units the panel was laid
    // out for.
    window.physical = {1600, 1200};
    window.scale_factor = 2;
    w.spawn(window, engine::platform::PrimaryWindow{});
    Rig rig(3);
    // The rig serves only to build the host, which is moved into the world; its `host` must not be
    // used after this.
    install_vm(w, std::move(rig.host));
    const auto paint = w.register_system("paint", &paint_script);

    ASSERT_TRUE(w.run_system(paint));
    EXPECT_TRUE(w.res<ui_pass::UiQuads>()->base.empty()) << "no completed tick, no paint";
    *w.res_mut<UiPassState>() = UiPassState{.pixel_scale = 1, .window_scale = 2, .ticked = true};
    ASSERT_TRUE(w.run_system(paint));
    const auto& quads = w.res<ui_pass::UiQuads>()->base;
    // Three textures of the panel and two of `Side`.
    ASSERT_EQ(quads.size(), 5u);
    EXPECT_TRUE(w.res<ui_pass::UiQuads>()->base_dirty);
    // Logical 800 × 600: T1 sits in the top-left cell.
    EXPECT_EQ(quads[0].rect, (ui_pass::UiRect{20, 0, 38, 18}));
    EXPECT_FALSE(w.res<minimap::MinimapWidget>()->placed);

    auto replaced = UiScript::create();
    ASSERT_TRUE(replaced);
    // The new interpreter has no frames, so quads left over from the old one would show at once.
    install_vm(w, std::move(*replaced));
    // The first paint raised the flag; it is lowered here so that the last check speaks for the
    // new interpreter's paint.
    w.res_mut<ui_pass::UiQuads>()->base_dirty = false;
    ASSERT_TRUE(w.run_system(paint));
    EXPECT_TRUE(w.res<ui_pass::UiQuads>()->base.empty()) << "a new interpreter is painted in full";
    EXPECT_TRUE(w.res<ui_pass::UiQuads>()->base_dirty);
}

TEST(Paint, FrameTextIsNeverSpliced) {
    engine::env::ScopedEnv env{{"QUARNEL_UI_GATE", "1"}};
    Rig rig(2);
    rig.run(R"lua(
Chat = CreateFrame("ScrollingMessageFrame", "Chat", Panel)
Chat:SetWidth(300) Chat:SetHeight(100)
Chat:SetPoint("TOPLEFT", Panel, "TOPLEFT", 0, -200)
Chat:AddMessage("hello")
)lua");
    ASSERT_EQ(rig.paint(), PaintPath::Full);
    // One more message is far below the splice limit, so the size of the change is not what forces
    // the full path.
    rig.run("Chat:AddMessage(\"again\")");
    std::FILE* log = std::tmpfile();
    rig.quads.base_dirty = false;
    // Painted without the rig's helper in order to catch the log, which names the frame whose text
    // entry ruled the splice out.
    EXPECT_EQ(paint_host(rig.host, rig.memory, rig.frame, rig.context, {rig.quads, rig.cost, &rig.minimap, log}),
              PaintPath::Full);
    const std::string text = read_all(log);
    std::fclose(log);
    EXPECT_NE(text.find("[ui-splice] miss: a text entry (Chat) is not spliceable\n"), std::string::npos) << text;
}

TEST(Paint, AlignmentMatchesEqualEntriesByDrawKey) {
    // The entries differ only in z, which pairs them, and alpha, which makes a pair unequal.
    const auto entry = [](uint64_t z, float alpha) {
        types::ExtractedQuad e;
        e.z = z;
        e.alpha = alpha;
        return e;
    };
    const std::vector<types::ExtractedQuad> previous{entry(1, 1), entry(2, 1), entry(4, 1), entry(5, 1)};
    const std::vector<types::ExtractedQuad> next{entry(1, 1), entry(3, 1), entry(4, 0.5f), entry(5, 1), entry(6, 1)};
    const Alignment a = align_entries(previous, next);
    // One slot for each new entry: z = 1 and z = 5 find equal partners at old positions 0 and 3. z
    // = 3 and z = 6 are new, and z = 4 has a partner with another alpha, which is no match.
    EXPECT_EQ(a.matches, (std::vector<std::optional<uint32_t>>{0, std::nullopt, std::nullopt, 3, std::nullopt}));
    // Old positions 1 (z = 2, gone) and 2 (z = 4, changed). The changed entry is thus both
    // unmatched and dropped, which is why a recoloured texture counts twice towards the limit.
    EXPECT_EQ(a.dropped, (std::vector<uint32_t>{1, 2}));
    // The table stores ends only. A span starts where the one before it ends, the first at 0, so
    // the repeated 2 gives entry 1 an empty span, as for a frame that draws nothing.
    const std::vector<uint32_t> ends{2, 2, 5};
    EXPECT_EQ(span_bounds(ends, 0), (std::pair<uint32_t, uint32_t>{0, 2}));
    EXPECT_EQ(span_bounds(ends, 1), (std::pair<uint32_t, uint32_t>{2, 2}));
    EXPECT_EQ(span_bounds(ends, 2), (std::pair<uint32_t, uint32_t>{2, 5}));
}

}  // namespace
}  // namespace quarnel_app::ui_script::extract
