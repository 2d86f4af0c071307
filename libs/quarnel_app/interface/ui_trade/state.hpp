// The trade with another player as the client keeps it between the server's statuses: who the
// partner is, an incoming request still to be answered, both sides' offers, the acceptances, the
// lines that wait for the partner's name and the one-shot cancel flag; the "BlockTrades" setting
// beside it; and the trade's place among the NPC windows (the partner counts as the NPC).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "engine/ecs/observer.hpp"
#include "engine/ecs/system_param.hpp"
#include "quarnel_app/interface/ui_session/session.hpp"
#include "quarnel_protocol/messages/loot.hpp"

namespace quarnel_app::cvars {
struct CvarChanged;
}

namespace quarnel_app::ui_trade {

using quarnel_protocol::messages::loot::TradeItem;

// Item slots on each side of a trade (0-6 here, 1-7 in the interface).
inline constexpr size_t kTradeSlots = 7;

// One side's offer.
struct TradeSide {
    std::array<std::optional<TradeItem>, kTradeSlots> slots{};
    uint32_t gold = 0;  // copper
};

// An interface line whose one %s is a player's name, waiting until the name is known.
struct OwedLine {
    std::string_view key;  // a global-string key
    uint64_t guid = 0;     // whose name fills the line
    // The line is shown only while that GUID is a player known as a replicated object.
    bool needs_known_player = false;
};

struct TradeSession {
    std::optional<uint64_t> partner;  // the player being traded with
    std::optional<uint64_t> request;  // an incoming request not answered yet
    std::vector<OwedLine> owed_lines;
    TradeSide player;  // the player's own offer
    TradeSide target;  // the partner's offer
    bool initiated = false;  // the player's own request is in flight
    bool window_open = false;
    bool player_accepted = false;
    bool target_accepted = false;
    bool cancel_pending = false;  // "TRADE_REQUEST_CANCEL" is still to be fired

    // A fresh trade with that partner: everything else empty, every flag down.
    void begin(uint64_t partner_guid);
    // Everything empty, no partner.
    void clear_session();
    // Closes the window and forgets the partner, the request and both offers; the owed lines and the
    // pending cancel survive for the feed.
    void close_window();
    void owe_named_line(OwedLine line);
    // Any change of contents withdraws both acceptances.
    void withdraw_acceptances() { player_accepted = target_accepted = false; }
};

// True while the "BlockTrades" setting refuses incoming trade requests.
struct BlockTrades {
    bool on = false;
};

// "BlockTrades", in any letter case, read as a switch; other settings are not looked at.
void on_cvar(engine::Trigger<cvars::CvarChanged> change, engine::ResMut<BlockTrades> block);

}  // namespace quarnel_app::ui_trade

namespace quarnel_app::ui_session {

// The open trade window is on its partner; walking away closes it as the window's close does.
template <>
struct NpcSession<ui_trade::TradeSession> {
    static std::optional<uint64_t> npc(const ui_trade::TradeSession& s) {
        return s.window_open ? s.partner : std::nullopt;
    }
    static void close(ui_trade::TradeSession& s) { s.close_window(); }
};

}  // namespace quarnel_app::ui_session
