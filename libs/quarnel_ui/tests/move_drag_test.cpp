// The pointer steps of a drag on a bare model: how a move shifts a frame's anchors, how a sizing
// grows, clamps and shifts, when nothing changes at all, and how a drag of a frame that died ends.
#include "quarnel_ui/script/object/movable.hpp"

#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "quarnel_ui/layout.hpp"
#include "quarnel_ui/script/model.hpp"
#include "quarnel_ui/widget.hpp"

namespace quarnel_ui::script::object::movable {
namespace {

using layout::Anchor;
using layout::LayoutInput;
using model::Model;
using model::MoveDrag;
using model::SizeDrag;
using widget::FrameHandle;
using widget::FrameKind;
namespace point = layout::point;

// A model with one frame, "Panel", whose two anchors use different points and targets, so that a
// shift applied to the first anchor only, or one that rewrites the points, would show. `record`
// needs the frame alive, and `input` throws once the layout entry is erased.
struct DragModel {
    Model model;
    FrameHandle frame;

    // A frame of size 200 x 100 with two anchors, at the given effective scale.
    explicit DragModel(float scale = 1.0f) {
        frame = model.arena.create(FrameKind::Frame, "Panel", std::nullopt);
        model.arena.frame_mut(frame)->effective_scale = scale;
        model.frame_id(frame);
        model.layout_inputs[frame] = LayoutInput::sized(
            {Anchor{0, 10, -20, point::TopLeft, point::TopLeft}, Anchor{0, 30, 40, point::BottomRight, point::Center}}, 200, 100);
    }
    widget::Frame& record() { return *model.arena.frame_mut(frame); }
    const LayoutInput& input() { return model.layout_inputs.at(frame); }
    std::array<float, 2> offsets(size_t anchor) { return {input().anchors[anchor].x, input().anchors[anchor].y}; }
    // Fills in the frame and the starting pointer, so a test names just the edges it drags. With
    // the default start at (100, 100), a move to (110, 100) is a motion of +10 in x.
    void size_by(SizeDrag edges, std::array<float, 2> from = {100, 100}) {
        edges.frame = frame;
        edges.last = from;
        model.size_drag = edges;
    }
};

TEST(MoveDrag, ShiftsEveryAnchorByThePointerMotionInTheFramesOwnUnits) {
    DragModel d(0.5f);
    d.record().user_placed = true;
    d.model.move_drag = MoveDrag{d.frame, {100, 100}, false};
    const uint64_t epoch = d.model.layout_epoch;
    // The pointer moves by (4, -3). At scale 0.5 a screen unit is two of the frame's own, so the
    // shift is (8, -6): the first anchor goes from (10, -20) to (18, -26), the second from (30,
    // 40) to (38, 34).
    advance_move(d.model, 104, 97);
    EXPECT_EQ(d.offsets(0), (std::array<float, 2>{18, -26}));
    EXPECT_EQ(d.offsets(1), (std::array<float, 2>{38, 34}));
    EXPECT_EQ(d.input().anchors[1].point, point::BottomRight) << "points and targets stay";
    EXPECT_EQ(d.input().anchors[1].relative_point, point::Center);
    EXPECT_EQ(d.input().width, 200);
    EXPECT_GT(d.model.layout_epoch, epoch) << "the frame's layout is noted";
    EXPECT_TRUE(d.model.user_placed_changed) << "a user-placed frame that moved is saved";
    EXPECT_EQ(d.model.move_drag, (MoveDrag{d.frame, {104, 97}, false}));
}

TEST(MoveDrag, WithoutAnchorsOrLayoutInputNothingMovesButThePointerIsFollowed) {
    // False removes the layout entry altogether, true keeps it but without anchors. Both must
    // leave the epoch and the saved placement alone.
    for (bool entry : {false, true}) {
        DragModel d;
        d.record().user_placed = true;
        if (entry)
            d.model.layout_inputs[d.frame].anchors.clear();
        else
            d.model.layout_inputs.erase(d.frame);
        d.model.move_drag = MoveDrag{d.frame, {0, 0}, true};
        const uint64_t epoch = d.model.layout_epoch;
        advance_move(d.model, 5, 5);
        EXPECT_EQ(d.model.layout_epoch, epoch) << entry;
        EXPECT_FALSE(d.model.user_placed_changed) << entry;
        // The last position still advances, so an anchor set during the drag would not jump by the
        // motion made before it existed.
        EXPECT_EQ(d.model.move_drag, (MoveDrag{d.frame, {5, 5}, true})) << entry;
    }
}

TEST(MoveDrag, AMotionBackToTheLastPositionChangesNothingAndATinyScaleCountsAsOne) {
    DragModel d;
    d.model.move_drag = MoveDrag{d.frame, {7, 8}, false};
    const uint64_t epoch = d.model.layout_epoch;
    advance_move(d.model, 7, 8);
    EXPECT_EQ(d.model.layout_epoch, epoch);
    EXPECT_EQ(d.offsets(0), (std::array<float, 2>{10, -20}));

    d.record().effective_scale = 1e-7f;
    // Dividing by the scale would shift the frame by 20 million units. Scales this close to zero,
    // and negative ones like it, use a factor of 1 instead, so x goes from 10 to 12.
    advance_move(d.model, 9, 8);
    EXPECT_EQ(d.offsets(0), (std::array<float, 2>{12, -20}));
    EXPECT_EQ(motion_factor(-1e-7f), 1.0f);
    EXPECT_EQ(motion_factor(0.0f), 1.0f);
    EXPECT_EQ(motion_factor(4.0f), 0.25f);
}

TEST(MoveDrag, ADragOfAFrameThatDiedEndsAtTheNextMotion) {
    DragModel d;
    d.model.move_drag = MoveDrag{d.frame, {0, 0}, false};
    // Both drags are set on the same frame, since each of the two functions has to notice the dead
    // frame and clear its own drag.
    d.size_by(SizeDrag{.right = true});
    d.model.arena.destroy(d.frame);
    advance_move(d.model, 1, 1);
    advance_size(d.model, 1, 1);
    EXPECT_FALSE(d.model.move_drag);
    EXPECT_FALSE(d.model.size_drag);
}

TEST(SizeDrag, TheBottomRightExampleClampsTheWidthAndMovesTheAnchorsDown) {
    DragModel d(0.5f);
    d.record().max_resize = {250, 0};
    d.size_by(SizeDrag{.right = true, .bottom = true});
    // The motion (40, -10) at scale 0.5 is (80, -20) in the frame's units. The width would be 280
    // and is cut to 250; the maximum height of 0 means no limit, so the height grows to 120. The
    // bottom edge moves the anchors down by 20, while the right edge leaves x alone.
    advance_size(d.model, 140, 90);
    EXPECT_EQ(d.input().width, 250);
    EXPECT_EQ(d.input().height, 120);
    EXPECT_EQ(d.offsets(0), (std::array<float, 2>{10, -40}));
    EXPECT_EQ(d.offsets(1), (std::array<float, 2>{30, 20}));
    EXPECT_EQ(d.model.size_drag->last, (std::array<float, 2>{140, 90}));
}

TEST(SizeDrag, EdgesBoundsAndAnchorShiftsFollowThePointer) {
    struct Case {
        const char* what;
        SizeDrag edges;
        std::array<float, 2> to;
        std::array<float, 2> min_resize, max_resize;
        std::array<float, 2> size;     // after the motion
        std::array<float, 2> offset0;  // the first anchor's offsets after it
    };
    // The anchor shift follows the clamped size, not the raw motion. The left edge moved by 50
    // would leave a width of 150, the minimum holds it at 180, and x shifts by the 20 really lost,
    // from 10 to 30. The minimum is applied before the maximum: with 300 and 220, a width of 200
    // first rises to 300 and ends at 220. Clamping happens even when no edge is dragged.
    const std::vector<Case> cases = {
        {"right grows with +dx", {.right = true}, {110, 100}, {0, 0}, {0, 0}, {210, 100}, {10, -20}},
        // With both edges of an axis the size follows the right (top) edge, yet the anchors still
        // shift for the left (bottom) one.
        {"left and right: right sizes", {.left = true, .right = true}, {110, 100}, {0, 0}, {0, 0}, {210, 100}, {20, -20}},
        {"left shrinks and shifts x", {.left = true}, {110, 100}, {0, 0}, {0, 0}, {190, 100}, {20, -20}},
        {"left stops at the minimum", {.left = true}, {150, 100}, {180, 0}, {0, 0}, {180, 100}, {30, -20}},
        {"top grows with +dy, no shift", {.top = true}, {100, 105}, {0, 0}, {0, 0}, {200, 105}, {10, -20}},
        {"top and bottom: top sizes", {.top = true, .bottom = true}, {100, 105}, {0, 0}, {0, 0}, {200, 105}, {10, -15}},
        {"bottom grows with -dy, shifts y", {.bottom = true}, {100, 90}, {0, 0}, {0, 0}, {200, 110}, {10, -30}},
        {"bottom stops at the maximum", {.bottom = true}, {100, 80}, {0, 0}, {0, 104}, {200, 104}, {10, -24}},
        {"no edge still clamps", {}, {101, 100}, {250, 120}, {0, 0}, {250, 120}, {10, -20}},
        {"a minimum above the maximum loses", {}, {101, 100}, {300, 0}, {220, 0}, {220, 100}, {10, -20}},
        {"a zero bound bounds nothing", {.right = true}, {0, 100}, {0, 50}, {0, 0}, {100, 100}, {10, -20}},
    };
    for (const Case& c : cases) {
        // A new model per case, so that the sizes and shifts start from 200 x 100 and (10, -20)
        // again.
        DragModel d;
        d.record().min_resize = c.min_resize;
        d.record().max_resize = c.max_resize;
        d.size_by(c.edges);
        advance_size(d.model, c.to[0], c.to[1]);
        EXPECT_EQ((std::array<float, 2>{d.input().width, d.input().height}), c.size) << c.what;
        EXPECT_EQ(d.offsets(0), c.offset0) << c.what;
    }
}

TEST(SizeDrag, ChangesAreNotedOnlyWhenTheSizeOrAnAnchorMoved) {
    {  // Pinned at both bounds: the size stays and no anchor moves.
        DragModel d;
        d.record().user_placed = true;
        d.record().min_resize = {200, 100};
        d.record().max_resize = {200, 100};
        d.size_by(SizeDrag{.left = true, .bottom = true});
        const uint64_t epoch = d.model.layout_epoch;
        // Unclamped, this motion would give 180 x 120. Both bounds bring it back to 200 x 100, and
        // with no change in size there is nothing to shift, note or save.
        advance_size(d.model, 120, 80);
        EXPECT_EQ(d.model.layout_epoch, epoch);
        EXPECT_FALSE(d.model.user_placed_changed);
        EXPECT_EQ(d.offsets(0), (std::array<float, 2>{10, -20}));
        EXPECT_EQ(d.model.size_drag->last, (std::array<float, 2>{120, 80})) << "the pointer is followed all the same";
    }
    {  // A motion back to the last position, and a frame without layout input, keep `last`.
        DragModel d;
        d.size_by(SizeDrag{.right = true}, {3, 4});
        advance_size(d.model, 3, 4);
        EXPECT_EQ(d.model.size_drag->last, (std::array<float, 2>{3, 4}));
        d.model.layout_inputs.erase(d.frame);
        advance_size(d.model, 9, 9);
        // This differs from a move, which follows the pointer even when the frame has no layout
        // entry.
        EXPECT_EQ(d.model.size_drag->last, (std::array<float, 2>{3, 4}));
    }
    {  // A user-placed frame that grew is saved.
        DragModel d;
        d.record().user_placed = true;
        d.size_by(SizeDrag{.top = true});
        const uint64_t epoch = d.model.layout_epoch;
        advance_size(d.model, 100, 101);
        EXPECT_GT(d.model.layout_epoch, epoch);
        EXPECT_TRUE(d.model.user_placed_changed);
    }
}

TEST(TitleMove, StartsOnlyWhenNoMoveIsInProgressAndMarksALiveFrameUserPlaced) {
    DragModel d;
    // The drag starts from the model's stored pointer, so this must hold the current position
    // before the drag begins; otherwise the first motion would include the distance to the old
    // one.
    d.model.pointer = {12, 34};
    EXPECT_TRUE(start_title_move(d.model, d.frame));
    // The last field is true for a move begun by the title and false for one begun by
    // `start_moving`. The frame was never made movable: a title move doesn't ask for that.
    EXPECT_EQ(d.model.move_drag, (MoveDrag{d.frame, {12, 34}, true}));
    EXPECT_TRUE(d.record().user_placed);
    EXPECT_TRUE(d.model.user_placed_changed);

    const FrameHandle other = d.model.arena.create(FrameKind::Frame, std::nullopt, std::nullopt);
    // The refusal is reported as false and leaves the running drag on its first frame.
    EXPECT_FALSE(start_title_move(d.model, other));
    EXPECT_EQ(d.model.move_drag->frame, d.frame);

    // A dead frame's drag is still recorded; it ends at the next motion.
    d.model.move_drag.reset();
    d.model.user_placed_changed = false;
    d.model.arena.destroy(other);
    EXPECT_TRUE(start_title_move(d.model, other));
    EXPECT_FALSE(d.model.user_placed_changed);
    advance_move(d.model, 0, 0);
    EXPECT_FALSE(d.model.move_drag);
}

TEST(StartMoving, RefusesADeadOrUnmovableFrameAndLeavesARunningMoveAlone) {
    DragModel d;
    const FrameHandle nameless = d.model.arena.create(FrameKind::Frame, std::nullopt, std::nullopt);
    // Both frames are alive and refused only because they are not movable; the message falls back
    // to "<anonymous>" when there is no name.
    auto refused = start_moving(d.model, d.frame);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().message, "Frame Panel is not movable");
    EXPECT_EQ(start_moving(d.model, nameless).error().message, "Frame <anonymous> is not movable");

    d.record().movable = true;
    d.model.arena.frame_mut(nameless)->movable = true;
    d.model.pointer = {1, 2};
    ASSERT_TRUE(start_moving(d.model, d.frame));
    EXPECT_EQ(d.model.move_drag, (MoveDrag{d.frame, {1, 2}, false}));
    // Success here doesn't mean that the given frame is being dragged. The first drag goes on, and
    // the second frame is not marked as user-placed.
    EXPECT_TRUE(start_moving(d.model, nameless)) << "a second move is no error";
    EXPECT_EQ(d.model.move_drag->frame, d.frame);
    EXPECT_FALSE(d.model.arena.frame(nameless)->user_placed);

    d.model.arena.destroy(nameless);
    // The frame was movable while it lived, so this refusal comes from its death, with the same
    // message as for an unmovable frame. `start_title_move` treats a dead frame differently and
    // records the drag.
    EXPECT_EQ(start_moving(d.model, nameless).error().message, "Frame <anonymous> is not movable");
}

}  // namespace
}  // namespace quarnel_ui::script::object::movable
