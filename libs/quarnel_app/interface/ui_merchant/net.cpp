/*
 * Carries the vendor's server events from the session into two shared resources: MerchantOpen, the
 * open vendor with its rows, and MerchantErrors, the queue of refusals. register_handlers ties one
 * handler to each event kind, and a handler returns without touching either resource when the
 * event is not of its kind. A list opens the window, a purchase's result changes its stock only
 * while the same vendor is open, and a disconnect closes it.
 */
#include "quarnel_app/interface/ui_merchant/net.hpp"

#include <utility>

#include "engine/app/app.hpp"
#include "engine/core/log.hpp"
#include "engine/ecs/system_param.hpp"
#include "quarnel_app/session/net/handlers/registry.hpp"
#include "quarnel_app/game/ui_merchant/state.hpp"
#include "quarnel_protocol/events/events.hpp"
#include "quarnel_protocol/messages/loot.hpp"

namespace quarnel_app::ui_merchant::net {

namespace {

namespace qnet = ::quarnel_app::net;
namespace ev = quarnel_protocol::events;
namespace msg = quarnel_protocol::messages;
using K = ev::SessionEventKind;
using Event = engine::In<ev::SessionEvent>;

constexpr engine::log::Target kNetLog{"quarnel_app::ui_merchant::net"};

// Null when the event is of another kind, so one null test in a handler covers both the kind and
// the payload.
template <class T>
T* payload(ev::SessionEvent& e, K kind) {
    return e.kind() == kind ? e.get<T>() : nullptr;
}

void on_inventory(Event e, engine::ResMut<MerchantOpen> merchant) {
    auto* list = payload<msg::loot::ListInventory>(*e, K::VendorInventory);
    if (!list) return;
    engine::log::debug(kNetLog, "net: vendor {:#x} listed {} items", list->vendor, list->items.size());
    // The rows are moved out of the event, not copied: the log line has to read their number
    // first, and nothing after this may rely on the event's list.
    merchant.edit().open(list->vendor, std::move(list->items));
}

void on_buy_result(Event e, engine::ResMut<MerchantOpen> merchant) {
    const auto* bought = payload<msg::loot::BuyItem>(*e, K::VendorBuyResult);
    // An empty vendor equals no id, so a result that comes after the window closed, or for another
    // vendor, is dropped before anything is edited.
    if (!bought || merchant.get().vendor != bought->vendor) return;
    merchant.edit().update_stock(bought->slot, bought->available);
}

// A purchase refused for lack of stock empties every row of that item at the open vendor; every
// refusal queues its line, whichever vendor it came from.
void on_buy_failed(Event e, engine::ResMut<MerchantOpen> merchant, engine::ResMut<MerchantErrors> errors) {
    constexpr uint8_t kSoldOut = 1;
    const auto* failed = payload<msg::loot::BuyFailed>(*e, K::VendorBuyFailed);
    if (!failed) return;
    engine::log::debug(kNetLog, "net: buy failed (entry {}, reason {})", failed->entry, failed->result);
    if (failed->result == kSoldOut && merchant.get().vendor == failed->vendor) merchant.edit().sold_out(failed->entry);
    errors.edit().refusals.push_back({MerchantRefusal::Kind::Buy, failed->result});
}

void on_sell_failed(Event e, engine::ResMut<MerchantErrors> errors) {
    const auto* failed = payload<msg::loot::SellItem>(*e, K::VendorSellFailed);
    if (!failed) return;
    engine::log::debug(kNetLog, "net: sell failed (reason {})", failed->result);
    errors.edit().refusals.push_back({MerchantRefusal::Kind::Sell, failed->result});
}

// The refusals stay: the feed shows them in the next frame that has an interface.
void on_session_end(Event e, engine::ResMut<MerchantOpen> merchant) {
    if (e->kind() != K::Disconnected) return;
    // Tested through get() first, so a disconnect with no vendor and no rows edits nothing.
    if (merchant.get().vendor || !merchant.get().items.empty()) merchant.edit().close();
}

}  // namespace

void register_handlers(engine::App& app) {
    // The handlers take these resources as plain ResMut parameters, not optional ones, so both
    // must exist before the first event is handled.
    app.init_resource<MerchantOpen>();
    app.init_resource<MerchantErrors>();
    qnet::handlers::NetHandlerApp(app)
        .net_handler(K::VendorInventory, "quarnel_app::ui_merchant::net::on_inventory", &on_inventory)
        .net_handler(K::VendorBuyResult, "quarnel_app::ui_merchant::net::on_buy_result", &on_buy_result)
        .net_handler(K::VendorBuyFailed, "quarnel_app::ui_merchant::net::on_buy_failed", &on_buy_failed)
        .net_handler(K::VendorSellFailed, "quarnel_app::ui_merchant::net::on_sell_failed", &on_sell_failed)
        .net_handler(K::Disconnected, "quarnel_app::ui_merchant::net::on_session_end", &on_session_end);
}

}  // namespace quarnel_app::ui_merchant::net
