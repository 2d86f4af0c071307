/*
 * Turns three session events into changes of the bank's resources, without calling the interface.
 * ShowBank stores the banker in BankOpen, a refused purchase queues its code in BankErrors, and a
 * disconnect clears the banker; feed_bank picks the changes up when it next runs.
 */
#include "quarnel_app/interface/ui_bank/net.hpp"

#include "engine/app/app.hpp"
#include "engine/core/log.hpp"
#include "engine/ecs/system_param.hpp"
#include "quarnel_app/session/net/handlers/registry.hpp"
#include "quarnel_app/interface/ui_bank/state.hpp"
#include "quarnel_app/game/ui_gossip/gossip.hpp"
#include "quarnel_app/game/ui_quest/giver.hpp"
#include "quarnel_protocol/events/events.hpp"
#include "quarnel_protocol/messages/loot.hpp"
#include "quarnel_app/interface/ui_gossip/net.hpp"  // last: its namespace hides the session's `net`

namespace quarnel_app::ui_bank::net {

namespace {

namespace ev = quarnel_protocol::events;
namespace msg = quarnel_protocol::messages::loot;
using K = ev::SessionEventKind;
using Event = engine::In<ev::SessionEvent>;

// The kind is tested before the typed read, and a mismatch gives null, so a handler needs one null
// check.
template <class T>
const T* payload(const ev::SessionEvent& e, K kind) {
    return e.kind() == kind ? e.get<T>() : nullptr;
}

// Opening the bank ends an open gossip menu, and the quest giver's view with it.
void on_show_bank(Event e, engine::ResMut<BankOpen> open,
                  engine::Option<engine::ResMut<ui_gossip::GossipState>> gossip,
                  engine::Option<engine::ResMut<ui_quest::QuestGiver>> giver) {
    const auto* show = payload<msg::ShowBank>(*e, K::ShowBank);
    if (!show) return;
    engine::log::debug("net: bank opened at {:#x}", show->banker);
    // Gossip is ended just when it has an NPC; the quest giver is optional and goes in as null
    // when its resource is absent.
    if (gossip && (*gossip).get().npc)
        ui_gossip::net::gossip_complete((*gossip).edit(), giver ? &(*giver).edit() : nullptr);
    // A second banker overwrites the first with no close between; feed_bank sees the switch and
    // fires both window events.
    open.edit().banker = show->banker;
}

void on_buy_slot_result(Event e, engine::ResMut<BankErrors> errors) {
    const auto* result = payload<msg::BuyBankSlotResult>(*e, K::BuyBankSlotResult);
    if (!result) return;
    engine::log::debug("net: bank slot purchase refused (code {})", result->result);
    // Appended, so two refusals before the next feed both reach it.
    errors.edit().codes.push_back(result->result);
}

void on_session_end(Event e, engine::ResMut<BankOpen> open) {
    if (e->kind() != K::Disconnected) return;
    if (open.get().banker) open.edit().banker.reset();
}

}  // namespace

void register_handlers(engine::App& app) {
    ::quarnel_app::net::handlers::NetHandlerApp(app)
        .net_handler(K::ShowBank, "quarnel_app::ui_bank::net::on_show_bank", &on_show_bank)
        .net_handler(K::BuyBankSlotResult, "quarnel_app::ui_bank::net::on_buy_slot_result", &on_buy_slot_result)
        .net_handler(K::Disconnected, "quarnel_app::ui_bank::net::on_session_end", &on_session_end);
}

}  // namespace quarnel_app::ui_bank::net
