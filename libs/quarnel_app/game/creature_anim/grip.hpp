// Fingers closed around what a hand holds, whatever the body animation does: each hand's grip node
// plays exactly while the unit's `HandGrip` asks for it.
#pragma once

#include "engine/anim/player.hpp"
#include "engine/ecs/query.hpp"
#include "quarnel_app/game/creature_anim/types.hpp"
#include "quarnel_assets/model/anims/anims.hpp"

namespace quarnel_app::creature_anim::driver::grip {

inline constexpr float kGripWeight = 8.0f;

void drive_hand_grip(engine::Query<const HandGrip&, const quarnel_assets::model::anims::ModelAnimations&,
                                   engine::Mut<engine::AnimationPlayer>>
                         units);

}  // namespace quarnel_app::creature_anim::driver::grip
