/*
 * Turns one bow entity into the three world points of its string. Each end comes from the bow's
 * own pose or transform; the middle starts at their midpoint and is replaced by the wielder's
 * posed attachment point when every lookup on the way to it succeeds. Nothing is stored, so the
 * result is as fresh as the transforms and poses at the time of the call.
 */
#include "quarnel_app/game/bowstring/string.hpp"

#include "engine/ecs/world.hpp"
#include "engine/scene/transform.hpp"
#include "engine/scene/visibility.hpp"
#include "quarnel_app/game/creature_anim/types.hpp"
#include "quarnel_app/game/entities/equipment/attach_types.hpp"
#include "quarnel_app/game/world_touch/lines.hpp"
#include "quarnel_app/game/world_touch/props.hpp"
#include "quarnel_world/rig_anim/pose.hpp"

namespace quarnel_app::bowstring {

glm::vec4 string_colour() { return world_touch::linear_opaque(kStringSrgb); }

std::optional<std::array<glm::vec3, 3>> string_points(const engine::World& w, engine::Entity bow) {
    const auto* string = w.alive(bow) ? w.get<world_touch::Bowstring>(bow) : nullptr;
    const auto* world = w.alive(bow) ? w.get<engine::GlobalTransform>(bow) : nullptr;
    const auto* visible = w.alive(bow) ? w.get<engine::InheritedVisibility>(bow) : nullptr;
    if (!string || !world || !visible || !visible->get()) return std::nullopt;
    const auto* pose = w.get<quarnel_world::rig_anim::RigPose>(bow);
    std::array<glm::vec3, 2> ends{};
    for (size_t k = 0; k < 2; ++k) {
        const auto& end = string->joints[k];
        std::optional<glm::vec3> posed;
        // The pose takes an offset from the joint's rest position, while the fallback transforms
        // the whole position: an end at 5 with rest 3 passes 2 here and 5 there.
        if (pose) posed = pose->posed_point(*world, end.joint, end.position - string->rest[k]);
        ends[k] = posed.value_or(world->transform_point(end.position));
    }
    glm::vec3 middle = (ends[0] + ends[1]) * 0.5f;
    const engine::Entity unit = string->unit;
    if (w.alive(unit) && w.has<creature_anim::NockLatch>(unit)) {
        const auto* attach = w.get<entities::equipment::BoneAttach>(unit);
        const auto* unit_pose = w.get<quarnel_world::rig_anim::RigPose>(unit);
        // Without an attachment map the iterator is only a placeholder; the test below checks
        // attach first, so it is not compared.
        const auto point = attach ? attach->attachments.find(kNockPoint) : decltype(attach->attachments.end()){};
        if (attach && unit_pose && point != attach->attachments.end()) {
            // The wielder's pose is placed by its host's world transform, not by the unit's own;
            // without a host the midpoint stands.
            const auto* host = w.alive(unit_pose->host) ? w.get<engine::GlobalTransform>(unit_pose->host) : nullptr;
            if (host)
                if (const auto pulled = unit_pose->posed_point(*host, point->second.joint, point->second.offset)) middle = *pulled;
        }
    }
    return std::array<glm::vec3, 3>{ends[0], middle, ends[1]};
}

}  // namespace quarnel_app::bowstring
