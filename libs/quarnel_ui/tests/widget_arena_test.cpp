// The widget arena: slot reuse and stale handles, subtree destruction and the name index, what a
// frame inherits and gets by kind at creation, regions, and the renumbering of draw sequences.
#include "quarnel_ui/widget.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quarnel_ui::widget {
namespace {

// A handle pairs a slot index with a generation. Freeing a slot and filling it again gives the
// same index with the generation one higher, so a handle to the old occupant differs from one to
// the new. Frames and regions follow this rule in their own slot stores, and both are checked
// here.
TEST(WidgetArena, FreedSlotIsReusedAtTheNextGenerationAndTheOldHandleStaysDead) {
    WidgetArena arena;
    FrameHandle keep = arena.create(FrameKind::Frame, "Keep", std::nullopt);
    FrameHandle old = arena.create(FrameKind::Frame, "Old", std::nullopt);
    std::optional<RegionHandle> old_region = arena.create_region(old, region_kind::texture, draw_layer::artwork, 0);
    ASSERT_TRUE(old_region);
    // Destroying the owner also frees its region. That is why the region made for the reused frame
    // lands in the old region's slot.
    arena.destroy(old);

    FrameHandle reused = arena.create(FrameKind::Frame, std::nullopt, std::nullopt);
    EXPECT_EQ(reused.index, old.index);
    EXPECT_EQ(reused.generation, old.generation + 1);
    EXPECT_NE(reused, old);
    std::optional<RegionHandle> new_region = arena.create_region(reused, region_kind::texture, draw_layer::artwork, 0);
    ASSERT_TRUE(new_region);
    EXPECT_EQ(new_region->index, old_region->index);
    EXPECT_EQ(new_region->generation, old_region->generation + 1);

    // Nothing done through the stale handles reaches the frame and region now in their slots.
    EXPECT_EQ(arena.frame(old), nullptr);
    EXPECT_EQ(arena.region(*old_region), nullptr);
    // set_shown and set_parent answer with a list, which is empty when the handle does not
    // resolve. The calls after them are made for their effect alone, so a leak through the stale
    // handle could be seen only in the state of the live frame.
    EXPECT_TRUE(arena.set_shown(old, false).empty());
    EXPECT_TRUE(arena.set_parent(old, keep).empty());
    // The values differ from what a new frame holds (scale 1, alpha 1, level 0, mouse off). A
    // setter that looked at the index and ignored the generation would therefore fail the checks
    // on the live frame.
    arena.set_scale(old, 3.0f);
    arena.set_alpha(old, 0.0f);
    arena.set_frame_level(old, 9, true);
    arena.set_mouse_enabled(old, true);
    EXPECT_FALSE(arena.create_region(old, region_kind::texture, draw_layer::artwork, 0));
    EXPECT_FALSE(arena.destroy_region(*old_region));
    EXPECT_FALSE(arena.set_region_owner(*old_region, keep));
    // Destroying twice must do nothing the second time; otherwise the slot now held by the reused
    // frame would be freed under it.
    arena.destroy(old);

    const Frame* live = arena.frame(reused);
    ASSERT_NE(live, nullptr);
    EXPECT_TRUE(live->shown);
    EXPECT_EQ(live->scale, 1.0f);
    EXPECT_EQ(live->alpha, 1.0f);
    EXPECT_EQ(live->level, 0);
    EXPECT_FALSE(live->mouse_enabled);
    EXPECT_FALSE(live->parent);
    EXPECT_EQ(live->regions, std::vector<RegionHandle>{*new_region});
    EXPECT_NE(arena.region(*new_region), nullptr);
    EXPECT_EQ(arena.frame(keep)->children.size(), 0u);
    // The name went with its frame. The new occupant of the slot is unnamed and must not be found
    // under the old one's name.
    EXPECT_EQ(arena.lookup("Old"), std::nullopt);
}

// The subtree is three levels deep and holds a frame with a duplicate name, so one destroy has to
// reach the frames, their regions, the name index and the kind lists.
TEST(WidgetArena, DestroyTakesTheSubtreeAndItsRegionsAndOnlyNamesThatStillPointThere) {
    WidgetArena arena;
    FrameHandle first_shared = arena.create(FrameKind::Frame, "Shared", std::nullopt);
    FrameHandle root = arena.create(FrameKind::Frame, "Root", std::nullopt);
    FrameHandle child = arena.create(FrameKind::Button, "Child", root);
    // Because this frame carries a name that belongs to a frame outside the subtree, destroy has
    // to compare the stored handle before it drops an entry. Dropping by text alone would make
    // first_shared impossible to find.
    FrameHandle second_shared = arena.create(FrameKind::Frame, "Shared", child);  // the name stays the first's
    FrameHandle grandchild = arena.create(FrameKind::Model, "Grand", child);
    std::vector<RegionHandle> regions;
    for (FrameHandle f : {root, child, grandchild, second_shared})
        regions.push_back(*arena.create_region(f, region_kind::font_string, draw_layer::overlay, 0));
    // The slot vector counts freed slots too, while live_count leaves them out. Four regions exist
    // here, so four new ones after the destroy must bring back this same size.
    const size_t slots_before = arena.regions.slots.size();

    arena.destroy(root);
    for (FrameHandle f : {root, child, second_shared, grandchild}) EXPECT_EQ(arena.frame(f), nullptr);
    for (RegionHandle r : regions) EXPECT_EQ(arena.region(r), nullptr);
    // The one frame left is first_shared, which has no parent and so lies outside the destroyed
    // tree.
    EXPECT_EQ(arena.frames.live_count(), 1u);
    EXPECT_EQ(arena.regions.live_count(), 0u);
    EXPECT_EQ(arena.lookup("Root"), std::nullopt);
    EXPECT_EQ(arena.lookup("Child"), std::nullopt);
    EXPECT_EQ(arena.lookup("Grand"), std::nullopt);
    EXPECT_EQ(arena.lookup("Shared"), first_shared);
    // The Model grandchild joined the ticking list at creation. An empty list shows that destroy
    // clears the kind lists for descendants as well as for the frame it was called on.
    EXPECT_TRUE(arena.ticking.empty());

    // Freed region slots are taken again before the arena grows.
    for (int i = 0; i < 4; ++i) arena.create_region(first_shared, region_kind::texture, draw_layer::artwork, 0);
    EXPECT_EQ(arena.regions.slots.size(), slots_before);
}

// The slot freed last is taken first, so the order of reuse shows the order of freeing. Here
// inner, first, second and root are freed in turn, and new frames then receive root, second, first
// and inner. Changing the walk or the free list changes which index a new frame gets.
TEST(WidgetArena, DestroyFreesChildrenBeforeTheirParentSoTheParentsSlotIsTakenFirst) {
    WidgetArena arena;
    FrameHandle root = arena.create(FrameKind::Frame, std::nullopt, std::nullopt);
    FrameHandle first = arena.create(FrameKind::Frame, std::nullopt, root);
    FrameHandle second = arena.create(FrameKind::Frame, std::nullopt, root);
    FrameHandle inner = arena.create(FrameKind::Frame, std::nullopt, first);
    arena.destroy(root);
    // The frames made in this loop stay alive, so each create has to move on to the next freed
    // slot.
    for (FrameHandle expected : {root, second, first, inner})
        EXPECT_EQ(arena.create(FrameKind::Frame, std::nullopt, std::nullopt).index, expected.index);
}

TEST(WidgetArena, FirstFrameOfANameKeepsItUntilDestroyedAndLookupIsExact) {
    WidgetArena arena;
    FrameHandle first = arena.create(FrameKind::Frame, "Bag", std::nullopt);
    FrameHandle second = arena.create(FrameKind::Frame, "Bag", std::nullopt);
    EXPECT_EQ(arena.lookup("Bag"), first);
    EXPECT_EQ(arena.lookup("bag"), std::nullopt);
    EXPECT_EQ(arena.lookup(std::string_view{}), std::nullopt);
    arena.destroy(first);
    // The name does not pass to the second frame, although that frame still carries it. The index
    // keeps one handle per name, and destroy does not look for another bearer.
    EXPECT_EQ(arena.lookup("Bag"), std::nullopt);
    // The second frame was created while the name was taken and never entered the index. Only a
    // frame created while the name is free claims it, as the third one does.
    arena.destroy(second);
    FrameHandle third = arena.create(FrameKind::Frame, "Bag", std::nullopt);
    EXPECT_EQ(arena.lookup("Bag"), third);
}

// lookup does not check the handle it returns, so a caller has to resolve it through frame() and
// handle null before using it.
TEST(WidgetArena, LookupHandsBackAStoredHandleEvenWhenItNoLongerResolves) {
    WidgetArena arena;
    FrameHandle named = arena.create(FrameKind::Frame, "Named", std::nullopt);
    // Destroy finds the index entry through the frame's own name, so once that is reset it has
    // nothing to remove.
    arena.frame_mut(named)->name.reset();  // as if renamed by its owner: destroy leaves the entry
    arena.destroy(named);
    EXPECT_EQ(arena.lookup("Named"), named);
    EXPECT_EQ(arena.frame(*arena.lookup("Named")), nullptr);
}

TEST(WidgetArena, NewFrameInheritsVisibilityAndScaleOfAResolvingParentOnly) {
    WidgetArena arena;
    FrameHandle hidden = arena.create(FrameKind::Frame, std::nullopt, std::nullopt);
    // shown is the frame's own flag, while visible also depends on its ancestors. A child created
    // under this frame therefore starts with shown true and visible false.
    arena.set_shown(hidden, false);
    FrameHandle scaled = arena.create(FrameKind::Frame, std::nullopt, std::nullopt);
    // The child's own scale stays 1, and its effective scale is that times the parent's: 1 x 0.5 =
    // 0.5.
    arena.set_scale(scaled, 0.5f);
    FrameHandle dead = arena.create(FrameKind::Frame, std::nullopt, std::nullopt);
    arena.destroy(dead);

    const Frame* under_hidden = arena.frame(arena.create(FrameKind::Frame, std::nullopt, hidden));
    EXPECT_FALSE(under_hidden->visible);
    EXPECT_TRUE(under_hidden->shown);
    EXPECT_EQ(arena.frame(arena.create(FrameKind::Frame, std::nullopt, scaled))->effective_scale, 0.5f);

    // A parent handle that no longer resolves does not make create fail. The frame becomes a
    // top-level one with the same visibility and scale as if no parent had been given.
    FrameHandle orphan = arena.create(FrameKind::Frame, std::nullopt, dead);
    EXPECT_FALSE(arena.frame(orphan)->parent);
    EXPECT_TRUE(arena.frame(orphan)->visible);
    EXPECT_EQ(arena.frame(orphan)->effective_scale, 1.0f);
    // Creation does not take the parent's strata; attaching does.
    arena.set_frame_strata(scaled, strata::dialog);
    EXPECT_EQ(arena.frame(arena.create(FrameKind::Frame, std::nullopt, scaled))->strata, strata::medium);
}

// Every kind gets an arena of its own, so the list checks see just that frame and the children it
// makes. Kinds that share a state type share an index: the three buttons have 1, the four model
// kinds 6, and SimpleHTML and MovieFrame have 0 like a plain Frame.
TEST(WidgetArena, KindDecidesInputFlagsStrataStateAndLists) {
    struct Case {
        FrameKind kind;
        bool mouse, wheel, clamped;
        uint8_t strata;
        size_t state;  // index into KindState
        bool ticking, tooltip;
    };
    // The state column is a position in the variant, so reordering the alternatives of KindState
    // breaks these rows even when behaviour is unchanged.
    const Case cases[] = {
        {FrameKind::Frame, false, false, false, strata::medium, 0, false, false},
        {FrameKind::WorldFrame, true, true, false, strata::world, 0, false, false},
        {FrameKind::Button, true, false, false, strata::medium, 1, false, false},
        {FrameKind::LootButton, true, false, false, strata::medium, 1, false, false},
        {FrameKind::CheckButton, true, false, false, strata::medium, 1, false, false},
        {FrameKind::EditBox, true, false, false, strata::medium, 2, false, false},
        {FrameKind::StatusBar, false, false, false, strata::medium, 3, false, false},
        {FrameKind::Slider, true, false, false, strata::medium, 4, false, false},
        {FrameKind::ScrollFrame, false, true, false, strata::medium, 5, false, false},
        {FrameKind::Model, false, false, false, strata::medium, 6, true, false},
        {FrameKind::PlayerModel, false, false, false, strata::medium, 6, true, false},
        {FrameKind::DressUpModel, false, false, false, strata::medium, 6, true, false},
        {FrameKind::TabardModel, false, false, false, strata::medium, 6, true, false},
        {FrameKind::MessageFrame, false, false, false, strata::medium, 7, true, false},
        {FrameKind::ScrollingMessageFrame, false, true, false, strata::medium, 8, true, false},
        {FrameKind::ColorSelect, true, false, false, strata::medium, 9, false, false},
        {FrameKind::SimpleHTML, false, false, false, strata::medium, 0, false, false},
        {FrameKind::MovieFrame, false, false, false, strata::medium, 0, false, false},
        {FrameKind::GameTooltip, false, false, true, strata::medium, 11, false, true},
        {FrameKind::Minimap, true, false, false, strata::medium, 10, false, false},
    };
    for (const Case& c : cases) {
        WidgetArena arena;
        FrameHandle h = arena.create(c.kind, std::nullopt, std::nullopt);
        const Frame& f = *arena.frame(h);
        const int k = int(c.kind);
        EXPECT_EQ(f.kind, c.kind) << k;
        EXPECT_EQ(f.mouse_enabled, c.mouse) << k;
        EXPECT_EQ(f.mouse_wheel_enabled, c.wheel) << k;
        EXPECT_EQ(f.clamped_to_screen, c.clamped) << k;
        EXPECT_FALSE(f.keyboard_enabled) << k;
        EXPECT_EQ(f.strata, c.strata) << k;
        EXPECT_EQ(f.state.index(), c.state) << k;
        // Only the front is compared, because a Minimap creates Model children that fill this list
        // while the minimap itself stays off it. The empty check must come first, since front() on
        // an empty vector is undefined.
        EXPECT_EQ(!arena.ticking.empty() && arena.ticking.front() == h, c.ticking) << k;
        EXPECT_EQ(arena.tooltips == std::vector<FrameHandle>{h}, c.tooltip) << k;
        EXPECT_EQ(arena.edit_boxes == std::vector<FrameHandle>{h}, c.kind == FrameKind::EditBox) << k;
    }
}

TEST(WidgetArena, EditBoxOwnsItsFiveRegionsInOrder) {
    WidgetArena arena;
    FrameHandle box = arena.create(FrameKind::EditBox, "Box", std::nullopt);
    const Frame& f = *arena.frame(box);
    // The edit box state and the frame's region list hold the same five handles at the same
    // positions, so the order of creation is part of the contract between them.
    const auto& slots = std::get<kinds::EditBoxState>(f.state).regions;
    // This has to be an ASSERT: the loop below indexes up to 4 and would read past the end of a
    // shorter list.
    ASSERT_EQ(f.regions.size(), 5u);
    struct Expect {
        uint8_t kind, layer;
        int8_t sublevel;
    };
    const Expect expect[5] = {{region_kind::font_string, draw_layer::overlay, 0},
                              {region_kind::texture, draw_layer::artwork, 0},
                              {region_kind::texture, draw_layer::artwork, 0},
                              {region_kind::texture, draw_layer::artwork, 0},
                              {region_kind::texture, draw_layer::overlay, 1}};
    for (size_t i = 0; i < 5; ++i) {
        ASSERT_EQ(slots[i], f.regions[i]) << i;
        const Region& r = *arena.region(f.regions[i]);
        EXPECT_EQ(r.owner, box);
        EXPECT_EQ(r.order, i);
        EXPECT_EQ(r.kind, expect[i].kind) << i;
        EXPECT_EQ(r.layer, expect[i].layer) << i;
        EXPECT_EQ(r.sublevel, expect[i].sublevel) << i;
    }
    // The counter is the order the next region will get. Orders 0 to 4 are used, so a sixth region
    // would get 5.
    EXPECT_EQ(f.region_counter, 5u);
}

TEST(WidgetArena, MinimapMakesNineUnnamedModelChildrenAndKeepsTheNinth) {
    WidgetArena arena;
    FrameHandle map = arena.create(FrameKind::Minimap, "Map", std::nullopt);
    const Frame& f = *arena.frame(map);
    ASSERT_EQ(f.children.size(), 9u);
    for (FrameHandle child : f.children) {
        EXPECT_EQ(arena.frame(child)->kind, FrameKind::Model);
        EXPECT_FALSE(arena.frame(child)->name);
    }
    // The children are alike in kind and unnamed, so the state has to remember which one it uses,
    // and that is the last one created.
    EXPECT_EQ(std::get<kinds::MinimapState>(f.state).model_child, f.children.back());
    // The children tick in creation order, and the minimap is not in the list itself.
    EXPECT_EQ(arena.ticking, f.children);
    EXPECT_EQ(arena.minimaps, std::vector<FrameHandle>{map});
    // This counts creations, not live minimaps. It is still 1 after the destroy, when the minimaps
    // list is already empty.
    EXPECT_EQ(arena.minimaps_created, 1u);
    arena.destroy(map);
    EXPECT_TRUE(arena.ticking.empty());
    EXPECT_TRUE(arena.minimaps.empty());
    EXPECT_EQ(arena.minimaps_created, 1u);
    EXPECT_EQ(arena.frames.live_count(), 0u);
}

// All three kinds share the one ticking list in creation order, and removing the middle entry must
// leave a ahead of c.
TEST(WidgetArena, DestroyDropsTheFrameFromKindListsKeepingTheRestInOrder) {
    WidgetArena arena;
    FrameHandle a = arena.create(FrameKind::Model, std::nullopt, std::nullopt);
    FrameHandle b = arena.create(FrameKind::MessageFrame, std::nullopt, std::nullopt);
    FrameHandle c = arena.create(FrameKind::ScrollingMessageFrame, std::nullopt, std::nullopt);
    arena.destroy(b);
    EXPECT_EQ(arena.ticking, (std::vector<FrameHandle>{a, c}));
}

TEST(WidgetArena, RegionsCountPerOwnerAndTitleRegionClearsWithItsRegion) {
    WidgetArena arena;
    FrameHandle owner = arena.create(FrameKind::Frame, std::nullopt, std::nullopt);
    RegionHandle first = *arena.create_region(owner, region_kind::texture, draw_layer::background, -2);
    // Order counts per owner and not per layer: the background region took 0, so this artwork one
    // gets 1.
    RegionHandle title = *arena.create_region(owner, region_kind::texture, draw_layer::artwork, 0);
    arena.frame_mut(owner)->title_region = title;
    EXPECT_EQ(arena.region(first)->sublevel, -2);
    EXPECT_EQ(arena.region(title)->order, 1u);
    // The result tells whether the handle still resolved, so a second call with the same handle
    // gives false.
    EXPECT_TRUE(arena.destroy_region(title));
    EXPECT_FALSE(arena.destroy_region(title));
    // title_region is a second reference to the region besides the owner's list. Left in place, it
    // would point at a freed slot.
    EXPECT_FALSE(arena.frame(owner)->title_region);
    EXPECT_EQ(arena.frame(owner)->regions, std::vector<RegionHandle>{first});
    // The counter never goes back, so a later region still orders above the earlier ones.
    EXPECT_EQ(arena.region(*arena.create_region(owner, region_kind::texture, draw_layer::artwork, 0))->order, 2u);
}

TEST(WidgetArena, RaisingPastTheSequenceLimitRenumbersLiveFramesInTheirOldOrder) {
    WidgetArena arena;
    FrameHandle a = arena.create(FrameKind::Frame, std::nullopt, std::nullopt);
    FrameHandle b = arena.create(FrameKind::Frame, std::nullopt, std::nullopt);
    FrameHandle c = arena.create(FrameKind::Frame, std::nullopt, std::nullopt);
    FrameHandle gone = arena.create(FrameKind::Frame, std::nullopt, std::nullopt);
    // Three frames remain live. The renumbering must skip this freed slot, or the numbers expected
    // below would have a gap.
    arena.destroy(gone);
    // The sequences are written directly so that their order differs from the creation order;
    // renumbering has to sort by sequence and not by slot.
    arena.frame_mut(a)->sequence = 200'000;
    arena.frame_mut(b)->sequence = 7;
    arena.frame_mut(c)->sequence = 262'142;

    // At the limit itself the counter simply goes on.
    arena.next_sequence = 262'143;
    // 262,143 is still handed out. Only a counter above it triggers renumbering, which the next
    // call then meets at 262,144.
    arena.resequence_to_tail(b);
    EXPECT_EQ(arena.frame(b)->sequence, 262'143u);
    EXPECT_EQ(arena.next_sequence, 262'144u);

    // Old order: a (200,000), c (262,142), b (262,143).
    arena.resequence_to_tail(a);
    EXPECT_EQ(arena.frame(c)->sequence, 1u);
    EXPECT_EQ(arena.frame(b)->sequence, 2u);
    EXPECT_EQ(arena.frame(a)->sequence, 3u);
    EXPECT_EQ(arena.next_sequence, 4u);

    // A stale handle still lets the renumbering happen, and takes no number.
    arena.next_sequence = 300'000;
    // The order is now c 1, b 2, a 3, which becomes 0, 1, 2 with the counter at 3. The dead frame
    // takes nothing, so the counter stays there.
    arena.resequence_to_tail(gone);
    EXPECT_EQ(arena.next_sequence, 3u);
    EXPECT_EQ(arena.frame(c)->sequence, 0u);
    EXPECT_EQ(arena.frame(a)->sequence, 2u);
}

}  // namespace
}  // namespace quarnel_ui::widget
