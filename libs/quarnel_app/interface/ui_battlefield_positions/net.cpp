/*
 * Stores each positions answer from the server in the shared BattlefieldPositions resource, where
 * the feed finds it on its next run.
 */
#include "quarnel_app/interface/ui_battlefield_positions/net.hpp"

#include "engine/app/app.hpp"
#include "engine/core/log.hpp"
#include "engine/ecs/system_param.hpp"
#include "quarnel_app/session/net/handlers/registry.hpp"
#include "quarnel_app/interface/ui_battlefield_positions/state.hpp"
#include "quarnel_protocol/events/events.hpp"

namespace quarnel_app::ui_battlefield_positions::net {

namespace {

namespace ev = quarnel_protocol::events;
using K = ev::SessionEventKind;

void on_positions(engine::In<ev::SessionEvent> e, engine::ResMut<BattlefieldPositions> positions) {
    if (e->kind() != K::BattlefieldPositions) return;
    const auto* answer = e->get<PositionsAnswer>();
    // An event without this payload leaves the earlier answer in place.
    if (!answer) return;
    engine::log::debug("net: battleground positions: {} team-mates, {}", answer->positions.size(),
                       answer->carrier ? "a flag carrier" : "no flag carrier");
    // The answer is replaced as a whole, never merged: one without a carrier also removes the
    // earlier carrier's flag.
    positions.edit().last_answer = *answer;
}

}  // namespace

void register_handlers(engine::App& app) {
    ::quarnel_app::net::handlers::NetHandlerApp(app).net_handler(
        K::BattlefieldPositions, "quarnel_app::ui_battlefield_positions::net::on_positions", &on_positions);
}

}  // namespace quarnel_app::ui_battlefield_positions::net
