// The open trade as the game side stores it: what the cursor offers in money, and the seven slots of
// each side. A slot holds the least the item tooltips read.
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
    std::optional<std::string> name{};
    std::optional<uint32_t> quality{};
    uint32_t item_id = 0;
    bool operator==(const TradeSlotItem&) const = default;
};

// One side of the trade: slot 1 is `slots[0]`; an empty slot is none.
struct TradeSideState {
    std::array<std::optional<TradeSlotItem>, kTradeSlots> slots{};
    bool operator==(const TradeSideState&) const = default;
};

// The open trade. The cursor's money offer comes first (the cursor verbs fold into it).
struct TradeState {
    uint32_t offered_money = 0;
    TradeSideState player{};  // the player's own side
    TradeSideState target{};  // the other trader's side
    bool operator==(const TradeState&) const = default;
};

}  // namespace quarnel_ui::script::trade
