// The vendor window's Lua functions: the goods and the buyback list, buying, selling the cursor's
// item, buying back, repairing, the buy cursors and closing. They answer from the vendor snapshot
// the game side stores and queue their requests in the model for it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "quarnel_ui/script/model/fwd.hpp"
#include "quarnel_ui/script/step.hpp"

struct lua_State;

namespace quarnel_ui::script::merchant {

// Sets GetMerchantNumItems through ShowBuybackSellCursor as globals, in the window's order.
Step install(lua_State* L);

// The six answers of GetMerchantItemInfo and GetBuybackItemInfo.
struct ItemInfo {
    std::optional<std::string> name;
    std::optional<std::string> texture;
    uint32_t price = 0;
    uint32_t quantity = 1;
    int32_t available = 0;
    bool usable = true;
    bool operator==(const ItemInfo&) const = default;
};

// What both answer for a row that does not exist, or while no vendor is open.
ItemInfo invalid_tuple();

// Row `index` (from 1) of the vendor's goods or its buyback list; none while no vendor is open or
// for an index outside the list.
std::optional<ItemInfo> item_info(const model::Model& model, bool buyback, uint64_t index);

// GetMerchantItemMaxStack's answer for row n (from 1): the row's stack size, or 1 when the row
// sells in bundles, is missing or has no known stack size.
uint32_t max_stack(const model::Model& model, int64_t n);

}  // namespace quarnel_ui::script::merchant
