/*
 * Translates flight-related session events into state for the frame systems. Four handlers write
 * only to TaxiState, where the map's contents, the last request's answer and the new-path flag
 * wait for feed_taxi; the node status goes onto the flight master's entity instead. Each handler
 * checks the event's kind or payload and returns untouched on a mismatch.
 */
#include "quarnel_app/interface/ui_taxi/net.hpp"

#include "engine/app/app.hpp"
#include "engine/core/log.hpp"
#include "engine/ecs/commands.hpp"
#include "engine/ecs/system_param.hpp"
#include "quarnel_app/session/net/handlers/registry.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_app/game/ui_taxi/flight_master.hpp"
#include "quarnel_app/interface/ui_taxi/state.hpp"
#include "quarnel_protocol/events/events.hpp"
#include "quarnel_protocol/messages/gossip.hpp"

namespace quarnel_app::ui_taxi::net {

namespace {

namespace ev = quarnel_protocol::events;
namespace gossip = quarnel_protocol::messages::gossip;
namespace qnet = ::quarnel_app::net;
using K = ev::SessionEventKind;
using Event = engine::In<ev::SessionEvent>;

using ::quarnel_app::net::handlers::payload;

void on_nodes_shown(Event e, engine::ResMut<TaxiState> state) {
    const auto* shown = payload<ev::TaxiNodesShown>(*e, K::TaxiNodesShown);
    if (!shown) return;
    engine::log::debug("net: taxi map on {:#x} — nearest node {}", shown->flight_master, shown->current_node);
    // A new map replaces master, nearest node and mask as a set, even when a window is already
    // open. An unshown reply or new-path flag is left in place.
    TaxiState& s = state.edit();
    s.open = true;
    s.flight_master = shown->flight_master;
    s.current_node = shown->current_node;
    s.known_nodes = shown->mask;
}

// A status for a GUID without an entity (or whose index entry holds the empty entity, or an entity
// gone by the time the commands apply) is dropped: the component has nowhere to go.
void on_node_status(Event e, engine::Commands commands, engine::Res<qnet::GuidIndex> index) {
    const auto* s = payload<gossip::TaxiNodeStatus>(*e, K::TaxiNodeStatus);
    if (!s) return;
    // Whatever the status value, only zero against non-zero survives into the component: 0 is
    // stored as false, 1 or 2 as true.
    engine::log::debug("net: taxi node status — {:#x} known={}", s->flight_master, s->status);
    if (const auto entity = index->find(s->flight_master); entity && *entity != engine::Entity::PLACEHOLDER)
        commands.entity(*entity).try_insert(FlightMasterStatus{s->status != 0, 0});
}

void on_activate_reply(Event e, engine::ResMut<TaxiState> state) {
    const auto* reply = payload<gossip::ActivateTaxiReply>(*e, K::ActivateTaxiReply);
    if (!reply) return;
    engine::log::debug("net: activate taxi reply — code {}", reply->reply);
    // There is room for one reply, so a second one arriving before feed_taxi runs replaces the
    // first.
    state.edit().activate_reply = reply->reply;
}

void on_new_path(Event e, engine::ResMut<TaxiState> state) {
    if (e->kind() != K::NewTaxiPath) return;
    engine::log::debug("net: taxi — first-visit node learned (SMSG_NEW_TAXI_PATH)");
    // Being a flag and not a count, several new paths learned between two feeds produce a single
    // message.
    state.edit().new_path = true;
}

void on_session_end(Event e, engine::ResMut<TaxiState> state) {
    if (e->kind() != K::Disconnected) return;
    // The reply and the flag are cleared so that nothing from this session is shown in the next.
    // Master, node and mask stay behind: feed_taxi and drain_taxi read them only while open is
    // set, and on_nodes_shown rewrites them when it sets it.
    TaxiState& s = state.edit();
    s.open = false;
    s.activate_reply.reset();
    s.new_path = false;
}

}  // namespace

void register_handlers(engine::App& app) {
    qnet::handlers::NetHandlerApp(app)
        .net_handler(K::TaxiNodesShown, "quarnel_app::ui_taxi::net::on_nodes_shown", &on_nodes_shown)
        .net_handler(K::TaxiNodeStatus, "quarnel_app::ui_taxi::net::on_node_status", &on_node_status)
        .net_handler(K::ActivateTaxiReply, "quarnel_app::ui_taxi::net::on_activate_reply", &on_activate_reply)
        .net_handler(K::NewTaxiPath, "quarnel_app::ui_taxi::net::on_new_path", &on_new_path)
        .net_handler(K::Disconnected, "quarnel_app::ui_taxi::net::on_session_end", &on_session_end);
}

}  // namespace quarnel_app::ui_taxi::net
