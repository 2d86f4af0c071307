#include <gtest/gtest.h>

#include "engine/core/env.hpp"
#include "engine/ecs/world.hpp"
#include "quarnel_app/game/net/motion/ground.hpp"
#include "quarnel_app/game/entities/collision_height.hpp"
#include "quarnel_app/session/net/motion/modes.hpp"
#include "quarnel_world/liquid/query.hpp"
#include "quarnel_world/liquid/spatial.hpp"
#include "quarnel_world/wmo_portal/state.hpp"
#include "quarnel_world/wmo_portal/tracking.hpp"
#include "quarnel_world/world_unit.hpp"

namespace {

using namespace quarnel_app::net;
using namespace quarnel_app::net::motion;
using ground::GroundClamped;
using spline::CreatureSwimming;

// A unit the room tracker has placed outdoors.
struct Scene {
    engine::World w;
    engine::Entity unit;
    explicit Scene(std::optional<float> floor, std::optional<float> water = std::nullopt, float height = 0,
                   uint32_t unit_flags = 0) {
        w.insert_resource(ground::ClampWorld{std::make_shared<ground::FlatGround>(floor, water), 1});
        ObjectStore store;
        store.fields = ObjectFields::from_pairs({{46, unit_flags}});
        store.fields.block_len = 188;
        engine::Transform t;
        t.translation = {3, height, 4};
        unit = w.spawn(NetEntity{EntityKind::Unit, {}, 1}, store, t, quarnel_world::wmo_portal::interior::UnitWmoRoom{});
    }
    float y() { return w.get<engine::Transform>(unit)->translation.y; }
    void frame() {
        ground::mark_swimming_creatures(w);
        ground::ground_clamp_creatures(w);
    }
};

// Idle seats: the ray reaches 4 yards below the unit and 1/36 yard above it; hover keeps a yard.
TEST(GroundClamp, IdleSeatTable) {
    struct Case {
        const char* name;
        float start;
        uint32_t modes;
        float expected;
        bool armed;
    };
    const std::vector<Case> cases = {
        {"half a yard above the floor drops onto it", 0.5f, 0, 0.0f, true},
        {"4.1 yards above is out of reach", 4.1f, 0, 4.1f, false},
        {"a floor above the ray's start is not found", -0.05f, 0, -0.05f, false},
        {"hovering 3 yards above is seated a yard above", 3.0f, 0x40000000u, 1.0f, true},
        {"hovering half a yard above stays", 0.5f, 0x40000000u, 0.5f, true},
        {"hovering 10 yards above stays", 10.0f, 0x40000000u, 10.0f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scene s(0.0f, std::nullopt, c.start);
        if (c.modes) s.w.insert(s.unit, modes::UnitMoveModes{c.modes});
        s.frame();
        EXPECT_NEAR(s.y(), c.expected, 1e-5f);
        ASSERT_TRUE(s.w.has<GroundClamped>(s.unit));
        EXPECT_EQ(s.w.get<GroundClamped>(s.unit)->armed, c.armed);
        EXPECT_NEAR(s.w.get<GroundClamped>(s.unit)->seat_y, c.start, 1e-6f);
    }
}

TEST(GroundClamp, PathsWalkAndSkipped) {
    // A ground path walks from the last clamped point; a flying path is never clamped.
    Scene s(2.0f, std::nullopt, 2.5f);
    spline::Spline path;
    path.points = {{0, 0, 0}, {10, 0, 0}};
    path.id = 4;
    path.duration = std::chrono::seconds(1);
    s.w.insert(s.unit, path);
    s.frame();
    EXPECT_FLOAT_EQ(s.y(), 2.0f) << "a new path starts with an idle seat";
    s.w.get_mut<engine::Transform>(s.unit)->translation = {4, 2.7f, 4};  // the path moved it on
    s.frame();
    EXPECT_FLOAT_EQ(s.y(), 2.0f);
    EXPECT_FLOAT_EQ(s.w.get<GroundClamped>(s.unit)->clamped_x, 4.0f);
    EXPECT_TRUE(s.w.get<GroundClamped>(s.unit)->armed);

    Scene flying(0.0f, std::nullopt, 5.0f);
    path.linear = false;
    flying.w.insert(flying.unit, path);
    flying.frame();
    EXPECT_FLOAT_EQ(flying.y(), 5.0f);
    EXPECT_FALSE(flying.w.has<GroundClamped>(flying.unit));
}

// The cost report examines every replicated object with a place in the world: game objects,
// corpses, the body this client drives and relayed players are counted as skipped beside the units
// on a flying path. The switch is read once per process, so the report is taken from a child run.
TEST(GroundClamp, CostReportCountsIneligibleObjectsAsSkipped) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const engine::env::ScopedEnv env({{"QUARNEL_CLAMP_COST", "1"}});
    const auto run = [] {
        Scene s(0.0f, std::nullopt, 0.5f);
        engine::Transform t;
        t.translation = {1, 0.5f, 1};
        s.w.spawn(NetEntity{EntityKind::GameObject, {}, 1}, t);
        s.w.spawn(NetEntity{EntityKind::Corpse, {}, 1}, t);
        s.w.spawn(NetEntity{EntityKind::Unit, {}, 1}, Embodied{}, t);
        s.w.spawn(NetEntity{EntityKind::Player, {}, 1}, t);
        spline::Spline flight;
        flight.points = {{0, 0, 0}, {10, 0, 0}};
        flight.linear = false;
        s.w.spawn(NetEntity{EntityKind::Unit, {}, 1}, flight, t);
        ground::ground_clamp_creatures(s.w);
        std::exit(0);
    };
    EXPECT_EXIT(run(), ::testing::ExitedWithCode(0), "\\[clamp-cost\\] visited=6 skipped=5 held=0 cast=1 swept=0 ");
}

TEST(GroundClamp, SwimmingWithHysteresis) {
    // Water surface at 0; the floor far below.
    Scene s(-50.0f, 0.0f, -1.5209f, 0x8u);
    s.frame();
    EXPECT_TRUE(s.w.has<CreatureSwimming>(s.unit));
    EXPECT_FLOAT_EQ(s.y(), -1.5209f) << "a swimming unit is not clamped";
    s.w.get_mut<engine::Transform>(s.unit)->translation.y = -1.4931f;
    s.frame();
    EXPECT_TRUE(s.w.has<CreatureSwimming>(s.unit)) << "keeps swimming within the hysteresis";
    s.w.get_mut<engine::Transform>(s.unit)->translation.y = -1.49f;
    s.frame();
    EXPECT_FALSE(s.w.has<CreatureSwimming>(s.unit));

    Scene barred(-50.0f, 0.0f, -10.0f, 0);  // without the 0x8808 flag bits nothing swims
    barred.frame();
    EXPECT_FALSE(barred.w.has<CreatureSwimming>(barred.unit));
    EXPECT_FALSE(ground::swims(false, 1.5208333f));
    EXPECT_TRUE(ground::swims(false, 1.5209f));
}

// The threshold follows the unit's own collision height; a unit waits for its room before it is
// tested, and is then tested as usual.
TEST(GroundClamp, SwimUsesCollisionHeightAndWaitsForTheRoom) {
    using quarnel_app::entities::collision_height::CollisionHeight;
    struct Case {
        const char* name;
        std::optional<float> height;
        float depth;
        bool swims;
    } cases[] = {
        {"default body, just over 1.5208", std::nullopt, 1.5209f, true},
        {"tall body, 2 yd under", 4.0f, 2.0f, false},
        {"tall body, just over 3", 4.0f, 3.01f, true},
        {"small body, 0.5 yd under", 0.6f, 0.5f, true},
    };
    for (const Case& c : cases) {
        Scene s(-50.0f, 0.0f, -c.depth, 0x8u);
        if (c.height) s.w.insert(s.unit, CollisionHeight{*c.height});
        s.frame();
        EXPECT_EQ(s.w.has<CreatureSwimming>(s.unit), c.swims) << c.name;
    }

    // A new unit in its first frame: not yet published to the room tracker, so it has no room.
    Scene s(-50.0f, 0.0f, -3.0f, 0x8u);
    s.w.remove<quarnel_world::wmo_portal::interior::UnitWmoRoom>(s.unit);
    s.frame();
    EXPECT_FALSE(s.w.has<CreatureSwimming>(s.unit));
    EXPECT_FALSE(s.w.has<spline::SwimEvaluated>(s.unit)) << "no verdict before the room is known";
    s.w.insert(s.unit, quarnel_world::world_unit::WorldUnit{});
    s.frame();
    EXPECT_FALSE(s.w.has<spline::SwimEvaluated>(s.unit)) << "published, the tracker has not placed it yet";
    s.w.insert(s.unit, quarnel_world::wmo_portal::interior::UnitWmoRoom{});  // settled: outdoors
    s.frame();
    EXPECT_TRUE(s.w.has<CreatureSwimming>(s.unit));
    EXPECT_TRUE(s.w.has<spline::SwimEvaluated>(s.unit));
    // A swimming unit is not held back by its room: it leaves the water at once when it rises.
    s.w.remove<quarnel_world::wmo_portal::interior::UnitWmoRoom>(s.unit);
    s.w.get_mut<engine::Transform>(s.unit)->translation.y = -0.5f;
    s.frame();
    EXPECT_FALSE(s.w.has<CreatureSwimming>(s.unit));

    // Indoors only the room's water counts: a cellar under the lake is dry, a flooded room is not.
    namespace liquid = quarnel_world::liquid;
    const auto lake = s.w.spawn(liquid::WaterChunkInfo::make(std::nullopt, liquid::LiquidKind::Still, 2, 2,
                                                             {{-20, -20, 0}, {20, -20, 0}, {-20, 20, 0}, {20, 20, 0}}, {true}));
    s.w.init_resource<liquid::WaterIndex>().insert(lake, -20, 20, -20, 20);
    using quarnel_world::wmo_portal::interior::UnitWmoRoom;
    quarnel_world::wmo_portal::WmoPortalInstance building;
    building.group_liquid = {255, 1};
    const auto hut = s.w.spawn(std::move(building));
    for (uint16_t group : {uint16_t(0), uint16_t(1)}) {
        s.w.get_mut<engine::Transform>(s.unit)->translation.y = -3.0f - group;
        s.w.insert(s.unit, UnitWmoRoom{quarnel_world::wmo_portal::WmoRoom{hut, group}});
        s.frame();
        EXPECT_EQ(s.w.has<CreatureSwimming>(s.unit), group == 1) << "group " << group;
    }
}

}  // namespace

namespace {

TEST(GroundClamp, TraceSwitchParsesADisplayId) {
    EXPECT_EQ(quarnel_app::net::motion::ground::parse_clamp_trace(" +1234\n"), std::optional<uint32_t>(1234));
    for (const char* bad : {"", "+", "12a", "-5", "99999999999", "1 2"})
        EXPECT_FALSE(quarnel_app::net::motion::ground::parse_clamp_trace(bad)) << bad;
}

}  // namespace

#include "engine/app/app.hpp"
#include "engine/app/main_schedule.hpp"

namespace game_net_motion_ground_test_file {

namespace {

// A unit whose pose and fields stand still is tested once; a collider change tests it again.
TEST(GroundClamp, SwimTestRunsForChangedUnitsAndAfterColliderChanges) {
    using namespace quarnel_app::net;
    using namespace quarnel_app::net::motion;
    engine::App app;
    engine::World& w = app.world();
    w.insert_resource(ground::ClampWorld{std::make_shared<ground::FlatGround>(-50.0f), 1});
    ObjectStore store;
    store.fields = ObjectFields::from_pairs({{46, 0x8u}});
    store.fields.block_len = 188;
    engine::Transform t;
    t.translation = {0, -5, 0};
    const engine::Entity unit =
        w.spawn(NetEntity{EntityKind::Unit, {}, 1}, store, t, quarnel_world::wmo_portal::interior::UnitWmoRoom{});
    app.add_systems(engine::Update, engine::system("mark", &ground::mark_swimming_creatures));
    app.update();
    EXPECT_FALSE(w.has<spline::CreatureSwimming>(unit));
    // Water appears without a new epoch: the unchanged unit is not tested again.
    w.res_mut<ground::ClampWorld>()->world = std::make_shared<ground::FlatGround>(-50.0f, 0.0f);
    app.update();
    EXPECT_FALSE(w.has<spline::CreatureSwimming>(unit));
    w.res_mut<ground::ClampWorld>()->epoch = 2;
    app.update();
    EXPECT_TRUE(w.has<spline::CreatureSwimming>(unit));
}

}  // namespace
}  // namespace game_net_motion_ground_test_file
