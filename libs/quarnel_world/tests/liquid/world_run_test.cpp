// The fixture world's liquids with the whole world group: the streamed first tile spawns its pond as
// a drawn surface and the placed building its room's pool, both found by the world point queries
// once the water index has taken them.
#include <gtest/gtest.h>

#include "engine/core/env.hpp"
#include "engine/ecs/query.hpp"
#include "engine/render/mesh.hpp"
#include "quarnel_world/liquid/surface.hpp"
#include "quarnel_world/terrain/world_point.hpp"
#include "quarnel_world/wmo_portal/exterior_cull.hpp"
#include "quarnel_world/tests/weather_fixture_world.hpp"

namespace {

namespace liquid = quarnel_world::liquid;
namespace terrain = quarnel_world::terrain;

TEST(LiquidFixtureWorld, TheTilesPondAndTheBuildingsPoolAreDrawnSurfacesTheQueriesFind) {
    engine::env::ScopedEnv env({});
    weather_fixture::FixtureWorld fw("liquid-world");
    ASSERT_TRUE(fw.boot(521, 519));  // over the first tile's pond chunk, near its building
    auto& w = fw.world();
    const auto pool = [&]() -> std::optional<engine::Entity> {
        for (auto [e, info] : w.query<engine::Entity, const liquid::WaterChunkInfo&>())
            if (info.pool) return e;
        return std::nullopt;
    };
    ASSERT_TRUE(fw.run_until([&] { return pool().has_value(); }, 30)) << "the building's pool spawns";
    fw.app.update();  // the water index takes the new surface at the start of the next frame

    const auto* streamer = w.res<terrain::TerrainStreamer>();
    const auto tile = streamer->tiles.find({int32_t(weather_fixture::inst::kFirstTile), int32_t(weather_fixture::inst::kFirstTile)});
    ASSERT_NE(tile, streamer->tiles.end());
    ASSERT_EQ(tile->second.liquids.size(), 1u);
    for (const engine::Entity e : {tile->second.liquids[0], *pool()}) {
        EXPECT_TRUE(w.has<liquid::LiquidSurface>(e));
        EXPECT_TRUE(w.has<engine::Mesh3d>(e));
        EXPECT_TRUE(w.has<liquid::LiquidSoundSource>(e));
        EXPECT_TRUE(w.has<quarnel_world::wmo_portal::exterior_cull::ExteriorScene>(e));
    }

    const terrain::WorldPoint point(w);
    const auto& pond = *w.get<liquid::WaterChunkInfo>(tile->second.liquids[0]);
    const glm::vec3 middle((pond.min_x + pond.max_x) / 2, (pond.min_y + pond.max_y) / 2, pond.grid.top_z - 2);
    EXPECT_EQ(point.water_surface_at(terrain::RoomSubject::player(), middle), pond.grid.top_z);
    // The pool belongs to its building: the player outdoors does not count it, a unit in its room does.
    const auto& room = *w.get<liquid::WaterChunkInfo>(*pool());
    const glm::vec3 in_pool((room.min_x + room.max_x) / 2, (room.min_y + room.max_y) / 2, room.grid.top_z - 0.1f);
    EXPECT_FALSE(point.water_surface_at(terrain::RoomSubject::player(), in_pool));
    const auto unit = w.spawn(quarnel_world::wmo_portal::interior::UnitWmoRoom{room.pool->room});
    const auto surface = point.water_surface_at(terrain::RoomSubject::of(unit), in_pool);
    ASSERT_TRUE(surface);
    EXPECT_NEAR(*surface, room.grid.top_z, 1e-3f);
}

}  // namespace
