// Parks the animation of every rig the camera cannot see (outside the view frustum, or in a room
// the portal flood did not reach) after half a second unseen, and wakes it on the first frame it
// is seen again.
#pragma once

#include <unordered_map>

#include "engine/app/app.hpp"
#include "engine/core/time.hpp"
#include "engine/ecs/query.hpp"
#include "engine/ecs/system_param.hpp"
#include "engine/render/camera.hpp"
#include "engine/scene/transform.hpp"
#include "quarnel_app/game/creature_anim/driver.hpp"
#include "quarnel_app/game/dressing/types.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_app/game/portrait/booths.hpp"
#include "quarnel_app/game/target/state.hpp"
#include "quarnel_world/doodad_anim/mod.hpp"
#include "quarnel_world/rig_anim/pose.hpp"
#include "quarnel_world/view.hpp"
#include "quarnel_world/wmo_portal/exterior_cull.hpp"
#include "quarnel_world/wmo_portal/tracking.hpp"

namespace quarnel_app::creature_anim {

using target::SelectionRadius;
// A rig on a portrait stage; stages animate whatever the world camera sees.
using portrait::StageRig;

}  // namespace quarnel_app::creature_anim

namespace quarnel_app::creature_anim::lod {

inline constexpr float kParkDelay = 0.5f;
inline constexpr float kDefaultRadius = 6.0f;

using quarnel_world::wmo_portal::exterior_cull::Frustum;
// Whether a sphere lies outside the frustum: past any plane but the far one (the last).
bool sphere_outside(const Frustum& frustum, glm::vec3 centre, float radius);
// 6 without a selection radius, else 2 × scale × radius + 4.
float rig_radius(const engine::GlobalTransform& world, const SelectionRadius* radius);

struct GateCounts {
    uint32_t rigs = 0, parked = 0, room_out = 0;
};
struct GateMemory {
    std::unordered_map<engine::Entity, float> unseen_since;
    GateCounts last;
};

void gate_rig_animation(
    engine::Option<engine::Res<engine::FrameTime>> time,
    engine::Query<const engine::GlobalTransform&, const engine::Projection&,
                  engine::With<quarnel_world::view::WorldCamera>>
        cameras,
    engine::Query<engine::Entity, const engine::GlobalTransform&, engine::Opt<const SelectionRadius>,
                  engine::Opt<const quarnel_world::rig_anim::AnimParked>, engine::Opt<const quarnel_app::net::Embodied>,
                  engine::Opt<const MountBody>, engine::Opt<const quarnel_world::wmo_portal::interior::UnitWmoRoom>,
                  engine::With<quarnel_world::rig_anim::RigPose>,
                  engine::Without<quarnel_world::doodad_anim::DoodadAnimHost, StageRig>>
        rigs,
    engine::Query<engine::Entity, engine::With<quarnel_app::net::Embodied>> embodied,
    engine::Query<const quarnel_world::wmo_portal::WmoPortalInstance&> portals,
    engine::Option<engine::Res<engine::Assets<quarnel_world::wmo_portal::WmoModel>>> models, engine::Commands commands,
    engine::Local<GateMemory> memory);

void plugin(engine::App& app);

}  // namespace quarnel_app::creature_anim::lod
