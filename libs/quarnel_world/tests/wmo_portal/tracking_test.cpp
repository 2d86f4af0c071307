// Interior tracking: the viewer's eye room and feet area, the terrain above a buried floor, the
// first claiming placement, units re-cast only after moving or a residency change, and the
// WMOAreaTable catalogue loaded from the fixture installation.
#include <gtest/gtest.h>

#include "engine/assets/assets.hpp"
#include "engine/core/log.hpp"
#include "engine/ecs/world.hpp"
#include "quarnel_assets/world_assets.hpp"
#include "quarnel_world/view.hpp"
#include "quarnel_world/wmo_portal/interior.hpp"
#include "quarnel_world/wmo_portal/tracking.hpp"
#include "tests/fixtures/installation/installation.hpp"
#include "tests/fixtures/memory_chain.hpp"
#include "quarnel_world/tests/wmo_portal/building.hpp"

namespace {

using namespace quarnel_world::wmo_portal;
using namespace quarnel_world::wmo_portal::interior;
using quarnel_world::world_unit::WorldUnit;
using namespace wmo_portal_test;

// Fixture world with default result resources and a viewer but no schedule, so each test runs the
// tracking systems itself. Placements, a terrain source and the residency counter are left to the
// tests that need them.
struct Track : ::testing::Test {
    engine::World w;
    engine::Assets<WmoModel>* models = nullptr;

    Track() {
        models = &w.init_resource<engine::Assets<WmoModel>>();
        w.init_resource<CurrentWmoInterior>();
        w.init_resource<PlayerWmoRoom>();
        w.init_resource<CurrentAreaInterior>();
        w.init_resource<quarnel_world::view::Viewer>();
    }
    // Spawns a placement with four group slots. The name set given here comes back as the middle
    // number of the claimed keys, so the default makes a hit read {7, 3, ...}.
    engine::Entity place(WmoModel m, uint16_t name_set = 3) {
        return w.spawn(WmoPortalInstance::spawned({}, models->add(std::move(m)), 4, name_set));
    }
    // Takes a point in file axes, converts it to world space and runs the eye system, then the
    // area system, once. An empty point clears the viewer's position, which sends the systems to
    // their fallback.
    void stand_at(std::optional<glm::vec3> file) {
        w.res_mut<quarnel_world::view::Viewer>()->position = file ? std::optional(world_of(*file)) : std::nullopt;
        run_once(w, &track_current_interior);
        run_once(w, &track_area_interior);
    }
    const auto& eye_keys() { return w.res<CurrentWmoInterior>()->keys; }
    const auto& eye_room() { return w.res<PlayerWmoRoom>()->room; }
    const auto& area_keys() { return w.res<CurrentAreaInterior>()->keys; }
};

TEST_F(Track, ViewerInsideOutsideAndUnderTheTerrain) {
    auto anonymous = building();
    anonymous.wmo_id = 0;  // never claims anything
    place(std::move(anonymous));
    const auto b = place(building());
    place(building());  // overlapping: the first in query order wins
    stand_at(glm::vec3{2, 0, 0});
    EXPECT_EQ(eye_keys(), (WmoInteriorKeys{7, 3, 100}));
    EXPECT_EQ(eye_room(), (WmoRoom{b, 0}));
    EXPECT_EQ(area_keys(), (WmoInteriorKeys{7, 3, 100}));
    // A second point in the same placement changes only the last key, from 100 to 101, so that
    // number follows the group and not the building.
    stand_at(glm::vec3{15, -2, 0});
    EXPECT_EQ(eye_keys(), (WmoInteriorKeys{7, 3, 101}));

    // The systems write empty results on a miss, so the claim from the previous step does not
    // linger.
    stand_at(glm::vec3{-10, 0, 0});
    EXPECT_FALSE(eye_keys());
    EXPECT_FALSE(eye_room());
    EXPECT_FALSE(area_keys());

    // Terrain a yard above the floor: standing on it is standing outside.
    w.insert_resource(TerrainHeightSource{[](glm::vec3) { return std::optional<float>(1.0f); }});
    stand_at(glm::vec3{2, 0, 1});
    EXPECT_FALSE(eye_keys());
    EXPECT_FALSE(area_keys());
    // The same point claims again once the source is gone, which shows that the terrain height
    // alone turned the claim away.
    w.remove_resource<TerrainHeightSource>();
    stand_at(glm::vec3{2, 0, 1});
    EXPECT_TRUE(eye_keys());
}

TEST_F(Track, WithoutViewerTheCameraCountsAndWithNeitherNothingIsWritten) {
    place(building());
    // A made-up value that no placement here can yield, as its name set is 2 and the building's is
    // 3. Finding it unchanged proves that the system returned without writing, not that it wrote
    // an empty claim.
    w.insert_resource(CurrentWmoInterior{WmoInteriorKeys{1, 2, 3}});
    stand_at(std::nullopt);
    EXPECT_EQ(eye_keys(), (WmoInteriorKeys{1, 2, 3}));
    // The camera's own position, not raised: 1 yard above the floor.
    w.spawn(quarnel_world::view::WorldCamera{}, camera_at({2, 0, 1}));
    stand_at(std::nullopt);
    EXPECT_EQ(eye_keys(), (WmoInteriorKeys{7, 3, 100}));
}

// A unit's UnitWmoRoom stores the found room, the position of the last cast and the residency
// generation at that time. Comparing the last two with the present values decides whether to cast
// again.
TEST_F(Track, UnitsAreRecastAfterMovingOrAResidencyChange) {
    const auto b = place(building());
    w.init_resource<WmoResidency>();
    const auto u = w.spawn(WorldUnit{}, engine::GlobalTransform::from(engine::Transform{world_of({2, 0, 0})}));
    run_once(w, &track_unit_interiors);
    ASSERT_NE(w.get<UnitWmoRoom>(u), nullptr);
    EXPECT_EQ(*w.get<UnitWmoRoom>(u), (UnitWmoRoom{WmoRoom{b, 0}, world_of({2, 0, 0}), 0}));

    // Returns the stored cast position and not the unit's own, so an old value means the cast was
    // skipped.
    auto move_to = [&](glm::vec3 file) {
        w.get_mut<engine::GlobalTransform>(u)->m = glm::translate(glm::mat4(1.0f), world_of(file));
        run_once(w, &track_unit_interiors);
        return w.get<UnitWmoRoom>(u)->position;
    };
    EXPECT_EQ(move_to({2.2f, 0, 0}), world_of({2, 0, 0}));      // 0.2 yards: kept
    // This step is only 0.1 yards long, but the distance counts from the last cast at 2.0 and not
    // from the last frame, so slow movement adds up until it passes the limit.
    EXPECT_EQ(move_to({2.3f, 0, 0}), world_of({2.3f, 0, 0}));   // 0.3 yards: re-cast
    // The unit stands still here; the new generation alone forces the cast, and the epoch takes
    // its value.
    w.res_mut<WmoResidency>()->generation = 5;
    run_once(w, &track_unit_interiors);
    EXPECT_EQ(w.get<UnitWmoRoom>(u)->epoch, 5u);
    move_to({-10, 0, 0});
    EXPECT_FALSE(w.get<UnitWmoRoom>(u)->room);

    // Feet a yard below the floor: the feet cast misses, the body-height cast finds the room.
    const auto low = w.spawn(WorldUnit{engine::Aabb{{0, 0.5f, 0}, {0.5f, 1, 0.5f}}},
                             engine::GlobalTransform::from(engine::Transform{world_of({2, 0, -1})}));
    run_once(w, &track_unit_interiors);
    EXPECT_EQ(w.get<UnitWmoRoom>(low)->room, (WmoRoom{b, 0}));
}

// A failed or impossible load leaves no WmoAreas resource, so readers must expect it to be absent.
TEST(WmoAreasLoad, FromTheInstallationAndAFailingTable) {
    engine::World w;
    quarnel_fixtures::MemoryChain empty({{"readme.txt", quarnel_fixtures::text_bytes("no tables")}});
    w.insert_resource(quarnel_assets::WorldAssets::open(empty.shared()));
    engine::log::clear_recent();
    run_once(w, &load_wmo_areas);
    EXPECT_EQ(w.res<WmoAreas>(), nullptr);
    ASSERT_FALSE(engine::log::recent().empty());
    EXPECT_NE(engine::log::recent().back().find("WARN  quarnel_world::wmo_portal: wmo: WMOAreaTable failed to load: "),
              std::string::npos)
        << engine::log::recent().back();

    quarnel_fixtures::MemoryChain installation;
    for (auto& a : quarnel_fixtures::installation::archives()) installation.archive_files(a.name, a.files);
    // Replaces the chain without the table in the same world, so the earlier failure does not stop
    // a later load.
    w.insert_resource(quarnel_assets::WorldAssets::open(installation.shared()));
    run_once(w, &load_wmo_areas);
    ASSERT_NE(w.res<WmoAreas>(), nullptr);
    EXPECT_EQ(catalog_rows(w.res<WmoAreas>()->catalog), 2u);
    EXPECT_NE(engine::log::recent().back().find("wmo: 2 WMO area rows"), std::string::npos);
    EXPECT_TRUE(w.res<WmoAreas>()->catalog.resolve(quarnel_fixtures::installation::kWmoId, 0, 101));

    // A world without WorldAssets: the system returns without inserting a catalogue.
    engine::World without;
    run_once(without, &load_wmo_areas);
    EXPECT_EQ(without.res<WmoAreas>(), nullptr);
}

}  // namespace
