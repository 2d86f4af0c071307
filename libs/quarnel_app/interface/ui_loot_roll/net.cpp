/*
 * Server events about group rolls are turned into calls on LootRolls, and nothing is shown from
 * here. One handler serves the four roll events and passes each to its matching method; the queued
 * lines and ended ids are picked up later by the feed. A second handler empties the state when the
 * session disconnects.
 */
#include "quarnel_app/interface/ui_loot_roll/net.hpp"

#include "engine/app/app.hpp"
#include "engine/core/log.hpp"
#include "engine/ecs/system_param.hpp"
#include "quarnel_app/session/net/handlers/registry.hpp"
#include "quarnel_app/interface/ui_loot_roll/state.hpp"
#include "quarnel_protocol/events/events.hpp"
#include "quarnel_protocol/messages/loot.hpp"

namespace quarnel_app::ui_loot_roll::net {

namespace {

namespace ev = quarnel_protocol::events;
namespace loot = quarnel_protocol::messages::loot;
using K = ev::SessionEventKind;
using Event = engine::In<ev::SessionEvent>;

using ::quarnel_app::net::handlers::payload;

// The same function is registered for four kinds, so it tries each payload type in turn and acts
// on the first that matches. An event matching none changes nothing.
void on_packet(Event e, engine::ResMut<LootRolls> rolls) {
    if (const auto* r = payload<loot::LootStartRoll>(*e, K::LootStartRoll)) {
        engine::log::debug("net: loot roll opened on item {} ({:#x} slot {}), {} ms", r->entry, r->looted, r->slot,
                           r->countdown_ms);
        // A start for a loot and slot already open is refused, so the running countdown and its id
        // are kept.
        if (!rolls.edit().start(*r))
            engine::log::debug("ui_loot_roll: duplicate start for {:#x} slot {} — ignored", r->looted, r->slot);
    } else if (const auto* a = payload<loot::LootRoll>(*e, K::LootRoll)) {
        engine::log::debug("net: loot roll announce — roller {:#x} number {} type {}", a->player, a->roll_number,
                           a->roll_type);
        // An announcement only queues a chat line; the roll stays open, since other players may
        // still choose.
        rolls.edit().announce(*a);
    } else if (const auto* w = payload<loot::LootRollWon>(*e, K::LootRollWon)) {
        engine::log::debug("net: loot roll won by {:#x} with {} (type {})", w->player, w->roll_number, w->roll_type);
        // Unlike an announcement, a win also closes the roll's frame if it is still open, as does
        // everyone passing.
        rolls.edit().won(*w);
    } else if (const auto* p = payload<loot::LootAllPassed>(*e, K::LootAllPassed)) {
        engine::log::debug("net: loot roll — everyone passed on item {}", p->entry);
        rolls.edit().all_passed(*p);
    }
}

void on_session_end(Event, engine::ResMut<LootRolls> rolls) {
    const LootRolls& now = rolls.get();
    // With all three lists empty there is nothing to clear, and returning before edit() leaves the
    // resource unwritten.
    if (now.active.empty() && now.pending.empty() && now.ended.empty()) return;
    rolls.edit().end_session();
}

}  // namespace

void register_handlers(engine::App& app) {
    ::quarnel_app::net::handlers::NetHandlerApp(app)
        .net_handler(K::LootStartRoll, "quarnel_app::ui_loot_roll::net::on_packet", &on_packet)
        .net_handler(K::LootRoll, "quarnel_app::ui_loot_roll::net::on_packet", &on_packet)
        .net_handler(K::LootRollWon, "quarnel_app::ui_loot_roll::net::on_packet", &on_packet)
        .net_handler(K::LootAllPassed, "quarnel_app::ui_loot_roll::net::on_packet", &on_packet)
        .net_handler(K::Disconnected, "quarnel_app::ui_loot_roll::net::on_session_end", &on_session_end);
}

}  // namespace quarnel_app::ui_loot_roll::net
