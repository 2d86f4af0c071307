// Pointer selection in edit boxes and the clipboard text: where a press puts the caret (over a
// fixed advance of 10 units per byte), how a drag extends the selection, word moves, and the
// masked copy and cut. The box's text region is laid out by hand with its left edge at 100 and
// its top at 50.
#include <gtest/gtest.h>
#include <lua.hpp>

#include <cmath>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <variant>
#include <vector>

#include "quarnel_ui/layout.hpp"
#include "quarnel_ui/script.hpp"
#include "quarnel_ui/script/editbox/flush.hpp"
#include "quarnel_ui/script/editbox/input.hpp"
#include "quarnel_ui/script/editbox/seam.hpp"
#include "quarnel_ui/script/editbox/text_region.hpp"
#include "quarnel_ui/script/editbox_api/interact.hpp"
#include "quarnel_ui/script/measure.hpp"
#include "quarnel_ui/script/model.hpp"
#include "quarnel_ui/script/object.hpp"
#include "quarnel_ui/widget.hpp"
#include "quarnel_ui/widget/kinds/editbox.hpp"
#include "object_fixture.hpp"

namespace quarnel_ui::script {
namespace {

using testing::ObjectHost;
using widget::FrameHandle;
using widget::kinds::EditBoxState;
namespace interact = editbox::interact;

constexpr float kAdvance = 10.0f;
constexpr float kLine = 12.0f;
constexpr float kLeft = 100.0f;
constexpr float kTop = 50.0f;

// 10 units per byte of the displayed text; with `row_bytes`, a new row every that many bytes.
class PointerFixedAdvance final : public measure::TextMeasure {
public:
    size_t row_bytes = 0;
    measure::TextSize measure(const types::MeasureRequest& request) override {
        const float width = kAdvance * float(request.text.size());
        return {width, kLine, width};
    }
    measure::EditBoxAdvances editbox_advances(const types::EditBoxAdvanceRequest& request) override {
        measure::EditBoxAdvances out;
        size_t column = 0;
        for (size_t i = 0; i <= request.text.size(); ++i) {
            if (row_bytes != 0 && i > 0 && i % row_bytes == 0 && i < request.text.size()) {
                out.row_starts.push_back(i);
                column = 0;
            }
            out.advances.push_back(kAdvance * float(column++));
        }
        if (out.row_starts.empty() || out.row_starts.front() != 0) out.row_starts.insert(out.row_starts.begin(), 0);
        out.line_height = kLine;
        return out;
    }
};

constexpr const char* kPointerSetup = R"lua(
log = {}
local function note(box, name)
  box:SetScript(name, function()
    local text = box:GetName() .. " " .. name
    if arg1 then text = text .. " " .. tostring(arg1) .. "," .. tostring(arg2) .. "," .. tostring(arg3) .. "," .. tostring(arg4) end
    table.insert(log, text)
  end)
end
for _, n in ipairs({"Box", "Other"}) do
  local box = CreateFrame("EditBox", n)
  for _, h in ipairs({"OnEditFocusGained", "OnEditFocusLost", "OnCursorChanged", "OnTextChanged"}) do note(box, h) end
end
Plain = CreateFrame("Frame", "Plain")
)lua";

struct PointerHost : ObjectHost {
    std::shared_ptr<PointerFixedAdvance> measurer = std::make_shared<PointerFixedAdvance>();
    FrameHandle box{};
    FrameHandle other{};

    PointerHost() {
        EXPECT_TRUE(run(kPointerSetup).has_value()) << all(kPointerSetup);
        host.set_text_measurer(measurer);
        box = handle("Box");
        other = handle("Other");
    }

    FrameHandle handle(const char* name) {
        auto m = model();
        return m->arena.lookup(name).value_or(FrameHandle{});
    }
    ids::ScriptId id_of(FrameHandle frame) { return model()->frame_id(frame); }

    // Sets the text, measures the advances and lays the text region out at (kLeft, kTop).
    void lay_out(FrameHandle frame, const std::string& text, float top = kTop) {
        editbox::set_text(L(), frame, text);
        const auto region = editbox::ensure_text_region(L(), frame);
        ASSERT_TRUE(region.has_value());
        ASSERT_TRUE(editbox::seam::advances_current(L(), frame));
        auto m = model();
        m->region_rects[*region] = layout::Rect{top - 20, kLeft, top, kLeft + 200};
    }

    EditBoxState state(FrameHandle frame) {
        auto m = model();
        return std::get<EditBoxState>(m->arena.frame(frame)->state);
    }
    template <class Edit>
    void edit(FrameHandle frame, Edit&& change) {
        auto m = model();
        change(std::get<EditBoxState>(m->arena.frame_mut(frame)->state));
    }

    // Delivers the box's pending events and answers the log since the last call.
    std::vector<std::string> flush_log(FrameHandle frame) {
        editbox::flush::flush(L(), frame);
        return take_log();
    }
    std::vector<std::string> take_log() {
        auto lines = run("local out = log log = {} return unpack(out)");
        return lines.value_or(std::vector<std::string>{"(log failed)"});
    }
    std::optional<FrameHandle> focus() { return model()->focus; }
};

TEST(EditBoxPointer, APressPutsTheCaretAtTheNearestBoundary) {
    struct Case {
        const char* name;
        float x;
        size_t caret;
    };
    const Case cases[] = {
        {"left of the text", kLeft - 30, 0},     {"right of the end", kLeft + 1000, 11},
        {"halfway: the earlier", kLeft + 15, 1}, {"just past halfway", kLeft + 15.5f, 2},
        {"on a boundary", kLeft + 40, 4},        {"just before halfway", kLeft + 44.5f, 4},
        {"not a number", std::nanf(""), 11},
    };
    for (const Case& c : cases) {
        PointerHost h;
        h.lay_out(h.box, "hello world");
        interact::click(h.L(), h.id_of(h.box), c.x, kTop - 5);
        const EditBoxState s = h.state(h.box);
        EXPECT_EQ(s.caret, c.caret) << c.name;
        EXPECT_EQ(s.selection_start, c.caret) << c.name;
        EXPECT_EQ(s.selection_end, c.caret) << c.name;
        EXPECT_TRUE(s.mouse_selecting) << c.name;
        EXPECT_EQ(h.focus(), std::optional<FrameHandle>(h.box)) << c.name;
    }
}

TEST(EditBoxPointer, TheOriginIsTheTextRegionsAndFollowsTheScroll) {
    // Scrolled so that the text starts 40 units left of the edge: 10 units in is text x 50.
    {
        PointerHost h;
        h.lay_out(h.box, "hello world");
        h.edit(h.box, [](EditBoxState& s) { s.scroll = 4; });
        interact::click(h.L(), h.id_of(h.box), kLeft + 10, kTop - 5);
        EXPECT_EQ(h.state(h.box).caret, 5u);
    }
    // Only the frame laid out, its text region not: the end of the text.
    {
        PointerHost h;
        h.lay_out(h.box, "hello world");
        {
            auto m = h.model();
            m->region_rects.clear();
            m->frame_rects[h.box] = layout::Rect{0, 60, 40, 300};
        }
        EXPECT_EQ(interact::index_at_screen_pos(h.L(), h.box, 60 + 30, 20), 11u);
    }
    // Never laid out: the end of the text.
    {
        PointerHost h;
        h.lay_out(h.box, "hello");
        h.model()->region_rects.clear();
        interact::click(h.L(), h.id_of(h.box), kLeft, kTop);
        EXPECT_EQ(h.state(h.box).caret, 5u);
    }
    // Laid out but never measured (a single-line box that never had the focus): the end.
    {
        PointerHost h;
        h.lay_out(h.box, "hello");
        h.edit(h.box, [](EditBoxState& s) { s.advances.clear(); });
        h.measurer.reset();
        h.host.set_text_measurer(nullptr);
        interact::click(h.L(), h.id_of(h.box), kLeft + 10, kTop - 5);
        EXPECT_EQ(h.state(h.box).caret, 5u);
    }
}

TEST(EditBoxPointer, RowsPasswordsAndCharacterStarts) {
    // A multi-line box: the row comes from the distance below the top.
    {
        PointerHost h;
        h.measurer->row_bytes = 6;
        h.edit(h.box, [](EditBoxState& s) { s.multi_line = true; });
        h.lay_out(h.box, "abcdefghijkl");
        EXPECT_EQ(interact::index_at_screen_pos(h.L(), h.box, kLeft + 20, kTop - 15), 8u);
        EXPECT_EQ(interact::index_at_screen_pos(h.L(), h.box, kLeft + 20, kTop - 5), 2u);
        EXPECT_EQ(interact::index_at_screen_pos(h.L(), h.box, kLeft + 20, kTop - 500), 8u);
        EXPECT_EQ(interact::index_at_screen_pos(h.L(), h.box, kLeft + 20, kTop + 30), 2u);
    }
    // A password box measures its mask: the n-th star is the n-th character of the text.
    {
        PointerHost h;
        h.edit(h.box, [](EditBoxState& s) { s.password = true; });
        h.lay_out(h.box, "a\xc3\xa9" "b");
        EXPECT_EQ(interact::index_at_screen_pos(h.L(), h.box, kLeft + 21, kTop - 5), 3u);
        EXPECT_EQ(interact::index_at_screen_pos(h.L(), h.box, kLeft + 11, kTop - 5), 1u);
    }
    // Advances that land inside a character never put the caret on a continuation byte.
    {
        PointerHost h;
        h.lay_out(h.box, "\xc3\xa9\xc3\xa9");
        EXPECT_EQ(interact::index_at_screen_pos(h.L(), h.box, kLeft + 9, kTop - 5), 0u);
        interact::click(h.L(), h.id_of(h.box), kLeft + 11, kTop - 5);
        EXPECT_EQ(h.state(h.box).caret, 2u);
    }
}

TEST(EditBoxPointer, PressesFocusAndReportTheCaret) {
    PointerHost h;
    h.lay_out(h.box, "hello");
    h.lay_out(h.other, "world");
    (void)h.flush_log(h.box);
    (void)h.flush_log(h.other);

    interact::click(h.L(), h.id_of(h.box), kLeft + 20, kTop - 5);
    EXPECT_EQ(h.take_log(), std::vector<std::string>{"Box OnEditFocusGained"});
    EXPECT_EQ(h.flush_log(h.box), std::vector<std::string>{"Box OnCursorChanged 20,0,4,12"});

    // Again on the focused box, at the same place: no focus event, the caret is reported all the same.
    interact::click(h.L(), h.id_of(h.box), kLeft + 20, kTop - 5);
    EXPECT_EQ(h.take_log(), std::vector<std::string>{});
    EXPECT_EQ(h.flush_log(h.box), std::vector<std::string>{"Box OnCursorChanged 20,0,4,12"});

    // Another box takes the focus over; the earlier change of the pressed box is flushed first.
    h.edit(h.other, [](EditBoxState& s) { s.pending |= widget::kinds::editbox::kPendingTextChanged; });
    interact::click(h.L(), h.id_of(h.other), kLeft + 30, kTop - 5);
    EXPECT_EQ(h.take_log(), (std::vector<std::string>{"Other OnTextChanged", "Box OnEditFocusLost",
                                                      "Other OnEditFocusGained"}));

    // A plain frame, an unknown id and a hidden box: no focus moves.
    interact::click(h.L(), h.id_of(h.handle("Plain")), kLeft, kTop);
    interact::click(h.L(), 999999, kLeft, kTop);
    EXPECT_EQ(h.focus(), std::optional<FrameHandle>(h.other));
    ASSERT_EQ(h.all("Box:Hide()"), "");
    interact::click(h.L(), h.id_of(h.box), kLeft + 10, kTop - 5);
    EXPECT_EQ(h.state(h.box).caret, 1u);  // placed all the same
    EXPECT_EQ(h.focus(), std::optional<FrameHandle>(h.other));
}

TEST(EditBoxPointer, DraggingExtendsTheSelectionFromThePressPoint) {
    PointerHost h;
    h.lay_out(h.box, "hello world");
    interact::click(h.L(), h.id_of(h.box), kLeft + 50, kTop - 5);
    (void)h.flush_log(h.box);
    (void)h.take_log();

    struct Step {
        float x;
        size_t caret, start, end;
    };
    // To the left edge, back past the press point, and far outside the box.
    const Step steps[] = {{kLeft - 40, 0, 0, 5}, {kLeft + 80, 8, 5, 8}, {kLeft + 900, 11, 5, 11}};
    for (const Step& step : steps) {
        interact::drag_update(h.L(), step.x, kTop + 300);
        const EditBoxState s = h.state(h.box);
        EXPECT_EQ(s.caret, step.caret) << step.x;
        EXPECT_EQ(s.selection_start, step.start) << step.x;
        EXPECT_EQ(s.selection_end, step.end) << step.x;
    }
    // No event during the drag; one caret report at the flush.
    EXPECT_EQ(h.take_log(), std::vector<std::string>{});
    EXPECT_EQ(h.flush_log(h.box), std::vector<std::string>{"Box OnCursorChanged 110,0,4,12"});

    // A move to where the caret stands marks nothing, but shows the caret again.
    h.edit(h.box, [](EditBoxState& s) {
        s.caret_shown = false;
        s.blink_timer = 0.25f;
    });
    interact::drag_update(h.L(), kLeft + 900, kTop);
    EXPECT_EQ(h.state(h.box).pending & widget::kinds::editbox::kPendingCaretMoved, 0);
    EXPECT_TRUE(h.state(h.box).caret_shown);
    EXPECT_EQ(h.state(h.box).blink_timer, 0.0f);

    // After the release the selection stays and moves do nothing.
    interact::drag_end(h.L());
    interact::drag_update(h.L(), kLeft, kTop);
    const EditBoxState s = h.state(h.box);
    EXPECT_FALSE(s.mouse_selecting);
    EXPECT_EQ(std::pair(s.selection_start, s.selection_end), std::pair(size_t{5}, size_t{11}));
    EXPECT_EQ(h.all("return Box:GetText()"), "hello world");
}

TEST(EditBoxPointer, WordMoves) {
    struct Case {
        size_t from;
        bool forward;
        std::vector<size_t> stops;
    };
    const Case cases[] = {
        {0, true, {3, 8, 12, 12}},
        {12, false, {9, 5, 0, 0}},
    };
    for (const Case& c : cases) {
        PointerHost h;
        h.lay_out(h.box, "foo, bar_baz");
        h.edit(h.box, [&c](EditBoxState& s) { s.caret = s.selection_start = s.selection_end = c.from; });
        for (size_t stop : c.stops) {
            interact::move_word(h.L(), h.box, c.forward, false);
            EXPECT_EQ(h.state(h.box).caret, stop) << c.forward;
        }
    }
    // Extending grows the selection from the anchor; the flush reports the caret.
    PointerHost h;
    h.lay_out(h.box, "foo, bar_baz");
    (void)h.flush_log(h.box);
    h.edit(h.box, [](EditBoxState& s) { s.caret = s.selection_start = s.selection_end = 0; });
    interact::move_word(h.L(), h.box, true, true);
    interact::move_word(h.L(), h.box, true, true);
    const EditBoxState s = h.state(h.box);
    EXPECT_EQ(std::tuple(s.caret, s.selection_start, s.selection_end), std::tuple(size_t{8}, size_t{0}, size_t{8}));
    // A move on a frame that is not an edit box does nothing.
    interact::move_word(h.L(), h.handle("Plain"), true, false);
}

TEST(EditBoxPointer, CopyAndCutTheFocusedSelection) {
    // Nothing focused, or nothing selected: none, and nothing changes.
    {
        PointerHost h;
        h.lay_out(h.box, "hello");
        EXPECT_EQ(h.host.editbox_copy(), std::nullopt);
        EXPECT_EQ(h.host.editbox_cut(), std::nullopt);
        interact::click(h.L(), h.id_of(h.box), kLeft + 20, kTop - 5);
        EXPECT_EQ(h.host.editbox_copy(), std::nullopt);
        EXPECT_EQ(h.host.editbox_cut(), std::nullopt);
        EXPECT_EQ(h.all("return Box:GetText()"), "hello");
    }
    // A plain selection: the copy leaves it, the cut removes it and reports both changes at the flush.
    {
        PointerHost h;
        h.lay_out(h.box, "hello world");
        interact::click(h.L(), h.id_of(h.box), kLeft + 30, kTop - 5);
        interact::drag_update(h.L(), kLeft + 70, kTop - 5);
        (void)h.flush_log(h.box);
        EXPECT_EQ(h.host.editbox_copy(), std::optional<std::string>("lo w"));
        EXPECT_EQ(h.all("return Box:GetText()"), "hello world");
        EXPECT_EQ(h.host.editbox_cut(), std::optional<std::string>("lo w"));
        EXPECT_EQ(h.all("return Box:GetText()"), "helorld");
        const EditBoxState s = h.state(h.box);
        EXPECT_EQ(std::tuple(s.caret, s.selection_start, s.selection_end), std::tuple(size_t{3}, size_t{3}, size_t{3}));
        // The text region shows the new text at once.
        {
            auto m = h.model();
            EXPECT_EQ(m->region_data[*s.regions[0]].text, std::optional<std::string>("helorld"));
        }
        EXPECT_EQ(h.flush_log(h.box), (std::vector<std::string>{"Box OnCursorChanged 30,0,4,12", "Box OnTextChanged"}));
    }
    // A password box hands out stars, one per character, and its cut empties it.
    {
        PointerHost h;
        h.edit(h.box, [](EditBoxState& s) { s.password = true; });
        h.lay_out(h.box, "s\xc3\xa9" "cret");
        interact::click(h.L(), h.id_of(h.box), kLeft, kTop - 5);
        interact::drag_update(h.L(), kLeft + 900, kTop - 5);
        EXPECT_EQ(h.host.editbox_copy(), std::optional<std::string>("******"));
        EXPECT_EQ(h.host.editbox_cut(), std::optional<std::string>("******"));
        EXPECT_EQ(h.all("return Box:GetText()"), "");
        auto m = h.model();
        const auto& s = std::get<EditBoxState>(m->arena.frame(h.box)->state);
        EXPECT_EQ(m->region_data[*s.regions[0]].text.value_or("?"), "");
    }
}

}  // namespace
}  // namespace quarnel_ui::script
