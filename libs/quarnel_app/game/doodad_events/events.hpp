// Doodad animation events: animated placed props fire their models' event markers like creatures
// do. Each frame the current clip's time is compared with the previous frame's and every marker
// crossed (across the loop's end too) becomes one AnimSoundEvent at the marker's world position.
#pragma once

#include <optional>

#include "engine/core/time.hpp"
#include "engine/ecs/system_param.hpp"
#include "quarnel_app/game/creature_anim/anim_events.hpp"
#include "quarnel_world/doodad_anim/mod.hpp"

namespace quarnel_app::doodad_events {

// The time into a clip of `duration` seconds started at `start`: in [0, duration), 0 for a clip
// without length.
float clip_time(float now, float start, float duration);

void fire_doodad_anim_events(
    engine::Option<engine::Res<engine::FrameTime>> time,
    engine::Query<engine::Entity, const quarnel_world::doodad_anim::DoodadAnimHost&, const creature_anim::driver::play::Anims&,
                  const engine::GlobalTransform&, engine::Opt<const quarnel_world::rig_anim::RigPose>>
        doodads,
    engine::Query<const engine::GlobalTransform&> worlds, engine::MessageWriter<creature_anim::AnimSoundEvent> out,
    engine::Local<creature_anim::events::TrackMap> tracks);

}  // namespace quarnel_app::doodad_events
