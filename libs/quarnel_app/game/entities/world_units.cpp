/*
 * Turns replicated entity state into what the world renderer reads, and answers where on a unit
 * something should be placed. One system rebuilds each changed entity's WorldUnit and moves the
 * ViewerUnit marker after Embodied; another writes material alpha into mesh tags. Both store a
 * value only when it differs from the one already there. The two placement helpers try the posed
 * rig attachment first and fall back to a height above a base position, so they still answer for
 * units with no rig.
 */
#include "quarnel_app/game/entities/world_units.hpp"

#include <array>
#include <vector>

#include "engine/core/log.hpp"
#include "engine/ecs/commands.hpp"
#include "engine/ecs/system_param.hpp"
#include "engine/ecs/world.hpp"
#include "engine/render/mesh.hpp"
#include "engine/scene/transform.hpp"
#include "quarnel_app/game/entities/attach.hpp"
#include "quarnel_app/game/entities/collision_height.hpp"
#include "quarnel_app/game/entities/equipment/attach_types.hpp"
#include "quarnel_app/game/entities/mount.hpp"
#include "quarnel_app/session/transport/components.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_world/doodad_anim/mat_anim.hpp"
#include "quarnel_world/mesh_tag.hpp"
#include "quarnel_world/model_mat/fade.hpp"
#include "quarnel_world/rig_anim/pose.hpp"

namespace quarnel_app::entities::world_units {

namespace {
const engine::log::Target kLog{"quarnel_app::entities"};
using net::EntityKind;

// An entity with a transport anchor keeps WorldUnit's default bounds, even when it has a
// ModelBound. Others take the model's box, or a default Aabb while no ModelBound is present.
WorldUnit unit_value(const net::NetEntity& ne, const collision_height::CollisionHeight* height,
                     const attach::ModelBound* bound, bool transport) {
    WorldUnit u;
    if (!transport) u.bounds = bound ? bound->box : engine::Aabb{};
    u.scale = ne.scale;
    u.height = height ? height->yards : quarnel_world::world_unit::kDefaultUnitHeight;
    u.is_unit = ne.kind == EntityKind::Player || ne.kind == EntityKind::Unit;
    return u;
}

// Ids 0-36; everything else raises by 0.
constexpr std::array<float, 37> kFallback = {
    1.0f, 1.0f, 1.0f, 1.5f, 1.5f, 1.8f, 1.8f, 0.5f, 0.5f, 1.0f,  // 0-9
    1.0f, 2.0f, 1.5f, 1.0f, 1.0f, 1.0f, 1.0f, 2.0f, 2.5f, 0.0f,  // 10-19
    2.0f, 1.5f, 1.5f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 3.0f,  // 20-29
    1.5f, 1.5f, 1.0f, 1.0f, 1.5f, 1.0f, 1.0f};                   // 30-36

// The posed point of an attachment, when the unit's rig can place it.
std::optional<glm::vec3> posed(const engine::World& w, engine::Entity unit, uint16_t id,
                               const engine::GlobalTransform* own) {
    const auto* bones = w.get<equipment::BoneAttach>(unit);
    const auto* rig = w.get<quarnel_world::rig_anim::RigPose>(unit);
    if (!bones || !rig) return std::nullopt;
    auto it = bones->attachments.find(id);
    if (it == bones->attachments.end()) return std::nullopt;
    // `own` replaces the stored GlobalTransform only when the rig is hosted by the unit itself. A
    // rig hosted by another entity is placed by that entity's stored transform, so the caller's
    // transform has no effect there.
    const engine::GlobalTransform* placing = rig->host == unit && own ? own : w.get<engine::GlobalTransform>(rig->host);
    if (!placing) return std::nullopt;
    return rig->posed_point(*placing, it->second.joint, it->second.offset);
}

}  // namespace

// The bound check also covers ids past the table: 18 gives 2.5, 36 gives 1.0, and 37 gives 0.
float fallback_height(uint16_t id) { return id < kFallback.size() ? kFallback[id] : 0.0f; }

void publish_world_units(engine::Commands commands, ChangedUnitInputs changed, UnitInputs all,
                         engine::RemovedComponents<quarnel_app::transport::TransportAnchor> lost_anchor,
                         engine::Query<engine::Entity, engine::With<net::Embodied>, engine::Without<ViewerUnit>> gained,
                         engine::Query<engine::Entity, engine::With<ViewerUnit>, engine::Without<net::Embodied>> dropped) {
    auto publish = [&](engine::Entity e, const net::NetEntity& ne, const collision_height::CollisionHeight* height,
                       const attach::ModelBound* bound, const quarnel_app::transport::TransportAnchor* anchor, const WorldUnit* current) {
        WorldUnit value = unit_value(ne, height, bound, anchor != nullptr);
        // `current` is the stored component, so an input that changed without altering the result
        // causes no insert.
        if (current && *current == value) return;
        commands.entity(e).insert(std::move(value));
    };
    for (auto [e, ne, height, bound, anchor, current] : changed) publish(e, ne, height, bound, anchor, current);
    // Losing an anchor brings the model bounds back, but the Changed and Added filters don't
    // report a removal, so these entities need a pass of their own. One that no longer matches the
    // full query, for instance because it lost its NetEntity, is skipped.
    for (engine::Entity e : lost_anchor.read()) {
        // Also changed this frame: already published from its present state.
        if (changed.contains(e)) continue;
        if (auto row = all.get(e)) {
            auto [x, ne, height, bound, anchor, current] = *row;
            publish(x, ne, height, bound, anchor, current);
        }
    }
    for (auto [e] : gained) commands.entity(e).insert(ViewerUnit{});
    for (auto [e] : dropped) commands.entity(e).remove<ViewerUnit>();
}

void apply_unit_mat_alpha(engine::Commands commands, MatAlphaParts parts, engine::Local<bool> logged) {
    size_t culled = 0;
    for (auto [e, anim, tag] : parts) {
        // Passes over parts whose animation drives the tag itself, and parts that are neither
        // resting nor attached to a host.
        if (anim.drives_tag || !(anim.resting || anim.host)) continue;
        if (anim.value <= 0.0f) ++culled;
        const uint32_t now = tag ? tag->get().v : 0;
        // The new tag is derived from the present one, with 0 standing for a missing tag. A part
        // without a tag gets one even if the result is 0.
        const uint32_t next = quarnel_world::mesh_tag::with_alpha(now, anim.value);
        if (!tag) {
            commands.entity(e).insert(engine::MeshTag{next});
        } else if (next != now) {
            tag->edit().v = next;
        }
    }
    if (culled > 0 && !*logged) {
        *logged = true;
        engine::log::info(kLog, "unit material alpha: {} batch(es) culled at A <= 0 (the first frame any did)", culled);
    }
}

glm::vec3 overhead_anchor(const engine::World& w, engine::Entity unit, const engine::Transform& transform) {
    if (const auto* bones = w.get<equipment::BoneAttach>(unit)) {
        std::optional<uint16_t> id;
        // Attachment 29 needs both a MountChild and a model that has the point. The choice is
        // final: if 29 is chosen but can't be posed, 18 is not tried and the fallback height
        // applies.
        if (w.has<mount::MountChild>(unit) && bones->attachments.contains(29)) {
            id = 29;
        } else if (bones->attachments.contains(18)) {
            id = 18;
        }
        if (id) {
            // Built from the transform passed in, so the anchor follows the caller's value and not
            // the stored GlobalTransform. The transform is therefore taken as being in world
            // space.
            const engine::GlobalTransform own = engine::GlobalTransform::from(transform);
            if (auto p = posed(w, unit, *id, &own)) return *p;
        }
    }
    const auto* fallback = w.get<equipment::OverheadFallback>(unit);
    const float height = fallback ? fallback->value : 0.0f;
    // A fallback of 2.0 at scale 1.5 lifts the point by 2.0 * 1.5 * 1.25 = 3.75. Without an
    // OverheadFallback the lift is 0 and the point is the unit's own position.
    return transform.translation + glm::vec3(0.0f, height * transform.scale.y * 1.25f, 0.0f);
}

glm::vec3 AttachPoints::point(engine::Entity unit, uint16_t attachment, glm::vec3 base) const {
    // Passing no transform makes the rig use its host's stored GlobalTransform. The fallback below
    // is added to `base` straight up, without the unit's scale.
    if (auto p = posed(world, unit, attachment, nullptr)) return *p;
    return base + glm::vec3(0.0f, fallback_height(attachment), 0.0f);
}

}  // namespace quarnel_app::entities::world_units
