// The server's own sounds: its play-sound, play-music and play-object-sound events become
// `ServerSoundMessage`s, which the zone audio plays.
#pragma once

#include "engine/ecs/messages.hpp"
#include "engine/ecs/system_param.hpp"
#include "quarnel_app/session/net/messages.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_protocol/events/events.hpp"

namespace quarnel_app::sound::net {

// One session event of the kinds PlaySound, PlayMusic or PlayObjectSound; any other kind is ignored.
// An object sound names the object's entity when its GUID is known, else none.
void on_play(engine::In<quarnel_protocol::events::SessionEvent> event, engine::Option<engine::Res<quarnel_app::net::GuidIndex>> index,
             engine::MessageWriter<quarnel_app::net::ServerSoundMessage> out);

// Registers `on_play` for its three event kinds, one registration each.
void register_handlers(engine::App& app);

}  // namespace quarnel_app::sound::net
