/*
 * Turns two joints of a posed rig about the world vertical to take up a unit's yaw gap. For each
 * unit the system finds the rotation of whatever carries the rig, plans both joints against the
 * current pose without changing it, and writes back only what differs. The `base` and `written`
 * rotations kept in `BodyTwist` link one run to the next: they tell a freshly animated joint from
 * one that still holds the previous twist.
 */
#include "quarnel_app/game/dressing/twist.hpp"

#include <algorithm>
#include <cmath>

#include "engine/app/app.hpp"
#include "engine/app/main_schedule.hpp"
#include "engine/core/env.hpp"
#include "engine/core/log.hpp"
#include "engine/ecs/world.hpp"
#include "engine/scene/hierarchy.hpp"
#include "engine/scene/transform.hpp"
#include "quarnel_app/game/dressing/log.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_app/session/switches.hpp"
#include "quarnel_world/rig_anim/compose.hpp"
#include "quarnel_world/rig_anim/pose.hpp"

namespace quarnel_app::dressing {

namespace {
namespace ra = quarnel_world::rig_anim;
// Bounds the climb in `carrier_rotation`, so a loop of parents or anchors ends too.
constexpr int kCarrierSteps = 32;
}  // namespace

// Each joint takes half the gap, up to a limit of its own: a gap of 1.0 gives 0.5 and 0.5, a gap
// of 2.0 gives about 0.785 twice and leaves the rest untwisted. When mounted, the first share is
// dropped, not passed on: 1.0 gives 0 and 0.5.
std::pair<float, float> twist_split(float yaw_gap, bool mounted) {
    const float t = std::clamp(yaw_gap * 0.5f, -kQuarterTurn, kQuarterTurn);
    const float second = std::clamp(yaw_gap - t, -kQuarterTurn, kQuarterTurn);
    return {mounted ? 0.0f : t, second};
}

bool twist_off() {
    static const engine::env::Once<bool> off([] { return quarnel_app::switches::no_twist.present(); });
    return off.get();
}

glm::quat joint_chain_rotation(const ra::RigPose& pose, uint16_t joint, glm::quat base) {
    glm::quat w = base;
    size_t j = joint;
    for (size_t steps = 0; steps < pose.joint_count() && j < pose.joint_count() && pose.valid_parent(j); ++steps) {
        j = size_t(pose.parents[j]);
        // Parents multiply from the left, so the result ends up in the space `base` would have
        // without any parent.
        w = pose.locals[j].rotation * w;
    }
    return w;
}

glm::quat twisted(glm::quat base, glm::quat world, float angle) {
    if (angle == 0.0f) return base;
    // Brings the world vertical into the joint's own frame, because the turn is multiplied on the
    // right of `base`. This needs `world` to include that same base; otherwise the axis would tilt
    // with the joint.
    const glm::vec3 a = glm::normalize(glm::inverse(world) * glm::vec3(0, 1, 0));
    const float s = std::sin(angle * 0.5f);
    const glm::quat q(std::cos(angle * 0.5f), a.x * s, a.y * s, a.z * s);
    return glm::normalize(base * q);
}

TwistPlan plan_twist(const BodyTwist& twist, const ra::RigPose& pose, glm::quat carrier, bool mounted) {
    TwistPlan plan{twist, {}};
    const auto [first, second] = twist_split(twist.yaw_gap, mounted);
    const float angles[2] = {first, second};
    for (size_t k = 0; k < 2; ++k) {
        BodyTwist::Joint& j = plan.next.joints[k];
        if (!j.usable || j.index >= pose.joint_count()) continue;
        // Suppose the last run turned base B into W. If the pose still holds W, the turn starts
        // from B again and does not pile up; if the animation has written L since, L becomes the
        // new base.
        const glm::quat local = pose.locals[j.index].rotation;
        // A pose not evaluated again still holds the last twist: turn from the stored base.
        const glm::quat base = local == j.written ? j.base : local;
        // The first joint's planned turn is not in this chain. That does no harm: a turn about the
        // world vertical further up leaves the vertical unchanged in the second joint's frame.
        const glm::quat world = carrier * joint_chain_rotation(pose, j.index, base);
        const glm::quat next = twisted(base, world, angles[k]);
        j.base = base;
        j.written = next;
        // An unchanged rotation yields no write, which lets the callers leave the pose's dirty
        // flag alone.
        if (next != local) plan.writes[k] = next;
    }
    return plan;
}

bool apply_twist(BodyTwist& twist, ra::RigPose& pose, glm::quat carrier, bool mounted) {
    TwistPlan plan = plan_twist(twist, pose, carrier, mounted);
    bool wrote = false;
    for (size_t k = 0; k < 2; ++k)
        if (plan.writes[k]) {
            pose.locals[plan.next.joints[k].index].rotation = *plan.writes[k];
            wrote = true;
        }
    if (wrote) pose.dirty = true;
    twist = plan.next;
    return wrote;
}

namespace {

// The rotation of whatever carries the rig: the transforms up the hierarchy, and through a rig
// attachment the joint chain of the carrying rig.
glm::quat carrier_rotation(const engine::World& w, engine::Entity rig) {
    glm::quat r(1, 0, 0, 0);
    engine::Entity e = rig;
    for (int step = 0; step < kCarrierSteps; ++step) {
        // An anchored entity takes the rotation of its joint in the carrying rig, in place of its
        // own transform, and the climb goes on from that rig's parent. If that rig has no pose or
        // lacks the joint, the plain transform below is used.
        if (const auto* anchor = w.get<ra::RigAnchor>(e)) {
            if (const auto* pose = w.get<ra::RigPose>(anchor->rig); pose && anchor->joint < pose->joint_count()) {
                r = joint_chain_rotation(*pose, anchor->joint, pose->locals[anchor->joint].rotation) * r;
                e = anchor->rig;
                if (const auto* t = w.get<engine::Transform>(e)) r = t->rotation * r;
                const auto* up = w.get<engine::ChildOf>(e);
                if (!up) break;
                e = up->parent;
                continue;
            }
        }
        if (const auto* t = w.get<engine::Transform>(e)) r = t->rotation * r;
        const auto* up = w.get<engine::ChildOf>(e);
        if (!up) break;
        e = up->parent;
    }
    return r;
}

}  // namespace

void apply_body_twist(engine::World& w) {
    // Entities are gathered first, so the components are fetched mutably only after the query has
    // ended.
    std::vector<engine::Entity> units;
    for (auto [e, t] : w.query<engine::Entity, const BodyTwist&, engine::Without<ra::AnimParked>>()) units.push_back(e);
    for (engine::Entity e : units) {
        const BodyTwist* seen = w.get<BodyTwist>(e);
        if (twist_off()) {
            if (seen->yaw_gap != 0.0f)
                engine::log::info(kLog, "twist: STOOD DOWN (QUARNEL_NO_TWIST) — yaw_gap was {:.5f} rad", seen->yaw_gap);
            continue;
        }
        const auto* pose = w.get<ra::RigPose>(e);
        if (!pose) continue;
        const auto* store = w.get<net::ObjectStore>(e);
        // A unit without an object store counts as not mounted.
        const bool mounted = store && store->fields.unit_mount_display_id() != 0;
        const TwistPlan plan = plan_twist(*seen, *pose, carrier_rotation(w, pose->host), mounted);
        if (plan.writes[0] || plan.writes[1]) {
            auto* out = w.get_mut<ra::RigPose>(e);
            for (size_t k = 0; k < 2; ++k)
                if (plan.writes[k]) out->locals[plan.next.joints[k].index].rotation = *plan.writes[k];
            out->dirty = true;
        }
        // The record can change without a pose write, for example when a new base needs no turn,
        // so it is compared and stored separately.
        if (plan.next != *seen) *w.get_mut<BodyTwist>(e) = plan.next;
    }
}

void twist_plugin(engine::App& app) {
    app.add_systems(engine::PostUpdate, engine::system<&apply_body_twist>("quarnel_app::dressing::apply_body_twist")
                                            .in_set(quarnel_world::rig_anim::compose::PosePost));
}

}  // namespace quarnel_app::dressing
