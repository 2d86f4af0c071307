// Once per unit per frame: what the unit's base (full-body, looping) animation is. Enters and
// leaves the specials (jump, fall, sit, sleep, kneel), lets a swing or a landing finish, and
// otherwise chooses a gait from movement, stance, equipment, casts and emote states.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "quarnel_app/game/creature_anim/playback.hpp"
#include "quarnel_formats/emotes.hpp"
#include "quarnel_protocol/messages/fields.hpp"

namespace quarnel_app::creature_anim::driver::mode {

using play::Anims;
using play::Catalog;
using play::Rng;

struct ModeInputs {
    std::string_view label;  // "mount " for a mount model
    const Catalog* data = nullptr;
    const CastHold* cast_hold = nullptr;
    const Wielded* wielded = nullptr;
    const quarnel_protocol::messages::update_object::fields::ObjectFields* fields = nullptr;
    const quarnel_formats::emotes::EmoteSoundCatalog* emotes = nullptr;
    engine::Entity unit;
    const Anims* anims = nullptr;
    float walk_speed = 2.5f;
    float scale = 1.0f;
    MovementState state;
    std::optional<Special> wanted;
    bool moving = false, vary = true, mounted = false, looting = false, engaged = false, airborne = false,
         auto_repeat = false, interacting = false, traced = false;
};

void run(const ModeInputs& in, AnimDriver& driver, play::AnimationTransitions& transitions,
         play::AnimationPlayer& player, Rng& rng);

Mode enter_special(BaseAnimLock& lock, const Special& special, bool vary, play::AnimationTransitions& transitions,
                   play::AnimationPlayer& player, const Anims& anims, const Catalog* data, Rng& rng,
                   LoopRecord& loop);
Mode leave_special(const Special& old, const std::optional<Special>& wanted, bool vary, bool interrupt,
                   uint32_t flags, play::AnimationTransitions& transitions, play::AnimationPlayer& player,
                   const Anims& anims, const Catalog* data, Rng& rng, LoopRecord& loop, BaseAnimLock& lock,
                   std::optional<uint32_t>& rate_hold);

// The ready stance of an engaged unit by its main-hand weapon.
uint16_t melee_ready(const Wielded* wielded);
// (load, hold) of the ranged weapon.
std::pair<uint16_t, uint16_t> ranged_ids(const Wielded* wielded);

}  // namespace quarnel_app::creature_anim::driver::mode

namespace quarnel_app::creature_anim::driver {
// Moves a one-shot playing on the whole body to the upper body, at the same time point.
bool transplant_up(AnimDriver& driver, play::AnimationPlayer& player, const play::AnimationTransitions& transitions,
                   const play::Anims& anims, engine::Entity unit, uint16_t id);
// A trace line on a channel, built only when the channel is on.
template <class F>
void trace_line(std::string_view tag, F&& make);
}  // namespace quarnel_app::creature_anim::driver

#include "quarnel_assets/trace.hpp"
template <class F>
void quarnel_app::creature_anim::driver::trace_line(std::string_view tag, F&& make) {
    if (quarnel_assets::trace::enabled_for(tag)) quarnel_assets::trace::line(tag, make());
}
