#include "quarnel_world/terrain/queries.hpp"

#include <cmath>

#include "engine/ecs/world.hpp"
#include "quarnel_assets/adt.hpp"
#include "quarnel_formats/terrain/queries.hpp"
#include "quarnel_formats/world_tables.hpp"
#include "quarnel_wdt/wdt.hpp"
#include "quarnel_world/terrain/world_point.hpp"

namespace quarnel_world::terrain {

namespace {

struct Lookup {
    bool in_map = false;
    const quarnel_assets::adt::AdtTile* adt = nullptr;
};

TileKey tile_of(float gx, float gy) {
    const auto [tx, ty] = quarnel_wdt::world_to_tile(gx, gy);
    return {int32_t(tx), int32_t(ty)};
}

Lookup lookup(const TerrainStreamer& s, const AdtAssets& a, float gx, float gy) {
    auto it = s.tiles.find(tile_of(gx, gy));
    if (it == s.tiles.end()) return {};
    return {true, a.get(it->second.adt)};
}

}  // namespace

std::optional<uint32_t> area_id_under(const TerrainStreamer& s, const AdtAssets& a, glm::vec3 p) {
    const auto l = lookup(s, a, -p.z, -p.x);
    if (!l.adt) return std::nullopt;
    auto id = quarnel_formats::terrain::area_id_at(l.adt->chunks, -p.z, -p.x);
    if (id && *id == 0) return std::nullopt;
    return id;
}

std::optional<uint32_t> ground_effect_under(const TerrainStreamer& s, const AdtAssets& a, glm::vec3 p) {
    const auto l = lookup(s, a, -p.z, -p.x);
    if (!l.adt) return std::nullopt;
    return quarnel_formats::terrain::ground_effect_at(l.adt->chunks, -p.z, -p.x);
}

std::optional<bool> doodad_ground_shade(const TerrainStreamer& s, const AdtAssets& a, glm::vec3 p) {
    const auto l = lookup(s, a, -p.z, -p.x);
    if (!l.in_map) return false;
    if (!l.adt) return std::nullopt;
    return quarnel_formats::terrain::mcsh_shadowed_at(l.adt->chunks, -p.z, -p.x).value_or(false);
}

std::optional<float> terrain_height_under_cached(const TerrainStreamer& s, const AdtAssets& a, glm::vec3 p,
                                                 TileLookupCache& cache) {
    const float gx = -p.z, gy = -p.x;
    const TileKey t = tile_of(gx, gy);
    const quarnel_assets::adt::AdtTile* adt = nullptr;
    if (cache.tile == t && cache.adt) {
        adt = cache.adt;
    } else {
        const auto l = lookup(s, a, gx, gy);
        if (!l.adt) return std::nullopt;
        adt = l.adt;
        cache = {t, adt};
    }
    return quarnel_formats::terrain::terrain_height_at(adt->chunks, gx, gy);
}

std::optional<float> terrain_height_under(const TerrainStreamer& s, const AdtAssets& a, glm::vec3 p) {
    TileLookupCache fresh;
    return terrain_height_under_cached(s, a, p, fresh);
}

wmo_portal::interior::TerrainHeight streamer_height(const engine::World& w) {
    // Each call looks the resources up afresh: the callable outlives frames in which tiles and
    // their assets come and go, so it keeps no cache between calls.
    return [world = &w](glm::vec3 p) -> std::optional<float> {
        const auto* s = world->res<TerrainStreamer>();
        const auto* a = world->res<AdtAssets>();
        if (!s || !a) return std::nullopt;
        return terrain_height_under(*s, *a, p);
    };
}

std::function<lighting::entity_shade::GroundLight(glm::vec3)> streamer_ground_light(const engine::World& w) {
    using lighting::entity_shade::GroundLight;
    return [world = &w](glm::vec3 p) {
        const auto* s = world->res<TerrainStreamer>();
        const auto* a = world->res<AdtAssets>();
        if (!s || !a) return GroundLight::Unknown;
        const auto shaded = doodad_ground_shade(*s, *a, p);
        return !shaded ? GroundLight::Unknown : *shaded ? GroundLight::Shadowed : GroundLight::Lit;
    };
}

std::pair<float, float> zone_uv(const std::array<float, 4>& r, float x, float y) {
    const float left = r[0], right = r[1], top = r[2], bottom = r[3];
    // A rectangle without width or height holds no page: nothing can be placed on it, so every
    // point answers (0, 0), the interface's "not on this page".
    if (left == right || top == bottom) return {0, 0};
    // The right and bottom sides map to 1 as the formula gives them. Forcing a side whose numerator
    // is 0 to 0 instead would throw a marker on the bottom edge to the top of the page, one on the
    // right edge to the left, and the bottom-right corner off the page altogether.
    const float u = 1.0f - (y - right) / (left - right);
    const float v = 1.0f - (x - bottom) / (top - bottom);
    // The comparisons are false for NaN, so a point with no number in it is outside too.
    const auto inside = [](float t) { return t >= 0 && t <= 1; };
    if (!inside(u) || !inside(v)) return {0, 0};
    return {u, v};
}

void update_current_area(engine::World& w) {
    const auto* focus = w.res<ViewFocus>();
    auto* area = w.res_mut_untracked<CurrentArea>();
    if (!focus || !area) return;
    if (!focus->player) {
        if (area->id) w.res_mut<CurrentArea>()->id.reset();
        return;
    }
    if (!focus->settled) return;
    std::optional<uint32_t> answer;
    const auto* areas = w.res<wmo_portal::interior::WmoAreas>();
    const auto* interior = w.res<wmo_portal::interior::CurrentAreaInterior>();
    if (areas && interior && interior->keys) {
        const auto& k = *interior->keys;
        if (auto row = areas->catalog.resolve(k.root_id, k.name_set, int32_t(k.group_id)); row && row->area_table_id != 0)
            answer = row->area_table_id;
    }
    if (!answer) {
        const auto* s = w.res<TerrainStreamer>();
        const auto* adts = w.res<AdtAssets>();
        if (s && adts) {
            const glm::vec3 g = *focus->player;
            const auto l = lookup(*s, *adts, g.x, g.y);
            if (l.adt) answer = quarnel_formats::terrain::area_id_at(l.adt->chunks, g.x, g.y);
        }
    }
    if (answer && *answer != 0 && area->id != answer) w.res_mut<CurrentArea>()->id = answer;
}

}  // namespace quarnel_world::terrain
