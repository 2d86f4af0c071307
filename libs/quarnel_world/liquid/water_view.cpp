#include "quarnel_world/liquid/water_view.hpp"

#include <cmath>

#include "engine/ecs/world.hpp"
#include "engine/scene/hierarchy.hpp"
#include "quarnel_world/liquid/query.hpp"
#include "quarnel_world/liquid/spatial.hpp"
#include "quarnel_world/wmo_portal/tracking.hpp"

namespace quarnel_world::liquid {

namespace {

// How far up its parents an asker's room is looked for.
constexpr int kRoomLinks = 8;

// What the walk up the parents finds, as the claim the surfaces are counted for: no entity
// outdoors (terrain water only), a room inside it, no room anywhere unknown (all water).
LiquidClaim asker_claim(const engine::World& w, std::optional<engine::Entity> entity) {
    if (!entity) return LiquidClaim::outdoors();
    engine::Entity e = *entity;
    for (int links = 0; w.alive(e); ++links) {
        if (const auto* room = w.get<wmo_portal::interior::UnitWmoRoom>(e); room && room->room)
            return LiquidClaim::inside(*room->room, std::nullopt);
        const auto* parent = w.get<engine::ChildOf>(e);
        if (!parent || links == kRoomLinks) break;
        e = parent->parent;
    }
    return LiquidClaim::unknown();
}

}  // namespace

bool WaterInterleave::eye_under() const {
    const auto* u = w_->res<Underwater>();
    return u && u->value != Submersion::Dry;
}

engine::Tick WaterInterleave::surfaces_tick() const { return w_->res_changed_tick<WaterIndex>(); }

std::optional<float> water_height(const WaterInterleave& water, std::optional<engine::Entity> entity, glm::vec3 point) {
    const engine::World& w = water.world();
    const auto* index = w.res<WaterIndex>();
    if (!index) return std::nullopt;
    const float x = -point.z, y = -point.x;
    const auto& candidates = index->over(x, y);
    if (candidates.empty()) return std::nullopt;
    const LiquidClaim claim = asker_claim(w, entity);
    std::optional<float> best;
    for (engine::Entity s : candidates) {
        const auto* chunk = w.get<WaterChunkInfo>(s);
        if (!chunk || !counts_for(*chunk, claim, point.y)) continue;
        const auto h = chunk->surface_z_at(x, y);
        if (!h) continue;
        const float d = point.y - *h;
        if (!best || std::fabs(d) < std::fabs(*best)) best = d;
    }
    return best;
}

bool far_side_of_water(const WaterInterleave& water, std::optional<engine::Entity> entity, glm::vec3 point) {
    const auto h = water_height(water, entity, point);
    const bool point_under = h && *h < 0.0f;
    return point_under != water.eye_under();
}

}  // namespace quarnel_world::liquid
