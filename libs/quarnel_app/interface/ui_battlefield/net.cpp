/*
 * Records the server's battleground packets in the Battlefield resource for feed_battlefield to
 * show. One handler serves three event kinds and branches on the kind. Nothing here calls the
 * interface, so what arrives while no interpreter exists waits in the resource.
 */
#include "quarnel_app/interface/ui_battlefield/net.hpp"

#include <utility>

#include "engine/app/app.hpp"
#include "engine/core/log.hpp"
#include "engine/ecs/system_param.hpp"
#include "quarnel_app/session/net/handlers/registry.hpp"
#include "quarnel_app/interface/ui_battlefield/state.hpp"
#include "quarnel_protocol/events/events.hpp"
#include "quarnel_protocol/messages/pvp.hpp"
#include "quarnel_protocol/messages/records.hpp"

namespace quarnel_app::ui_battlefield::net {

namespace {

namespace ev = quarnel_protocol::events;
namespace msg = quarnel_protocol::messages;
using K = ev::SessionEventKind;
using Event = engine::In<ev::SessionEvent>;

void on_packet(Event e, engine::ResMut<Battlefield> battlefield) {
    switch (e->kind()) {
        case K::BattlefieldList: {
            const auto* list = e->get<msg::pvp::BattlefieldList>();
            if (!list) return;
            engine::log::debug("net: battlemaster {:#x} lists {} instances of map {} (bracket {})", list->battlemaster,
                               list->instances.size(), list->map, list->bracket);
            Battlefield& s = battlefield.edit();
            // Replaces the list held; drain_battlefield sends later joins with this battlemaster
            // and map.
            s.list = BattlemasterList{list->instances, list->battlemaster, list->map, list->bracket};
            // Two flags for two jobs: list_changed makes the feed push the list, and show_pending
            // makes it fire BATTLEFIELDS_SHOW after that push.
            s.show_pending = true;
            s.list_changed = true;
            return;
        }
        case K::GroupJoinedBattleground:
            // Verdicts, like the arrivals below, are appended and not overwritten, so several
            // packets between two feeds all reach it.
            if (const auto* verdict = e->get<msg::GroupJoinedBattleground>())
                battlefield.edit().pending_verdicts.push_back(verdict->value);
            return;
        case K::BattlegroundPlayer:
            if (const auto* player = e->get<msg::BattlegroundPlayer>())
                battlefield.edit().pending_arrivals.emplace_back(player->guid, player->joined);
            return;
        default: return;
    }
}

}  // namespace

// The same function is registered once per kind; a case added to on_packet needs its own entry
// here to be reached.
void register_handlers(engine::App& app) {
    ::quarnel_app::net::handlers::NetHandlerApp(app)
        .net_handler(K::BattlefieldList, "quarnel_app::ui_battlefield::net::on_packet", &on_packet)
        .net_handler(K::GroupJoinedBattleground, "quarnel_app::ui_battlefield::net::on_packet", &on_packet)
        .net_handler(K::BattlegroundPlayer, "quarnel_app::ui_battlefield::net::on_packet", &on_packet);
}

}  // namespace quarnel_app::ui_battlefield::net
