// The open trade as the game side stores it (both sides with their seven slots and money), and the
// placements the trade window's clicks leave for the game side.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace quarnel_ui::script::trade {

// The number of item slots on each side of a trade (1-based in the interface).
inline constexpr size_t kTradeSlots = 7;

// The item in one trade slot.
struct TradeSlotItem {
    std::optional<std::string> name{};  // none while the item template is not known
    std::optional<std::string> texture{};
    std::optional<std::string> extra_text{};  // the item info functions' last value
    std::optional<std::string> link{};
    std::optional<uint32_t> quality{};  // none while the item template is not known
    uint32_t item_id = 0;
    uint32_t count = 0;
    bool operator==(const TradeSlotItem&) const = default;
};

// One side of the trade: slot 1 is `slots[0]`; an empty slot is none.
struct TradeSideState {
    std::array<std::optional<TradeSlotItem>, kTradeSlots> slots{};
    uint32_t money = 0;  // copper offered
    bool operator==(const TradeSideState&) const = default;
};

// The open trade.
struct TradeState {
    TradeSideState player{};  // the player's own side
    TradeSideState target{};  // the other trader's side
    bool operator==(const TradeState&) const = default;
};

// The cursor's item put into a trade slot: the bag and bag slot it came from, and the trade slot as
// the script passed it (unchecked; the game side validates it).
struct TradeItemPlacement {
    int64_t bag = 0;
    uint32_t trade_slot = 0;
    uint32_t bag_slot = 0;
    bool operator==(const TradeItemPlacement&) const = default;
};

}  // namespace quarnel_ui::script::trade
