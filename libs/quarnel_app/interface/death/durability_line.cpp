/*
 * Adds a combat-log line to the chat log when the session reports durability lost on dying. The
 * registration ties the handler to that one event kind, and the handler does not look at the
 * event's contents.
 */
#include "quarnel_app/interface/death/durability_line.hpp"

#include <utility>

#include "engine/ecs/system_param.hpp"
#include "quarnel_app/game/ui_chat/combat.hpp"
#include "quarnel_app/game/ui_chat/event.hpp"
#include "quarnel_app/interface/ui_chat/feed.hpp"
#include "quarnel_app/session/net/handlers/registry.hpp"
#include "quarnel_protocol/events/events.hpp"

namespace quarnel_app::death::net {

namespace {

namespace ev = quarnel_protocol::events;
namespace combat = ui_chat::combat;

// A combat-log line about nobody in particular, composed from its global string as it stands.
void on_durability_damage_death(engine::In<ev::SessionEvent>, engine::ResMut<ui_chat::feed::ChatLog> chat) {
    combat::PendingCombat line;
    line.line.mode = combat::SuffixMode::NoSuffix;
    line.line.stem = "DURABILITYDAMAGE_DEATH";
    // With no suffix and neither side being the player, the stem alone selects the text.
    line.sides = combat::LineSides::OtherOther;
    line.kind = ui_chat::event::ChatEventKind::CombatMiscInfo;
    chat.edit().push_combat(std::move(line));
}

}  // namespace

void register_durability_line(engine::App& app) {
    // The handler takes the chat log as a required resource, so the log is set up before the
    // handler is registered.
    app.init_resource<ui_chat::feed::ChatLog>();
    ::quarnel_app::net::handlers::NetHandlerApp(app).net_handler(
        ev::SessionEventKind::DurabilityDamageDeath, "quarnel_app::death::net::on_durability_damage_death",
        &on_durability_damage_death);
}

}  // namespace quarnel_app::death::net
