// The subtree walks behind the scroll ranges over a hand-built model: which rectangles widen the
// span, the scale rule of the range, and the order of the font strings measured first.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

#include "quarnel_ui/layout.hpp"
#include "quarnel_ui/script/model.hpp"
#include "quarnel_ui/script/scrollframe.hpp"
#include "quarnel_ui/widget.hpp"

namespace quarnel_ui::script::scrollframe {
namespace {

using widget::FrameKind;

// A 100 x 50 scroll frame showing a child whose rectangle is 40 x 200.
struct ScrollTree {
    model::Model model;
    FrameHandle scroll = model.arena.create(FrameKind::ScrollFrame, std::nullopt, std::nullopt);
    FrameHandle child = model.arena.create(FrameKind::Frame, std::nullopt, scroll);

    ScrollTree() {
        model.frame_rects[scroll] = layout::Rect{10, 10, 60, 110};
        model.frame_rects[child] = layout::Rect{-140, 10, 60, 50};
        std::get<ScrollFrameState>(model.arena.frame_mut(scroll)->state).scroll_child = child;
    }
};

TEST(ScrollSubtree, RangeScaleRule) {
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        float child_scale;
        float frame_scale;
        float expected;
    };
    const Case cases[] = {
        {1, 1, 150},
        {0.5f, 1, 350},         // the child's 200 screen units are 400 of its own
        {1, 2, 175},            // the window's 50 screen units are 25 of the frame's
        {0.0000005f, 1, 150},   // a vanishing scale counts as 1
        {-0.0000005f, 1, 150},
        {nan, 1, 0},            // NaN is no range
        {-1, 1, 0},             // a negative range is none
    };
    for (const Case& c : cases) {
        ScrollTree tree;
        tree.model.arena.frame_mut(tree.child)->effective_scale = c.child_scale;
        tree.model.arena.frame_mut(tree.scroll)->effective_scale = c.frame_scale;
        const float range = scroll_range(tree.model, tree.scroll, true);
        EXPECT_EQ(std::bit_cast<uint32_t>(range), std::bit_cast<uint32_t>(c.expected)) << c.child_scale << " " << c.frame_scale;
    }
}

TEST(ScrollSubtree, SpanSkipsHiddenFramesAndRegionsAndStartsFromAnyRectangle) {
    ScrollTree tree;
    model::Model& model = tree.model;
    // A child without a rectangle of its own takes its span from what is inside it.
    model.frame_rects.erase(tree.child);
    EXPECT_EQ(subtree_span(model, tree.child, true), std::nullopt);
    const RegionHandle shown = *model.arena.create_region(tree.child, widget::region_kind::texture, 0, 0);
    const RegionHandle hidden = *model.arena.create_region(tree.child, widget::region_kind::texture, 0, 0);
    model.region_rects[shown] = layout::Rect{0, 0, 30, 20};
    model.region_rects[hidden] = layout::Rect{-500, -500, 500, 500};
    model.region_data[hidden].hidden = true;
    EXPECT_EQ(subtree_span(model, tree.child, true), (Span{30, 0}));
    EXPECT_EQ(subtree_span(model, tree.child, false), (Span{20, 0}));

    const FrameHandle grandchild = model.arena.create(FrameKind::Frame, std::nullopt, tree.child);
    model.frame_rects[grandchild] = layout::Rect{-90, 5, -80, 300};
    EXPECT_EQ(subtree_span(model, tree.child, true), (Span{30, -90}));
    (void)model.arena.set_shown(grandchild, false);
    EXPECT_EQ(subtree_span(model, tree.child, true), (Span{30, 0}));
    (void)model.arena.set_shown(grandchild, true);
    (void)model.arena.set_shown(tree.child, false);
    // The walk's own root counts whether shown or not; below it only effectively visible frames
    // count, and the grandchild of a hidden child is not.
    EXPECT_EQ(subtree_span(model, tree.child, true), (Span{30, 0}));
}

TEST(ScrollSubtree, FontStringsComeDepthFirstInRegionAndChildOrder) {
    model::Model model;
    const FrameHandle root = model.arena.create(FrameKind::Frame, std::nullopt, std::nullopt);
    const FrameHandle first = model.arena.create(FrameKind::Frame, std::nullopt, root);
    const FrameHandle second = model.arena.create(FrameKind::Frame, std::nullopt, root);
    const FrameHandle nested = model.arena.create(FrameKind::Frame, std::nullopt, first);
    const FrameHandle hidden = model.arena.create(FrameKind::Frame, std::nullopt, root);
    (void)model.arena.set_shown(hidden, false);
    auto text = [&](FrameHandle owner) { return *model.arena.create_region(owner, widget::region_kind::font_string, 0, 0); };
    const RegionHandle r2 = text(second);
    const RegionHandle n1 = text(nested);
    (void)model.arena.create_region(root, widget::region_kind::texture, 0, 0);
    const RegionHandle r0 = text(root);
    const RegionHandle f1 = text(first);
    (void)text(hidden);
    const RegionHandle root_hidden_text = text(root);
    model.region_data[root_hidden_text].hidden = true;
    EXPECT_EQ(subtree_font_strings(model, root), (std::vector<RegionHandle>{r0, root_hidden_text, f1, n1, r2}));
}

}  // namespace
}  // namespace quarnel_ui::script::scrollframe
