// Foam over the fixture world's pond with the whole world group: a unit wading in lays a crossing
// splash and then wakes along its path, the viewer standing in the water lays still splashes in
// its own slots, and the lane draws them on the pond's surface cells with the foam textures.
#include <gtest/gtest.h>

#include "engine/core/env.hpp"
#include "engine/ecs/query.hpp"
#include "quarnel_world/liquid/surface.hpp"
#include "quarnel_world/world_unit.hpp"
#include "quarnel_world/terrain/state.hpp"
#include "quarnel_world/water_fx/plugin.hpp"
#include "quarnel_world/tests/weather_fixture_world.hpp"

namespace {

using namespace quarnel_world::water_fx;
namespace liquid = quarnel_world::liquid;
namespace lane = quarnel_world::lane;
namespace inst = quarnel_fixtures::installation;
using weather_fixture::engine_of;

TEST(WaterFoamWorld, AUnitWadingIntoThePondLeavesASplashAndWakes) {
    engine::env::ScopedEnv env({});
    weather_fixture::FixtureWorld fw("foam");
    ASSERT_TRUE(fw.boot(521, 519));  // over the first tile's pond chunk
    auto& w = fw.world();
    ASSERT_TRUE(w.res<FoamAssets>()) << "the installation's foam textures decode";
    const FoamAssets assets = *w.res<FoamAssets>();

    // The pond's surface, as the streamed first tile spawned it.
    const auto* streamer = w.res<quarnel_world::terrain::TerrainStreamer>();
    const auto tile = streamer->tiles.find({int32_t(inst::kFirstTile), int32_t(inst::kFirstTile)});
    ASSERT_NE(tile, streamer->tiles.end());
    const std::vector<engine::Entity> spawned = tile->second.liquids;
    ASSERT_EQ(spawned.size(), 1u);
    fw.app.update();
    const liquid::WaterChunkInfo pond = *w.get<liquid::WaterChunkInfo>(spawned[0]);
    const float cx = (pond.min_x + pond.max_x) / 2, cy = (pond.min_y + pond.max_y) / 2, surface = pond.grid.top_z;

    // The viewer stands 0.5 yd deep in the middle; a unit wades in from 3 yd west of the pond's edge,
    // 1 yd below the surface (deeper than 0.4 of its 2.03-yd height, within twice it).
    auto& viewer = *w.res_mut<quarnel_world::view::Viewer>();
    viewer.position = engine_of({cx, cy, surface - 0.5f});
    viewer.control_value = quarnel_world::world_unit::kDefaultUnitHeight;
    float x = pond.min_x - 3;
    const auto place = [&] {
        const engine::Transform t = engine::Transform::from_translation(engine_of({x, cy, surface - 1.0f}));
        return t;
    };
    quarnel_world::world_unit::WorldUnit body;
    body.is_unit = true;
    const engine::Entity unit = w.spawn(body, place(), engine::GlobalTransform::from(place()));

    bool crossing = false, wake = false, viewer_splash = false, drawn_splash = false, drawn_wake = false;
    const auto look = [&] {
        const auto& foam = *w.res<WaterFoam>();
        for (size_t i = 0; i < foam.records.size(); ++i) {
            const auto& r = foam.records[i];
            if (!r) continue;
            EXPECT_EQ(r->chunk, spawned[0]);
            if (i < kViewerSlots) {
                viewer_splash |= r->splash;
            } else if (r->splash) {
                crossing = true;
            } else {
                wake = true;
                EXPECT_NEAR(r->angle, 0.0f, 0.3f) << "the wake's heading is the served +x of the walk";
            }
            for (const glm::vec3& v : r->cells) EXPECT_NEAR(v.y, surface, 0.01f);
        }
        for (const auto& d : fw.lane().draws) {
            if (d.depth_bias != lane::kFoamDepthBias) continue;
            EXPECT_TRUE(d.tris);
            EXPECT_EQ(d.blend, lane::EffectBlend::Add);
            EXPECT_EQ(d.sort_bias, -10000.0f);
            drawn_splash |= d.texture == assets.splash.id();
            drawn_wake |= d.texture == assets.wake.id();
        }
        return crossing && wake && viewer_splash && drawn_splash && drawn_wake;
    };
    const bool all = fw.run_until(
        [&] {
            if (x < cx) x += 0.05f;
            *w.get_mut<engine::Transform>(unit) = place();
            return look();
        },
        30);
    EXPECT_TRUE(all) << "crossing " << crossing << " wake " << wake << " viewer " << viewer_splash << " drawn "
                     << drawn_splash << drawn_wake;
    EXPECT_EQ(w.res<WaterFoam>()->units.size(), 2u) << "the viewer and the unit";
}

}  // namespace
