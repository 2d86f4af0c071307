/*
 * Brings a rider's skeleton in line with the mount display id in its object store, over as many
 * runs as that takes. reseat_mounts gathers the riders whose id differs from their AppliedMount;
 * seat_or_spawn_mount spawns the mount in one run and answers Pending until its visuals are
 * attached. Once there is a seat, reseat_rig moves the rider's joint anchors under it, and a
 * dismount moves them back before the mount is despawned. While AppliedMount is left unchanged,
 * the next run takes the rider up again.
 */
#include "quarnel_app/game/entities/mount.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/log.hpp"
#include "engine/ecs/commands.hpp"
#include "engine/ecs/world.hpp"
#include "engine/scene/hierarchy.hpp"
#include "engine/scene/transform.hpp"
#include "engine/scene/visibility.hpp"
#include "quarnel_app/game/entities/attach.hpp"
#include "quarnel_app/game/entities/catalogs.hpp"
#include "quarnel_app/game/entities/conform.hpp"
#include "quarnel_app/game/entities/equipment/attach_types.hpp"
#include "quarnel_app/game/entities/selection.hpp"
#include "quarnel_app/session/net/objects.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_world/rig_anim/pose.hpp"

namespace quarnel_app::entities::mount {

namespace {
const engine::log::Target kLog{"quarnel_app::entities"};
using quarnel_world::rig_anim::RigPose;
using net::EntityKind;

// An entity placed in the hierarchy with an identity transform and inherited visibility.
template <class... C>
engine::Entity spawn_placed(engine::World& w, engine::Entity parent, engine::Transform t, C&&... c) {
    const engine::Entity e = w.spawn(t, engine::GlobalTransform{}, engine::Visibility::Inherited,
                                     engine::InheritedVisibility{}, std::forward<C>(c)...);
    w.insert(e, engine::ChildOf{parent});
    return e;
}

void drop_mount_child(engine::World& w, engine::Entity rider) {
    if (const auto* child = w.get<MountChild>(rider)) {
        const engine::Entity m = child->mount;
        if (w.alive(m)) engine::despawn_recursive(w, m);
        w.remove<MountChild>(rider);
    }
}

uint8_t tilt_of(const engine::World& w, const net::NetEntity& ne) {
    const auto* creatures = w.res<Creatures>();
    // No catalog, no display id and no catalog row give 0, which reseat_mounts takes as a rider
    // without a conform node.
    if (!creatures || !ne.display) return 0;
    auto it = creatures->displays.find(*ne.display);
    return it == creatures->displays.end() ? 0 : it->second.tilt_flags;
}

}  // namespace

float mount_scale(const Creatures* creatures, uint32_t display) {
    if (!creatures) return 1.0f;
    const auto s = creatures->catalog.display_scale(display);
    return s && std::isfinite(*s) ? *s : 1.0f;
}

engine::Entity spawn_seat_anchor(engine::World& w, engine::Entity parent, glm::vec3 offset, float scale,
                                 engine::Entity rider) {
    engine::Transform t;
    t.translation = offset;
    // A mount drawn at 2.0 gives the seat 0.5, and the two cancel out for the rider. mount_scale
    // lets a finite 0 through; the floor of 0.001 turns that into 1000 where a plain division
    // would give infinity.
    t.scale = glm::vec3(1.0f / std::max(scale, 0.001f));
    return spawn_placed(w, parent, t, quarnel_world::rig_anim::RigFrame{rider});
}

void reseat_rig(engine::World& w, engine::Entity rider, engine::Entity placing, bool despawn_old) {
    auto* rig = w.get_mut<RigPose>(rider);
    if (!rig || rig->host == placing) return;
    const engine::Entity old = rig->host;
    // The anchors are listed before the first insert, because an insert may move components and
    // leave rig dangling; from the loop on, rig is not read again.
    std::vector<engine::Entity> anchors;
    for (const auto& [joint, e] : rig->anchors) anchors.push_back(e);
    rig->host = placing;
    rig->dirty = true;
    for (engine::Entity a : anchors)
        if (w.alive(a)) w.insert(a, engine::ChildOf{placing});
    if (!despawn_old || !w.alive(old)) return;
    // The model hangs under the old placing entity too; it moves along instead of going with it.
    if (const auto* kids = w.get<engine::Children>(old))
        for (engine::Entity c : kids->to_vector()) w.insert(c, engine::ChildOf{placing});
    w.despawn(old);
}

SeatOutcome seat_or_spawn_mount(engine::World& w, engine::Entity rider, std::optional<engine::Entity> child,
                                uint32_t display, bool reattached, std::optional<float> arrival) {
    const float scale = mount_scale(w.res<Creatures>(), display);
    if (!child) {
        const engine::Entity m = spawn_placed(w, rider, engine::Transform{},
                                              net::NetEntity{EntityKind::Unit, display, scale}, MountBody{rider},
                                              engine::ViewVisibility{});
        if (arrival) w.insert(m, selection::Arrival{*arrival});
        if (reattached) w.insert(m, attach::Reattached{});
        w.insert(rider, MountChild{m});
        return {};
    }
    const engine::Entity m = *child;
    const auto* body = w.alive(m) ? w.get<MountBody>(m) : nullptr;
    const auto* ne = w.alive(m) ? w.get<net::NetEntity>(m) : nullptr;
    // A mount that is gone or shows another display is dropped but not replaced in this call: the
    // next call comes without a child and spawns the new one.
    if (!body || !ne || ne->display != display) {
        if (w.alive(m)) engine::despawn_recursive(w, m);
        w.remove<MountChild>(rider);
        return {};
    }
    const auto* bones = w.get<equipment::BoneAttach>(m);
    if (!w.has<attach::VisualAttached>(m) || !bones) return {};
    std::optional<engine::Entity> joint_anchor;
    std::optional<glm::vec3> offset;
    if (auto it = bones->attachments.find(0); it != bones->attachments.end()) {
        offset = it->second.offset;
        if (auto* rig = w.get_mut<RigPose>(m)) {
            engine::Commands cmds = w.commands();
            joint_anchor = rig->anchor_for(cmds, m, it->second.joint);
            // The flush carries out the queued commands, so that the joint anchor exists before
            // the seat is parented to it.
            w.flush();
        }
    }
    if (!joint_anchor) {
        engine::log::warn(kLog, "MOUNTDISPLAYIDNOMOUNTATTACHMENT: display {} authors no attachment 0 — rider stays at the unit matrix",
                          display);
        return {SeatOutcome::Kind::NoAttachment};
    }
    return {SeatOutcome::Kind::Seated, spawn_seat_anchor(w, *joint_anchor, *offset, scale, rider)};
}

void reseat_mounts(engine::World& w) {
    struct Rider {
        engine::Entity e;
        uint32_t mount, applied;
    };
    // The riders are copied out first, because the second loop spawns, despawns and inserts, which
    // must not happen while the query is being walked.
    std::vector<Rider> riders;
    for (auto [e, ne, store, applied, child] :
         w.query<engine::Entity, const net::NetEntity&, const net::ObjectStore&, engine::Opt<const AppliedMount>,
                 engine::Opt<const MountChild>, engine::With<attach::VisualAttached>, engine::Without<net::DespawnFade>>()) {
        if (ne.kind != EntityKind::Player && ne.kind != EntityKind::Unit) continue;
        const uint32_t mount = store.fields.unit_mount_display_id();
        const uint32_t was = applied ? applied->display : 0;
        // Equal ids need no work, except 0 against 0 with a child: the rider dismounted while its
        // mount was still pending, so AppliedMount had not left 0 and the waiting mount must still
        // go.
        if (mount == was && !(mount == 0 && child)) continue;
        riders.push_back({e, mount, was});
    }
    for (const Rider& r : riders) {
        const engine::Entity e = r.e;
        if (!w.has<RigPose>(e)) {
            drop_mount_child(w, e);
            w.insert(e, AppliedMount{r.mount});
            continue;
        }
        // A change of mount takes two steps: going from 10 to 20, this run undoes the old seat and
        // records 0, and the next sees 20 against 0 and spawns the new mount.
        if (r.mount == 0 || r.applied != 0) {
            const engine::Entity host = w.get<RigPose>(e)->host;
            if (host != e && !w.has<conform::ConformNode>(host)) {
                const uint8_t tilt = tilt_of(w, *w.get<net::NetEntity>(e));
                const engine::Entity placing =
                    tilt != 0 ? spawn_placed(w, e, engine::Transform{}, conform::ConformNode{e, tilt}) : e;
                // This must come before drop_mount_child: the seat hangs below the mount, and
                // joint anchors still under it would be despawned too. The same despawn takes the
                // seat, hence the false.
                reseat_rig(w, e, placing, false);
            }
            drop_mount_child(w, e);
            w.insert(e, AppliedMount{0});
            continue;
        }
        const auto* child = w.get<MountChild>(e);
        const auto* arrival = w.get<selection::Arrival>(e);
        const SeatOutcome out =
            seat_or_spawn_mount(w, e, child ? std::optional(child->mount) : std::nullopt, r.mount, true,
                                arrival ? std::optional(arrival->seconds) : std::nullopt);
        switch (out.kind) {
            // AppliedMount is not written, so the rider is asked about again in the next run.
            case SeatOutcome::Kind::Pending: break;
            case SeatOutcome::Kind::Seated: {
                const engine::Entity old = w.get<RigPose>(e)->host;
                // A conform node gives way to the seat and is removed; a host that is the rider
                // itself must stay.
                reseat_rig(w, e, out.seat, w.has<conform::ConformNode>(old));
                w.insert(e, AppliedMount{r.mount});
                break;
            }
            // Recorded like a seat, so that the search and its warning are not repeated each
            // frame.
            case SeatOutcome::Kind::NoAttachment: w.insert(e, AppliedMount{r.mount}); break;
        }
    }
}

}  // namespace quarnel_app::entities::mount
