// Game-object hover: the mouse-over gate, the exact and lenient passes over pick boxes and the pick
// occlusion through the collision world.
#include <gtest/gtest.h>

#include "quarnel_app/session/go_templates/go_templates.hpp"
#include "quarnel_app/game/target/hover.hpp"
#include "quarnel_app/game/target/relations.hpp"
#include "quarnel_app/game/ui_dialog_verbs/state.hpp"
#include "quarnel_app/tests/game/target/hover_scene.hpp"
#include "quarnel_world/collision.hpp"

namespace target_hover_object_test {
namespace {

using namespace quarnel_app;
using namespace quarnel_app::target;
using hover_scene::Scene;
using hover_scene::store_of;

// The entry sits in the guid above the low 24 bits: 0xF110 | 000001 | 000001 gives entry 1 and
// counter 1. Templates are inserted under this entry, so the guids and the template keys in the
// tests below must agree.
constexpr uint64_t kChest = 0xF110000001000001ull;  // entry 1
constexpr uint64_t kPole = 0xF110000002000002ull;   // entry 2

// The faction defaults to 0, which go_reaction answers with 3, neutral, even without a catalog or
// a player. That is why chests in the scenes without faction data pass the mouse-over gate.
net::ObjectStore go(uint32_t type, uint32_t flags = 0, uint32_t dynamic = 0, uint32_t faction = 0) {
    return store_of(26, {{21, type}, {9, flags}, {19, dynamic}, {20, faction}});
}

TEST(MouseoverGate, TypesFlagsReactionsAndTemplates) {
    using hover::mouseover_eligible;
    const std::optional<uint8_t> unknown, hostile = 1, neutral = 3;
    struct Case {
        const char* what;
        uint32_t type, flags, dynamic;
        std::optional<bool> highlight;
        std::optional<uint8_t> reaction;
        bool own_channel, queued, expect;
    };
    // Traps turn the reaction rule round: type 6 passes when hostile or unknown and fails when
    // neutral, while a chest fails when hostile. Flag 0x04 holds an object back until dynamic bit
    // 0x01 is set, and flag 0x01 refuses it outright. An empty highlight means the template has
    // not arrived, which lets a generic object through.
    const Case cases[] = {
        {"a bobber not channelled on", 17, 0, 0, {}, neutral, false, false, false},
        {"a bobber channelled on", 17, 0, 0, {}, neutral, true, false, true},
        {"a hostile trap", 6, 0, 0, {}, hostile, false, false, true},
        {"a trap of unknown reaction", 6, 0, 0, {}, unknown, false, false, true},
        {"a neutral trap", 6, 0, 0, {}, neutral, false, false, false},
        {"a hostile chest", 3, 0, 0, {}, hostile, false, false, false},
        {"a neutral chest", 3, 0, 0, {}, neutral, false, false, true},
        {"a stone while queued for its area", 23, 0, 0, {}, neutral, false, true, false},
        {"a stone otherwise", 23, 0, 0, {}, neutral, false, false, true},
        {"interaction condition, activatable", 3, 0x04, 0x01, {}, neutral, false, false, true},
        {"interaction condition, not activatable", 3, 0x04, 0, {}, neutral, false, false, false},
        {"in use", 3, 0x01, 0, {}, neutral, false, false, false},
        {"generic, highlight off", 5, 0, 0, false, neutral, false, false, false},
        {"generic before its template", 5, 0, 0, {}, neutral, false, false, true},
        {"a transport", 11, 0, 0, {}, neutral, false, false, false},
        {"a spell focus", 8, 0x10, 0, {}, hostile, false, false, true},
        {"an auction house", 20, 0, 0, {}, neutral, false, false, false},
        {"a guard post", 21, 0, 0, {}, neutral, false, false, false},
        {"past the known types", 31, 0, 0, {}, neutral, false, false, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(mouseover_eligible(c.type, c.flags, c.dynamic, c.highlight, c.reaction, c.own_channel, c.queued), c.expect)
            << c.what;
    // Faction 0 is neutral without any lookup. Any other faction needs the catalog, so 35 without
    // one gives no answer instead of a default.
    EXPECT_EQ(hover::go_reaction(nullptr, 0, nullptr), std::optional<uint8_t>(3));
    EXPECT_FALSE(hover::go_reaction(nullptr, 35, nullptr));
}

TEST(ObjectHover, ExactHitsPublishAndLenientOnesGiveWayToAHoveredUnit) {
    Scene s;
    hover::watch_pick_parts(s.w);
    const auto chest = s.object({0.9f, 0, -6}, kChest, go(3));  // 0.4 yd beside the ray
    s.run_objects();
    EXPECT_EQ(s.object_hovered().entity, chest) << "the lenient pass";
    // The box's own front face is at z = -5.5, so the lenient pass has grown it by 1 yd. The ray
    // starts on the near plane at 0.1, hence 4.5 - 0.1 = 4.4.
    EXPECT_NEAR(s.object_hovered().distance, 4.4f, 1e-3f);  // the grown box's face at z = -4.5

    // With a unit hovered the lenient pass does not run...
    s.w.res_mut<Hovered>()->unit_entity = s.w.spawn_empty();
    // Scene leaves the unit's distance at kNoHit and just the entity is set here, so it is the
    // presence of a unit, not how near it is, that turns the lenient pass off.
    s.run_objects();
    EXPECT_FALSE(s.object_hovered().entity);
    EXPECT_EQ(s.object_hovered().distance, target::kNoHit);
    EXPECT_FALSE(s.object_memory().last);
    // ... but an exact hit still publishes.
    const auto pole = s.object({0, 0, -9}, kPole, go(3));
    s.run_objects();
    EXPECT_EQ(s.object_hovered().entity, pole);
    EXPECT_EQ(s.object_hovered().object, kPole);
    // The exact pass tests the box as it is: front face at z = -8.5, less the 0.1 of the near
    // plane.
    EXPECT_NEAR(s.object_hovered().distance, 8.4f, 1e-3f);

    // A generic object whose template turns the highlight off is never published.
    s.w.insert(pole, go(5));
    go_templates::GameObjectTemplates templates;
    std::array<int32_t, 24> data{};
    // Key 2 is the entry inside kPole. For a type 5 object this data, all zeros, reads as
    // highlight off, where a missing template would have let it through.
    templates.insert(2, 5, "Pole", data);
    s.w.insert_resource(std::move(templates));
    s.run_objects();
    EXPECT_FALSE(s.object_hovered().entity);
    // The memory follows the pick and not the publication: the gate is asked after the nearest
    // object has been chosen, so a refused object leaves the hover empty and is still remembered.
    EXPECT_EQ(s.object_memory().last, pole) << "a refused object is still the last one";
}

// A meeting stone is not published while the player is queued for its area.
TEST(ObjectHover, AMeetingStoneGivesWayWhileThePlayerIsQueuedAtIt) {
    Scene s;
    hover::watch_pick_parts(s.w);
    go_templates::GameObjectTemplates templates;
    // Key 1 is the entry inside kChest, the guid the stone is given below. The third value, 215,
    // is the area that the queue state is compared with.
    templates.insert(1, 23, "Meeting Stone", std::array<int32_t, 24>{1, 60, 215});
    s.w.insert_resource(std::move(templates));
    s.w.init_resource<ui_dialog_verbs::MeetingStone>();
    const auto stone = s.object({0, 0, -6}, kChest, go(23));
    s.run_objects();
    EXPECT_EQ(s.object_hovered().entity, stone) << "not queued";
    s.w.res_mut<ui_dialog_verbs::MeetingStone>()->area = 215;
    s.run_objects();
    EXPECT_FALSE(s.object_hovered().entity) << "queued for its area";
}

TEST(ObjectHover, TheObjectsFactionDecidesThroughThePlayersTemplate) {
    Scene s;
    hover::watch_pick_parts(s.w);
    // Template 20 (the player's, faction group 1) and template 10, whose enemy group is 1.
    quarnel_formats::factions::FactionTemplate player_side, hostile_side;
    player_side.faction_group = 1;
    hostile_side.enemy_group = 1;
    s.w.insert_resource(relations::Factions{quarnel_formats::factions::FactionCatalog::from_rows(
        {{20, player_side}, {10, hostile_side}}, {})});
    // Field 35 of the player's store names template 20 and the chest's faction names template 10.
    // The enemy group of 10 matches the faction group of 20, both 1, so the reaction comes out as
    // 1, hostile.
    s.w.spawn(net::SelfPlayer{}, store_of(1282, {{35, 20}}));
    const auto chest = s.object({0, 0, -6}, kChest, go(3, 0, 0, 10));
    s.run_objects();
    EXPECT_FALSE(s.object_hovered().entity) << "a hostile chest";
    EXPECT_EQ(s.object_memory().last, chest);
    // The box and the faction stay the same and just the type changes from 3 to 6, so the same
    // hostile reaction that refused the chest now admits the trap.
    s.w.insert(chest, go(6, 0, 0, 10));
    s.run_objects();
    EXPECT_EQ(s.object_hovered().entity, chest) << "a hostile trap";
    // The reaction is unknown without the player's store or a template.
    EXPECT_EQ(hover::go_reaction(&s.w.res<relations::Factions>()->catalog, 10, nullptr), std::nullopt);
    const auto player = store_of(1282, {{35, 20}});
    EXPECT_EQ(hover::go_reaction(&s.w.res<relations::Factions>()->catalog, 10, &player), std::optional<uint8_t>(1));
    // A template that is not in the catalog gives no reaction, even with the player's store at
    // hand.
    EXPECT_EQ(hover::go_reaction(&s.w.res<relations::Factions>()->catalog, 99, &player), std::nullopt);
}

TEST(ObjectHover, LenientPassPrefersTheLastObjectAndSkipsTransports) {
    Scene s;
    hover::watch_pick_parts(s.w);
    const auto far = s.object({0, 0, -9}, kPole, go(3));
    s.run_objects();
    // This hit makes the far object the remembered one, which the preference tested below depends
    // on.
    ASSERT_EQ(s.object_hovered().entity, far);
    // Move it beside the ray and put a nearer near miss in front: the last object keeps the hover.
    for (const auto part : *s.w.get<engine::Children>(far))
        s.w.insert(part, engine::GlobalTransform{hover_scene::at({-0.9f, 0, -9})});
    // Both boxes now pass 0.4 yd beside the ray. Grown by 1 yd, this one would be hit at 3.4 and
    // the far one at 7.4, so by distance alone the new object would win.
    s.object({0.9f, 0, -5}, kChest, go(3));
    s.run_objects();
    EXPECT_EQ(s.object_hovered().entity, far);

    // A transport's parts never enter the pickable set.
    Scene t;
    hover::watch_pick_parts(t.w);
    // The box stands right on the ray, so a miss cannot explain the empty hover. The check on the
    // pickable set shows that the object is left out when parts are collected, before any ray
    // test.
    t.object({0, 0, -5}, 0xF120000003000003ull, go(11));
    t.run_objects();
    EXPECT_TRUE(t.object_memory().pickable.empty());
    EXPECT_FALSE(t.object_hovered().entity);
}

TEST(PickOcclusion, OnlyMarkedCollidersBlockAndTheHoversRespectIt) {
    Scene s;
    s.w.insert_resource(quarnel_world::collision::CollisionWorld{});
    auto& collision = *s.w.res_mut<quarnel_world::collision::CollisionWorld>();
    const auto wall = s.w.spawn_empty();
    collision.add_box(wall, {0, 0, -5}, {3, 3, 0.5f});
    hover::update_pick_occlusion(s.w);
    EXPECT_FALSE(s.w.res<PickOcclusion>()->blocked) << "a collider without the marker";
    // Without a blocker the distance is infinite, so comparing hits against it drops none of them.
    EXPECT_EQ(s.w.res<PickOcclusion>()->distance, std::numeric_limits<float>::infinity());

    s.w.insert(wall, quarnel_world::collision::PickOccluder{});
    hover::update_pick_occlusion(s.w);
    ASSERT_TRUE(s.w.res<PickOcclusion>()->blocked);
    // The distance counts from the ray's start on the near plane, while the blocked point is in
    // world space: the wall's face is at z = -4.5, which is 4.4 along the ray.
    EXPECT_NEAR(s.w.res<PickOcclusion>()->distance, 4.4f, 1e-3f);
    EXPECT_NEAR(s.w.res<PickOcclusion>()->blocked->z, -4.5f, 1e-3f);

    hover::watch_pick_parts(s.w);
    s.unit({0, 0, -8});
    s.object({0, 0, -9}, kPole, go(3));
    // The hovers read the PickOcclusion left by the last update and do not refresh it themselves.
    // The unit at 7.4 and the object at 8.4 both lie behind the wall at 4.4.
    s.run();
    s.run_objects();
    EXPECT_FALSE(s.hovered().unit_entity);
    EXPECT_FALSE(s.object_hovered().entity);
    // Its face is at z = -2.5, so the hit at 2.4 comes before the wall.
    const auto front = s.unit({0, 0, -3});
    s.run();
    EXPECT_EQ(s.hovered().unit_entity, front);
}

}  // namespace
}  // namespace target_hover_object_test
