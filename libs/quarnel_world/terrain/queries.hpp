// Ground questions at one point from the tiles the streamer holds, resident or not yet: area,
// ground effect, baked shade and height; the current area of the player; and the projection of a
// game position into a zone's world-map rectangle.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <utility>

#include <glm/glm.hpp>

#include "engine/assets/assets.hpp"
#include "engine/ecs/fwd.hpp"
#include "quarnel_world/lighting/entity_shade/shade.hpp"
#include "quarnel_world/terrain/state.hpp"
#include "quarnel_world/wmo_portal/interior.hpp"

namespace quarnel_world::terrain {

using AdtAssets = engine::Assets<quarnel_assets::adt::AdtTile>;

// The last tile a caller's height queries landed on; it lives for one system run.
struct TileLookupCache {
    std::optional<TileKey> tile;
    const quarnel_assets::adt::AdtTile* adt = nullptr;
};

// Engine points (X, Y up, Z); game x = -Z, game y = -X.
std::optional<uint32_t> area_id_under(const TerrainStreamer& s, const AdtAssets& a, glm::vec3 p);
std::optional<uint32_t> ground_effect_under(const TerrainStreamer& s, const AdtAssets& a, glm::vec3 p);
// False over a tile the streamer does not hold; none while the tile's ADT is loading.
std::optional<bool> doodad_ground_shade(const TerrainStreamer& s, const AdtAssets& a, glm::vec3 p);
std::optional<float> terrain_height_under(const TerrainStreamer& s, const AdtAssets& a, glm::vec3 p);
std::optional<float> terrain_height_under_cached(const TerrainStreamer& s, const AdtAssets& a, glm::vec3 p,
                                                 TileLookupCache& cache);

// terrain_height_under over the world's streamer and tiles as they are at each call (none while
// either is missing); the building queries take it as their terrain height.
wmo_portal::interior::TerrainHeight streamer_height(const engine::World& w);
// doodad_ground_shade the same way, as the ground shade's question: shadowed, lit, or unknown while
// the tile's ADT is loading or the streamer is missing.
std::function<lighting::entity_shade::GroundLight(glm::vec3)> streamer_ground_light(const engine::World& w);

// The place of a game position on a world-map page: rect is left, right, top, bottom (left/right
// bound game y, top/bottom game x); u grows from left to right, v from top to bottom, both 0..1 with
// the edges included. (0, 0) outside, for a point with NaN, and for a rectangle without width or
// height.
std::pair<float, float> zone_uv(const std::array<float, 4>& rect, float x, float y);

// Runs in AreaAuthoritySet: the interior's area first, else the terrain's under the player.
void update_current_area(engine::World& w);

}  // namespace quarnel_world::terrain
