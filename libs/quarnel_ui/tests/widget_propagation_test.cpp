// Changes carried through a subtree: visibility in pre-order with the frames that changed, reparenting
// and the loops it refuses, strata and levels, the scale tolerance, alpha, region owners, and the
// stops on a broken tree.
#include "quarnel_ui/widget.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace quarnel_ui::widget {
namespace {

using ChangeOrder = std::vector<FrameHandle>;

// Makes a shown Frame, a root when no parent is given. The tests below rely on its starting state:
// it is in the medium strata and visible as soon as its parent is.
FrameHandle plain_frame(WidgetArena& arena, std::optional<FrameHandle> parent = std::nullopt) {
    return arena.create(FrameKind::Frame, std::nullopt, parent);
}

TEST(TreePropagation, ShowingReportsTheSubtreeInPreOrderAndDrawsItAboveVisiblePeers) {
    WidgetArena arena;
    FrameHandle root = plain_frame(arena);
    FrameHandle a = plain_frame(arena, root);
    FrameHandle a1 = plain_frame(arena, a);
    FrameHandle b = plain_frame(arena, root);
    FrameHandle hidden_child = plain_frame(arena, root);
    arena.set_shown(hidden_child, false);
    FrameHandle peer = plain_frame(arena);

    // The list names the frames whose visibility really changed, parents before children and
    // siblings in creation order. hidden_child is left out because it was already invisible.
    EXPECT_EQ(arena.set_shown(root, false), (ChangeOrder{root, a, a1, b}));
    EXPECT_FALSE(arena.frame(a1)->visible);
    // shown is the frame's own flag and visible the result of the flags up the chain, so hiding
    // root clears visible on a1 and leaves shown alone.
    EXPECT_TRUE(arena.frame(a1)->shown);
    EXPECT_TRUE(arena.set_shown(root, false).empty());

    // A child shown under a hidden parent stays invisible and reports nothing until the parent shows.
    EXPECT_TRUE(arena.set_shown(hidden_child, true).empty());
    EXPECT_FALSE(arena.frame(hidden_child)->visible);

    EXPECT_EQ(arena.set_shown(root, true), (ChangeOrder{root, a, a1, b, hidden_child}));
    // peer was created last, so it starts out above the whole subtree; showing root has to lift
    // the subtree over it.
    uint32_t previous = arena.frame(peer)->sequence;
    for (FrameHandle f : {root, a, a1, b, hidden_child}) {
        EXPECT_GT(arena.frame(f)->sequence, previous);
        // Moving previous along makes the loop check a strictly rising sequence in pre-order, so a
        // parent is below its children, and not merely that the frames are above peer.
        previous = arena.frame(f)->sequence;
        EXPECT_TRUE(arena.frame(f)->visible);
    }
}

TEST(TreePropagation, HidingStopsAtFramesThatAreAlreadyInvisible) {
    WidgetArena arena;
    FrameHandle root = plain_frame(arena);
    FrameHandle off = plain_frame(arena, root);
    FrameHandle below_off = plain_frame(arena, off);
    arena.set_shown(off, false);
    // Read after off is hidden, so that a later difference could only come from the two calls on
    // root.
    const uint32_t sequence = arena.frame(below_off)->sequence;
    EXPECT_EQ(arena.set_shown(root, false), ChangeOrder{root});
    EXPECT_EQ(arena.set_shown(root, true), ChangeOrder{root});
    EXPECT_FALSE(arena.frame(below_off)->visible);
    // An unchanged sequence shows that the walk did not go below off: its own flag keeps it
    // invisible, so nothing under it is shown or raised.
    EXPECT_EQ(arena.frame(below_off)->sequence, sequence);
}

TEST(TreePropagation, ReparentHidesThenReshowsUnderAVisibleParentOnly) {
    WidgetArena arena;
    FrameHandle old_parent = plain_frame(arena);
    FrameHandle visible_parent = plain_frame(arena);
    FrameHandle hidden_parent = plain_frame(arena);
    arena.set_shown(hidden_parent, false);
    FrameHandle f = plain_frame(arena, old_parent);
    FrameHandle g = plain_frame(arena, f);

    // The move is a hide followed by a show, and the result joins both halves: f, g going
    // invisible under the old parent, then f, g coming back under the new one. A frame may
    // therefore appear twice.
    EXPECT_EQ(arena.set_parent(f, visible_parent), (ChangeOrder{f, g, f, g}));
    EXPECT_EQ(arena.frame(f)->parent, visible_parent);
    EXPECT_TRUE(arena.frame(old_parent)->children.empty());
    EXPECT_EQ(arena.frame(visible_parent)->children, ChangeOrder{f});

    // Only the hiding half reports here, since the new parent is not visible.
    EXPECT_EQ(arena.set_parent(f, hidden_parent), (ChangeOrder{f, g}));
    EXPECT_FALSE(arena.frame(f)->visible);
    EXPECT_FALSE(arena.frame(g)->visible);

    // Hidden only by its old parent: under a visible parent it shows again, so visibility stays
    // the frame's own flag and its parent's.
    EXPECT_EQ(arena.set_parent(f, visible_parent), (ChangeOrder{f, g}));
    EXPECT_TRUE(arena.frame(g)->visible);

    // Its own hidden flag still holds under the new parent.
    arena.set_shown(f, false);
    // The result is empty although the move took place, because f was invisible before and after.
    // An empty list alone does not mean that the move was refused; the parent link has to be
    // checked.
    EXPECT_TRUE(arena.set_parent(f, old_parent).empty());
    EXPECT_FALSE(arena.frame(f)->visible);
    EXPECT_EQ(arena.frame(f)->parent, old_parent);
}

// An "OnHide" handler between the two halves may show the frame again under its old parent; the
// finish still takes its visibility from the new parent.
TEST(TreePropagation, ReparentFinishRecomputesVisibilityFromTheNewParent) {
    WidgetArena arena;
    FrameHandle old_parent = plain_frame(arena);
    FrameHandle hidden_parent = plain_frame(arena);
    arena.set_shown(hidden_parent, false);
    FrameHandle f = plain_frame(arena, old_parent);
    // The first half hides f but leaves it under old_parent, which is what gives a handler room to
    // act before reparent_finish changes the link.
    ASSERT_TRUE(arena.reparent_begin(f, hidden_parent));
    EXPECT_FALSE(arena.frame(f)->visible);
    arena.set_shown(f, true);
    // Toggling the old parent sends the visibility walk down over f, whose own flag is set by now.
    // The ASSERT below makes sure f really is visible before the finish, otherwise the test would
    // prove nothing.
    arena.set_shown(old_parent, false);
    arena.set_shown(old_parent, true);  // the handler's show, visible again under the old parent
    ASSERT_TRUE(arena.frame(f)->visible);
    // Passing true does not force f to be visible; the hidden new parent decides. The single entry
    // is f going from visible to invisible.
    EXPECT_EQ(arena.reparent_finish(f, hidden_parent, true), ChangeOrder{f});
    EXPECT_FALSE(arena.frame(f)->visible);
}

TEST(TreePropagation, ReparentRefusesLoopsTheSameParentAndDetachingARoot) {
    WidgetArena arena;
    FrameHandle root = plain_frame(arena);
    FrameHandle mid = plain_frame(arena, root);
    FrameHandle leaf = plain_frame(arena, mid);
    FrameHandle dead = plain_frame(arena);
    arena.destroy(dead);
    struct Case {
        const char* what;
        FrameHandle frame;
        std::optional<FrameHandle> parent;
    };
    // The last two rows are refused because root has no parent already: a dead parent counts like
    // none, so neither would change anything.
    const Case cases[] = {
        {"itself", mid, mid},
        {"its child", root, mid},
        {"its grandchild", root, leaf},
        {"its current parent", leaf, mid},
        {"no parent for a root", root, std::nullopt},
        {"a dead parent for a root", root, dead},
    };
    // The cases share one arena, and both entry points are tried in each. A refusal must leave the
    // parent links and the child lists as they were, so a row that moved something would also
    // upset the rows after it.
    for (const Case& c : cases) {
        EXPECT_FALSE(arena.reparent_begin(c.frame, c.parent)) << c.what;
        EXPECT_TRUE(arena.set_parent(c.frame, c.parent).empty()) << c.what;
        EXPECT_EQ(arena.frame(mid)->parent, root) << c.what;
        EXPECT_EQ(arena.frame(leaf)->parent, mid) << c.what;
        EXPECT_FALSE(arena.frame(root)->parent) << c.what;
        EXPECT_EQ(arena.frame(root)->children, ChangeOrder{mid}) << c.what;
        EXPECT_EQ(arena.frame(mid)->children, ChangeOrder{leaf}) << c.what;
    }
    EXPECT_TRUE(arena.is_ancestor(root, leaf));
    EXPECT_FALSE(arena.is_ancestor(leaf, root));
    // The relation is strict: a frame is not its own ancestor, so is_ancestor alone would not
    // catch the "itself" row above.
    EXPECT_FALSE(arena.is_ancestor(leaf, leaf));
}

TEST(TreePropagation, AttachingTakesTheParentsStrataAndTheLevelAboveIt) {
    WidgetArena arena;
    FrameHandle top = plain_frame(arena);
    arena.set_frame_strata(top, strata::dialog);
    // 65535 is the largest 16-bit level. One above it would wrap to 0 and put the child below its
    // parent, so attaching f holds it at 65535.
    arena.set_frame_level(top, 65535, false);
    FrameHandle f = plain_frame(arena);
    FrameHandle g = plain_frame(arena, f);
    arena.set_frame_strata(g, strata::low);

    arena.set_parent(f, top);
    EXPECT_EQ(arena.frame(f)->level, 65535);
    EXPECT_EQ(arena.frame(f)->strata, strata::dialog);
    // The strata goes down the whole moved subtree and replaces the low that g had been given
    // itself.
    EXPECT_EQ(arena.frame(g)->strata, strata::dialog);

    arena.set_frame_level(top, 7, false);
    arena.set_parent(g, top);
    // The level comes from the parent's level at the time of the move, 7 + 1 = 8, whatever g had
    // under f.
    EXPECT_EQ(arena.frame(g)->level, 8);

    // Detaching is allowed here because f has a parent. It returns to the defaults of a root,
    // level 0 and medium strata, and keeps nothing from top.
    arena.set_parent(f, std::nullopt);
    EXPECT_FALSE(arena.frame(f)->parent);
    EXPECT_EQ(arena.frame(f)->level, 0);
    EXPECT_EQ(arena.frame(f)->strata, strata::medium);
    EXPECT_EQ(arena.frame(top)->children, ChangeOrder{g});
}

TEST(TreePropagation, MovingALevelCarriesSameStrataChildrenWithinTheRange) {
    WidgetArena arena;
    FrameHandle f = plain_frame(arena);
    FrameHandle same = plain_frame(arena, f);
    FrameHandle low = plain_frame(arena, f);
    FrameHandle other = plain_frame(arena, f);
    FrameHandle deep = plain_frame(arena, same);
    // Levels are written straight into the frames, so no propagation disturbs the starting values.
    arena.frame_mut(f)->level = 4;
    arena.frame_mut(same)->level = 6;
    arena.frame_mut(low)->level = 3;
    arena.frame_mut(deep)->level = 9;
    arena.frame_mut(other)->strata = strata::high;
    arena.frame_mut(other)->level = 5;

    // Children move by the same shift as f, here 10 - 4 = 6: same goes 6 to 12, deep 9 to 15, and
    // low 3 to 9, still one below its parent. other is in another strata and keeps 5.
    arena.set_frame_level(f, 10, true);
    EXPECT_EQ(arena.frame(same)->level, 12);
    EXPECT_EQ(arena.frame(deep)->level, 15);
    EXPECT_EQ(arena.frame(low)->level, 9);
    EXPECT_EQ(arena.frame(other)->level, 5);

    arena.frame_mut(low)->level = 3;
    // The shift is now 0 - 10 = -10. low would land on -7 and is held at 0, while same goes from
    // 12 to 2.
    arena.set_frame_level(f, 0, true);
    EXPECT_EQ(arena.frame(low)->level, 0);
    EXPECT_EQ(arena.frame(same)->level, 2);

    // Shifting by 65535 would take same to 65537, so it stops at 65535. Clamping loses the
    // distance between frames, and a later shift back would not restore it.
    arena.set_frame_level(f, 65535, true);
    EXPECT_EQ(arena.frame(same)->level, 65535);
    // With false only f itself moves, which can leave a child far above its parent's level.
    arena.set_frame_level(f, 3, false);
    EXPECT_EQ(arena.frame(same)->level, 65535);
}

TEST(TreePropagation, CompactingLevelsRenumbersOneStrataByDistinctLevel) {
    WidgetArena arena;
    std::vector<FrameHandle> frames;
    for (uint16_t level : {5, 5, 9, 200}) {
        frames.push_back(plain_frame(arena));
        arena.frame_mut(frames.back())->level = level;
    }
    arena.set_shown(frames[2], false);  // hidden frames count too
    FrameHandle elsewhere = plain_frame(arena);
    arena.frame_mut(elsewhere)->strata = strata::high;
    arena.frame_mut(elsewhere)->level = 77;
    const uint32_t sequence = arena.frame(frames[3])->sequence;

    // The result is the number of distinct levels in the strata: 5, 9 and 200 become 0, 1 and 2,
    // and the two frames that shared 5 share 0.
    EXPECT_EQ(arena.compact_levels(strata::medium), 3u);
    const uint16_t expect[] = {0, 0, 1, 2};
    for (size_t i = 0; i < 4; ++i) EXPECT_EQ(arena.frame(frames[i])->level, expect[i]) << i;
    EXPECT_EQ(arena.frame(elsewhere)->level, 77);
    // Renumbering does not count as a raise, so frames that share a level keep their order among
    // themselves.
    EXPECT_EQ(arena.frame(frames[3])->sequence, sequence);
    // A strata without frames yields zero levels.
    EXPECT_EQ(arena.compact_levels(strata::tooltip), 0u);
}

TEST(TreePropagation, ScaleMultipliesDownTheTreeAndTinyChangesStopAtTheFrame) {
    WidgetArena arena;
    FrameHandle parent = plain_frame(arena);
    FrameHandle f = plain_frame(arena, parent);
    FrameHandle child = plain_frame(arena, f);
    arena.set_scale(parent, 0.5f);
    EXPECT_EQ(arena.frame(child)->effective_scale, 0.5f);
    // Effective scale is the product down the chain: 0.5 × 2 = 1 for f, and the child multiplies
    // that by its own 1.
    arena.set_scale(f, 2.0f);
    EXPECT_EQ(arena.frame(f)->effective_scale, 1.0f);
    EXPECT_EQ(arena.frame(child)->effective_scale, 1.0f);

    // Below 2^-22 the stored effective scale stays; a step above it goes through.
    arena.set_scale(parent, 0.50000006f);
    // The frame's own scale is stored even when the step is too small to propagate. The step here
    // is about 0.00000006 against a tolerance of about 0.00000024, so scale and effective_scale
    // may differ slightly; the next step, about 0.0000005, passes.
    EXPECT_EQ(arena.frame(parent)->scale, 0.50000006f);
    EXPECT_EQ(arena.frame(parent)->effective_scale, 0.5f);
    EXPECT_EQ(arena.frame(child)->effective_scale, 1.0f);
    arena.set_scale(parent, 0.5000005f);
    EXPECT_EQ(arena.frame(parent)->effective_scale, 0.5000005f);
    EXPECT_EQ(arena.frame(child)->effective_scale, 0.5000005f * 2.0f);

    // Reparenting recomputes the subtree from the new parent's effective scale.
    FrameHandle big = plain_frame(arena);
    arena.set_scale(big, 4.0f);
    arena.set_parent(f, big);
    // 4 × 2 × 1 = 8; nothing of the old parent's scale remains.
    EXPECT_EQ(arena.frame(child)->effective_scale, 8.0f);
}

TEST(TreePropagation, AlphaOverwritesTheWholeSubtree) {
    WidgetArena arena;
    FrameHandle parent = plain_frame(arena);
    FrameHandle child = plain_frame(arena, parent);
    FrameHandle grandchild = plain_frame(arena, child);
    arena.set_alpha(grandchild, 0.2f);
    arena.frame_mut(child)->effective_alpha = 0.9f;
    // Unlike scale, alpha is not multiplied: the grandchild ends at 0.5, not 0.5 × 0.2 = 0.1, and
    // its own earlier value is lost. The child's two alpha fields were set apart above to show
    // that both are overwritten.
    arena.set_alpha(parent, 0.5f);
    for (FrameHandle f : {parent, child, grandchild}) {
        EXPECT_EQ(arena.frame(f)->alpha, 0.5f);
        EXPECT_EQ(arena.frame(f)->effective_alpha, 0.5f);
    }
}

TEST(TreePropagation, RegionOwnerMovesOrDetachesAndReportsOnlyRealChanges) {
    WidgetArena arena;
    FrameHandle a = plain_frame(arena);
    FrameHandle b = plain_frame(arena);
    RegionHandle r = *arena.create_region(a, region_kind::texture, draw_layer::artwork, 0);
    // Takes order 0 in b, so that r has to be given the next one when it moves there.
    arena.create_region(b, region_kind::texture, draw_layer::artwork, 0);

    EXPECT_FALSE(arena.set_region_owner(r, a));
    EXPECT_TRUE(arena.set_region_owner(r, std::nullopt));
    EXPECT_FALSE(arena.set_region_owner(r, std::nullopt));
    EXPECT_TRUE(arena.region(r)->detached);
    // Detaching only marks the region; it stays in its owner's list.
    EXPECT_EQ(arena.frame(a)->regions, std::vector<RegionHandle>{r});

    // Re-owning by the same frame attaches it again at a new order.
    EXPECT_TRUE(arena.set_region_owner(r, a));
    EXPECT_FALSE(arena.region(r)->detached);
    // Order 0 went to r when it was created and is not handed out again, even though r is the only
    // region of a.
    EXPECT_EQ(arena.region(r)->order, 1u);
    EXPECT_EQ(arena.frame(a)->regions, std::vector<RegionHandle>{r});

    EXPECT_TRUE(arena.set_region_owner(r, b));
    EXPECT_EQ(arena.region(r)->owner, b);
    // This 1 comes from b's counter, not from the order r had under a.
    EXPECT_EQ(arena.region(r)->order, 1u);
    EXPECT_TRUE(arena.frame(a)->regions.empty());
    EXPECT_EQ(arena.frame(b)->regions.size(), 2u);
    EXPECT_EQ(arena.frame(b)->region_counter, 2u);

    // The old owner gone, the region can still be detached and moved.
    arena.destroy(a);
    EXPECT_TRUE(arena.set_region_owner(r, std::nullopt));
}

TEST(TreePropagation, FlagAccessorsTouchOnlyTheirField) {
    WidgetArena arena;
    FrameHandle f = plain_frame(arena);
    FrameHandle child = plain_frame(arena, f);
    arena.set_toplevel(f, true);
    arena.set_mouse_enabled(f, true);
    arena.set_mouse_wheel_enabled(f, true);
    arena.set_keyboard_enabled(f, true);
    arena.set_clamped_to_screen(f, true);
    // Four different values, so that a mix-up of the sides would show.
    arena.set_hit_rect_insets(f, 1, 2, 3, 4);
    EXPECT_TRUE(arena.is_toplevel(f) && arena.is_mouse_enabled(f) && arena.is_mouse_wheel_enabled(f) &&
                arena.is_keyboard_enabled(f) && arena.is_clamped_to_screen(f));
    EXPECT_EQ(arena.hit_rect_insets(f), (std::array<float, 4>{1, 2, 3, 4}));
    EXPECT_FALSE(arena.is_toplevel(child) || arena.is_mouse_enabled(child) || arena.is_keyboard_enabled(child));
    arena.destroy(f);
    // Reading through a dead handle gives false or zeros instead of stopping, unlike the
    // propagation calls in the death test below.
    EXPECT_FALSE(arena.is_toplevel(f));
    EXPECT_EQ(arena.hit_rect_insets(f), (std::array<float, 4>{0, 0, 0, 0}));
}

TEST(TreePropagation, AChainDeeperThanTheCallStackCouldHoldIsWalkedWhole) {
    // An addon can nest frames without limit; every walk over the chain must still finish.
    constexpr size_t depth = 200'000;
    WidgetArena arena;
    std::vector<FrameHandle> chain{plain_frame(arena)};
    // Each frame hangs under the one before, with no siblings, so a walk that reaches everything
    // reports exactly depth frames.
    for (size_t i = 1; i < depth; ++i) chain.push_back(plain_frame(arena, chain.back()));
    EXPECT_EQ(arena.set_shown(chain[0], false).size(), depth);
    EXPECT_EQ(arena.set_shown(chain[0], true).size(), depth);
    arena.set_shown(chain[0], false);  // hidden frames change strata and level without a raise
    arena.set_scale(chain[0], 2.0f);
    arena.set_alpha(chain[0], 0.25f);
    arena.set_frame_strata(chain[0], strata::high);
    arena.set_frame_level(chain[0], 3, true);
    const Frame& last = *arena.frame(chain.back());
    EXPECT_EQ(last.effective_scale, 2.0f);
    EXPECT_EQ(last.effective_alpha, 0.25f);
    EXPECT_EQ(last.strata, strata::high);
    // The root's shift of 3 is applied once to each frame and does not add up with depth.
    EXPECT_EQ(last.level, 3);
    EXPECT_TRUE(arena.is_ancestor(chain[0], chain.back()));
    // last refers to a frame in this chain, so it must be read before this call. Destroying the
    // root takes all its descendants with it.
    arena.destroy(chain[0]);
    EXPECT_EQ(arena.frames.live_count(), 0u);
}

TEST(TreePropagationDeathTest, ADeadNodeInsideAPropagationStops) {
    // The threadsafe style starts the test binary anew for each death check and runs this test up
    // to that statement, so the setup must give the same result every time.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    WidgetArena arena;
    FrameHandle dead = plain_frame(arena);
    arena.destroy(dead);
    ChangeList changes;
    // The walk is called directly with a dead handle. The expected stop happens in a child
    // process, which leaves arena and changes here untouched for the second check.
    EXPECT_DEATH(arena.propagate_visible(dead, true, changes), "live node in propagation");
    EXPECT_DEATH(arena.propagate_scale(dead, 1.0f), "live node in propagation");
}

}  // namespace
}  // namespace quarnel_ui::widget
