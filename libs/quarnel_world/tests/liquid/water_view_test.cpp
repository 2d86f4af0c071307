// The water surfaces as sorting and cutting see them: which surfaces count for an asker by its
// room (found up to eight parent links away), the nearest by vertical distance, the eye's side, and
// the change signal of the water index as a system parameter.
#include <gtest/gtest.h>

#include "engine/app/app.hpp"
#include "engine/ecs/system.hpp"
#include "engine/ecs/world.hpp"
#include "engine/scene/hierarchy.hpp"
#include "quarnel_world/liquid/query.hpp"
#include "quarnel_world/liquid/spatial.hpp"
#include "quarnel_world/liquid/water_view.hpp"
#include "quarnel_world/wmo_portal/tracking.hpp"

namespace {

using namespace quarnel_world::liquid;
using quarnel_world::wmo_portal::WmoRoom;
using quarnel_world::wmo_portal::interior::UnitWmoRoom;

// A flat square surface 20 yd wide around the served origin at served height `z`, indexed.
engine::Entity surface(engine::World& w, float z, std::optional<WmoPool> pool = std::nullopt) {
    std::vector<glm::vec3> v{{-10, -10, z}, {10, -10, z}, {-10, 10, z}, {10, 10, z}};
    auto info = WaterChunkInfo::make(pool, LiquidKind::Still, 2, 2, std::move(v), {true});
    const engine::Entity e = w.spawn(info);
    w.init_resource<WaterIndex>().insert(e, info.min_x, info.max_x, info.min_y, info.max_y);
    return e;
}

// An entity `links` parent links below one that stands in `room` (none: a room record without one).
engine::Entity below_room(engine::World& w, std::optional<WmoRoom> room, int links) {
    engine::Entity e = w.spawn(UnitWmoRoom{room});
    for (int i = 0; i < links; ++i) {
        const engine::Entity child = w.spawn();
        w.insert(child, engine::ChildOf{e});
        e = child;
    }
    return e;
}

TEST(LiquidWaterView, WhichSurfacesCountAndTheNearestWins) {
    engine::World w;
    engine::install_hierarchy_hooks(w);
    const engine::Entity building = w.spawn(), other = w.spawn();
    const WmoRoom hall{building, 1}, cellar{building, 4}, shop{other, 0};
    surface(w, 5);                                     // the lake
    surface(w, 8, WmoPool{hall, 2.0f});                // the building's pool, its group's floor at 2
    surface(w, 6.5f, WmoPool{shop, -100.0f});          // another building's pool
    surface(w, 9, WmoPool{WmoRoom{}, -100.0f});        // a pool whose building was not known
    const WaterInterleave water(w);

    struct Case {
        const char* name;
        std::optional<engine::Entity> asker;
        float y;  // engine height of the probe at served (4, 0)
        std::optional<float> height;
    };
    const Case cases[] = {
        {"no asker: the lake alone", std::nullopt, 7.0f, 2.0f},
        {"no asker below the lake", std::nullopt, 4.0f, -1.0f},
        {"outdoors: every surface, the shop's pool nearest", below_room(w, std::nullopt, 0), 7.0f, 0.5f},
        {"in the building: its pools only", below_room(w, hall, 0), 7.0f, -1.0f},
        {"another group of the same building counts too", below_room(w, cellar, 3), 7.0f, -1.0f},
        {"below the pool's floor nothing counts inside", below_room(w, hall, 0), 1.0f, std::nullopt},
        {"the room eight links up", below_room(w, hall, 8), 7.0f, -1.0f},
        {"nine links up is too far: every surface", below_room(w, hall, 9), 7.0f, 0.5f},
        {"in the other building", below_room(w, shop, 1), 7.5f, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(water_height(water, c.asker, {0, c.y, -4}), c.height);
    }
    // A record without a room on the way up does not stop the walk.
    const engine::Entity porch = below_room(w, hall, 2);
    w.insert(w.get<engine::ChildOf>(porch)->parent, UnitWmoRoom{});
    EXPECT_EQ(water_height(water, porch, {0, 7, -4}), -1.0f);
    EXPECT_FALSE(water_height(water, std::nullopt, {0, 7, -40})) << "beyond every surface";
}

TEST(LiquidWaterView, EqualDistancesKeepTheFirstSurfaceAndTheEyeDecidesTheSide) {
    engine::World w;
    surface(w, 5);
    surface(w, 9);
    const WaterInterleave water(w);
    EXPECT_EQ(water_height(water, std::nullopt, {0, 7, -4}), 2.0f) << "the first of two equally near surfaces";
    EXPECT_FALSE(water.eye_under()) << "no verdict yet counts as dry";
    EXPECT_FALSE(far_side_of_water(water, std::nullopt, {0, 10, -4}));
    EXPECT_TRUE(far_side_of_water(water, std::nullopt, {0, 4, -4}));
    EXPECT_FALSE(far_side_of_water(water, std::nullopt, {0, 4, -40})) << "no water there counts as above";
    w.insert_resource(Underwater{Submersion::Slime});
    EXPECT_TRUE(water.eye_under()) << "any liquid over the eye";
    EXPECT_TRUE(far_side_of_water(water, std::nullopt, {0, 10, -4}));
    EXPECT_FALSE(far_side_of_water(water, std::nullopt, {0, 4, -4}));
}

TEST(LiquidWaterView, SurfacesChangedFollowsTheIndex) {
    engine::App app;
    app.world().init_resource<WaterIndex>();
    add_maintain_water_index(app);
    std::vector<bool> seen;
    app.add_systems(engine::Update, engine::system("watch_water", [&seen](WaterInterleave water) {
                        seen.push_back(water.surfaces_changed());
                    }));
    app.update();
    std::vector<glm::vec3> v{{-10, -10, 5}, {10, -10, 5}, {-10, 10, 5}, {10, 10, 5}};
    const engine::Entity lake = app.world().spawn(WaterChunkInfo::make(std::nullopt, LiquidKind::Still, 2, 2, v, {true}));
    app.update();
    app.update();
    app.world().despawn(lake);
    app.update();
    app.update();
    EXPECT_EQ(seen, (std::vector<bool>{true, true, false, true, false}));
}

}  // namespace
