// The life of an effect model's animation in up to three legs: the clip it starts with (its birth,
// or its whole show), the hold clip it loops while its kit lasts, and the death clip it plays once
// when its kit is stopped.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "engine/ecs/entity.hpp"
#include "engine/ecs/system_param.hpp"
#include "quarnel_app/game/entities/spell_fx.hpp"
#include "quarnel_assets/model/anims/anims.hpp"

namespace engine {
class AnimationPlayer;
}

namespace quarnel_app::entities::spell_fx::lifecycle {

using spell_fx::FxAnimLife;

// Animation ids of an effect model's legs.
inline constexpr uint16_t kHoldClip = 158;
inline constexpr uint16_t kDeathClip = 159;

// The effect's kit was stopped: it plays its death clip once.
struct FxDecay {};

// The length in seconds of the model's first clip with id 159; none without animations or such a
// clip.
std::optional<float> decay_span(const quarnel_assets::model::anims::ModelAnimations* animations);

// "leg <label> e=<entity> anim=<id>" under the "fx" trace tag, built only while the trace is on.
void trace_leg(std::string_view label, engine::Entity entity, uint16_t anim);

// Moves every effect root from one leg to the next: a decaying root switches to its death clip
// (once) and leaves the life cycle; an unparked root whose first clip has completed a pass goes on
// to its looping hold clip, or parks on the first clip when the model has none.
void advance_fx_anim(engine::Commands cmds,
                     engine::Query<engine::Entity, engine::Mut<FxAnimLife>, engine::Mut<engine::AnimationPlayer>,
                                   const quarnel_assets::model::anims::ModelAnimations&, engine::Opt<const FxDecay>>
                         roots);

}  // namespace quarnel_app::entities::spell_fx::lifecycle
