// The trade plug-in over a real interpreter whose fired events are written down: the player (kSelf)
// and a trade partner (kPartner) in view, item templates, the ignore list, a command channel read
// back as the commands' debug texts, and the interface lines the trade queued.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/channel.hpp"
#include "quarnel_app/session/items/items.hpp"
#include "quarnel_app/session/net/handlers/registry.hpp"
#include "quarnel_app/session/net/io/command.hpp"
#include "quarnel_app/session/net/io/writer.hpp"
#include "quarnel_app/tests/interface/ui_unit/unit_app.hpp"
#include "quarnel_app/interface/ui_action/errors.hpp"
#include "quarnel_app/session/ui_social/state.hpp"
#include "quarnel_app/interface/ui_trade/plugin.hpp"
#include "quarnel_app/interface/ui_trade/state.hpp"
#include "quarnel_protocol/events/events.hpp"
#include "quarnel_protocol/messages/items.hpp"
#include "quarnel_protocol/messages/loot.hpp"
#include "quarnel_ui/script/cursor/neighbours.hpp"
#include "quarnel_ui/script/model.hpp"
#include "quarnel_ui/script/trade/state.hpp"

namespace quarnel_app::ui_trade::trade_app {

namespace qnet = ::quarnel_app::net;
namespace ev = quarnel_protocol::events;
using quarnel_protocol::messages::items::ItemInfo;
using quarnel_protocol::messages::loot::TradeStatus;
using quarnel_protocol::messages::loot::TradeStatusExtended;
using quarnel_app::ui_action::UiError;
using K = ev::SessionEventKind;

constexpr uint64_t kSelf = 0x10, kPartner = 0x20;
constexpr uint32_t kLinen = 2589, kSword = 2000;

inline TradeStatus status(uint32_t code) {
    TradeStatus s;
    s.code = code;
    return s;
}
inline TradeStatus begin_from(uint64_t partner) {
    TradeStatus s = status(TradeStatus::BeginTrade);
    s.partner = partner;
    return s;
}
inline TradeItem trade_item(uint32_t entry, uint32_t count, uint32_t display = 0) {
    TradeItem i;
    i.entry = entry;
    i.count = count;
    i.display_id = display;
    return i;
}
// One side's window as the server sends it: (slot 0-6, item) pairs and the gold.
inline TradeStatusExtended window(bool theirs, uint32_t gold, std::vector<std::pair<size_t, TradeItem>> items = {}) {
    TradeStatusExtended w;
    w.their_window = theirs;
    w.money = gold;
    for (auto& [slot, item] : items) w.slots[slot] = item;
    return w;
}

struct TradeApp : ui_unit::unit_app::UnitApp {
    std::pair<engine::Sender<qnet::ClientCommand>, engine::Receiver<qnet::ClientCommand>> channel =
        engine::unbounded<qnet::ClientCommand>();

    explicit TradeApp(uint32_t purse = 10'000) {
        w.init_resource<items::Items>();
        w.init_resource<ui_social::SocialState>();
        w.insert_resource(qnet::NetCommands{channel.first});
        app.add_plugin(UiTradePlugin{});
        spawn(kSelf, ui_unit::unit_app::with(ui_unit::unit_app::unit_pairs(kSelf, true, 100, 60), 1176, purse), true);
        spawn(kPartner, ui_unit::unit_app::unit_pairs(kPartner, true, 100, 60));
    }

    TradeSession& trade() { return *w.res_mut<TradeSession>(); }
    // What the interface's trade functions read.
    std::optional<quarnel_ui::script::trade::TradeState> shown() { return vm().model_mut()->trade; }
    // Items dropped on trade slots, as the trade buttons queue them.
    void place(std::vector<quarnel_ui::script::trade::TradeItemPlacement> placements) {
        vm().model_mut()->trade_item_placements = std::move(placements);
    }
    // Money on the cursor, taken from a purse the interface knows of.
    void money_on_cursor(uint32_t copper, uint32_t purse) {
        vm().model_mut()->cursor_world->player_money = purse;
        run("PickupPlayerMoney(" + std::to_string(copper) + ")");
    }

    void send(ev::SessionEvent e) {
        std::vector<ev::SessionEvent> v;
        v.push_back(std::move(e));
        qnet::handlers::dispatch(w, std::move(v));
    }
    void send(TradeStatus s) { send(ev::SessionEvent{K::TradeStatus, s}); }
    void send(TradeStatusExtended window) { send(ev::SessionEvent{K::TradeStatusExtended, std::move(window)}); }
    // The server opens the window on the partner.
    void open_with_partner() {
        trade().begin(kPartner);
        send(status(TradeStatus::OpenWindow));
    }

    void name(uint64_t guid, std::string n) { w.res_mut<names::NameCache>()->insert_player(guid, std::move(n), std::nullopt); }
    void learn(uint32_t entry, std::string n, uint32_t quality) {
        ItemInfo info;
        info.name = std::move(n);
        info.quality = quality;
        w.res_mut<items::Items>()->insert_template(entry, info);
    }
    void purse(uint32_t copper) {
        set(kSelf, ui_unit::unit_app::with(ui_unit::unit_app::unit_pairs(kSelf, true, 100, 60), 1176, copper));
    }

    // The commands sent since the last call, as their debug texts.
    std::vector<std::string> sent() {
        std::vector<std::string> out;
        while (auto c = channel.second.try_recv()) out.push_back(c->debug());
        return out;
    }
    // The interface lines queued since the last call.
    std::vector<UiError> lines() { return std::exchange(w.res_mut<ui_action::UiErrorKeys>()->errors, {}); }
};

}  // namespace quarnel_app::ui_trade::trade_app
