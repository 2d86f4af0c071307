// The model highlight: which hovered and selected entities are marked, and the highlight bit set
// and cleared over a model's meshes without touching their other bits.
#include <gtest/gtest.h>

#include "engine/ecs/world.hpp"
#include "engine/render/mesh.hpp"
#include "engine/scene/hierarchy.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_app/game/target/highlight.hpp"
#include "quarnel_app/game/target/state.hpp"

namespace game_target_highlight_test_file {

namespace {

using namespace quarnel_app::target;
namespace qnet = quarnel_app::net;
using highlight::kHighlightBit;
using List = std::vector<engine::Entity>;

TEST(Highlight, WantedSet) {
    const engine::Entity unit{1, 0}, corpse{2, 0}, object{3, 0}, selected{4, 0};
    struct Case {
        const char* name;
        Hovered hovered;
        HoveredObject object;
        Selection selection;
        bool corpse_shows;
        List expected;
    };
    const auto none = std::optional<engine::Entity>();
    // Guid and entity are filled in as a pair or both left at their defaults, while the distance
    // is set either way. The case of an object alone uses this: an empty hover at distance 0 must
    // not beat an object at 50.
    auto hov = [](std::optional<engine::Entity> u, std::optional<engine::Entity> c, float distance) {
        Hovered h;
        if (u) h.unit = 1, h.unit_entity = u;
        if (c) h.corpse = 2, h.corpse_entity = c;
        h.distance = distance;
        return h;
    };
    auto obj = [](std::optional<engine::Entity> e, float distance) {
        HoveredObject o;
        if (e) o.object = 3, o.entity = e;
        o.distance = distance;
        return o;
    };
    auto sel = [](std::optional<engine::Entity> e) {
        Selection s;
        if (e) s.target = 4, s.entity = e;
        return s;
    };
    const Case cases[] = {
        {"an object in front of the unit", hov(unit, none, 9), obj(object, 5), sel(none), true, {object}},
        {"equal distances: the unit", hov(unit, none, 5), obj(object, 5), sel(none), true, {unit}},
        {"an object alone", hov(none, none, 0), obj(object, 50), sel(none), true, {object}},
        {"unit and corpse, then the selection", hov(unit, corpse, 0), obj(none, 0), sel(selected), true,
         {unit, corpse, selected}},
        {"bones without loot are not marked", hov(none, corpse, 0), obj(none, 0), sel(none), false, {}},
        {"the selected unit once", hov(unit, none, 0), obj(none, 0), sel(unit), true, {unit}},
    };
    // The lists are compared in order: unit, corpse, then selection, with an entity that is both
    // hovered and selected listed once.
    for (const Case& c : cases)
        EXPECT_EQ(highlight::wanted(c.hovered, c.object, c.selection, c.corpse_shows), c.expected) << c.name;
}

TEST(Highlight, BitFollowsTheHoverOverTheWholeModel) {
    engine::World w;
    engine::install_hierarchy_hooks(w);
    w.insert_resource(Hovered{});
    w.insert_resource(HoveredObject{});
    w.insert_resource(Selection{});
    const engine::Entity a = w.spawn(qnet::Guid{1});
    const engine::Entity a_mesh = w.spawn(engine::MeshTag{0x5}, engine::ChildOf{a});
    // A grandchild of the hovered entity, so the walk has to go deeper than one level. Its top bit
    // is already set, and the checks below expect kHighlightBit | 0x2 after the hover and 0x2 once
    // it ends, so marking has to set the bit and not toggle it.
    const engine::Entity a_deep = w.spawn(engine::MeshTag{0x80000000u | 0x2}, engine::ChildOf{a_mesh});
    const engine::Entity b = w.spawn(engine::MeshTag{0x7});
    auto tag = [&](engine::Entity e) { return w.get<engine::MeshTag>(e)->v; };

    w.res_mut<Hovered>()->unit = 1;
    w.res_mut<Hovered>()->unit_entity = a;
    highlight::apply_highlight(w);
    EXPECT_EQ(tag(a_mesh), kHighlightBit | 0x5);
    EXPECT_EQ(tag(a_deep), kHighlightBit | 0x2);
    EXPECT_EQ(tag(b), 0x7u);

    *w.res_mut<Hovered>() = Hovered{};
    w.res_mut<Selection>()->entity = b;
    // One call has to do both halves of the change: clear the meshes marked by the call before and
    // mark the newly selected entity, which here carries the mesh tag itself and has no children.
    highlight::apply_highlight(w);
    EXPECT_EQ(tag(a_mesh), 0x5u);
    EXPECT_EQ(tag(a_deep), 0x2u) << "the bit goes, the rest stays";
    EXPECT_EQ(tag(b), kHighlightBit | 0x7);

    // The previous call marked b, so b dies while it still counts as highlighted. With the
    // selection emptied too, the next call has nothing to mark and just the old marks to clear;
    // the test passes if it gets through them.
    w.despawn(b);
    *w.res_mut<Selection>() = Selection{};
    highlight::apply_highlight(w);  // a despawned entity of last frame is skipped
}

}  // namespace
}  // namespace game_target_highlight_test_file
