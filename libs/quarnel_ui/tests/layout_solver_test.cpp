// The anchor layout solver: the nine points, sizes filling unanchored edges, dependency chains,
// missing targets, cycles, clamping, and an incremental round agreeing with a full one.
#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "quarnel_ui/layout.hpp"

namespace {

using quarnel_ui::layout::Anchor;
using quarnel_ui::layout::LayoutInput;
using quarnel_ui::layout::LayoutSolver;
using quarnel_ui::layout::Rect;
using quarnel_ui::layout::RectEdges;
namespace point = quarnel_ui::layout::point;

// The screen is 800 wide and 600 high with y growing upwards, so its top left corner is x 0, y 600
// and its centre is x 400, y 300.
constexpr Rect kScreen{0, 0, 600, 800};  // bottom, left, top, right

// Takes the points first and the offsets last, so that a call can leave the offsets out; Anchor
// itself stores target, x, y, own point, relative point.
Anchor anchor(uint8_t p, uint32_t target, uint8_t rel, float x = 0, float y = 0) {
    return Anchor{target, x, y, p, rel};
}

std::string show(const std::optional<Rect>& r) {
    if (!r) return "none";
    return "b" + std::to_string(r->bottom) + " l" + std::to_string(r->left) + " t" + std::to_string(r->top) + " r" +
           std::to_string(r->right);
}

// One frame (index 1) placed against the screen alone.
std::optional<Rect> solve_one(const LayoutInput& input) {
    // The order of calls matters: begin opens a round, the rectangles and inputs follow, and rect
    // has a result only after solve. It is empty when the frame could not be placed.
    LayoutSolver s;
    s.begin();
    s.set_external(0, kScreen);
    s.set_frame(1, input);
    s.solve();
    return s.rect(1);
}

TEST(LayoutSolver, EachPointMeetsItsRelativePointOnTheTarget) {
    // A 100 x 50 frame, each point anchored to the same point of the screen with an offset of
    // (10, -20); the frame must sit where that point of the screen is, moved by the offset.
    struct Case {
        uint8_t point;
        Rect expected;
    };
    // For TopLeft the screen's corner (0, 600) moves to (10, 580), so left is 10, top 580, right
    // 110 and bottom 530. For Center (400, 300) moves to (410, 280), and half the size on each
    // side gives 360 to 460 and 255 to 305.
    const Case cases[] = {
        {point::TopLeft, {530, 10, 580, 110}},     {point::Top, {530, 360, 580, 460}},
        {point::TopRight, {530, 710, 580, 810}},   {point::Left, {255, 10, 305, 110}},
        {point::Center, {255, 360, 305, 460}},     {point::Right, {255, 710, 305, 810}},
        {point::BottomLeft, {-20, 10, 30, 110}},   {point::Bottom, {-20, 360, 30, 460}},
        {point::BottomRight, {-20, 710, 30, 810}},
    };
    for (const Case& c : cases) {
        const auto got = solve_one(LayoutInput::sized({anchor(c.point, 0, c.point, 10, -20)}, 100, 50));
        EXPECT_EQ(got, c.expected) << "point " << int(c.point) << ": " << show(got);
    }
    // A point meeting a different relative point: the frame's BOTTOMRIGHT on the screen's CENTER.
    EXPECT_EQ(solve_one(LayoutInput::sized({anchor(point::BottomRight, 0, point::Center)}, 100, 50)),
              (Rect{300, 300, 350, 400}));
}

TEST(LayoutSolver, EdgeRulesAndTheirEdgeCases) {
    // The scale applies to the size as well as the offset: at 0.5 the offset 10 becomes 5 and the
    // 100 x 20 frame becomes 50 x 10, hence left 5, right 55, top 600 and bottom 590.
    LayoutInput scaled = LayoutInput::sized({anchor(point::TopLeft, 0, point::TopLeft, 10, 0)}, 100, 20);
    scaled.scale = 0.5f;
    // Both sizes are 0, so the frame needs both corners. Once the anchor with relative point 9 is
    // dropped, nothing supplies the left and top edges and the frame fails.
    LayoutInput bad_relative = LayoutInput::sized({anchor(point::TopLeft, 0, 9), anchor(point::BottomRight, 0, 8)}, 0, 0);
    struct Case {
        const char* name;
        LayoutInput input;
        std::optional<Rect> expected;
    };
    // A size of 0 means no size, so it cannot fill a missing edge. In the first row the edges come
    // out as 5 and 795, a width of 790 in place of the given 100. In the centre row the left edge
    // is 100 and the centre 400, so the right edge is 2 x 400 - 100 = 700.
    const Case cases[] = {
        {"anchored edges win over the width",
         LayoutInput::sized({anchor(point::TopLeft, 0, point::TopLeft, 5, -5),
                             anchor(point::BottomRight, 0, point::BottomRight, -5, 5)},
                            100, 0),
         Rect{5, 5, 595, 795}},
        {"no anchors at all: sizes alone never place a frame", LayoutInput::sized({}, 10, 10), std::nullopt},
        {"centre alone with no size fails", LayoutInput::sized({anchor(point::Center, 0, point::Center)}, 0, 0),
         std::nullopt},
        {"one corner without a width fails", LayoutInput::sized({anchor(point::TopLeft, 0, point::TopLeft)}, 0, 20),
         std::nullopt},
        {"the later anchor on one point is used",
         LayoutInput::sized({anchor(point::TopLeft, 0, point::TopLeft), anchor(point::TopLeft, 0, point::Center)}, 10,
                            10),
         Rect{290, 400, 300, 410}},
        {"offsets are scaled", scaled, Rect{590, 5, 600, 55}},
        {"a relative point of 9 makes the anchor unusable", bad_relative, std::nullopt},
        {"width 0 between a left edge and a centre: right = 2 x centre - left",
         LayoutInput::sized({anchor(point::TopLeft, 0, point::TopLeft, 100, 0), anchor(point::Top, 0, point::Top, 0, 0)},
                            0, 10),
         Rect{590, 100, 600, 700}},
        {"a centre and a width give both sides",
         LayoutInput::sized({anchor(point::Center, 0, point::Center, 0, 0)}, 40, 10), Rect{295, 380, 305, 420}},
        {"a right edge alone with a width", LayoutInput::sized({anchor(point::BottomRight, 0, point::TopRight)}, 30, 10),
         Rect{600, 770, 610, 800}},
    };
    for (const Case& c : cases) {
        const auto got = solve_one(c.input);
        EXPECT_EQ(got, c.expected) << c.name << ": " << show(got);
    }
}

// The whole rectangle is shifted, so its width and height survive. The right limit wins over the
// left and the top over the bottom when a frame is too large to meet both.
TEST(LayoutSolver, ClampingMovesWithoutResizing) {
    struct Case {
        const char* name;
        float x, width;
        Rect expected;
    };
    // The clamp area is 0.8 x 0.6 by default; here the caller gives the screen's size.
    const Case cases[] = {
        {"left of the screen", -10, 50, {550, 0, 600, 50}},
        {"past the right limit", 780, 50, {550, 750, 600, 800}},
        {"wider than the screen ends flush right", 0, 900, {550, -100, 600, 800}},
    };
    // At x -10 the frame moves 10 to the right; at 780 its right edge of 830 moves back by 30. The
    // 900 wide frame overshoots by 100, so its left edge ends at -100.
    for (const Case& c : cases) {
        LayoutInput in = LayoutInput::sized({anchor(point::TopLeft, 0, point::TopLeft, c.x, 0)}, c.width, 50);
        in.clamped = true;
        in.clamp_width = 800;
        in.clamp_height = 600;
        EXPECT_EQ(solve_one(in), c.expected) << c.name;
    }
    // Above the top and below the bottom in one frame taller than the area: flush with the top.
    LayoutInput tall = LayoutInput::sized({anchor(point::BottomLeft, 0, point::BottomLeft, 0, -30)}, 10, 700);
    // Without clamping the frame runs from -30 to 670. Bringing the top down to 600 shifts it by
    // 70, which puts the bottom at -100.
    tall.clamped = true;
    tall.clamp_width = 800;
    tall.clamp_height = 600;
    // The bottom stays below the screen: pushing it back up to 0 would move the top out again.
    EXPECT_EQ(solve_one(tall), (Rect{-100, 0, 600, 10}));
}

TEST(LayoutSolver, ChainsResolveInDependencyOrderWhateverTheCallOrder) {
    // 5 hangs under 3, 3 under 9, 9 under the screen; 2 sits on its own. Given highest first.
    LayoutSolver s;
    s.begin();
    s.set_external(0, kScreen);
    // Given before its target 3 has any input, so dependencies can be settled only in solve, when
    // the whole round is known.
    s.set_frame(5, LayoutInput::sized({anchor(point::TopLeft, 3, point::BottomLeft, 0, -1)}, 10, 10));
    s.set_frame(9, LayoutInput::sized({anchor(point::TopLeft, 0, point::TopLeft)}, 10, 10));
    s.set_frame(3, LayoutInput::sized({anchor(point::TopLeft, 9, point::BottomLeft, 0, -1)}, 10, 10));
    s.set_frame(2, LayoutInput::sized({anchor(point::TopLeft, 0, point::TopLeft)}, 10, 10));
    s.set_frame(2, LayoutInput::sized({anchor(point::BottomLeft, 0, point::BottomLeft)}, 10, 10));  // the later input counts
    s.solve();
    // 2 and 9 wait only on the screen, which is fixed, so they come first in ascending order. 3
    // becomes ready after 9, and 5 after 3. Frame 2 appears once although it was set twice.
    EXPECT_EQ(s.order(), (std::vector<uint32_t>{2, 9, 3, 5}));
    EXPECT_TRUE(s.cyclic().empty());
    EXPECT_TRUE(s.failed().empty());
    EXPECT_EQ(s.rect(9), (Rect{590, 0, 600, 10}));
    // The top is the bottom of 9 less the offset, 590 - 1 = 589, and the height of 10 gives 579.
    // Frame 5 repeats the step from there and gets 578 and 568.
    EXPECT_EQ(s.rect(3), (Rect{579, 0, 589, 10}));
    EXPECT_EQ(s.rect(5), (Rect{568, 0, 578, 10}));
    EXPECT_EQ(s.rect(2), (Rect{0, 0, 10, 10}));
}

TEST(LayoutSolver, MissingTargetsAreIgnoredAndCreateNoDependency) {
    LayoutSolver s;
    s.begin();
    s.set_external(0, kScreen);
    // 4 is never given anything; 6 is only ensured (a table entry without a rect).
    s.ensure(6);
    // The only anchor has no rectangle to refer to, so the frame is left without edges and fails
    // even though it has a size.
    s.set_frame(1, LayoutInput::sized({anchor(point::TopLeft, 4, point::TopLeft)}, 10, 10));
    // The anchor on 6 is dropped and the one on the screen still counts: right 800 and bottom 0
    // with the size of 10 give the left edge 790 and the top 10.
    s.set_frame(2, LayoutInput::sized({anchor(point::TopLeft, 6, point::TopLeft), anchor(point::BottomRight, 0, point::BottomRight)},
                                      10, 10));
    s.set_frame(3, LayoutInput::sized({anchor(point::TopLeft, 4000, point::TopLeft)}, 10, 10));  // past the tables
    s.solve();
    // The order lists the frames that were processed, including those that failed; 1 and 3 appear
    // in both lists, and neither counts as cyclic.
    EXPECT_EQ(s.order(), (std::vector<uint32_t>{1, 2, 3}));
    EXPECT_EQ(s.failed(), (std::vector<uint32_t>{1, 3}));
    EXPECT_EQ(s.rect(1), std::nullopt);
    EXPECT_EQ(s.rect(2), (Rect{0, 790, 10, 800}));
}

TEST(LayoutSolver, CyclesGoToTheCyclicPassInAscendingOrder) {
    struct Case {
        const char* name;
        // The anchors of the two frames under test; frame 3 is added to each case as a bystander.
        std::vector<Anchor> low, high;  // indices 1 and 2
        std::optional<Rect> low_rect, high_rect;
        std::vector<uint32_t> cyclic, failed;
    };
    // The cyclic pass takes 1 before 2. In the second row 1 ignores 2, which has no rectangle yet,
    // and lands on the screen's bottom left corner; 2 then finds the new rectangle, so its top is
    // 0 - 5 = -5 and its bottom -15. In the last row 2 is in no cycle itself, but waits on 1, so
    // it ends in the cyclic list too.
    const Case cases[] = {
        {"mutual with nothing else: both fail", {anchor(point::TopLeft, 2, point::TopLeft)},
         {anchor(point::TopLeft, 1, point::TopLeft)}, std::nullopt, std::nullopt, {1, 2}, {1, 2}},
        {"the lower also on the screen: the higher follows its new rect",
         {anchor(point::TopLeft, 2, point::TopLeft), anchor(point::BottomLeft, 0, point::BottomLeft)},
         {anchor(point::TopLeft, 1, point::BottomLeft, 0, -5)}, Rect{0, 0, 10, 10}, Rect{-15, 0, -5, 10}, {1, 2},
         {}},
        {"a frame on itself, and one waiting on it", {anchor(point::TopLeft, 1, point::TopLeft)},
         {anchor(point::TopLeft, 1, point::TopLeft)}, std::nullopt, std::nullopt, {1, 2}, {1, 2}},
    };
    for (const Case& c : cases) {
        LayoutSolver s;
        s.begin();
        s.set_external(0, kScreen);
        // The higher index is set first to show that the cyclic pass sorts by index and does not
        // follow the order of the calls.
        s.set_frame(2, LayoutInput::sized(c.high, 10, 10));
        s.set_frame(1, LayoutInput::sized(c.low, 10, 10));
        s.set_frame(3, LayoutInput::sized({anchor(point::TopLeft, 0, point::TopLeft)}, 10, 10));
        s.solve();
        // Only the bystander is in the regular order, so a cycle neither holds up unrelated frames
        // nor puts its own members in this list.
        EXPECT_EQ(s.order(), (std::vector<uint32_t>{3})) << c.name;
        EXPECT_EQ(s.cyclic(), c.cyclic) << c.name;
        // Being cyclic is not the same as failing: in the second row both frames are cyclic and
        // both get a rectangle.
        EXPECT_EQ(s.failed(), c.failed) << c.name;
        EXPECT_EQ(s.rect(1), c.low_rect) << c.name << ": " << show(s.rect(1));
        EXPECT_EQ(s.rect(2), c.high_rect) << c.name << ": " << show(s.rect(2));
        EXPECT_EQ(s.rect(3), (Rect{590, 0, 600, 10})) << c.name;
    }
}

TEST(LayoutSolver, ManyAnchorsToOneTargetCountOnce) {
    // Eight anchors of one frame on one target (its top-left points, twice each) and two on
    // another: the frame still becomes ready exactly when both are done.
    std::vector<Anchor> anchors;
    // The points besides TopLeft supply centre values, which must not override the edges given by
    // the corners.
    for (uint8_t p : {point::TopLeft, point::Top, point::Left, point::Center}) {
        anchors.push_back(anchor(p, 1, p));
        anchors.push_back(anchor(p, 1, p));
    }
    anchors.push_back(anchor(point::BottomRight, 2, point::BottomRight));
    anchors.push_back(anchor(point::BottomRight, 2, point::BottomRight));
    LayoutSolver s;
    s.begin();
    s.set_external(0, kScreen);
    s.set_frame(1, LayoutInput::sized({anchor(point::TopLeft, 0, point::TopLeft)}, 100, 100));
    s.set_frame(2, LayoutInput::sized({anchor(point::TopLeft, 0, point::TopLeft)}, 50, 50));
    s.set_frame(3, LayoutInput::sized(anchors, 0, 0));
    s.solve();
    // Frame 3 has to come out of the regular order. If repeated anchors were counted as separate
    // waits but released once, it would stay unready and fall to the cyclic pass.
    EXPECT_EQ(s.order(), (std::vector<uint32_t>{1, 2, 3}));
    // Left 0 and top 600 come from frame 1, right 50 and bottom 550 from frame 2. Had the centre
    // of frame 1 at x 50 been used with the left edge, the right edge would be 100.
    EXPECT_EQ(s.rect(3), (Rect{550, 0, 600, 50}));
}

TEST(LayoutSolver, BeginClearsWhatTheLastRoundTouchedAndKeepsTheRest) {
    LayoutSolver s;
    s.begin();
    s.set_external(0, kScreen);
    s.set_frame(7, LayoutInput::sized({anchor(point::TopLeft, 0, point::TopLeft)}, 10, 10));
    s.set_frame(8, LayoutInput::sized({anchor(point::TopLeft, 7, point::TopLeft)}, 10, 10));
    s.solve();
    // Makes sure the first round really left a rectangle behind; otherwise the checks after begin
    // would prove nothing.
    ASSERT_TRUE(s.rect(8));
    s.begin();
    // The tables keep their length, highest index 8 plus one, so a later round can reuse them;
    // only their contents are cleared.
    EXPECT_EQ(s.size(), 9u);
    // Covers the fixed rectangle 0 as well as both frames, so externals have to be given again in
    // each round.
    for (uint32_t i : {0u, 7u, 8u}) {
        EXPECT_EQ(s.rect(i), std::nullopt) << i;
        EXPECT_FALSE(s.is_input(i)) << i;
    }
    EXPECT_TRUE(s.frames().empty() && s.order().empty() && s.failed().empty());
    // 8 alone, with 7 now a fixed rectangle: no edge to 7, no stale dependents from the last round.
    s.set_external(7, Rect{100, 100, 200, 200});
    // The same anchor as in the first round, but 7 is now external. It therefore does not appear
    // in the order, and 8 takes its left 100 and top 200 straight from the given rectangle.
    s.set_frame(8, LayoutInput::sized({anchor(point::TopLeft, 7, point::TopLeft)}, 10, 10));
    s.solve();
    EXPECT_EQ(s.order(), (std::vector<uint32_t>{8}));
    EXPECT_EQ(s.rect(8), (Rect{190, 100, 200, 110}));
}

TEST(LayoutSolver, AnOverrideAnchorReplacesTheFramesOwn) {
    LayoutInput in = LayoutInput::sized({anchor(point::TopLeft, 0, point::TopLeft)}, 10, 20);
    in.scale = 2;
    LayoutSolver s;
    s.begin();
    s.set_external(0, kScreen);
    // The override takes the place of the input's anchors for this round, while size and scale
    // still come from the input.
    s.set_frame_anchored(1, in, anchor(point::BottomRight, 0, point::BottomRight, -1, 1));
    s.solve();
    // At scale 2 the offset (-1, 1) becomes (-2, 2), so right is 798 and bottom 2. The size
    // becomes 20 x 40, which gives left 778 and top 42. Had the frame's own anchor still counted,
    // the top would be 600.
    EXPECT_EQ(s.rect(1), (Rect{2, 778, 42, 798}));
}

// A tree of frames: each hangs under its parent's bottom-left corner with a mix of sizes and
// centre anchors, so that derivations of every kind occur.
struct TreeFrame {
    uint32_t index;
    uint32_t parent;
    LayoutInput input;
};

// Builds the same tree on each call, as everything follows from the index. The anchor kind depends
// on i % 4 and the scale on i % 5, so any 20 frames in a row cover each kind at both scales.
std::vector<TreeFrame> make_tree(uint32_t count) {
    std::vector<TreeFrame> tree;
    for (uint32_t i = 1; i <= count; ++i) {
        // Frames 1 to 3 hang on the screen and the others on i / 3, so 12, 13 and 14 hang on 4. A
        // parent has a lower index than its child, which rules out cycles.
        const uint32_t parent = i <= 3 ? 0 : i / 3;
        LayoutInput in;
        switch (i % 4) {
            // The fractional sizes and offsets make rounding likely, so a different order of
            // arithmetic could show up in the bitwise comparison.
            case 0: in = LayoutInput::sized({anchor(point::TopLeft, parent, point::BottomLeft, 1.5f, -0.25f)}, 31.3f, 7.7f); break;
            case 1: in = LayoutInput::sized({anchor(point::Center, parent, point::Center, 0.1f, 0.3f)}, 17.1f, 9.9f); break;
            case 2:
                in = LayoutInput::sized({anchor(point::TopLeft, parent, point::TopLeft, 2, -2),
                                         anchor(point::BottomRight, parent, point::BottomRight, -2, 2)},
                                        0, 0);
                break;
            default: in = LayoutInput::sized({anchor(point::Left, parent, point::Right, 3.3f, 0)}, 11, 5.5f); break;
        }
        in.scale = (i % 5 == 0) ? 0.75f : 1.0f;
        tree.push_back({i, parent, in});
    }
    return tree;
}

TEST(LayoutSolver, AnIncrementalRoundAgreesWithAFullOneBitForBit) {
    const std::vector<TreeFrame> tree = make_tree(120);
    LayoutSolver full;
    full.begin();
    full.set_external(0, kScreen);
    for (const TreeFrame& f : tree) full.set_frame(f.index, f.input);
    full.solve();
    // Has to stop the test here, because the second round below dereferences the full solver's
    // rectangle for frames outside the subtree.
    ASSERT_TRUE(full.failed().empty());

    // Place only the subtree under frame 4 again, the rest standing as fixed rectangles; the same
    // solver reused from a full round first, as the layout pass does.
    auto in_subtree = [&](uint32_t i) {
        while (i != 0 && i != 4) i = i <= 3 ? 0 : i / 3;
        // The loop climbs with the same parent rule as make_tree, so the two must change together.
        // 13 goes to 4 and counts; 15 goes to 5, 1 and 0 and does not.
        return i == 4;
    };
    LayoutSolver inc;
    // Round 0 fills the solver with the whole tree and round 1 places only the subtree, so inputs
    // or dependents left over from round 0 would show in the result.
    for (int round = 0; round < 2; ++round) {
        inc.begin();
        inc.set_external(0, kScreen);
        if (round == 0) {
            for (const TreeFrame& f : tree) inc.set_frame(f.index, f.input);
        } else {
            for (const TreeFrame& f : tree) {
                // The parent of frame 4 is outside the subtree and so comes in as a fixed
                // rectangle with the exact floats of the full solve. That is what makes bitwise
                // agreement possible.
                if (in_subtree(f.index)) inc.set_frame(f.index, f.input);
                else inc.set_external(f.index, *full.rect(f.index));
            }
        }
        inc.solve();
    }
    size_t placed = 0;
    for (const TreeFrame& f : tree) {
        // Counts the frames placed in the last round; those given as fixed rectangles are not
        // inputs and add 0.
        placed += inc.is_input(f.index);
        const auto a = full.rect(f.index), b = inc.rect(f.index);
        ASSERT_TRUE(a && b) << f.index;
        using Bits = std::array<uint32_t, 4>;
        // Comparing the four floats as bits also catches a difference between 0 and -0, which ==
        // on floats would let through.
        EXPECT_EQ(std::bit_cast<Bits>(*a), std::bit_cast<Bits>(*b)) << f.index;
    }
    // Keeps the comparison meaningful: with 120 frames the subtree has 26, so the round placed a
    // fair number of frames yet not the whole tree.
    EXPECT_GT(placed, 10u);
    EXPECT_LT(placed, tree.size());
}

TEST(LayoutSolver, RegionEdgesComeSeparately) {
    LayoutSolver s;
    s.begin();
    s.set_external(0, kScreen);
    s.set_external(5, Rect{100, 100, 200, 300});
    // Only the left and top edges can be had: no size, one corner.
    const LayoutInput corner = LayoutInput::sized({anchor(point::TopLeft, 5, point::TopLeft, 4, -4)}, 0, 0);
    // No solve is needed, as the target is a fixed rectangle. Left is 100 + 4 and top 200 - 4;
    // with no size the bottom and right stay empty, where a frame in this state would simply fail.
    EXPECT_EQ(resolve_rect_edges(corner, s), (RectEdges{std::nullopt, 104.0f, 196.0f, std::nullopt}));
    // The solver's lookup gives no rectangle for the screen, even when it holds one.
    const LayoutInput on_screen = LayoutInput::sized({anchor(point::TopLeft, 0, point::TopLeft)}, 10, 10);
    // Frames may anchor to index 0, but this lookup leaves all four edges empty even though the
    // size of 10 x 10 could have filled the opposite sides.
    EXPECT_EQ(resolve_rect_edges(on_screen, s), RectEdges{});
    // No clamping for regions.
    LayoutInput off = LayoutInput::sized({anchor(point::TopLeft, 5, point::TopLeft, -200, 0)}, 10, 10);
    // The flag is set on purpose and must have no effect: the left edge is 100 - 200 = -100 and
    // stays outside the screen.
    off.clamped = true;
    EXPECT_EQ(resolve_rect_edges(off, s), (RectEdges{190.0f, -100.0f, 200.0f, -90.0f}));
}

TEST(LayoutSolver, SnapshotKeepsTheGivenOrderAndMarksFramesWithoutARect) {
    using quarnel_ui::widget::FrameHandle;
    const std::unordered_map<FrameHandle, Rect> rects{{FrameHandle{1, 0}, Rect{1, 2, 3, 4}},
                                                      {FrameHandle{2, 5}, Rect{5, 6, 7, 8}}};
    // {2, 4} shares its first number with a known handle but differs in the second, so it must not
    // pick up that rectangle. {2, 5} is listed twice and gives two entries.
    const std::vector<FrameHandle> frames{{2, 5}, {2, 4}, {1, 0}, {2, 5}};
    const quarnel_ui::layout::RectSnapshot expected{{FrameHandle{2, 5}, Rect{5, 6, 7, 8}},
                                                    {FrameHandle{2, 4}, std::nullopt},
                                                    {FrameHandle{1, 0}, Rect{1, 2, 3, 4}},
                                                    {FrameHandle{2, 5}, Rect{5, 6, 7, 8}}};
    // The comparison includes the order, which has to come from the handle list, as the map has no
    // order of its own.
    EXPECT_EQ(quarnel_ui::layout::snapshot_rects(rects, frames), expected);
}

}  // namespace
