// An edit box's text region and glyph advances: the region made on demand with the box's
// justification, the masked text it shows, the key that decides when to measure again, the host's
// request and answer, and the focused box's caret and selection geometry.
#include <gtest/gtest.h>
#include <lua.hpp>

#include <optional>
#include <string>
#include <vector>

#include "editbox_input_fixture.hpp"
#include "quarnel_ui/justify.hpp"
#include "quarnel_ui/script/editbox/input.hpp"
#include "quarnel_ui/script/editbox/seam.hpp"
#include "quarnel_ui/script/editbox/text_region.hpp"

namespace quarnel_ui::script {
namespace {

using testing::EditBoxHost;
using widget::FrameHandle;
using widget::kinds::EditBoxState;

// Each helper fetches the model afresh and returns a copy, so a test can change the box between
// calls without holding a reference to old region data.
struct RegionHost : EditBoxHost {
    FrameHandle b = make_box("B");

    std::optional<widget::RegionHandle> region() {
        auto m = model();
        return box(m, b).regions[0];
    }
    // Whether the text region is in use (the arena makes the font string with the box; its data
    // comes when something needs it).
    bool region_in_use() {
        const std::optional<widget::RegionHandle> text = region();
        return text && model()->region_data.contains(*text);
    }
    // Throws when the box has no text region, so tests first give the box text, which brings the
    // region and its data into use.
    types::RegionData data() {
        const widget::RegionHandle text = region().value();
        return model()->region_data.at(text);
    }
    // Not a pure query: it ensures the text region first, and only then takes the model. The
    // result is a measuring request when the stored advances no longer fit the box, and nullopt
    // while they do.
    std::optional<types::EditBoxAdvanceRequest> stale() {
        const widget::RegionHandle text = editbox::ensure_text_region(L(), b).value();
        auto m = model();
        return editbox::seam::stale_advances(*m, b, text);
    }
};

// Runs once per line mode, with the mode set before the first text, because the vertical
// justification is chosen when the region comes into use: Top for multi-line, Middle otherwise.
TEST(EditBoxTextRegion, TheFirstTextMakesTheRegionWithTheBoxJustification) {
    for (const bool multi_line : {false, true}) {
        RegionHost h;
        h.edit(h.b, [&](EditBoxState& s) { s.multi_line = multi_line; });
        EXPECT_FALSE(h.region_in_use());
        // An engaged but empty list is put in place so that the nullopt found afterwards can only
        // come from set_text.
        h.model()->touched_ids = std::vector<ids::ScriptId>{};
        const uint64_t epoch = h.model()->layout_epoch;

        editbox::set_text(h.L(), h.b, "hi");
        ASSERT_TRUE(h.region_in_use());
        EXPECT_EQ(h.data().text, std::optional<std::string>("hi"));
        EXPECT_EQ(h.data().justify, (justify::Justify{justify::Horizontal::Left, multi_line
                                                                                      ? justify::Vertical::Top
                                                                                      : justify::Vertical::Middle}));
        // The next layout pass is a full one.
        EXPECT_EQ(h.model()->touched_ids, std::nullopt);
        EXPECT_GT(h.model()->layout_epoch, epoch);
    }
}

TEST(EditBoxTextRegion, SwitchingToMultiLineRejustifiesOnlyAnExistingRegion) {
    RegionHost h;
    // refresh_text_region takes the stack index of the box's wrapper. The single pop relies on the
    // call leaving the stack as it found it.
    auto refresh = [&] {
        lua_getglobal(h.L(), "B");
        EXPECT_TRUE(editbox::refresh_text_region(h.L(), lua_gettop(h.L())));
        lua_pop(h.L(), 1);
    };
    // With no region in use yet, the refresh succeeds and must not bring one into use.
    h.edit(h.b, [](EditBoxState& s) { s.multi_line = true; });
    refresh();
    EXPECT_FALSE(h.region_in_use());

    // Back to single line first, so that the region starts out with Middle. Made while multi-line,
    // it would already be Top and the last check would prove nothing.
    h.edit(h.b, [](EditBoxState& s) { s.multi_line = false; });
    editbox::set_text(h.L(), h.b, "x");
    h.edit(h.b, [](EditBoxState& s) { s.multi_line = true; });
    refresh();
    EXPECT_EQ(h.data().justify.vertical, justify::Vertical::Top);
}

TEST(EditBoxTextRegion, ADeclaredFontStringBecomesTheTextRegion) {
    RegionHost h;
    ASSERT_EQ(h.all("BText = B:CreateFontString('BText', 'ARTWORK')"), "");
    lua_getglobal(h.L(), "B");
    lua_getglobal(h.L(), "BText");
    // The box sits at top - 1 and the font string at top. Resetting to top - 2 drops both, so the
    // same indices hold again when the next pair is pushed.
    const int top = lua_gettop(h.L());
    EXPECT_TRUE(editbox::adopt_text_region(h.L(), top - 1, top));
    lua_settop(h.L(), top - 2);

    editbox::set_text(h.L(), h.b, "typed");
    EXPECT_EQ(h.first("return BText:GetText()"), "typed");
    EXPECT_EQ(h.data().justify, (justify::Justify{justify::Horizontal::Left, justify::Vertical::Middle}));
    // The box's own wrapper of its text region is that font string.
    lua_getglobal(h.L(), "B");
    // On success the wrapper lies on top of the stack. BText is pushed above it, and the raw
    // comparison of -1 and -2 then tests for the same table, not merely an equal one.
    ASSERT_TRUE(editbox::push_text_region_wrapper(h.L(), lua_gettop(h.L())));
    lua_getglobal(h.L(), "BText");
    EXPECT_TRUE(lua_rawequal(h.L(), -1, -2));
    lua_settop(h.L(), top - 2);

    // A table that is no frame is refused with the object model's error.
    ASSERT_EQ(h.all("NotAFrame = {}"), "");
    lua_getglobal(h.L(), "NotAFrame");
    lua_getglobal(h.L(), "BText");
    // The reset after this also removes anything the refused call left on the stack.
    EXPECT_FALSE(editbox::adopt_text_region(h.L(), top - 1, top));
    lua_settop(h.L(), top - 2);
}

TEST(EditBoxTextRegion, APasswordBoxShowsAndMeasuresOneStarPerCharacter) {
    RegionHost h;
    h.edit(h.b, [](EditBoxState& s) { s.password = true; });
    // The accented letter takes two bytes in UTF-8, so the text has four bytes but three
    // characters, and three stars are expected.
    editbox::set_text(h.L(), h.b, "aé!");
    EXPECT_EQ(h.data().text, std::optional<std::string>("***"));
    const auto request = h.stale();
    ASSERT_TRUE(request);
    EXPECT_EQ(request->text, "***");
    EXPECT_EQ(request->script_id, h.model()->frame_id(h.b));
    // The key can be recomputed from the request itself, which lets a later answer be matched to
    // what was asked.
    EXPECT_EQ(request->key, editbox::seam::advances_key(*request));
}

TEST(EditBoxTextRegion, TheKeyFollowsScaleAndWidthButNotTheCaret) {
    RegionHost h;
    h.edit(h.b, [](EditBoxState& s) { s.multi_line = true; });
    editbox::set_text(h.L(), h.b, "hello");
    // The rectangle's order is bottom, left, top, right, so the width is 100 - 0 = 100, which
    // becomes the wrap width of this multi-line box.
    h.model()->frame_rects[h.b] = layout::Rect{0, 0, 20, 100};
    // Stores an answer under the request's own key, which is what makes the next stale() return
    // nullopt.
    auto store = [&](const types::EditBoxAdvanceRequest& request) {
        h.edit(h.b, [&](EditBoxState& s) {
            editbox::seam::store_advances(s, request.key, h.measurer->editbox_advances(request).advances, {}, 14);
        });
    };
    const auto first = h.stale();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->wrap_width, std::optional<float>(100));
    store(*first);
    EXPECT_EQ(h.stale(), std::nullopt);

    h.edit(h.b, [](EditBoxState& s) { s.caret = 2; });
    EXPECT_EQ(h.stale(), std::nullopt);

    h.model()->arena.frame_mut(h.b)->effective_scale = 2;
    const auto scaled = h.stale();
    ASSERT_TRUE(scaled);
    EXPECT_NE(scaled->key, first->key);
    // Storing the answer for the new scale makes the box current again, so the request after the
    // next step can only be due to the width.
    store(*scaled);

    h.model()->frame_rects[h.b] = layout::Rect{0, 0, 20, 120};
    const auto wider = h.stale();
    ASSERT_TRUE(wider);
    EXPECT_EQ(wider->wrap_width, std::optional<float>(120));
}

TEST(EditBoxTextRegion, AMeasurerThatAnswersNothingKeepsTheOldAdvances) {
    RegionHost h;
    h.use_measurer();
    ASSERT_TRUE(h.host.focus_editbox("B"));
    editbox::set_text(h.L(), h.b, "ab");
    EXPECT_TRUE(editbox::seam::advances_current(h.L(), h.b));
    // Three bytes need four boundaries, but the stored advances for "ab" hold three: 0, 7 and 14.
    editbox::set_text(h.L(), h.b, "abc");
    h.measurer->answers = false;
    EXPECT_FALSE(editbox::seam::advances_current(h.L(), h.b));
    {
        auto m = h.model();
        EXPECT_EQ(h.box(m, h.b).advances, (std::vector<float>{0, 7, 14}));
    }
    // The counts disagree with the text: no draw data until a measurement arrives.
    EXPECT_EQ(h.host.focused_editbox_text_ui(), std::nullopt);

    // The host's own route: it takes the request, then answers with the same id and key. The caret
    // stands after the third byte, so its x is 3 * 7 = 21.
    const auto request = h.host.editbox_advances_request();
    ASSERT_TRUE(request);
    h.host.set_editbox_advances(request->script_id, request->key, {0, 7, 14, 21}, {}, 14);
    ASSERT_TRUE(h.host.focused_editbox_text_ui());
    EXPECT_EQ(h.host.focused_editbox_text_ui()->caret_x, 21.0f);
}

TEST(EditBoxTextRegion, AdvancesForAnotherKindOfFrameAreDropped) {
    RegionHost h;
    ASSERT_EQ(h.all("CreateFrame('Button', 'Knob')"), "");
    const FrameHandle knob_frame = h.handle("Knob");
    const ids::ScriptId knob = h.model()->frame_id(knob_frame);
    // One id belongs to a button and the other to no frame. Neither answer may change the button's
    // state or end up in box B.
    h.host.set_editbox_advances(knob, 1, {0, 7}, {0}, 14);
    h.host.set_editbox_advances(9999, 1, {0, 7}, {0}, 14);
    auto m = h.model();
    EXPECT_TRUE(std::holds_alternative<widget::kinds::ButtonState>(m->arena.frame(knob_frame)->state));
    EXPECT_TRUE(h.box(m, h.b).advances.empty());
}

// Empty text has only the boundary at 0, so the caret can be placed without advances; the measurer
// is never called and the host gets no request.
TEST(EditBoxTextRegion, AnEmptyFocusedBoxDrawsItsCaretWithoutMeasuring) {
    RegionHost h;
    h.use_measurer();
    ASSERT_TRUE(h.host.focus_editbox("B"));
    const auto ui = h.host.focused_editbox_text_ui();
    ASSERT_TRUE(ui);
    EXPECT_EQ(ui->caret_x, 0.0f);
    EXPECT_TRUE(ui->selection_spans.empty());
    EXPECT_EQ(h.measurer->advance_calls, 0);
    EXPECT_EQ(h.host.editbox_advances_request(), std::nullopt);
}

TEST(EditBoxTextRegion, SelectionSpansRunPerRowAndScrollOnOneLine) {
    struct Case {
        bool multi_line;
        std::string text;
        size_t from, to, caret;
        float width;  // of the laid-out box
        // A span is row, left x, right x. With 7 units per byte and rows starting at 0, 4 and 8,
        // offsets 1 to 9 give 7 to 28, 0 to 28 and 0 to 7.
        std::vector<editbox::SelectionSpan> spans;
        size_t caret_row;
        float caret_x;
        size_t scroll;
    };
    // In the single-line case four whole glyphs of 7 fit into 30. A caret at 10 therefore puts the
    // start at 6 and the caret at (10 - 6) * 7 = 28, and the selection from 2 is cut to begin at
    // the visible edge.
    const std::vector<Case> cases{
        // Three rows from offset 1 to 9: each span measured from its own row start.
        // A row runs to the next row's start, its line break included.
        {true, "abc\ndef\nghi", 1, 9, 9, 100, {{0, 7, 28}, {1, 0, 28}, {2, 0, 7}}, 2, 7, 0},
        // One line 30 units wide (28 visible): the caret at the end scrolls the start to byte 6.
        {false, "abcdefghij", 2, 10, 10, 30, {{0, 0, 28}}, 0, 28, 6},
    };
    for (const Case& c : cases) {
        RegionHost h;
        h.use_measurer();
        h.edit(h.b, [&](EditBoxState& s) { s.multi_line = c.multi_line; });
        ASSERT_TRUE(h.host.focus_editbox("B"));
        editbox::set_text(h.L(), h.b, c.text);
        // Set after the text, because set_text places the caret itself.
        h.edit(h.b, [&](EditBoxState& s) {
            s.selection_start = c.from;
            s.selection_end = c.to;
            s.caret = c.caret;
        });
        // The width must be in place before measuring, since a multi-line box's wrap width is part
        // of the key and a later change would make the advances stale.
        h.model()->frame_rects[h.b] = layout::Rect{0, 0, 20, c.width};
        ASSERT_TRUE(editbox::seam::advances_current(h.L(), h.b));
        const auto ui = h.host.focused_editbox_text_ui();
        ASSERT_TRUE(ui) << c.text;
        EXPECT_EQ(ui->selection_spans, c.spans) << c.text;
        EXPECT_EQ(ui->caret_row, c.caret_row) << c.text;
        EXPECT_EQ(ui->caret_x, c.caret_x) << c.text;
        EXPECT_EQ(ui->scroll_start, c.scroll) << c.text;
        EXPECT_EQ(ui->row_height, 14.0f);
    }
}

}  // namespace
}  // namespace quarnel_ui::script
