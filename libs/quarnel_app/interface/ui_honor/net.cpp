/*
 * Stores the server's honour answer for an inspected player in the InspectHonor resource.
 * register_handlers ties the handler to one event kind, and feed_honor later shows or drops what
 * was stored.
 */
#include "quarnel_app/interface/ui_honor/net.hpp"

#include "engine/app/app.hpp"
#include "engine/core/log.hpp"
#include "engine/ecs/system_param.hpp"
#include "quarnel_app/session/net/handlers/registry.hpp"
#include "quarnel_app/interface/ui_honor/state.hpp"
#include "quarnel_protocol/events/events.hpp"
#include "quarnel_protocol/messages/pvp.hpp"

namespace quarnel_app::ui_honor::net {

namespace {

namespace ev = quarnel_protocol::events;
namespace msg = quarnel_protocol::messages::pvp;
namespace qnet = ::quarnel_app::net;
using K = ev::SessionEventKind;
using Event = engine::In<ev::SessionEvent>;

constexpr engine::log::Target kLog{"quarnel_app::ui_honor::net"};

// The answer replaces whatever was held; the feed decides whether it still fits the inspected unit.
void on_inspect_stats(Event e, engine::ResMut<InspectHonor> held) {
    if (e->kind() != K::InspectHonorStats) return;
    // An event without this payload leaves the held answer as it was.
    const auto* record = e->get<msg::InspectHonorStats>();
    if (!record) return;
    engine::log::debug(kLog, "net: honour statistics for {:#x}", record->player);
    // The record is copied by value, so the held answer does not depend on how long the event
    // lives.
    held.edit().record = *record;
}

}  // namespace

void register_handlers(engine::App& app) {
    qnet::handlers::NetHandlerApp(app).net_handler(K::InspectHonorStats, "quarnel_app::ui_honor::net::on_inspect_stats",
                                                   &on_inspect_stats);
}

}  // namespace quarnel_app::ui_honor::net
