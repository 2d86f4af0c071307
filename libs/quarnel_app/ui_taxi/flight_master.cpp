/*
 * Turns a taxi-node status message into a FlightMasterStatus component: the plug-in registers the
 * handler, which finds the flight master's entity through GuidIndex and inserts the component by
 * way of Commands.
 */
#include "quarnel_app/ui_taxi/flight_master.hpp"

#include "engine/ecs/commands.hpp"
#include "quarnel_app/net/handlers/registry.hpp"
#include "quarnel_app/net/types.hpp"
#include "quarnel_protocol/messages/gossip.hpp"

namespace quarnel_app::ui_taxi {

namespace {

namespace ev = quarnel_protocol::events;

// A status for a GUID without an entity is dropped: the component has nowhere to go.
void on_node_status(engine::In<ev::SessionEvent> e, engine::Commands commands, engine::Res<net::GuidIndex> index) {
    const auto* s = e->get<quarnel_protocol::messages::gossip::TaxiNodeStatus>();
    if (!s) return;
    // Any non-zero status counts as known, and a later answer replaces the component.
    if (const auto entity = index->find(s->flight_master))
        commands.entity(*entity).insert(FlightMasterStatus{s->status != 0});
}

}  // namespace

void UiTaxiPlugin::build(engine::App& app) {
    // The handler asks for GuidIndex as a plain Res, not an Option, so the resource is set up
    // before it is registered.
    app.world().init_resource<net::GuidIndex>();
    net::handlers::NetHandlerApp(app).net_handler(ev::SessionEventKind::TaxiNodeStatus,
                                                  "quarnel_app::ui_taxi::net::on_node_status", &on_node_status);
}

}  // namespace quarnel_app::ui_taxi
