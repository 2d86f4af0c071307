// Seating an edit box's text region inside its insets, seating it again after a resize, and the
// height a multi-line box takes from its measured text.
#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "editbox_input_fixture.hpp"
#include "quarnel_ui/layout.hpp"
#include "quarnel_ui/script/editbox/input.hpp"
#include "quarnel_ui/script/editbox/relayout.hpp"
#include "quarnel_ui/script/editbox/text_region.hpp"

namespace quarnel_ui::script {
namespace {

namespace relayout = editbox::relayout;
using testing::EditBoxHost;
using widget::FrameHandle;
using widget::kinds::EditBoxState;
using widget::kinds::editbox::kPendingCaretMoved;
using widget::kinds::editbox::kPendingTextChanged;

// The tests compare against this whole value, so a seat that sets only one of the two bits, or
// some further bit, fails.
constexpr uint8_t kBothPending = kPendingTextChanged | kPendingCaretMoved;

// Writes the rectangle and scale of box "B" straight into the model, so that a test can call the
// seating functions one at a time without running a layout pass.
struct SeatHost : EditBoxHost {
    FrameHandle b = make_box("B");

    void lay_out(float width, float height, float scale = 1.0f) {
        auto m = model();
        // The order is bottom, left, top, right. With bottom and left at 0, lay_out(200, 30) gives
        // top 30 and right 200, so right doubles as the box's width in these tests.
        m->frame_rects[b] = layout::Rect{0, 0, height, width};
        m->arena.frame_mut(b)->effective_scale = scale;
    }
    // Slot 0 is read through value(), so a test calls this only after a step that has seated the
    // box.
    widget::RegionHandle region() {
        auto m = model();
        return box(m, b).regions[0].value();
    }
    // Returns a copy, which lets a test keep one as a snapshot and compare it with the data after
    // a later step.
    types::RegionData data() {
        const widget::RegionHandle text = region();
        return model()->region_data.at(text);
    }
    uint8_t take_pending() {
        auto m = model();
        // Reading also clears the bits, so each check sees only what was marked since the last
        // take.
        return std::exchange(box(m, b).pending, uint8_t{0});
    }
};

// A single-line box pins its region by two corners and stores no size; a multi-line box pins only
// the top left and stores a width with height 0. That width is the box's width divided by its
// scale, less the left and right insets: 200 / 1 - 10 = 190, and 200 / 2 - 10 = 90. Offsets grow
// upwards and to the right, so insets 5, 6, 3, 2 become (5, -3) and (-6, 2).
TEST(EditBoxSeat, TheRegionSitsInsideTheInsets) {
    struct Case {
        bool multi_line;
        std::array<float, 4> insets;  // left, right, top, bottom
        float scale;
        std::vector<layout::Anchor> anchors;
        std::optional<std::array<float, 2>> size;
    };
    using layout::point::BottomRight;
    using layout::point::TopLeft;
    const std::vector<Case> cases{
        {false, {5, 6, 3, 2}, 1, {{1, 5, -3, TopLeft, TopLeft}, {1, -6, 2, BottomRight, BottomRight}}, std::nullopt},
        {true, {5, 5, 0, 0}, 1, {{1, 5, -0.0f, TopLeft, TopLeft}}, std::array<float, 2>{190, 0}},
        {true, {5, 5, 0, 0}, 2, {{1, 5, -0.0f, TopLeft, TopLeft}}, std::array<float, 2>{90, 0}},
    };
    for (const Case& c : cases) {
        SeatHost h;
        // The mode has to be set before set_text_insets, because that call seats the region and
        // chooses between the two shapes.
        h.edit(h.b, [&](EditBoxState& s) { s.multi_line = c.multi_line; });
        h.lay_out(200, 30, c.scale);
        const auto [l, r, t, bottom] = c.insets;
        editbox::set_text_insets(h.L(), h.b, l, r, t, bottom);
        EXPECT_EQ(h.data().anchors, c.anchors) << c.multi_line << " " << c.scale;
        EXPECT_EQ(h.data().size, c.size) << c.multi_line << " " << c.scale;
    }
}

TEST(EditBoxSeat, SeatingAgainWritesNothingButMarksALaidOutBox) {
    SeatHost h;
    h.lay_out(200, 30);
    editbox::set_text_insets(h.L(), h.b, 5, 6, 3, 2);
    const uint64_t epoch = h.model()->layout_epoch;
    // An engaged but empty list is put in place so that an id touched by the second seat would
    // show up in it.
    h.model()->touched_ids = std::vector<ids::ScriptId>{};
    // Drops the bits left by the first seat; otherwise the check below could pass on those alone.
    h.take_pending();

    relayout::seat_text_region(*h.model(), h.b);
    EXPECT_EQ(h.model()->layout_epoch, epoch);
    EXPECT_EQ(h.model()->touched_ids, std::optional(std::vector<ids::ScriptId>{}));
    EXPECT_EQ(h.take_pending(), kBothPending);

    // Not laid out yet: nothing is marked.
    h.model()->frame_rects.erase(h.b);
    relayout::seat_text_region(*h.model(), h.b);
    EXPECT_EQ(h.take_pending(), 0);
}

TEST(EditBoxSeat, OnlyARealResizeSeatsAgain) {
    SeatHost h;
    h.edit(h.b, [](EditBoxState& s) { s.multi_line = true; });
    // The box is this tiny so that the first step below is a real change of the float. Near 0.001
    // neighbouring floats lie about 1e-10 apart, so adding 1e-8 registers, while at a width of 200
    // it would be rounded away.
    const float width = 0.001f;
    h.lay_out(width, 0.001f);
    // First sight of a box with a size seats it (and creates its region).
    EXPECT_TRUE(relayout::reseat_resized(*h.model()));
    EXPECT_EQ(h.take_pending(), kBothPending);

    struct Step {
        float grow;
        bool seated;
    };
    // Both steps run on the same box, so the width goes from 0.001 to about 0.00100001 and then to
    // about 0.00200001. Only the second growth is large enough to count as a resize.
    for (const Step step : {Step{1e-8f, false}, Step{0.001f, true}}) {
        const float now = h.model()->frame_rects.at(h.b).right + step.grow;
        h.model()->frame_rects.at(h.b).right = now;
        const bool epoch_moved = relayout::reseat_resized(*h.model());
        EXPECT_EQ(h.take_pending(), step.seated ? kBothPending : 0) << step.grow;
        if (step.seated) {
            // No insets are set and the scale is 1, so the text is as wide as the box.
            EXPECT_EQ(h.data().size, (std::array<float, 2>{now, 0}));
        } else {
            EXPECT_FALSE(epoch_moved);
        }
    }
}

TEST(EditBoxSeat, ResizingASingleLineBoxOnlyMarksIt) {
    SeatHost h;
    h.lay_out(200, 30);
    editbox::set_text_insets(h.L(), h.b, 1, 1, 1, 1);
    (void)relayout::reseat_resized(*h.model());
    // The snapshot follows the first reseat_resized, which already seats the box for having a size
    // at all. What changes from here on is due to the resize alone.
    const types::RegionData seated = h.data();
    const uint64_t epoch = h.model()->layout_epoch;
    h.take_pending();

    h.lay_out(260, 40);
    // False although the box gets marked: the two corner anchors follow the new size by
    // themselves, so there is no region data to write and the layout epoch stays.
    EXPECT_FALSE(relayout::reseat_resized(*h.model()));
    EXPECT_EQ(h.model()->layout_epoch, epoch);
    EXPECT_EQ(h.data().anchors, seated.anchors);
    EXPECT_EQ(h.data().size, std::nullopt);
    EXPECT_EQ(h.take_pending(), kBothPending);
}

TEST(EditBoxSeat, AMultiLineBoxIsAsTallAsItsText) {
    SeatHost h;
    h.use_measurer();
    h.edit(h.b, [](EditBoxState& s) {
        s.multi_line = true;
        // Only the last two insets, top and bottom, add to the height: 14 + 4 + 4 = 22 here, and
        // 42 + 8 = 50 further down.
        s.text_insets = {0, 0, 4, 4};
    });
    // Empty: one line of its font ("0" measures 14 high).
    EXPECT_TRUE(relayout::relayout(h.L(), h.b));
    EXPECT_EQ(h.model()->layout_inputs.at(h.b).height, 22.0f);

    // Measured at 42 units: 42 plus the insets.
    {
        auto m = h.model();
        types::RegionData& data = m->region_data.at(h.box(m, h.b).regions[0].value());
        data.text = "three\nrows\nhere";
        // The text must be assigned first, since the measurement's key is computed from it.
        data.measured = types::TextMeasurement{data.measure_key_of(*data.text, 1.0f), 35, 42, 35};
    }
    EXPECT_TRUE(relayout::relayout(h.L(), h.b));
    EXPECT_EQ(h.model()->layout_inputs.at(h.b).height, 50.0f);

    // A measurement still to come: not done, nothing written.
    {
        auto m = h.model();
        m->region_data.at(h.box(m, h.b).regions[0].value()).measured.reset();
    }
    // With the measurer gone as well, nothing can fill in the missing measurement, and the 50 from
    // the previous step has to stand.
    h.host.set_text_measurer(nullptr);
    EXPECT_FALSE(relayout::relayout(h.L(), h.b));
    EXPECT_EQ(h.model()->layout_inputs.at(h.b).height, 50.0f);
}

TEST(EditBoxSeat, WithoutAMeasurerAnEmptyBoxKeepsItsHeightAndTriesAgain) {
    SeatHost h;
    h.edit(h.b, [](EditBoxState& s) { s.multi_line = true; });
    // 9 differs from the 14 of one measured line, so a height written by relayout would be
    // noticed.
    h.model()->layout_inputs[h.b].height = 9;
    EXPECT_FALSE(relayout::relayout(h.L(), h.b));
    EXPECT_EQ(h.model()->layout_inputs.at(h.b).height, 9.0f);

    // A single-line box never needs it.
    h.edit(h.b, [](EditBoxState& s) { s.multi_line = false; });
    EXPECT_TRUE(relayout::relayout(h.L(), h.b));
}

TEST(EditBoxSeat, TheLayoutPassPlacesTheSeatedRegion) {
    struct Case {
        bool multi_line;
        layout::Rect text;  // bottom, left, top, right
        std::optional<std::array<float, 2>> size;
    };
    // Left is 10 + 5 = 15, right 210 - 6 = 204, top 730 - 3 = 727 and bottom 700 + 2 = 702. The
    // multi-line region has the stored width 200 - 5 - 6 = 189 but height 0, so its bottom comes
    // from the one measured line of 14.
    const std::vector<Case> cases{
        // Box at (10, 700)-(210, 730): the region inside insets 5, 6, 3, 2.
        {false, {702, 15, 727, 204}, std::nullopt},
        {true, {727 - 14, 15, 727, 15 + 189}, std::array<float, 2>{189, 0}},
    };
    for (const Case& c : cases) {
        SeatHost h;
        h.use_measurer();
        h.host.set_screen_size(1024, 768);
        h.edit(h.b, [&](EditBoxState& s) { s.multi_line = c.multi_line; });
        ASSERT_EQ(h.all("B:SetWidth(200) B:SetHeight(30) B:SetPoint('TOPLEFT', nil, 'BOTTOMLEFT', 10, 730)"), "");
        editbox::set_text_insets(h.L(), h.b, 5, 6, 3, 2);
        editbox::set_text(h.L(), h.b, "x");
        h.host.resolve();
        EXPECT_EQ(h.data().size, c.size) << c.multi_line;
        auto m = h.model();
        EXPECT_EQ(m->region_rects.at(h.box(m, h.b).regions[0].value()), c.text) << c.multi_line;
    }
}

TEST(EditBoxSeat, AResizedBoxCostsTheMeasuringPassNoExtraLayoutPass) {
    // Seating the resized box again is the bring-up-to-date step's work, after the size handlers.
    for (const bool multi_line : {false, true}) {
        SeatHost h;
        h.host.set_screen_size(1024, 768);
        h.edit(h.b, [&](EditBoxState& s) { s.multi_line = multi_line; });
        ASSERT_EQ(h.all("B:SetWidth(200) B:SetHeight(30) B:SetPoint('TOPLEFT', nil, 'BOTTOMLEFT', 10, 730)"), "");
        editbox::set_text_insets(h.L(), h.b, 5, 6, 3, 2);
        h.host.resolve();
        ASSERT_EQ(h.all("B:SetWidth(300)"), "");
        // Read after SetWidth and just before the pass, so the difference counts that pass alone.
        // A reseat that asked for another layout would make it 2.
        const uint64_t walks = h.host.layout_gate_walks();
        h.host.resolve_and_measure();
        EXPECT_EQ(h.host.layout_gate_walks() - walks, 1u) << multi_line;
    }
}

}  // namespace
}  // namespace quarnel_ui::script
