/*
 * Decides for each rig whether the world camera can see it, and adds or removes the marker that
 * parks its animation. Rigs out of sight but not yet parked have their first unseen time kept in
 * memory local to the system, and the marker takes over from there. The cheap frustum test runs
 * before the room test, which walks portal data. The system is ordered before the animation step,
 * so that step can act on the decision.
 */
#include "quarnel_app/game/creature_anim/lod.hpp"

#include <fmt/format.h>

#include <cmath>
#include <cstdio>

#include "engine/app/main_schedule.hpp"
#include "engine/core/env.hpp"
#include "quarnel_app/session/switches.hpp"
#include "quarnel_world/rig_cost.hpp"
#include "quarnel_world/rig_palette.hpp"
#include "quarnel_world/wmo_portal/room_vis.hpp"

namespace quarnel_app::creature_anim::lod {

namespace {

using quarnel_world::rig_anim::AnimParked;

// The switches count by being present, whatever their value, and are read once, so changing one
// while the program runs has no effect.
bool read_no_lod() { return quarnel_app::switches::no_anim_lod.present(); }
bool read_park_all() { return quarnel_app::switches::anim_park_all.present(); }
bool read_no_room() { return quarnel_app::switches::no_room_lod.present(); }
const engine::env::Once<bool> kNoLod(&read_no_lod);
const engine::env::Once<bool> kParkAll(&read_park_all);
const engine::env::Once<bool> kNoRoom(&read_no_room);

}  // namespace

bool sphere_outside(const Frustum& frustum, glm::vec3 centre, float radius) {
    // The far plane is left out: a unit beyond the far clip is drawn by nothing, but the fog and
    // the clip distance move, and waking it as it comes back in must not wait for a pose.
    for (size_t i = 0; i + 1 < frustum.planes.size(); ++i) {
        const glm::vec4& p = frustum.planes[i];
        // The plane normals point inwards, so the sum is how far the sphere reaches past the
        // plane. With radius 6, a centre 7 behind gives -1 and is outside; 5 behind gives 1 and is
        // not. A sphere off a corner may be behind no single plane and then counts as visible,
        // which costs a pose but never freezes a unit in view.
        if (glm::dot(glm::vec3(p), centre) + p.w + radius <= 0) return true;
    }
    return false;
}

// At scale 1.5 and selection radius 1 this gives 2 × 1.5 × 1 + 4 = 7.
float rig_radius(const engine::GlobalTransform& world, const SelectionRadius* radius) {
    if (!radius) return kDefaultRadius;
    const glm::mat3 m(world.m);
    float first = glm::length(m[0]);
    // A mirrored transform gets a negative first length, so its scale comes from the other two
    // axes.
    if (glm::determinant(m) < 0) first = -first;
    const float s = std::max({first, glm::length(m[1]), glm::length(m[2])});
    return 2.0f * s * radius->radius + 4.0f;
}

void gate_rig_animation(
    engine::Option<engine::Res<engine::FrameTime>> time,
    engine::Query<const engine::GlobalTransform&, const engine::Projection&,
                  engine::With<quarnel_world::view::WorldCamera>>
        cameras,
    engine::Query<engine::Entity, const engine::GlobalTransform&, engine::Opt<const SelectionRadius>,
                  engine::Opt<const AnimParked>, engine::Opt<const quarnel_app::net::Embodied>, engine::Opt<const MountBody>,
                  engine::Opt<const quarnel_world::wmo_portal::interior::UnitWmoRoom>,
                  engine::With<quarnel_world::rig_anim::RigPose>,
                  engine::Without<quarnel_world::doodad_anim::DoodadAnimHost, StageRig>>
        rigs,
    engine::Query<engine::Entity, engine::With<quarnel_app::net::Embodied>> embodied,
    engine::Query<const quarnel_world::wmo_portal::WmoPortalInstance&> portals,
    engine::Option<engine::Res<engine::Assets<quarnel_world::wmo_portal::WmoModel>>> models, engine::Commands commands,
    engine::Local<GateMemory> memory) {
    const auto camera = cameras.single();
    // Without a camera or a clock nothing is decided: parked rigs stay parked and the unseen times
    // stand.
    if (!camera || !time) return;
    const auto& [cam_world, projection] = *camera;
    const Frustum frustum = quarnel_world::wmo_portal::exterior_cull::frustum_of(
        quarnel_world::wmo_portal::exterior_cull::clip_from_world(cam_world, projection));
    const float now = (*time)->elapsed_secs();
    const bool no_lod = kNoLod.get(), park_all = kParkAll.get(), no_room = kNoRoom.get();
    const bool cost = quarnel_world::rig_palette::rig_cost_enabled();
    const auto* wmo_models = models ? &**models : nullptr;
    // Holds the portal query by reference, so it must not outlive this call. An entity without a
    // portal instance gives null.
    const quarnel_world::wmo_portal::room_vis::InstanceOf instance_of = [&](engine::Entity e) {
        const auto p = portals.get(e);
        return p ? &std::get<0>(*p) : nullptr;
    };
    auto& unseen_since = memory->unseen_since;
    GateCounts counts;
    for (auto [e, world, radius, parked, self, mount, room] : rigs) {
        ++counts.rigs;
        // Counts the markers as the pass finds them, before its own changes.
        if (parked) ++counts.parked;
        // The player's own rig and the mount under it do not park, and if they carry the marker
        // they wake in this pass.
        const bool exempt = no_lod || self || (mount && embodied.contains(mount->rider));
        bool unseen = false;
        if (!exempt) {
            if (park_all) {
                unseen = true;
            } else if (sphere_outside(frustum, world.translation(), rig_radius(world, radius))) {
                unseen = true;
            } else if ((!no_room || cost) && room &&
                       !quarnel_world::wmo_portal::room_vis::room_pvs_visible(room->room, instance_of, wmo_models)) {
                // With the room test switched off, this branch is still entered when cost lines
                // are on: the rig is counted as hidden by its room but stays awake.
                ++counts.room_out;
                unseen = !no_room;
            }
        }
        if (unseen) {
            if (parked) continue;
            // Keeps the first time if there is one. A rig unseen since 10.0 is left alone at 10.3
            // and parked at 10.5; one glimpse in between erases the entry and starts the wait
            // again.
            const auto [it, fresh] = unseen_since.try_emplace(e, now);
            if (now - it->second >= kParkDelay) {
                // From here the marker alone records the state, and the parked check above keeps a
                // new timer from starting.
                unseen_since.erase(it);
                commands.entity(e).insert(AnimParked{});
            }
            continue;
        }
        unseen_since.erase(e);
        if (parked) commands.entity(e).remove<AnimParked>();
    }
    // A bare line beside the palette's cost lines, whatever the log level.
    if (cost) fmt::print(stderr, "{}", quarnel_world::rig_cost::gate_line(counts.rigs, counts.parked, counts.room_out));
    // Drops the times of rigs that despawned or no longer match the query; the loop above does not
    // meet them again, so they would stay for good.
    if (!unseen_since.empty())
        std::erase_if(unseen_since, [&](const auto& kv) { return !rigs.contains(kv.first); });
    memory->last = counts;
}

void plugin(engine::App& app) {
    app.add_systems(engine::PostUpdate,
                    engine::system<&gate_rig_animation>("quarnel_app::creature_anim::lod::gate_rig_animation")
                        .before(engine::labels::Animation));
}

}  // namespace quarnel_app::creature_anim::lod
