// The sound world standing on the installation's terrain: its four tiles in the world point's
// terrain (every chunk's base layer is loam) and the pond of the first tile as a water surface,
// for the sounds that ask what lies under a foot or a body.
#pragma once

#include <glm/glm.hpp>

#include "engine/ecs/world.hpp"
#include "engine/scene/transform.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_app/tests/game/sound/sound_world.hpp"
#include "quarnel_assets/adt.hpp"
#include "quarnel_formats/terrain/tile_mesh.hpp"
#include "quarnel_world/liquid/spatial.hpp"
#include "quarnel_world/liquid/surface.hpp"
#include "quarnel_world/terrain/queries.hpp"
#include "quarnel_world/terrain/state.hpp"
#include "quarnel_world/terrain/world_point.hpp"
#include "quarnel_world/wmo_portal/tracking.hpp"
#include "tests/fixtures/installation/installation.hpp"

namespace quarnel_app_test::ground_world {

namespace inst = quarnel_fixtures::installation;

inline quarnel_assets::adt::AdtTile fixture_tile(uint32_t x, uint32_t y) {
    static const auto archives = inst::archives();
    for (const auto& a : archives)
        for (const auto& f : a.files)
            if (f.name == inst::adt_path(x, y)) {
                auto mesh = quarnel_formats::terrain::adt_to_tile_mesh(f.data);
                quarnel_assets::adt::AdtTile t;
                t.chunks = std::move(mesh->chunks);
                t.doodads = std::move(mesh->doodads);
                return t;
            }
    return {};
}

// A game point (x, y, z) in the engine's axes.
inline glm::vec3 engine_point(float gx, float gy, float gz) { return {-gy, gz, -gx}; }

struct GroundWorld {
    sound_world::SoundWorld sw;
    // A dry point of loam, and the pond's middle with its surface height (engine coordinates).
    glm::vec3 dry{0.0f};
    glm::vec3 pond{0.0f};

    GroundWorld() {
        sw.frame();
        engine::World& w = sw.world();
        quarnel_world::terrain::init_world_point_resources(w);
        auto& streamer = *w.res_mut<quarnel_world::terrain::TerrainStreamer>();
        auto& store = *w.res_mut<quarnel_world::terrain::AdtAssets>();
        for (uint32_t x = inst::kFirstTile; x < inst::kFirstTile + inst::kTilesPerSide; ++x)
            for (uint32_t y = inst::kFirstTile; y < inst::kFirstTile + inst::kTilesPerSide; ++y)
                streamer.tiles[{int32_t(x), int32_t(y)}].adt = store.add(fixture_tile(x, y));
        const auto* first = store.get(streamer.tiles.at({32, 32}).adt);
        const auto& v = first->chunks[16 * 3 + 5].positions[76];
        dry = engine_point(v[0], v[1], v[2]);
        const auto& chunk = first->chunks[16 * 7 + 9];
        const auto& water = chunk.liquids.at(0);
        for (const auto& m : chunk.liquids) {
            auto info = quarnel_world::liquid::wet_footprint(m, engine::Transform{}, std::nullopt);
            const auto e = w.spawn(info, quarnel_world::liquid::LiquidSoundSource{m.raw_type});
            if (info.rect_valid())
                w.res_mut<quarnel_world::liquid::WaterIndex>()->insert(e, info.min_x, info.max_x, info.min_y, info.max_y);
        }
        constexpr float kChunk = 33.333332f;
        pond = engine_point(chunk.positions[0][0] - 0.5f * kChunk, chunk.positions[0][1] - 0.5f * kChunk,
                            water.positions[0][2]);
    }

    // A unit of the display standing outdoors at the point.
    engine::Entity unit_at(uint32_t display, glm::vec3 at) {
        engine::Transform t;
        t.translation = at;
        return sw.world().spawn(quarnel_app::net::NetEntity{quarnel_app::net::EntityKind::Unit, display},
                                engine::GlobalTransform::from(t), quarnel_world::wmo_portal::interior::UnitWmoRoom{});
    }
};

}  // namespace quarnel_app_test::ground_world
