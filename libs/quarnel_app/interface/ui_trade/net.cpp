/*
 * Turns the server's trade events into changes of the shared TradeSession and lines for the
 * player. A status code picks a table row, which holds the log name, the error key and the effect
 * on the trade; the line is queued or owed first, then the effect is applied. A window message
 * replaces one whole side and withdraws both acceptances, and a disconnect clears the session. Of
 * all this, only a BackToTrade that undoes the player's own acceptance sends a command back to the
 * server.
 */
#include "quarnel_app/interface/ui_trade/net.hpp"

#include <algorithm>
#include <array>
#include <string_view>

#include <fmt/format.h>

#include "engine/app/app.hpp"
#include "engine/core/log.hpp"
#include "engine/ecs/system_param.hpp"
#include "quarnel_app/session/net/handlers/registry.hpp"
#include "quarnel_app/session/net/io/command.hpp"
#include "quarnel_app/session/net/io/writer.hpp"
#include "quarnel_app/interface/ui_action/errors.hpp"
#include "quarnel_app/interface/ui_trade/log.hpp"
#include "quarnel_app/interface/ui_trade/state.hpp"
#include "quarnel_protocol/events/events.hpp"
#include "quarnel_protocol/messages/loot.hpp"

namespace quarnel_app::ui_trade::net {

namespace {

namespace ev = quarnel_protocol::events;
using quarnel_protocol::messages::loot::TradeStatus;
using quarnel_protocol::messages::loot::TradeStatusExtended;
using K = ev::SessionEventKind;
using Event = engine::In<ev::SessionEvent>;
using Commands = engine::Option<engine::ResMut<::quarnel_app::net::NetCommands>>;

// What a known status does to the trade besides its line.
enum class Effect : uint8_t {
    Reset,          // back to idle unless the window is open
    Request,        // another player asks to trade
    OpenWindow,
    Cancel,         // the cancel event is owed, then the window closes
    TargetAccept,
    BackToTrade,    // both acceptances withdrawn (the player's with the server too)
    Close,
    TargetReject,
    OnlyConjured,   // the refused item (or the gold) leaves the player's offer
};

// The row's position is the status code, so a row can be neither moved nor left out without
// shifting the meaning of those after it. The views point at string literals and stay valid for
// the whole run.
struct StatusRule {
    std::string_view name;
    std::string_view key;  // empty: no line
    bool owed;             // the key takes the partner's name
    Effect effect;
};

// By status code, 0 to 22.
constexpr std::array<StatusRule, 23> kRules{{
    {"Busy", "ERR_PLAYER_BUSY_S", true, Effect::Reset},
    {"BeginTrade", "", false, Effect::Request},
    {"OpenWindow", "", false, Effect::OpenWindow},
    {"Canceled", "ERR_TRADE_CANCELLED", false, Effect::Cancel},
    {"Accept", "", false, Effect::TargetAccept},
    {"Busy2", "ERR_PLAYER_BUSY_S", true, Effect::Reset},
    {"NoTarget", "ERR_GENERIC_NO_TARGET", false, Effect::Reset},
    {"BackToTrade", "", false, Effect::BackToTrade},
    {"Complete", "ERR_TRADE_COMPLETE", false, Effect::Close},
    {"Rejected", "", false, Effect::TargetReject},
    {"TargetTooFar", "ERR_TRADE_TOO_FAR", false, Effect::Reset},
    {"WrongFaction", "ERR_PLAYER_WRONG_FACTION", false, Effect::Reset},
    {"CloseWindow", "", false, Effect::Close},
    {"Unknown13", "", false, Effect::Reset},
    {"IgnoreYou", "ERR_IGNORING_YOU_S", true, Effect::Reset},
    {"YouStunned", "ERR_GENERIC_STUNNED", false, Effect::Reset},
    {"TargetStunned", "ERR_TARGET_STUNNED", false, Effect::Reset},
    {"YouDead", "ERR_PLAYER_DEAD", false, Effect::Reset},
    {"TargetDead", "ERR_TRADE_TARGET_DEAD", false, Effect::Reset},
    {"YouLogout", "ERR_LOGGING_OUT", false, Effect::Reset},
    {"TargetLogout", "ERR_TARGET_LOGGING_OUT", false, Effect::Reset},
    {"TrialAccount", "ERR_RESTRICTED_ACCOUNT", false, Effect::Reset},
    {"OnlyConjured", "ERR_TRADE_WRONG_REALM", false, Effect::OnlyConjured},
}};

// The slot number of OnlyConjured that stands for the gold rather than an item.
constexpr uint8_t kGoldSlot = 255;

// The partner is kept while the window is open, so a refusal such as TargetTooFar in the middle of
// a trade clears the pending flags without losing who the trade is with.
void reset(TradeSession& trade) {
    trade.initiated = false;
    trade.request.reset();
    if (!trade.window_open) trade.partner.reset();
}

void apply(const StatusRule& rule, const TradeStatus& status, TradeSession& trade, Commands& commands) {
    switch (rule.effect) {
        case Effect::Reset: reset(trade); break;
        // A newer request replaces one that is still waiting for its answer; answer_trade_request
        // picks it up from here.
        case Effect::Request: trade.request = status.partner; break;
        case Effect::OpenWindow: trade.window_open = true; break;
        case Effect::Cancel:
            trade.cancel_pending = true;
            trade.close_window();
            break;
        case Effect::TargetAccept: trade.target_accepted = true; break;
        case Effect::BackToTrade:
            // Tested before the acceptances are withdrawn, because afterwards the flag no longer
            // tells whether the server holds an acceptance to take back. If only the partner had
            // accepted, nothing is sent.
            if (trade.player_accepted && commands)
                (void)(*commands).bypass_change_detection().send(
                    ::quarnel_app::net::ClientCommand::make<::quarnel_app::net::ClientCommandKind::UnacceptTrade>());
            trade.withdraw_acceptances();
            break;
        case Effect::Close: trade.close_window(); break;
        case Effect::TargetReject: trade.target_accepted = false; break;
        case Effect::OnlyConjured:
            // Slot 255 zeroes the gold, slot 2 empties the third item place, and a number such as
            // 9 passes both tests and changes nothing. The bound keeps the index inside the slot
            // array.
            if (status.slot == kGoldSlot) trade.player.gold = 0;
            else if (status.slot < kTradeSlots) trade.player.slots[status.slot].reset();
            break;
    }
}

void on_trade_status(Event e, engine::ResMut<TradeSession> trade, engine::ResMut<ui_action::UiErrorKeys> errors,
                     Commands commands) {
    if (e->kind() != K::TradeStatus) return;
    const auto* status = e->get<TradeStatus>();
    if (!status) return;
    engine::log::info(kLog, "SMSG_TRADE_STATUS {}", debug_form(*status));
    // Has to come before the lookup: the table ends at code 22, so 23 would index past it. An
    // unknown status is logged and leaves the trade as it was.
    if (status->is_unknown()) return;
    const StatusRule& rule = kRules[status->code];
    TradeSession& t = trade.edit();
    if (!rule.key.empty()) {
        // A line that needs a name waits on the trade as an owed line with the partner's guid. It
        // is owed only for the player's own request: a Busy status with `initiated` false or no
        // partner gives no line, though its effect still runs.
        if (!rule.owed) errors.edit().push(rule.key);
        else if (t.initiated && t.partner) t.owe_named_line(OwedLine{rule.key, *t.partner, true});
    }
    // Applied after the line, since Reset clears `initiated` and, with the window closed, the
    // partner, and the owed line above reads both.
    apply(rule, *status, t, commands);
}

void on_trade_status_extended(Event e, engine::ResMut<TradeSession> trade) {
    if (e->kind() != K::TradeStatusExtended) return;
    const auto* window = e->get<TradeStatusExtended>();
    if (!window) return;
    const auto items = std::ranges::count_if(window->slots, [](const auto& s) { return s.has_value(); });
    engine::log::info(kLog, "SMSG_TRADE_STATUS_EXTENDED their_window={} gold={} items={}", window->their_window,
                      window->money, items);
    TradeSession& t = trade.edit();
    TradeSide& side = window->their_window ? t.target : t.player;
    // The whole slot array is replaced, not merged, so an item that requests.cpp showed ahead of
    // the server's reply gives way to what the server reports.
    side.slots = window->slots;
    side.gold = window->money;
    // An acceptance holds for the contents that were on show, so each window message withdraws
    // both, whichever side it describes.
    t.withdraw_acceptances();
}

void on_session_end(Event e, engine::ResMut<TradeSession> trade) {
    if (e->kind() != K::Disconnected) return;
    trade.edit().clear_session();
}

}  // namespace

// Unknown codes leave before the table is read, as in on_trade_status. Codes without a case of
// their own give the bare name, so code 0 reads "Busy".
std::string debug_form(const TradeStatus& status) {
    if (status.is_unknown()) return fmt::format("Unknown({})", status.code);
    const std::string_view name = kRules[status.code].name;
    switch (status.code) {
        case TradeStatus::BeginTrade: return fmt::format("{} {{ partner: {} }}", name, status.partner);
        case TradeStatus::CloseWindow:
            return fmt::format("{} {{ result: {}, item_limit_category: {} }}", name, status.result,
                               status.item_limit_category);
        case TradeStatus::OnlyConjured: return fmt::format("{} {{ slot: {} }}", name, status.slot);
        default: return std::string(name);
    }
}

void register_handlers(engine::App& app) {
    ::quarnel_app::net::handlers::NetHandlerApp(app)
        .net_handler(K::TradeStatus, "quarnel_app::ui_trade::net::on_trade_status", &on_trade_status)
        .net_handler(K::TradeStatusExtended, "quarnel_app::ui_trade::net::on_trade_status_extended",
                     &on_trade_status_extended)
        .net_handler(K::Disconnected, "quarnel_app::ui_trade::net::on_session_end", &on_session_end);
}

}  // namespace quarnel_app::ui_trade::net
