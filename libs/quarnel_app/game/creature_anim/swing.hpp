// A reported melee swing held until the attacker's weapon visibly lands (its model's hit marker),
// then announced as the impact, the victim's defence and the attacker's slowed follow-through; and
// the wound (hit-reaction) animation as a blended overlay of the victim.
#pragma once

#include <unordered_map>

#include "engine/ecs/query.hpp"
#include "engine/ecs/system_param.hpp"
#include "quarnel_app/session/creature_anim/messages.hpp"
#include "quarnel_app/game/creature_anim/playback.hpp"
#include "quarnel_app/session/net/types.hpp"

namespace quarnel_app::creature_anim::impact {

struct PendingSwing {
    SwingMessage swing;
    bool defended = false;
};
// At most one swing per attacker waits for its hit frame.
struct PendingImpacts {
    std::unordered_map<engine::Entity, PendingSwing> by_attacker;
};

void route_swing_impacts(engine::MessageReader<SwingMessage> swings, engine::MessageReader<AnimSoundEvent> events,
                         engine::MessageReader<SwingFlush> flushes, engine::MessageWriter<SwingImpact> impacts,
                         engine::MessageWriter<DefenseAnim> defenses, engine::MessageWriter<SwingSlowdown> slowdowns,
                         engine::ResMut<PendingImpacts> pending,
                         engine::Query<engine::Entity, const quarnel_app::net::NetEntity&, engine::Opt<const quarnel_app::net::ObjectStore>> units);

}  // namespace quarnel_app::creature_anim::impact

namespace quarnel_app::creature_anim::driver::wound {

void wound_trigger(engine::Entity unit, AnimDriver& driver, play::AnimationPlayer& player, const play::Anims& anims,
                   const play::Catalog* data, play::Rng& rng, uint16_t wound_id, const MovementState& snapshot,
                   bool mounted);
void wound_upkeep(engine::Entity unit, AnimDriver& driver, play::AnimationPlayer& player);
void wound_evict(engine::Entity unit, AnimDriver& driver, play::AnimationPlayer& player, bool if_masked,
                 bool if_full_body);

}  // namespace quarnel_app::creature_anim::driver::wound
