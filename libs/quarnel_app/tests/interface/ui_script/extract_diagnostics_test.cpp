// The paint's diagnostics: which values switch each one on, the pick point's parse and the pick
// report's edges and once-per-key rule, the byte cut on character boundaries, the cost line and
// the diff pin of the full path.
#include "quarnel_app/interface/ui_script/extract/diagnostics.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "engine/core/env.hpp"
#include "quarnel_app/interface/ui_script/extract/convert.hpp"
#include "quarnel_app/interface/ui_script/extract/paint.hpp"
#include "quarnel_ui/script.hpp"
#include "tests/fixtures/log_lines.hpp"

namespace quarnel_app::ui_script::extract {
namespace {

namespace types = quarnel_ui::script::types;

// Two kinds of switch stand in the table. Cost, gate log and text probe want exactly "1": "01", "1
// " and "true" leave them off. The diff goes by the variable being present, so even "0" turns it
// on. Each row carries its reader as a function pointer, so one loop serves them all.
TEST(PaintDiagnostics, SwitchValues) {
    const struct Case {
        const char* name;
        const char* value;
        bool (*read)();
        bool want;
    } cases[] = {
        {"QUARNEL_UI_COST", "1", &ui_cost_enabled, true},        {"QUARNEL_UI_COST", "01", &ui_cost_enabled, false},
        {"QUARNEL_UI_COST", "1 ", &ui_cost_enabled, false},      {"QUARNEL_UI_COST", "yes", &ui_cost_enabled, false},
        {"QUARNEL_UI_GATE", "1", &gate_log_enabled, true},       {"QUARNEL_UI_GATE", "true", &gate_log_enabled, false},
        {"QUARNEL_TEXT_PROBE", "1", &text_probe_enabled, true},  {"QUARNEL_TEXT_PROBE", "0", &text_probe_enabled, false},
        {"QUARNEL_UI_DIFF", "", &ui_diff_enabled, true},         {"QUARNEL_UI_DIFF", "0", &ui_diff_enabled, true},
        {"QUARNEL_UI_SPLICE_VERIFY", "", &splice_verify_enabled, true},
    };
    for (const Case& c : cases) {
        // The override lives for one pass of the loop, so a row's variable does not reach the next
        // row.
        engine::env::ScopedEnv env{{c.name, c.value}};
        EXPECT_EQ(c.read(), c.want) << c.name << "=\"" << c.value << "\"";
    }
    // With no variable given the readers report off and there is no pick point. For the diff this
    // is the only off state the test shows.
    engine::env::ScopedEnv none{};
    EXPECT_FALSE(ui_cost_enabled());
    EXPECT_FALSE(ui_diff_enabled());
    EXPECT_FALSE(ui_pick_point());
}

// The first two comma-separated fields must both be numbers, with spaces around them ignored, or
// there is no point. The third is the radius and falls back to 0 when it is no number, as with
// "wide". Further fields are ignored, so "1.5,-2,3,junk" keeps radius 3.
TEST(PaintDiagnostics, PickPointParse) {
    const struct Case {
        const char* value;
        std::optional<PickPoint> want;
    } cases[] = {
        {"100, 200", PickPoint{100, 200, 0}},
        {"100,200,4", PickPoint{100, 200, 4}},
        {" 100 , 200 , wide", PickPoint{100, 200, 0}},
        {"1.5,-2,3,junk", PickPoint{1.5f, -2, 3}},
        {"100", std::nullopt},
        {"left, top", std::nullopt},
        {"100,", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(parse_pick_point(c.value), c.want) << '"' << c.value << '"';
    engine::env::ScopedEnv env{{"QUARNEL_UI_PICK", "100, 200, 4"}};
    EXPECT_EQ(ui_pick_point(), (PickPoint{100, 200, 4}));
}

// The report comes before the clip is looked at: an entry a scroll frame clips away is listed too.
TEST(PaintDiagnostics, AnEntryClippedAwayIsStillReportedAtThePickPoint) {
    engine::env::ScopedEnv env{{"QUARNEL_UI_PICK", "100, 200, 4"}};
    // convert_entry is not handed the point; it comes from the environment. Checking the variable
    // first keeps a bad parse from looking like a missing report.
    ASSERT_EQ(ui_pick_point(), (PickPoint{100, 200, 4}));
    types::ExtractedQuad entry;
    // An unusual z lets the log search below match this entry's line and no other.
    entry.z = 987654;
    entry.alpha = 1;
    entry.content = types::quad::Frame{};
    // The fields run bottom, left, top, right with y upwards. The flip gives 768 - 618 = 150 for
    // the upper edge and 768 - 518 = 250 for the lower, which puts the pick point (100, 200) in
    // the middle.
    entry.rect = quarnel_ui::layout::Rect{518, 50, 618, 150};  // (50, 150)-(150, 250) on a 768-high window
    entry.clip = quarnel_ui::layout::Rect{10, 0, 0, 10};      // inverted: nothing shows
    ConversionContext context;
    context.height = 768;
    std::vector<ui_pass::UiQuad> quads;
    std::vector<quarnel_ui::script::feeds::LinkSpan> links;
    std::optional<MinimapOutput> minimap;
    convert_entry(entry, context, {quads, links, minimap});
    EXPECT_TRUE(quads.empty());
    EXPECT_EQ(quarnel_fixtures::log_lines_with("[ui-pick] Frame(0, 0) z=987654 "), 1u);
}

TEST(PaintDiagnostics, PickReportCountsEdgesAndReportsEachKeyOnce) {
    types::ExtractedQuad entry;
    entry.z = 77;
    entry.alpha = 0.5f;
    types::quad::Texture tex;
    tex.path = "Interface\\Art";
    entry.content = tex;
    std::unordered_set<uint64_t> seen;
    std::string line;
    // The right edge is 100 and the bottom edge 200, so x = 101 lies one unit outside: radius 0
    // misses it and radius 1 reaches it.
    const ui_pass::UiRect ends_at_point{50, 60, 100, 200};
    // A miss must not enter the key in `seen`, or the next call, with the same entry, would be
    // refused.
    EXPECT_FALSE(report_pick_at({101, 200, 0}, entry, ends_at_point, seen, &line));
    EXPECT_TRUE(report_pick_at({101, 200, 1}, entry, ends_at_point, seen, &line)) << "within the radius";
    // The path holds a single backslash; the debug form escapes it, so the report shows two.
    EXPECT_EQ(line, "[ui-pick] Frame(0, 0) z=77 rect=(50.00,60.00)-(100.00,200.00) alpha=0.500 texture "
                    "\"Interface\\\\Art\" color=None crop=None");
    entry.alpha = 1;  // the entry changes; its key was reported already
    EXPECT_FALSE(report_pick_at({100, 200, 0}, entry, ends_at_point, seen, &line));
    // A new z makes a new key, while the alpha change above did not. The point now lies exactly on
    // the rectangle's corner, which is inside even with radius 0.
    entry.z = 78;
    EXPECT_TRUE(report_pick_at({100, 200, 0}, entry, ends_at_point, seen, &line)) << "edges count";
}

TEST(PaintDiagnostics, DebugFormsAreCutOnCharacterBoundaries) {
    types::ExtractedQuad entry;
    types::quad::Text text;
    text.text = std::string(300, 'a');
    // Two one-byte letters give way to one two-byte character, so the text stays 300 bytes long
    // and has to be cut at 280.
    text.text->replace(250, 2, "\xC3\xA9");  // é
    entry.content = text;
    const std::string full = entry_debug(entry);
    const std::string_view cut = cut_to_bytes(full, 280);
    EXPECT_LE(cut.size(), 280u);
    EXPECT_TRUE(full.starts_with(cut));
    // A cut through the two-byte character backs off to its start.
    const std::string_view word = "ab\xC3\xA9";
    // The character fills bytes 2 and 3. A limit of 3 would keep its first byte alone, so only
    // "ab" is left; a limit of 4 takes it whole.
    EXPECT_EQ(cut_to_bytes(word, 3), "ab");
    EXPECT_EQ(cut_to_bytes(word, 4), word);
    EXPECT_EQ(content_kind(entry.content), "text");
}

TEST(PaintDiagnostics, QuadSummaryAndDiffLine) {
    ui_pass::UiQuad a;
    a.z = 5;
    a.rect = {1, 2, 3, 4};
    a.color.a = 0.25f;
    // Colours and UVs in their debug form: whole numbers keep a ".0".
    EXPECT_EQ(quad_summary(&a), "z=5 rect=(1.00,2.00)-(3.00,4.00) color=[1.0, 1.0, 1.0, 0.25] "
                                "uv=[(0.0, 0.0), (1.0, 0.0), (1.0, 1.0), (0.0, 1.0)] tex=None");
    EXPECT_EQ(quad_summary(nullptr), "<past the end>");
    ui_pass::UiQuad b = a;
    b.color.g = 0.5f;
    // `now` differs from `was` at index 1 only, and `longer` repeats the same quad once more, so
    // nothing but its count differs.
    const std::vector<ui_pass::UiQuad> was{a, a}, now{a, b}, longer{a, a, a};
    // The index counts from zero: 1/2 is the second of two quads. The 47 characters end at the
    // opening brace, which leaves the rectangle's own debug form out of the comparison.
    EXPECT_EQ(quad_diff_line(was, now).substr(0, 47), "[ui-diff-base] quad 1/2: tex=None rect UiRect {");
    EXPECT_TRUE(quad_diff_line(was, now).ends_with("uv_changed=false color_changed=true"));
    // A changed count is reported by itself, with no quad named.
    EXPECT_EQ(quad_diff_line(was, longer), "[ui-diff-base] quad COUNT changed: 2 -> 3");
}

TEST(PaintDiagnostics, TextAndSeatProbeLines) {
    TextProbe probe;
    // The line takes its position from the layout rectangle, rounded (10.4 to 10, 20.6 to 21), and
    // its size from the drawn one: 110 - 10 = 100 by 40 - 20 = 20. The far right edge here would
    // show if the width came from the layout.
    probe.layout_rect = {10.4f, 20.6f, 100010, 40};
    probe.rect = {10, 20, 110, 40};
    probe.font_height = 14;
    probe.pixel_size = 15.5f;
    probe.outline = quarnel_ui::script::types::Outline::Thick;
    // 12.25 is exact in binary and halfway between two printed values; it comes out as 12.2.
    probe.caret_ink = std::pair{12.25f, 30.0f};
    probe.drawn = "abc";
    EXPECT_EQ(text_probe_line(probe),
              "text probe: [10,21 100x20] h=Some(14.0) px=15.5 flags=\"THICKOUTLINE\" face=\"<none \u2014 the fallback face>\" "
              "caret=12.2 ink=30.0 \"abc\"");
    ui_pass::UiQuad glyph;
    glyph.rect = {0, 22, 5, 31};
    const std::vector<ui_pass::UiQuad> glyphs{glyph};
    // The relative range is the ink less the top: 22 - 20 = 2 and 31 - 20 = 11. Without glyphs
    // there is no ink to measure and so no line.
    EXPECT_EQ(seat_probe_line(20, glyphs, "abc"), "seat probe: top=20.00 ink=[22.00..31.00] (rel 2.00..11.00) \"abc\"");
    EXPECT_EQ(seat_probe_line(20, {}, "abc"), std::nullopt);
}

// The cost line of a skipped frame and the diff pin of the full path, over a host with one texture.
TEST(PaintDiagnostics, CostLineAndDiffPin) {
    auto created = quarnel_ui::script::UiScript::create();
    ASSERT_TRUE(created) << created.error().message;
    quarnel_ui::script::UiScript host = std::move(*created);
    host.set_screen_size(800, 600);
    ASSERT_TRUE(host.run(R"lua(
P = CreateFrame("Frame", "P") P:SetWidth(10) P:SetHeight(10) P:SetPoint("TOPLEFT", nil, "TOPLEFT", 0, 0)
T = P:CreateTexture(nil, "ARTWORK") T:SetAllPoints(P) T:SetTexture(1, 1, 1, 1)
)lua"));
    GateInputs memory;
    ui_pass::UiQuads quads;
    UiFrameCost cost;
    UiPassState pass;
    pass.ticked = true;
    PaintFrame frame;
    frame.window = {800, 600, 1, 1};
    frame.pass = &pass;
    // Asks for the measurements whatever the environment says; the last block relies on it.
    frame.costs_on = true;
    ConversionContext context;
    context.height = 600;
    context.width = 800;
    // Each call shares the same memory, quads and cost, so a paint is judged against the one
    // before it.
    const auto paint = [&](std::FILE* out) { return paint_host(host, memory, frame, context, {quads, cost, nullptr, out}); };
    {
        engine::env::ScopedEnv env{{"QUARNEL_UI_COST", "1"}};
        std::FILE* out = std::tmpfile();
        EXPECT_EQ(paint(out), PaintPath::Full);
        EXPECT_EQ(paint(out), PaintPath::Skip);
        std::rewind(out);
        char buffer[1024] = {};
        // Both arguments are evaluated before the string is built, so the buffer is already filled
        // when it is copied.
        const std::string text(buffer, std::fread(buffer, 1, sizeof buffer - 1, out));
        std::fclose(out);
        EXPECT_NE(text.find(" eq=2 quads=1 "), std::string::npos) << text;
        EXPECT_NE(text.find(" changed=1 skip=0\n"), std::string::npos) << text;
        EXPECT_TRUE(text.ends_with(" changed=0 skip=1\n")) << text;
        EXPECT_TRUE(cost.skipped);
    }
    {
        // One recoloured texture would normally be a splice, as the next block shows; the variable
        // alone forces the full path.
        engine::env::ScopedEnv env{{"QUARNEL_UI_DIFF", ""}};
        ASSERT_TRUE(host.run("T:SetTexture(0, 1, 0, 1)"));
        EXPECT_EQ(paint(stderr), PaintPath::Full) << "QUARNEL_UI_DIFF pins the full path";
    }
    {
        engine::env::ScopedEnv env{{"QUARNEL_UI_COST", "01"}};
        ASSERT_TRUE(host.run("T:SetTexture(0, 0, 1, 1)"));
        std::FILE* out = std::tmpfile();
        EXPECT_EQ(paint(out), PaintPath::Splice);
        // Position 0 means the paint wrote nothing, though the changed count below was still
        // measured.
        EXPECT_EQ(std::ftell(out), 0) << "cost wanted elsewhere measures without printing";
        EXPECT_EQ(cost.changed, 1u);
        std::fclose(out);
    }
}

}  // namespace
}  // namespace quarnel_app::ui_script::extract
