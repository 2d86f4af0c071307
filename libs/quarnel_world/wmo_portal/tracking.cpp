#include "quarnel_world/wmo_portal/tracking.hpp"

#include <vector>

#include "engine/assets/assets.hpp"
#include "engine/core/log.hpp"
#include "engine/ecs/query.hpp"
#include "engine/ecs/world.hpp"
#include "engine/scene/transform.hpp"
#include "quarnel_assets/world_assets.hpp"
#include "quarnel_world/view.hpp"
#include "quarnel_world/wmo_portal/flood.hpp"
#include "quarnel_world/wmo_portal/interior.hpp"
#include "quarnel_world/wmo_portal/neighbours.hpp"
#include "quarnel_world/wmo_portal/seed.hpp"

namespace quarnel_world::wmo_portal::interior {

namespace {

constexpr engine::log::Target kTarget{"quarnel_world::wmo_portal"};
constexpr float EYE_LIFT = 1.7f, FEET_LIFT = 0.1f;
constexpr float RECAST_DISTANCE_SQ = 0.0625f;  // 0.25 yards
constexpr float BODY_RAISE = 2.0f;

// The viewer's position raised by `lift`, else the world camera's, not raised.
std::optional<glm::vec3> reference_position(engine::World& w, float lift) {
    if (const auto* viewer = w.res<view::Viewer>(); viewer && viewer->position)
        return *viewer->position + glm::vec3(0, lift, 0);
    for (auto [g] : w.query<const engine::GlobalTransform&, engine::With<view::WorldCamera>>()) return g.translation();
    return std::nullopt;
}

std::optional<float> terrain_under(engine::World& w, glm::vec3 p) {
    const auto* source = w.res<TerrainHeightSource>();
    return source ? source->under(p) : std::nullopt;
}

uint32_t group_id_of(const WmoModel& m, uint32_t group) { return group < m.groups.size() ? m.groups[group].group_id : 0; }

template <class R>
void write_if_neq(engine::World& w, R value) {
    if (const auto* r = w.res<R>(); r && *r == value) return;
    w.insert_resource(std::move(value));
}

}  // namespace

size_t catalog_rows(const quarnel_formats::wmo_area::WmoAreaCatalog& c) {
    size_t rows = c.default_rows.size();
    for (const auto& [key, groups] : c.group_rows) rows += groups.size();
    return rows;
}

void load_wmo_areas(engine::World& w) {
    const auto* assets = w.res<quarnel_assets::WorldAssets>();
    if (!assets || !assets->chain) return;
    auto catalog = quarnel_formats::wmo_area::load_wmo_area_catalog(*assets->chain);
    if (!catalog) {
        engine::log::warn(kTarget, "wmo: WMOAreaTable failed to load: {}", catalog.error());
        return;
    }
    engine::log::info(kTarget, "wmo: {} WMO area rows", catalog_rows(*catalog));
    w.insert_resource(WmoAreas{std::move(*catalog)});
}

void track_current_interior(engine::World& w) {
    const auto ref = reference_position(w, EYE_LIFT);
    if (!ref) return;
    const auto terrain = terrain_under(w, *ref);
    const auto* models = w.res<engine::Assets<WmoModel>>();
    std::optional<WmoInteriorKeys> keys;
    std::optional<WmoRoom> room;
    for (auto [e, inst] : w.query<engine::Entity, const WmoPortalInstance&>()) {
        const WmoModel* m = models ? models->get(inst.model) : nullptr;
        if (!m || m->wmo_id == 0) continue;
        const glm::vec3 p = world_to_file(inst.transform, *ref);
        std::optional<float> tz;
        if (terrain) tz = world_to_file(inst.transform, {ref->x, *terrain, ref->z}).z;
        const auto seeds = seed::down_ray_seeds(*m, p, tz.has_value(), tz.value_or(0));
        if (!seeds.primary) continue;
        keys = WmoInteriorKeys{m->wmo_id, inst.name_set, group_id_of(*m, *seeds.primary)};
        room = WmoRoom{e, uint16_t(*seeds.primary)};
        break;
    }
    write_if_neq(w, CurrentWmoInterior{keys});
    write_if_neq(w, PlayerWmoRoom{room});
}

void track_area_interior(engine::World& w) {
    const auto ref = reference_position(w, FEET_LIFT);
    if (!ref) return;
    const auto terrain = terrain_under(w, *ref);
    const auto* models = w.res<engine::Assets<WmoModel>>();
    std::optional<WmoInteriorKeys> keys;
    for (auto [inst] : w.query<const WmoPortalInstance&>()) {
        const WmoModel* m = models ? models->get(inst.model) : nullptr;
        if (!m || m->wmo_id == 0 || !m->bounds) continue;
        const glm::vec3 p = world_to_file(inst.transform, *ref);
        const auto& b = *m->bounds;
        if (!(b.min[0] <= p.x && p.x <= b.max[0] && b.min[1] <= p.y && p.y <= b.max[1] && b.min[2] <= p.z)) continue;
        std::optional<float> tz;
        if (terrain) tz = world_to_file(inst.transform, {ref->x, *terrain, ref->z}).z;
        const auto claim = seed::down_ray_claim(*m, p, tz.has_value(), tz.value_or(0), GROUP_EXTERIOR);
        if (!claim || claim->masked) continue;
        keys = WmoInteriorKeys{m->wmo_id, inst.name_set, group_id_of(*m, claim->group)};
        break;
    }
    write_if_neq(w, CurrentAreaInterior{keys});
}

void track_unit_interiors(engine::World& w) {
    const uint32_t epoch = w.res<WmoResidency>() ? w.res<WmoResidency>()->epoch : 0;
    const auto* models = w.res<engine::Assets<WmoModel>>();
    std::vector<Candidate> candidates;
    for (auto [e, inst] : w.query<engine::Entity, const WmoPortalInstance&>()) candidates.push_back({e, &inst});
    const auto* source = w.res<TerrainHeightSource>();
    const TerrainHeight terrain = source ? source->height : TerrainHeight{};

    std::vector<std::pair<engine::Entity, UnitWmoRoom>> fresh;
    for (auto [e, g, unit, stored] :
         w.query<engine::Entity, const engine::GlobalTransform&, const WorldUnit&, engine::Opt<engine::Mut<UnitWmoRoom>>>()) {
        const glm::vec3 p = g.translation();
        if (stored) {
            const auto& s = stored->get();
            const glm::vec3 moved = s.position - p;
            if (s.epoch == epoch && glm::dot(moved, moved) < RECAST_DISTANCE_SQ) continue;
        }
        std::optional<WmoRoom> room;
        if (models) room = room_cast(*models, candidates, terrain, p, 0);
        if (models && !room) {
            // The feet may stand below the floor the body is in (a step, a ramp): cast again from
            // about the body's middle.
            const float raise =
                unit.has_bounds ? std::max(BODY_RAISE, (glm::mat3(g.m) * unit.bounds_centre).y) : BODY_RAISE;
            room = room_cast(*models, candidates, terrain, p, raise);
        }
        const UnitWmoRoom next{room, p, epoch};
        if (stored) stored->set_if_neq(next);
        else fresh.emplace_back(e, next);
    }
    for (auto& [e, r] : fresh) w.insert(e, std::move(r));
}

}  // namespace quarnel_world::wmo_portal::interior
