// Emote animations: the server's emote messages (a unit waves, bows, cheers) become one-shot
// requests of the emote's animation for the units that may play them now.
#pragma once

#include "engine/ecs/system_param.hpp"
#include "quarnel_app/game/creature_anim/gesture.hpp"
#include "quarnel_app/session/net/messages.hpp"

namespace quarnel_app::creature_anim::emote_anim {

// Only plain emotes animate (text emotes have no animation here), and only for a performer that
// was known when the emote arrived.
void emote_to_anim(engine::MessageReader<net::EmoteMessage> messages, engine::MessageWriter<EmoteAnim> emotes,
                   engine::ResMut<PlaySeq> seq, engine::Option<engine::Res<sound::emote::EmoteSounds>> emote_sounds,
                   gesture::GateQuery units);

}  // namespace quarnel_app::creature_anim::emote_anim
