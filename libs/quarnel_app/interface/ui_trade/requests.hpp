// What the player does in a trade and what the client answers for him: the interface's trade
// requests sent to the server (start, accept, withdraw, gold, items, close), the automatic answer
// to another player's request, and the gold offer lowered when the purse falls below it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/ecs/query.hpp"
#include "engine/ecs/system_param.hpp"
#include "quarnel_app/interface/ui_trade/feed.hpp"
#include "quarnel_app/interface/ui_trade/state.hpp"
#include "quarnel_ui/script/trade/state.hpp"

namespace quarnel_app::cinematic {
struct Cinematic;
}
namespace quarnel_app::items {
struct Items;
}
namespace quarnel_app::names {
struct NameCache;
}
namespace quarnel_app::net {
class Objects;
struct GuidIndex;
struct NetCommands;
struct ObjectStore;
struct SelfPlayer;
}  // namespace quarnel_app::net
namespace quarnel_app::player {
struct Player;
}
namespace quarnel_app::target {
struct Selection;
}
namespace quarnel_app::ui_action {
struct UiErrorKeys;
}
namespace quarnel_app::ui_auction {
struct AuctionOpen;
}
namespace quarnel_app::ui_party {
struct GroupState;
}
namespace quarnel_app::ui_social {
struct SocialState;
}
namespace quarnel_ui::script {
class UiScript;
}

namespace quarnel_app::ui_trade {

using TradeItemPlacement = quarnel_ui::script::trade::TradeItemPlacement;

// ---- the interface's requests ----------------------------------------------------------------

// Everything the interface queued in one frame, in the order they are handled.
struct TradeRequests {
    std::vector<std::string> initiates;  // unit tokens
    bool accept = false;
    bool unaccept = false;
    std::optional<uint32_t> money;
    std::vector<TradeItemPlacement> placements;
    std::vector<uint32_t> removals;  // 1-based trade slots
    bool close = false;
    bool begin = false;
    bool cancel = false;
};
[[nodiscard]] TradeRequests take_requests(quarnel_ui::script::UiScript& ui);

// What the requests read besides the trade. Each pointer may be null: a missing source reads as
// nothing known (no player, no item, no channel).
struct TradeDrain {
    TradeSession* trade = nullptr;
    ::quarnel_app::net::NetCommands* commands = nullptr;
    const target::Selection* selection = nullptr;
    const ui_party::GroupState* group = nullptr;
    const ::quarnel_app::net::Objects* objects = nullptr;
    const items::Items* items = nullptr;
    const ObjectFields* player = nullptr;  // the player's own fields
};

// Handles one frame's requests in order.
void handle_requests(const TradeRequests& requests, TradeDrain& drain);

// The player's own fields, the objects and the tables the requests read.
struct TradeRequestSources {
    engine::Option<engine::Res<target::Selection>> selection;
    engine::Option<engine::Res<ui_party::GroupState>> group;
    engine::Option<engine::Res<::quarnel_app::net::GuidIndex>> index;
    engine::Query<const ::quarnel_app::net::ObjectStore&> stores;
    engine::Query<engine::Entity, engine::With<::quarnel_app::net::SelfPlayer>> self_entity;
    engine::Query<const ::quarnel_app::net::ObjectStore&, engine::With<::quarnel_app::net::SelfPlayer>> self_fields;
    engine::Option<engine::Res<items::Items>> items;
    using bundle = engine::Bundle<decltype(selection), decltype(group), decltype(index), decltype(stores),
                                  decltype(self_entity), decltype(self_fields), decltype(items)>;
};

// Every queued trade request once per frame; without an interface nothing runs.
void drain_trade(engine::Option<engine::NonSendMut<quarnel_ui::script::UiScript>> host,
                 engine::ResMut<TradeSession> trade, TradeRequestSources sources,
                 engine::Option<engine::ResMut<::quarnel_app::net::NetCommands>> commands);

// ---- another player's request ----------------------------------------------------------------

// How a pending request is answered this frame.
enum class Answer : uint8_t {
    Wait,     // "BlockTrades" is on and the requester's name is not known yet
    Drop,     // no reply at all
    Ignore,   // IgnoreTrade
    Busy,     // BusyTrade, silently
    Accept,   // BeginTrade
    Blocked,  // BusyTrade with the "ERR_TRADE_BLOCKED_S" line
};

// What the answer reads of the rest of the game.
struct AnswerFacts {
    const ObjectFields* requester = nullptr;  // the requester's fields, none when not in view
    bool initiated = false;                   // the player's own request is in flight
    bool ignored = false;                     // the requester is on the ignore list
    bool cinematic = false;
    bool control_lost = false;
    bool auction_open = false;
    bool block_trades = false;
    bool name_known = false;
};
[[nodiscard]] Answer answer_for(const AnswerFacts& facts);

// The requester's side of the answer.
struct AnswerSources {
    engine::Option<engine::Res<names::NameCache>> names;
    engine::Option<engine::Res<ui_social::SocialState>> social;
    engine::Option<engine::Res<cinematic::Cinematic>> cinematic;
    engine::Option<engine::Res<player::Player>> player;
    engine::Option<engine::Res<ui_auction::AuctionOpen>> auction;
    engine::Option<engine::Res<::quarnel_app::net::GuidIndex>> index;
    FieldStores stores;
    using bundle = engine::Bundle<decltype(names), decltype(social), decltype(cinematic), decltype(player),
                                  decltype(auction), decltype(index), decltype(stores)>;
};

// Answers a pending request by the served game's rules and the "BlockTrades" setting.
void answer_trade_request(engine::ResMut<TradeSession> trade, engine::Res<BlockTrades> block, AnswerSources sources,
                          engine::Option<engine::ResMut<::quarnel_app::net::NetCommands>> commands,
                          engine::ResMut<ui_action::UiErrorKeys> errors);

// ---- the purse -------------------------------------------------------------------------------

// The new offer when the purse moved from `before` to `money`: the money, when the window is open
// and the purse fell below the offer; none otherwise (the first reading never trims).
[[nodiscard]] std::optional<uint32_t> trimmed_offer(std::optional<uint32_t> before, uint32_t money,
                                                    const TradeSession& trade);

using SelfStores = engine::Query<const ::quarnel_app::net::ObjectStore&, engine::With<::quarnel_app::net::SelfPlayer>>;

void trim_offer_to_purse(SelfStores self, engine::ResMut<TradeSession> trade,
                         engine::Option<engine::ResMut<::quarnel_app::net::NetCommands>> commands,
                         engine::Local<std::optional<uint32_t>> remembered);

}  // namespace quarnel_app::ui_trade
