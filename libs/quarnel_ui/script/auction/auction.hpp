// The auction house functions of the interface: the three lists with their selections and sort
// directions, the browse categories and query, bids and cancels, the sell slot with its deposit,
// and closing. Sorting, paging and sending are the game side's.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "quarnel_ui/script/auction/state.hpp"
#include "quarnel_ui/script/model/fwd.hpp"
#include "quarnel_ui/script/step.hpp"

struct lua_State;

namespace quarnel_ui::script::auction {

// Sets the 23 auction globals in their order; the first failure ends it.
Step install(lua_State* L);

// A copy of the row at a 1-based index of the list a type word names; none for an unknown word,
// no auction house, index 0 or an index past the last row.
std::optional<AuctionItemRow> row_at(const model::Model& model, std::string_view type, uint64_t index);
// What the sell slot shows; none while it is empty.
std::optional<AuctionSellItemInfo> sell_item_info(const model::Model& model);
// The deposit for putting the sell slot's item up for `minutes`, saturated at 4294967295.
uint32_t auction_deposit(const model::Model& model, uint32_t minutes);
// ClickAuctionSellItemButton: the cursor's item goes into the sell slot (releasing the one there),
// or with an empty cursor the slot's item goes back onto the cursor.
void click_auction_sell_item(model::Model& model);

}  // namespace quarnel_ui::script::auction
