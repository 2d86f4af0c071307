// The interface's auction requests: browse queries at most once per throttle period, the owner and
// bidder pages and the refreshes server answers asked for, bids and cancels by row number, a new
// auction of the sell slot's item, sort clicks and the closing of the house. Requests queued while the
// house is closed are taken and dropped. Nothing happens while the interface script host does not
// exist.
#pragma once

#include <cstdint>
#include <optional>

#include "engine/ecs/query.hpp"
#include "engine/ecs/system_param.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_app/interface/ui_auction/feed.hpp"
#include "quarnel_app/interface/ui_auction/state.hpp"

namespace quarnel_app::ui_auction {

// Seconds a browse query holds the next one back.
inline constexpr double kBrowseThrottleSeconds = 5.0;
// The server pages every list by this many auctions.
inline constexpr uint32_t kPageSize = 50;

// The first auction of a page; all bits set when it does not fit.
[[nodiscard]] uint32_t list_from(uint32_t page) noexcept;

// The player's item objects, for the item in the sell slot.
struct AuctionItemObjects {
    engine::Option<engine::Res<::quarnel_app::net::GuidIndex>> index;
    engine::Query<const ::quarnel_app::net::ObjectStore&> stores;
    engine::Query<engine::Entity, engine::With<::quarnel_app::net::SelfPlayer>> self_entity;
    engine::Query<const ::quarnel_app::net::ObjectStore&, engine::With<::quarnel_app::net::SelfPlayer>> player;
    using bundle = engine::Bundle<decltype(index), decltype(stores), decltype(self_entity), decltype(player)>;

    // The item at a bag and 1-based slot (0 read as 1); none for an empty place or before the
    // player's object exists.
    [[nodiscard]] std::optional<uint64_t> item_at(int64_t bag, uint32_t slot);
};

void drain_auction(ScriptHost host, engine::ResMut<AuctionOpen> open, AuctionRowWorld rows, EngineTime time,
                   AuctionItemObjects objects);

}  // namespace quarnel_app::ui_auction
