/*
 * Filters emote messages down to those with a known performer and an animation in the sound
 * catalog, puts them through the gate shared with the talk gestures, and writes one request for
 * each that passes.
 */
#include "quarnel_app/game/creature_anim/emote_anim.hpp"

#include "engine/core/log.hpp"
#include "engine/ecs/entity_format.hpp"

namespace quarnel_app::creature_anim::emote_anim {

namespace {
const engine::log::Target kLog{"quarnel_app::creature_anim::emote_anim"};
}

void emote_to_anim(engine::MessageReader<net::EmoteMessage> messages, engine::MessageWriter<EmoteAnim> emotes,
                   engine::ResMut<PlaySeq> seq, engine::Option<engine::Res<sound::emote::EmoteSounds>> emote_sounds,
                   gesture::GateQuery units) {
    const auto list = messages.read();
    if (!emote_sounds) return;
    const auto& sounds = **emote_sounds;
    for (const auto* m : list) {
        const auto entity = m->entity;
        if (m->kind != 1 || !entity) continue;
        const auto anim = sounds.catalog.anim(m->emote.emote);
        // The request carries a 16-bit id; without this bound 65546 would wrap to 10 and play
        // another animation.
        if (!anim || *anim > 0xFFFF) continue;
        // A performer the query does not hold skips the gate and still animates.
        const auto unit = gesture::gate_unit(units, *entity);
        if (unit && !gesture::anim_allowed(uint16_t(*anim), *unit)) {
            engine::log::debug(kLog, "emote_anim: suppressed anim {} for {}", *anim, *entity);
            continue;
        }
        emotes.write(EmoteAnim{*entity, seq->next(), uint16_t(*anim), true});
    }
}

}  // namespace quarnel_app::creature_anim::emote_anim
