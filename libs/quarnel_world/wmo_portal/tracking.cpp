/*
 * Works out which building group lies beneath a point, for the viewer's eye, the viewer's feet and
 * each unit. The two viewer systems turn a world position into each placement's file axes, cast
 * down through the model and stop at the first placement that answers. The unit system hands the
 * same placements to room_cast() and keeps its answer on the unit with the position and epoch it
 * was made for, so later runs can skip the cast. Results are written through set_if_neq(), so an
 * unchanged answer leaves the stored value alone.
 */
#include "quarnel_world/wmo_portal/tracking.hpp"

#include <vector>

#include "engine/core/log.hpp"
#include "quarnel_assets/world_assets.hpp"
#include "quarnel_world/wmo_portal/flood.hpp"
#include "quarnel_world/wmo_portal/interior.hpp"
#include "quarnel_world/wmo_portal/seed.hpp"

namespace quarnel_world::wmo_portal::interior {

namespace {

constexpr engine::log::Target kTarget{"quarnel_world::wmo_portal"};
constexpr float EYE_LIFT = 1.7f, FEET_LIFT = 0.1f;
// Squared so that it compares directly with a dot product, with no square root: 0.25 * 0.25 =
// 0.0625.
constexpr float RECAST_DISTANCE_SQ = 0.0625f;  // 0.25 yards
constexpr float BODY_RAISE = 2.0f;

// The viewer's position raised by `lift`, else the world camera's, not raised.
std::optional<glm::vec3> reference_position(const ViewerRes& viewer, CameraPoses& cameras, float lift) {
    if (viewer && viewer->position) return *viewer->position + glm::vec3(0, lift, 0);
    // Returns on the first pass, so only the first camera the query yields counts.
    for (auto [g] : cameras) return g.translation();
    return std::nullopt;
}

std::optional<float> terrain_under(const Terrain& terrain, glm::vec3 p) { return terrain ? terrain->under(p) : std::nullopt; }

uint32_t group_id_of(const WmoModel& m, uint32_t group) { return group < m.groups.size() ? m.groups[group].group_id : 0; }

}  // namespace

// Group rows are stored as one list per key, so the list sizes are summed, not the keys: 2 default
// rows plus lists of 3 and 1 give 6.
size_t catalog_rows(const quarnel_formats::wmo_area::WmoAreaCatalog& c) {
    size_t rows = c.default_rows.size();
    for (const auto& [key, groups] : c.group_rows) rows += groups.size();
    return rows;
}

void load_wmo_areas(engine::Commands commands, engine::Option<engine::Res<quarnel_assets::WorldAssets>> world_assets) {
    if (!world_assets || !world_assets->chain) return;
    auto catalog = quarnel_formats::wmo_area::load_wmo_area_catalog(*world_assets->chain);
    // On failure no WmoAreas resource is inserted, so readers of it have to cope with its absence.
    if (!catalog) {
        engine::log::warn(kTarget, "wmo: WMOAreaTable failed to load: {}", catalog.error());
        return;
    }
    // The rows are counted before the catalogue is moved into the resource below.
    engine::log::info(kTarget, "wmo: {} WMO area rows", catalog_rows(*catalog));
    commands.insert_resource(WmoAreas{std::move(*catalog)});
}

void track_current_interior(Models models, ViewerRes viewer, CameraPoses cameras, Instances instances, Terrain terrain,
                            engine::ResMut<CurrentWmoInterior> current, engine::ResMut<PlayerWmoRoom> player_room) {
    const auto ref = reference_position(viewer, cameras, EYE_LIFT);
    // With no viewer position and no camera the previous answer stays in place; it is not cleared.
    if (!ref) return;
    const auto terrain_y = terrain_under(terrain, *ref);
    std::optional<WmoInteriorKeys> keys;
    std::optional<WmoRoom> room;
    for (auto [e, inst] : instances) {
        const WmoModel* m = models ? models->get(inst.model) : nullptr;
        if (!m || m->wmo_id == 0) continue;
        const glm::vec3 p = world_to_file(inst.transform, *ref);
        std::optional<float> tz;
        // The terrain point straight above or below the viewer goes through the same transform as
        // the viewer, so its file-axes z can be compared with p.z inside the cast.
        if (terrain_y) tz = world_to_file(inst.transform, {ref->x, *terrain_y, ref->z}).z;
        const auto seeds = seed::down_ray_seeds(*m, p, tz.has_value(), tz.value_or(0));
        if (!seeds.primary) continue;
        keys = WmoInteriorKeys{m->wmo_id, inst.name_set, group_id_of(*m, *seeds.primary)};
        room = WmoRoom{e, uint16_t(*seeds.primary)};
        break;
    }
    // Both results are written even when no placement matched, which clears them once the viewer
    // steps outside.
    current.set_if_neq(CurrentWmoInterior{keys});
    player_room.set_if_neq(PlayerWmoRoom{room});
}

void track_area_interior(Models models, ViewerRes viewer, CameraPoses cameras, Instances instances, Terrain terrain,
                         engine::ResMut<CurrentAreaInterior> area) {
    const auto ref = reference_position(viewer, cameras, FEET_LIFT);
    if (!ref) return;
    const auto terrain_y = terrain_under(terrain, *ref);
    std::optional<WmoInteriorKeys> keys;
    for (auto [e, inst] : instances) {
        const WmoModel* m = models ? models->get(inst.model) : nullptr;
        if (!m || m->wmo_id == 0 || !m->bounds) continue;
        const glm::vec3 p = world_to_file(inst.transform, *ref);
        const auto& b = *m->bounds;
        // The box limits x and y on both sides but z only from below, so a viewer above the
        // model's top still gets a cast. The negated form also skips the placement when a
        // coordinate is NaN.
        if (!(b.min[0] <= p.x && p.x <= b.max[0] && b.min[1] <= p.y && p.y <= b.max[1] && b.min[2] <= p.z)) continue;
        std::optional<float> tz;
        if (terrain_y) tz = world_to_file(inst.transform, {ref->x, *terrain_y, ref->z}).z;
        const auto claim = seed::down_ray_claim(*m, p, tz.has_value(), tz.value_or(0), GROUP_EXTERIOR);
        // A masked claim is passed over like a missing one, and the search goes on to later
        // placements.
        if (!claim || claim->masked) continue;
        keys = WmoInteriorKeys{m->wmo_id, inst.name_set, group_id_of(*m, claim->group)};
        break;
    }
    area.set_if_neq(CurrentAreaInterior{keys});
}

void track_unit_interiors(engine::Commands commands, Models models, Instances instances, Terrain terrain,
                          engine::Option<engine::Res<WmoResidency>> residency, Units units) {
    const uint32_t epoch = residency ? residency->generation : 0;
    // Gathered once and shared by all units. The entries point at the instance components
    // themselves, so they are good only within this run.
    std::vector<Candidate> candidates;
    for (auto [e, inst] : instances) candidates.push_back({e, &inst});
    const TerrainHeight height = terrain ? terrain->height : TerrainHeight{};

    for (auto [e, g, unit, stored] : units) {
        const glm::vec3 p = g.translation();
        if (stored) {
            const auto& s = stored->get();
            const glm::vec3 moved = s.position - p;
            // Movement is measured from the last cast, not the last frame, so slow steps add up
            // until they reach 0.25 yards. A changed epoch forces a new cast even for a unit
            // standing still.
            if (s.epoch == epoch && glm::dot(moved, moved) < RECAST_DISTANCE_SQ) continue;
        }
        std::optional<WmoRoom> room;
        if (models) room = room_cast((*models).get(), candidates, height, p, 0);
        if (models && !room) {
            // The feet may stand below the floor the body is in (a step, a ramp): cast again from
            // about the body's middle.
            const float raise =
                unit.bounds ? std::max(BODY_RAISE, (glm::mat3(g.m) * unit.bounds->center).y) : BODY_RAISE;
            room = room_cast((*models).get(), candidates, height, p, raise);
        }
        // Position and epoch are kept for an empty room too, so a unit outdoors also skips casts
        // until it moves.
        const UnitWmoRoom next{room, p, epoch};
        if (stored) stored->set_if_neq(next);
        else commands.entity(e).insert(next);
    }
}

}  // namespace quarnel_world::wmo_portal::interior
