/*
 * Stores what the session reports about death and resurrection in the DeathNet resource and passes
 * movement mode changes of the own unit on as messages. Each data handler returns without effect
 * if the event does not hold its payload type. The counters rise with each accepted event, so a
 * repeat with equal contents can still be noticed. The end of the session resets it all.
 */
#include "quarnel_app/game/death/net.hpp"


#include "engine/core/log.hpp"
#include "engine/core/time.hpp"
#include "quarnel_app/session/net/handlers/registry.hpp"
#include "quarnel_app/session/net/objects.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_app/game/player/server_moves.hpp"
#include "quarnel_protocol/messages/progression.hpp"
#include "quarnel_protocol/messages/records.hpp"

namespace quarnel_app::death::net {

namespace {

namespace ev = quarnel_protocol::events;
namespace msg = quarnel_protocol::messages;
namespace prog = quarnel_protocol::messages::progression;
using K = ev::SessionEventKind;
using quarnel_protocol::messages::movement::MoveMode;

// An answer without a corpse only clears corpse_found. The map and position of an earlier answer
// remain, so they mean something only while that flag is true.
void on_corpse_query(engine::In<ev::SessionEvent> e, engine::ResMut<DeathNet> death) {
    const auto* q = e->get<prog::CorpseQuery>();
    if (!q) return;
    auto& d = death.edit();
    d.corpse_found = q->corpse.has_value();
    if (q->corpse) {
        // The answer carries two map ids, which are kept apart: this one goes with the position,
        // corpse_map_id with the corpse itself.
        d.corpse_map = q->corpse->map;
        d.corpse_position = {q->corpse->position.x, q->corpse->position.y, q->corpse->position.z};
        d.corpse_map_id = q->corpse->corpse_map;
    }
}

void on_corpse_reclaim_delay(engine::In<ev::SessionEvent> e, engine::ResMut<DeathNet> death,
                             engine::Res<engine::RealTime> time) {
    const auto* r = e->get<prog::CorpseReclaimDelay>();
    if (!r) return;
    // The relative delay becomes a deadline on the real-time clock: 30000 ms received at 120.5 s
    // gives 150.5. Dividing as double keeps fractions of a second, and a later delay replaces the
    // deadline.
    death->reclaim_at = time->elapsed_secs_f64() + double(r->delay_ms) / 1000.0;
    death->reclaim_count += 1;
}

void on_resurrect_request(engine::In<ev::SessionEvent> e, engine::ResMut<DeathNet> death) {
    const auto* r = e->get<prog::ResurrectRequest>();
    if (!r) return;
    // One offer is kept at a time; a new one replaces the previous one whole.
    death->resurrect = ResurrectOffer{r->name, r->resurrector, r->first, r->second};
    death->resurrect_count += 1;
}

void on_spirit_healer_confirm(engine::In<ev::SessionEvent> e, engine::ResMut<DeathNet> death) {
    const auto* s = e->get<prog::SpiritHealerConfirm>();
    if (!s) return;
    // Only the latest healer is remembered, while the count tells a repeated question from the
    // same healer apart.
    death->spirit_healer = s->healer;
    death->healer_count += 1;
}

// The default stands for Root and relies on the filter in on_move_mode. A kind let through there
// without a case here would be sent on as Root.
MoveMode mode_of(msg::MoveToggleKind k) {
    switch (k) {
        case msg::MoveToggleKind::WaterWalk: return MoveMode::WaterWalk;
        case msg::MoveToggleKind::FeatherFall: return MoveMode::FeatherFall;
        case msg::MoveToggleKind::Hover: return MoveMode::Hover;
        default: return MoveMode::Root;
    }
}

void on_move_mode(engine::In<ev::SessionEvent> e, engine::ResMut<DeathNet> death,
                  engine::Res<quarnel_app::net::SelfGuid> self,
                  engine::MessageWriter<player::MoveModeMessage> modes) {
    const auto* t = e->get<msg::MoveToggle>();
    // Toggles for other units are dropped, and so is each one that arrives before the own GUID is
    // known.
    if (!t || !self->guid || *self->guid != t->guid) return;
    // Walk-mode and swim switches are no acknowledged movement modes.
    if (t->kind != msg::MoveToggleKind::Root && t->kind != msg::MoveToggleKind::WaterWalk &&
        t->kind != msg::MoveToggleKind::FeatherFall && t->kind != msg::MoveToggleKind::Hover)
        return;
    // Water walking is the one mode also mirrored in DeathNet; the others travel only in the
    // message.
    if (t->kind == msg::MoveToggleKind::WaterWalk) death->water_walk = t->on;
    // The counter goes along unchanged, so the receiver can tie its answer to this very toggle.
    modes.write(player::MoveModeMessage{t->guid, t->counter, mode_of(t->kind), t->on});
}

// The own corpse's GUID is the death module's too: a stale one would be reclaimed in the next session.
void on_session_end(engine::In<ev::SessionEvent>, engine::ResMut<DeathNet> death,
                    engine::Option<engine::ResMut<quarnel_app::net::OwnCorpse>> own) {
    // Replaces the whole record, so the counters start over as well; a reader that remembers a
    // count must expect it to drop.
    death.edit() = DeathNet{};
    // The resource is optional and is opened for editing only when it holds a GUID, so an empty
    // one is left untouched.
    if (own && (*own)->guid) (*own).edit().guid.reset();
}

}  // namespace

// Creates the resource and the message type that the handlers take as parameters, then ties one
// handler to each event kind. A new handler needs its own entry here to be called.
void register_handlers(engine::App& app) {
    app.world().init_resource<DeathNet>();
    app.add_message<player::MoveModeMessage>();
    quarnel_app::net::handlers::NetHandlerApp(app)
        .net_handler(K::CorpseQuery, "quarnel_app::death::net::on_corpse_query", &on_corpse_query)
        .net_handler(K::CorpseReclaimDelay, "quarnel_app::death::net::on_corpse_reclaim_delay",
                     &on_corpse_reclaim_delay)
        .net_handler(K::ResurrectRequest, "quarnel_app::death::net::on_resurrect_request", &on_resurrect_request)
        .net_handler(K::SpiritHealerConfirm, "quarnel_app::death::net::on_spirit_healer_confirm",
                     &on_spirit_healer_confirm)
        .net_handler(K::MoveMode, "quarnel_app::death::net::on_move_mode", &on_move_mode)
        .net_handler(K::Disconnected, "quarnel_app::death::net::on_session_end", &on_session_end);
}

}  // namespace quarnel_app::death::net
