// The markers of a model's animation event tracks ("$AH0", "$BTH", ...) that the playing clips
// pass each frame, as `AnimSoundEvent` messages with a world position. The span arithmetic is
// shared with the game-object, prop and spell-effect event systems.
#pragma once

#include <cstdint>
#include <optional>
#include <unordered_map>

#include "engine/anim/player.hpp"
#include "engine/ecs/system_param.hpp"
#include "engine/scene/transform.hpp"
#include "quarnel_app/session/creature_anim/messages.hpp"
#include "quarnel_app/game/creature_anim/playback.hpp"
#include "quarnel_app/session/names/names.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_world/rig_anim/pose.hpp"

namespace quarnel_app::creature_anim::events {

struct TrackSeek {
    uint32_t node = 0;
    float time = 0;
    bool fresh = false;
};
using TrackMap = std::unordered_map<engine::Entity, TrackSeek>;

// The start of this frame's span of the entity's track, none on the track's first sample.
std::optional<float> advance_track(TrackMap& map, engine::Entity entity, uint32_t node, float now);

// Where a unit's markers are placed in the world.
struct PoseContext {
    const engine::GlobalTransform* world = nullptr;
    const quarnel_world::rig_anim::RigPose* pose = nullptr;
};
// Fires the clip's markers inside (from, to], or across the wrap when `to` < `from`.
void scan_events(const driver::play::Clip& clip, engine::Entity entity, float from, float to, const PoseContext& pose,
                 engine::MessageWriter<AnimSoundEvent>& writer);

struct EventTracks {
    TrackMap base, overlay;
};

void fire_anim_events(
    engine::Query<engine::Entity, const driver::play::Anims&, const engine::AnimationPlayer&, const AnimDriver&,
                  engine::Opt<const quarnel_world::rig_anim::AnimParked>, engine::Opt<const quarnel_app::net::ObjectStore>,
                  const engine::GlobalTransform&, engine::Opt<const quarnel_world::rig_anim::RigPose>>
        units,
    engine::Option<engine::Res<AnimData>> data, engine::Option<engine::Res<names::NameCache>> names,
    engine::MessageWriter<AnimSoundEvent> out, engine::Local<EventTracks> tracks);

}  // namespace quarnel_app::creature_anim::events
