// The draw and hit order: key packing, the order of frames, layers and kinds in one list, what is
// left out, the shared list kept while nothing changes, and the top-down hit test.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "quarnel_ui/layout.hpp"
#include "quarnel_ui/order.hpp"
#include "quarnel_ui/widget.hpp"

namespace {

using quarnel_ui::layout::Rect;
using quarnel_ui::order::ZEntry;
using quarnel_ui::order::ZKey;
using quarnel_ui::order::ZTarget;
using quarnel_ui::widget::FrameHandle;
using quarnel_ui::widget::FrameKind;
using quarnel_ui::widget::RegionHandle;
using quarnel_ui::widget::WidgetArena;
namespace order = quarnel_ui::order;
namespace draw_layer = quarnel_ui::widget::draw_layer;
namespace region_kind = quarnel_ui::widget::region_kind;

// The field positions are the sort order. From the top: strata in bits 60 to 63, level in 44 to
// 59, layer from 41, the font string mark at 39, sequence in 21 to 38, the region mark at 20, then
// sublevel and order. Layer stands above sequence, which is why layers interleave across frames of
// one level.
TEST(DrawOrderKey, PacksEveryFieldInItsBits) {
    struct Case {
        const char* name;
        ZKey got, expected;
    };
    const ZKey f = order::frame_key(0xF, 0xFFFF, 0x3FFFF);
    // The sublevel is stored plus 128 from bit 12, so that negative ones sort first: -1 becomes
    // 127, or 0x7F000. The order field is 16 bits wide and ORed in, so an order of 0x1000 or more
    // reaches into the sublevel's bits; 0xABC stays below them.
    const Case cases[] = {
        {"all frame fields full", f, 0xFFFF'F07F'FFE0'0000ull},
        {"strata", order::frame_key(3, 0, 0), 0x3000'0000'0000'0000ull},
        {"level", order::frame_key(0, 0x1234, 0), 0x0123'4000'0000'0000ull},
        {"sequence beyond 18 bits keeps its low bits", order::frame_key(0, 0, 0x40001), 0x0000'0000'0020'0000ull},
        {"region on a zero frame: bit 20 and sublevel 0 as 128", order::region_key(0, 0, false, 0, 0),
         0x0000'0000'0018'0000ull},
        {"layer and font string", order::region_key(0, draw_layer::highlight, true, 0, 0), 0x0000'0880'0018'0000ull},
        {"lowest sublevel", order::region_key(0, 0, false, -128, 0), 0x0000'0000'0010'0000ull},
        {"highest sublevel and an order", order::region_key(0, 0, false, 127, 0xABC), 0x0000'0000'001F'FABCull},
        {"order keeps its low 16 bits, ORed", order::region_key(0, 0, false, 0, 0x1'F001), 0x0000'0000'0018'F001ull},
        {"on a frame's key", order::region_key(order::frame_key(2, 7, 5), draw_layer::border, false, -1, 3),
         0x2000'7200'00B7'F003ull},
    };
    for (const Case& c : cases) EXPECT_EQ(c.got, c.expected) << c.name << std::hex << " got 0x" << c.got;
}

// The result is dereferenced unchecked, so the owner has to be a live frame.
RegionHandle add_region(WidgetArena& arena, FrameHandle owner, uint8_t kind, uint8_t layer, int8_t sublevel = 0) {
    return *arena.create_region(owner, kind, layer, sublevel);
}

std::vector<ZTarget> targets_of(const order::DrawOrder& list) {
    std::vector<ZTarget> out;
    for (const ZEntry& e : *list) out.push_back(e.target);
    return out;
}

// Walks one level with two frames through the key fields. A frame's own entry has layer 0 and no
// region mark, so it comes just before its background textures; the background font string then
// follows the background textures of both frames.
TEST(DrawOrder, LayersAndKindsInterleaveAcrossFramesOfOneLevel) {
    WidgetArena arena;
    // Created first but one level up: it draws after everything of level 0.
    const FrameHandle top = arena.create(FrameKind::Frame, std::nullopt, std::nullopt);
    arena.frame_mut(top)->level = 5;
    const FrameHandle a = arena.create(FrameKind::Frame, std::nullopt, std::nullopt);
    const FrameHandle b = arena.create(FrameKind::Frame, std::nullopt, std::nullopt);
    // Font string made before the texture of its layer: the texture still draws first.
    const RegionHandle a_fs_art = add_region(arena, a, region_kind::font_string, draw_layer::artwork);
    // Sublevels 2 and -1 are created in reverse, so creation order alone would give the wrong
    // list.
    const RegionHandle a_art_high = add_region(arena, a, region_kind::texture, draw_layer::artwork, 2);
    const RegionHandle a_art_low = add_region(arena, a, region_kind::texture, draw_layer::artwork, -1);
    const RegionHandle a_ovl = add_region(arena, a, region_kind::texture, draw_layer::overlay);
    const RegionHandle a_bg = add_region(arena, a, region_kind::texture, draw_layer::background);
    const RegionHandle a_fs_bg = add_region(arena, a, region_kind::font_string, draw_layer::background);
    const RegionHandle b_art = add_region(arena, b, region_kind::texture, draw_layer::artwork);
    const RegionHandle b_bg = add_region(arena, b, region_kind::texture, draw_layer::background);
    const RegionHandle b_hl = add_region(arena, b, region_kind::texture, draw_layer::highlight);

    // Both frames' artwork textures come before a's artwork font string because the font string
    // mark outranks the sequence. Between textures of one layer the frame decides first and the
    // sublevel second, so a_art_high at sublevel 2 still comes before b_art at 0.
    const std::vector<ZTarget> expected = {a,        a_bg,     b,     b_bg,     a_fs_bg, a_art_low,
                                           a_art_high, b_art, a_fs_art, a_ovl,   b_hl,    top};
    const order::DrawOrder list = order::traversal(arena);
    EXPECT_EQ(targets_of(list), expected);
    // Strictly rising keys mean that no two entries tie, so the order does not depend on how the
    // sort treats equal keys.
    for (size_t i = 1; i < list->size(); ++i) EXPECT_LT((*list)[i - 1].key, (*list)[i].key) << i;
}

TEST(DrawOrder, LeavesOutHiddenFramesAndDetachedRegions) {
    WidgetArena arena;
    // With no frames the result is still a list that can be dereferenced, only an empty one.
    EXPECT_TRUE(order::traversal(arena)->empty());

    const FrameHandle parent = arena.create(FrameKind::Frame, std::nullopt, std::nullopt);
    const FrameHandle child = arena.create(FrameKind::Frame, std::nullopt, parent);
    const FrameHandle other = arena.create(FrameKind::Frame, std::nullopt, std::nullopt);
    // This region is neither hidden nor detached itself; it has to go because its frame's parent
    // is hidden.
    add_region(arena, child, region_kind::texture, draw_layer::artwork);
    const RegionHandle kept = add_region(arena, other, region_kind::texture, draw_layer::artwork);
    const RegionHandle detached = add_region(arena, other, region_kind::texture, draw_layer::border);
    // Detaching drops one region only: its frame and the sibling texture stay in the list.
    arena.region_mut(detached)->detached = true;
    const FrameHandle gone = arena.create(FrameKind::Frame, std::nullopt, std::nullopt);
    arena.destroy(gone);

    arena.set_shown(parent, false);  // hides the child with it
    EXPECT_EQ(targets_of(order::traversal(arena)), (std::vector<ZTarget>{other, kept}));

    arena.set_shown(other, false);
    const order::DrawOrder none = order::traversal(arena);
    EXPECT_TRUE(none->empty());
    // The predicate accepts every frame, so the empty answer comes from the list and not from a
    // refusal.
    EXPECT_EQ(order::hit_test(*none, [](FrameHandle) { return true; }), std::nullopt);
}

// Lists are compared by pointer, since equal contents would not show whether the second call built
// a new list.
TEST(DrawOrder, TheSharedListIsKeptUntilAKeyChanges) {
    WidgetArena arena;
    const FrameHandle a = arena.create(FrameKind::Frame, std::nullopt, std::nullopt);
    const FrameHandle b = arena.create(FrameKind::Frame, std::nullopt, std::nullopt);
    const order::DrawOrder first = order::traversal(arena);
    const order::DrawOrder second = order::traversal(arena);
    EXPECT_EQ(first.get(), second.get());
    EXPECT_FALSE(arena.draw_cache.borrowed);

    arena.set_frame_level(a, 3, false);  // a now draws above b
    // The changed key has to lead to a new list. Editing the old one in place would alter `first`,
    // which a caller may still be walking.
    const order::DrawOrder third = order::traversal(arena);
    EXPECT_NE(third.get(), first.get());
    EXPECT_EQ(targets_of(third), (std::vector<ZTarget>{b, a}));
    EXPECT_EQ(targets_of(first), (std::vector<ZTarget>{a, b}));  // a kept list stays as it was
}

TEST(DrawOrder, ARaisePastTheSequenceLimitStillDrawsLast) {
    WidgetArena arena;
    const FrameHandle a = arena.create(FrameKind::Frame, std::nullopt, std::nullopt);
    const FrameHandle b = arena.create(FrameKind::Frame, std::nullopt, std::nullopt);
    // Without the arena renumbering, the next sequence would wrap to 0 in the key's 18 bits.
    arena.next_sequence = WidgetArena::sequence_limit + 1;
    // Hiding and showing again gives the frame a new sequence, which puts it after its siblings. A
    // wrapped sequence of 0 would sort a before b instead.
    arena.set_shown(a, false);
    arena.set_shown(a, true);
    EXPECT_EQ(targets_of(order::traversal(arena)), (std::vector<ZTarget>{b, a}));
}

// A group is the set of frames with the same strata and level. The hit test goes through groups
// from the top down but through the frames of one group forwards, so it is not simply the draw
// list reversed.
TEST(HitTest, GroupsFromTheTopDownFramesInAGroupInDrawOrder) {
    WidgetArena arena;
    // Three groups: level 0 (f0, f1), level 4 (g0, g1, g2), strata high level 0 (h0).
    const FrameHandle f0 = arena.create(FrameKind::Frame, std::nullopt, std::nullopt);
    const FrameHandle g0 = arena.create(FrameKind::Frame, std::nullopt, std::nullopt);
    const FrameHandle h0 = arena.create(FrameKind::Frame, std::nullopt, std::nullopt);
    const FrameHandle f1 = arena.create(FrameKind::Frame, std::nullopt, std::nullopt);
    const FrameHandle g1 = arena.create(FrameKind::Frame, std::nullopt, std::nullopt);
    const FrameHandle g2 = arena.create(FrameKind::Frame, std::nullopt, std::nullopt);
    for (FrameHandle g : {g0, g1, g2}) arena.frame_mut(g)->level = 4;
    arena.frame_mut(h0)->strata = quarnel_ui::widget::strata::high;
    // Gives each frame a region entry, which the hit test has to pass over: only frames are
    // offered to the predicate. The overlay entries also sit after all the frames of their group,
    // away from their own frame.
    for (FrameHandle f : {f0, g0, h0, f1, g1, g2}) add_region(arena, f, region_kind::texture, draw_layer::overlay);
    const order::DrawOrder list = order::traversal(arena);

    std::vector<FrameHandle> drawn;
    for (const ZEntry& e : *list) {
        if (const auto* f = std::get_if<FrameHandle>(&e.target)) drawn.push_back(*f);
    }
    // h0 has level 0 but comes after the level 4 frames, because strata outranks level.
    EXPECT_EQ(drawn, (std::vector<FrameHandle>{f0, f1, g0, g1, g2, h0}));

    std::vector<FrameHandle> asked;
    // Refusing every frame makes the walk run to its end, so `asked` holds the full order of the
    // questions.
    EXPECT_EQ(order::hit_test(*list, [&](FrameHandle f) { asked.push_back(f); return false; }), std::nullopt);
    // Groups in reverse of the draw order; inside one, the earlier-created frame first.
    EXPECT_EQ(asked, (std::vector<FrameHandle>{h0, g0, g1, g2, f0, f1}));

    // Overlapping siblings of one group: the later one draws on top, the earlier one is hit.
    EXPECT_EQ(order::hit_test(*list, [&](FrameHandle f) { return f == g1 || f == g2; }), g1);
    // f1 is accepted too, but the level 4 group is asked first and the walk stops at g2.
    EXPECT_EQ(order::hit_test(*list, [&](FrameHandle f) { return f == f1 || f == g2; }), g2);
}

TEST(HitTest, HitRectInsetsBordersIncludedAndNeverInsideOut) {
    // The field order differs from that of the insets below: a Rect starts with the bottom edge,
    // the insets with the left.
    const Rect r{10, 20, 50, 80};  // bottom, left, top, right
    struct Case {
        const char* name;
        std::array<float, 4> insets;  // left, right, top, bottom
        float x, y;
        bool hit;
    };
    // When opposite insets cross, the rectangle shrinks to a line instead of turning inside out.
    // Left 20 + 100 is 120 and right 80 - 100 is -20, so only x = 120 hits; vertically the top
    // edge wins, 50 - 60, so y = -10. Borders count as inside on all four sides.
    const Case cases[] = {
        {"inside", {0, 0, 0, 0}, 50, 30, true},
        {"bottom-left corner", {0, 0, 0, 0}, 20, 10, true},
        {"top-right corner", {0, 0, 0, 0}, 80, 50, true},
        {"just right of it", {0, 0, 0, 0}, 80.001f, 30, false},
        {"just below it", {0, 0, 0, 0}, 50, 9.999f, false},
        {"inset edges", {5, 5, 5, 5}, 25, 45, true},
        {"inside the inset border", {5, 5, 5, 5}, 24, 30, false},
        {"negative insets grow it", {-5, 0, 0, 0}, 15, 30, true},
        {"over-inset: the line x = left + inset", {100, 100, 0, 0}, 120, 30, true},
        {"over-inset: beside that line", {100, 100, 0, 0}, 119, 30, false},
        {"over-inset: the line y = top - inset", {0, 0, 60, 60}, 40, -10, true},
        {"over-inset: above that line", {0, 0, 60, 60}, 40, -9, false},
    };
    for (const Case& c : cases) EXPECT_EQ(order::hit_rect_contains(r, c.insets, c.x, c.y), c.hit) << c.name;
}

}  // namespace
