/*
 * Moves the live labels to their units' overhead anchors once per run, using one camera for all of
 * them. Unmounted units take the raw anchor; mounted ones pass through a filter whose state, an
 * offset per unit, lives in RiderAnchors between frames. Since propagation has already run by
 * then, each label's local and global transform are written together.
 */
#include "quarnel_app/game/nameplates/place.hpp"

#include <cmath>
#include <vector>

#include "engine/core/log.hpp"
#include "engine/core/time.hpp"
#include "engine/ecs/world.hpp"
#include "engine/scene/transform.hpp"
#include "quarnel_app/game/entities/mount.hpp"
#include "quarnel_app/game/entities/world_units.hpp"
#include "quarnel_app/game/nameplates/labels.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_world/view.hpp"

namespace quarnel_app::nameplates {

namespace {

// A rider's anchor follows at once beyond this squared distance (one yard).
constexpr float kRiderJumpSquared = 1.0f;
constexpr float kRiderRate = 1.5f;
// Share of the gap still left after smoothing that the shown anchor covers at once; it is not
// written back to the remembered offset.
constexpr float kRiderLead = 0.7f;

bool same_transform(const engine::Transform& a, const engine::Transform& b) {
    return a.translation == b.translation && a.rotation == b.rotation && a.scale == b.scale;
}

}  // namespace

// Exponential form, so that two short frames close as much of a gap as one long frame. A frame of
// 0 seconds gives 0, and 1/60 second gives about 0.025.
float rider_smoothing(float dt) { return 1.0f - std::exp(-kRiderRate * dt); }

// Works on offsets from the root, so the unit's own travel is never delayed. With a remembered
// height of 2.0, a raw one of 2.5 and a = 0.1, the remembered height becomes 2.05 and the label is
// shown at 2.05 + 0.7 * 0.45 = 2.365. Without a remembered offset the gap is zero and the raw
// anchor comes back unchanged.
SmoothedAnchor smooth_rider_anchor(glm::vec3 root, glm::vec3 raw_anchor, std::optional<glm::vec3> remembered, float a) {
    const glm::vec3 o = raw_anchor - root;
    glm::vec3 s = remembered.value_or(o);
    const glm::vec3 gap = o - s;
    if (glm::dot(gap, gap) > kRiderJumpSquared) {
        s = o;
    } else {
        s += gap * a;
    }
    return {root + s + kRiderLead * (o - s), s};
}

void place_nameplates(engine::World& w) {
    std::optional<engine::Transform> camera;
    {
        auto cameras = w.query<const engine::Transform&, engine::With<quarnel_world::view::WorldCamera>>();
        const auto one = cameras.single();
        // Without a single world camera there is no rotation to copy, so the labels stay as they
        // were.
        if (!one) return;
        camera = std::get<0>(*one);
    }
    const auto* time = w.res<engine::FrameTime>();
    const auto* registry = w.res<Nameplates>();
    auto* riders = w.res_mut<RiderAnchors>();
    if (!time || !registry || !riders) return;
    const auto* trace = w.res<NameAnchorTrace>();
    const bool tracing = trace && trace->on;
    const float a = rider_smoothing(time->delta_secs());

    for (const auto& [unit, plate] : registry->plates) {
        const auto* own = w.get<engine::Transform>(unit);
        const auto* current = w.get<engine::Transform>(plate.label);
        // A plate whose unit or label lacks its transform is passed over; its registry entry is
        // left alone.
        if (!own || !current || !w.has<engine::GlobalTransform>(plate.label)) continue;
        const glm::vec3 raw = entities::world_units::overhead_anchor(w, unit, *own);
        glm::vec3 anchor = raw;
        if (w.has<entities::mount::MountChild>(unit)) {
            const auto it = riders->offsets.find(unit);
            const auto smoothed = smooth_rider_anchor(
                own->translation, raw, it == riders->offsets.end() ? std::nullopt : std::optional(it->second), a);
            riders->offsets[unit] = smoothed.remembered;
            anchor = smoothed.anchor;
        }
        if (tracing && w.has<net::SelfPlayer>(unit)) {
            const glm::vec3 r = own->translation, c = camera->translation;
            engine::log::info(
                "NAME_TRACE t={:.4f} root=({:.4f},{:.4f},{:.4f}) anchor=({:.4f},{:.4f},{:.4f}) cam=({:.3f},{:.3f},{:.3f}) "
                "raw=({:.4f},{:.4f},{:.4f})",
                time->elapsed_secs(), r.x, r.y, r.z, anchor.x, anchor.y, anchor.z, c.x, c.y, c.z, raw.x, raw.y, raw.z);
        }
        engine::Transform next;
        next.translation = anchor;
        next.rotation = camera->rotation;
        // The height comes from the smoothed anchor, so a rider's label does not change size with
        // the raw bobbing.
        next.scale = glm::vec3(label_scale(anchor.y - own->translation.y));
        // An unchanged label is not written at all.
        if (same_transform(*current, next)) continue;
        *w.get_mut<engine::Transform>(plate.label) = next;
        *w.get_mut<engine::GlobalTransform>(plate.label) = engine::GlobalTransform::from(next);
    }
    // Forgetting the offset on dismount makes the next ride start from its raw anchor. A unit that
    // stays mounted keeps its offset even while it has no label.
    std::erase_if(riders->offsets, [&](const auto& entry) {
        return !w.alive(entry.first) || !w.has<entities::mount::MountChild>(entry.first);
    });
}

}  // namespace quarnel_app::nameplates
