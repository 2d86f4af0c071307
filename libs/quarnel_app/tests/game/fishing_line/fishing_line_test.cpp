// The fishing line: its sagging shape, its colour, and which poles get one (a channelling owner
// whose channel object is a fishing bobber, a visible pole, debug lines switched on).
#include <gtest/gtest.h>

#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/app/app.hpp"
#include "engine/app/main_schedule.hpp"
#include "engine/ecs/world.hpp"
#include "engine/render/gizmos.hpp"
#include "engine/scene/transform.hpp"
#include "quarnel_app/game/entities/equipment/attach_types.hpp"
#include "quarnel_app/game/fishing_line/plugin.hpp"
#include "quarnel_world/lighting/time_of_day.hpp"

namespace game_fishing_line_fishing_line_test_file {

namespace {

using namespace quarnel_app::fishing_line;
using quarnel_protocol::messages::update_object::fields::ObjectFields;
namespace net = quarnel_app::net;

TEST(FishingLine, SagsHalfAYardAtTheMiddleAndMeetsBothEnds) {
    const glm::vec3 a(1, 5, -2), b(9, 1, 6);
    const auto p = line_points(a, b);
    // 65 points make 64 equal steps, so index 32 is the middle and index 16 a quarter of the way.
    ASSERT_EQ(p.size(), 65u);
    EXPECT_EQ(p.front(), a);
    EXPECT_EQ(p.back(), b);
    const glm::vec3 mid = p[32];
    EXPECT_NEAR(mid.x, 5.0f, 1e-5f);
    // The straight line between heights 5 and 1 passes 3 at the middle, and the full sag of 0.5
    // brings it down to 2.5. The sag acts on y alone, so x and z stay plain midpoints.
    EXPECT_NEAR(mid.y, 3.0f - 0.5f, 1e-5f);
    EXPECT_NEAR(mid.z, 2.0f, 1e-5f);
    // A quarter of the way along, the sag is 0.5 × sin(π/4).
    EXPECT_NEAR(p[16].y, 4.0f - 0.5f * std::sin(0.7853982f), 1e-5f);
}

TEST(FishingLine, ColourFollowsTheClampedAmbientLight) {
    // Without lighting the line falls back to a mid grey, the same colour an ambient of 0.5 gives.
    const glm::vec4 grey = line_color(nullptr);
    EXPECT_NEAR(grey.r, 0.21404f, 1e-4f);  // sRGB 0.5 in linear
    EXPECT_EQ(grey.r, grey.g);
    EXPECT_EQ(grey.a, 1.0f);
    quarnel_world::lighting::GameLighting lit;
    // One channel lies above the range, one inside it and one below: 2.0 is clamped to 1, 0.5
    // becomes 0.21404 in linear light, and -1.0 is clamped to 0.
    lit.ambient = glm::vec3(2.0f, 0.5f, -1.0f);
    const glm::vec4 c = line_color(&lit);
    EXPECT_EQ(c.r, 1.0f);
    EXPECT_NEAR(c.g, 0.21404f, 1e-4f);
    EXPECT_EQ(c.b, 0.0f);
}

constexpr uint64_t kBobberGuid = 0xF110000000000001ull;

// The 64-bit guid is stored as two 32-bit fields, the low half in 20 and the high half in 21. For
// kBobberGuid these are 0x00000001 and 0xF1100000. Field 144 holds the channelled spell, where 0
// means none.
ObjectFields owner_fields(uint32_t channel_spell, uint64_t channel_object) {
    return ObjectFields::from_pairs({{20, uint32_t(channel_object)}, {21, uint32_t(channel_object >> 32)}, {144, channel_spell}});
}

// A complete scene in which one line is drawn. The path runs from the pole tip to its owner, from
// the owner's channel object through the guid index to the bobber; the tests below break or double
// single links of it.
struct LineApp {
    engine::App app;
    engine::Entity owner, pole, bobber;
    LineApp() {
        w().init_resource<engine::Gizmos>().enabled = true;
        w().init_resource<net::GuidIndex>();
        app.add_systems(engine::PostUpdate, engine::system<&draw_fishing_lines>());
        owner = w().spawn(net::ObjectStore{owner_fields(7620, kBobberGuid)});
        // The tip is given in the pole's own space: the offset (0, 0, 2) on a pole at (10, 1, 0)
        // puts the start of the line at (10, 1, 2).
        pole = w().spawn(quarnel_app::world_touch::FishingPoleTip{owner, glm::vec3(0, 0, 2)},
                         engine::GlobalTransform{glm::translate(glm::mat4(1), glm::vec3(10, 1, 0))}, engine::InheritedVisibility{true});
        // On a game object, field 21 holds its type, not half of a guid as on the owner. Only
        // kFishingNode makes it a bobber.
        bobber = w().spawn(net::ObjectStore{ObjectFields::from_pairs({{21, kFishingNode}})}, net::NetEntity{net::EntityKind::GameObject, 668, 1.5f},
                           engine::GlobalTransform{glm::translate(glm::mat4(1), glm::vec3(20, 0, 4))});
        w().res_mut<net::GuidIndex>()->map[kBobberGuid] = bobber;
    }
    engine::World& w() { return app.world(); }
    // The strips drawn in one frame (the list is read before any flush empties it).
    std::vector<engine::GizmoStrip> frame() {
        app.update();
        return w().res_mut<engine::Gizmos>()->take();
    }
};

TEST(FishingLine, RunsFromThePoleTipToTheBobbersAnchor) {
    LineApp t;
    auto strips = t.frame();
    ASSERT_EQ(strips.size(), 1u);
    EXPECT_EQ(strips[0].points.size(), 65u);
    EXPECT_EQ(strips[0].points.front(), glm::vec3(10, 1, 2));
    EXPECT_EQ(strips[0].points.back(), glm::vec3(20, 0, 4)) << "no overhead height: anchored at the origin";

    t.w().insert(t.bobber, quarnel_app::entities::equipment::OverheadFallback{2.0f});
    // A second frame must again give exactly one strip, so lines do not pile up from frame to
    // frame.
    strips = t.frame();
    ASSERT_EQ(strips.size(), 1u);
    // Half of 2.0 times the scale 1.5 is 1.5, added to the bobber's height of 0.
    EXPECT_EQ(strips[0].points.back(), glm::vec3(20, 1.5f, 4)) << "half the overhead height times the object scale";
}

TEST(FishingLine, MissingLinksDrawNothing) {
    struct Case {
        const char* what;
        // A plain function pointer, so the lambdas in the table cannot capture and work only on
        // the LineApp they are handed.
        void (*spoil)(LineApp&);
    };
    const Case cases[] = {
        {"not channelling", [](LineApp& t) { t.w().get_mut<net::ObjectStore>(t.owner)->fields = owner_fields(0, kBobberGuid); }},
        {"no channel object", [](LineApp& t) { t.w().get_mut<net::ObjectStore>(t.owner)->fields = owner_fields(7620, 0); }},
        {"a guid not in the index", [](LineApp& t) { t.w().res_mut<net::GuidIndex>()->map.clear(); }},
        {"the channel object is a unit", [](LineApp& t) { t.w().get_mut<net::NetEntity>(t.bobber)->kind = net::EntityKind::Unit; }},
        {"a game object of another type",
         [](LineApp& t) { t.w().get_mut<net::ObjectStore>(t.bobber)->fields = ObjectFields::from_pairs({{21, 3}}); }},
        {"an invisible pole", [](LineApp& t) { t.w().get_mut<engine::InheritedVisibility>(t.pole)->v = false; }},
        {"debug lines switched off", [](LineApp& t) { t.w().res_mut<engine::Gizmos>()->enabled = false; }},
    };
    for (const Case& c : cases) {
        // Each case gets a fresh scene, so exactly one link is broken at a time and an empty frame
        // can be put down to that case.
        LineApp t;
        c.spoil(t);
        EXPECT_TRUE(t.frame().empty()) << c.what;
    }
}

TEST(FishingLine, EachFishingUnitGetsItsOwnLine) {
    LineApp t;
    constexpr uint64_t kSecondBobber = 0xF110000000000002ull;
    const auto second = t.w().spawn(net::ObjectStore{owner_fields(7620, kSecondBobber)});
    // This pole has no InheritedVisibility and is still expected to draw, so a missing component
    // does not count as hidden. With no tip offset and the same default transform as its bobber,
    // the line starts and ends at one point and still counts as a strip.
    t.w().spawn(quarnel_app::world_touch::FishingPoleTip{second, glm::vec3(0)}, engine::GlobalTransform{});
    const auto bobber = t.w().spawn(net::ObjectStore{ObjectFields::from_pairs({{21, kFishingNode}})},
                                    net::NetEntity{net::EntityKind::GameObject, 668, 1.0f}, engine::GlobalTransform{});
    // Without this entry the second guid would lead nowhere and only the first line would be
    // drawn.
    t.w().res_mut<net::GuidIndex>()->map[kSecondBobber] = bobber;
    EXPECT_EQ(t.frame().size(), 2u);
}

}  // namespace
}  // namespace game_fishing_line_fishing_line_test_file
