/*
 * Turns three session events into changes of the QuestShare resource and shows nothing itself. The
 * two quest handlers first narrow the event to its payload and return when there is none. A
 * verdict joins a queue, a shared quest takes the single waiting place, and a disconnect empties
 * both along with the held quest.
 */
#include "quarnel_app/interface/ui_quest_share/net.hpp"

#include "engine/app/app.hpp"
#include "engine/core/log.hpp"
#include "engine/ecs/system_param.hpp"
#include "quarnel_app/session/net/handlers/registry.hpp"
#include "quarnel_app/interface/ui_quest_share/state.hpp"
#include "quarnel_protocol/events/events.hpp"
#include "quarnel_protocol/messages/quest.hpp"

namespace quarnel_app::ui_quest_share::net {

namespace {

namespace ev = quarnel_protocol::events;
namespace msg = quarnel_protocol::messages::quest;
namespace qnet = ::quarnel_app::net;
using K = ev::SessionEventKind;
using Event = engine::In<ev::SessionEvent>;

using ::quarnel_app::net::handlers::payload;

void on_push_result(Event e, engine::ResMut<QuestShare> share) {
    const auto* result = payload<msg::QuestPushResult>(*e, K::QuestPushResult);
    if (!result) return;
    engine::log::debug("net: quest push result — member {:#x} verdict {}", result->player, result->result);
    // Entries are not merged: two results for one member wait as two verdicts, each starting at
    // zero retries.
    share->push_verdict(result->player, result->result);
}

void on_confirm_accept(Event e, engine::ResMut<QuestShare> share) {
    const auto* shared = payload<msg::QuestConfirmAccept>(*e, K::QuestConfirmAccept);
    if (!shared) return;
    engine::log::debug("net: quest confirm accept — quest {} ({:?}) from {:#x}", shared->quest, shared->title,
                       shared->sharer);
    // A second quest arriving before the first is shown overwrites it. held_quest stays untouched,
    // so a dialog already shown still accepts its own quest.
    share->set_confirm({shared->title, shared->sharer, shared->quest});
}

// Whatever still waits for a name would otherwise carry over into the next session.
void on_session_end(Event, engine::ResMut<QuestShare> share) { share->clear_session(); }

}  // namespace

void register_handlers(engine::App& app) {
    qnet::handlers::NetHandlerApp(app)
        .net_handler(K::QuestPushResult, "quarnel_app::ui_quest_share::net::on_push_result", &on_push_result)
        .net_handler(K::QuestConfirmAccept, "quarnel_app::ui_quest_share::net::on_confirm_accept", &on_confirm_accept)
        .net_handler(K::Disconnected, "quarnel_app::ui_quest_share::net::on_session_end", &on_session_end);
}

}  // namespace quarnel_app::ui_quest_share::net
