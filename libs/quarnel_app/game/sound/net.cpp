/*
 * Turns three kinds of session event into one message type for the rest of the game to consume.
 * One handler is registered for all three and tells them apart by asking the event for each
 * payload in turn.
 */
#include "quarnel_app/game/sound/net.hpp"

#include "engine/app/app.hpp"
#include "quarnel_app/session/net/handlers/registry.hpp"
#include "quarnel_protocol/messages/records.hpp"

namespace quarnel_app::sound::net {

void on_play(engine::In<quarnel_protocol::events::SessionEvent> event, engine::Option<engine::Res<quarnel_app::net::GuidIndex>> index,
             engine::MessageWriter<quarnel_app::net::ServerSoundMessage> out) {
    namespace msg = quarnel_protocol::messages;
    using Kind = quarnel_app::net::ServerSoundKind;
    if (const auto* s = event->get<msg::PlaySound>()) {
        out.write({std::nullopt, s->sound, Kind::PlaySound});
    } else if (const auto* m = event->get<msg::PlayMusic>()) {
        out.write({std::nullopt, m->sound, Kind::PlayMusic});
    } else if (const auto* o = event->get<msg::PlayObjectSound>()) {
        // The entity stays empty when there is no index; the message is written all the same, so
        // the sound id is not lost.
        std::optional<engine::Entity> entity;
        if (index) entity = (*index)->find(o->guid);
        out.write({entity, o->sound, Kind::PlayObjectSound});
    }
}

void register_handlers(engine::App& app) {
    using K = quarnel_protocol::events::SessionEventKind;
    // A further kind needs both a registration here and a branch in on_play, which drops what it
    // does not recognise.
    quarnel_app::net::handlers::NetHandlerApp(app)
        .net_handler(K::PlaySound, "quarnel_app::sound::net::on_play", &on_play)
        .net_handler(K::PlayMusic, "quarnel_app::sound::net::on_play", &on_play)
        .net_handler(K::PlayObjectSound, "quarnel_app::sound::net::on_play", &on_play);
}

}  // namespace quarnel_app::sound::net
