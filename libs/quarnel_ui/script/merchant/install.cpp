// The vendor window's Lua functions. Readers answer fixed defaults for rows that do not exist; the
// buy requests are queued unchecked, with the numbers the script gave.
#include "quarnel_ui/script/merchant/merchant.hpp"

#include <lua.hpp>

#include <array>
#include <cmath>
#include <string>
#include <utility>

#include <fmt/format.h>

#include "quarnel_ui/script/binding_abi.hpp"
#include "quarnel_ui/script/char_stats/args.hpp"
#include "quarnel_ui/script/cursor/core.hpp"
#include "quarnel_ui/script/cursor/shape.hpp"
#include "quarnel_ui/script/item_stats/item_stats.hpp"
#include "quarnel_ui/script/model.hpp"
#include "quarnel_ui/script/object.hpp"

namespace quarnel_ui::script::merchant {

namespace merchant_detail {

constexpr const char* kMaxStackUsage = "Usage: GetMerchantItemMaxStack(index)";

// Null means no vendor is open, which differs from a vendor whose list is empty. The pointer leads
// into the model's own snapshot, so callers use it only while they hold their borrow of the model.
const std::vector<MerchantItem>* list_of(const model::Model& model, bool buyback) {
    const auto& vendor = model.cursor_world->merchant;
    if (!vendor) return nullptr;
    return buyback ? &vendor->buyback : &vendor->items;
}

// The row `index` (from 1) names, or null.
const MerchantItem* row_of(const model::Model& model, bool buyback, uint64_t index) {
    const std::vector<MerchantItem>* list = list_of(model, buyback);
    // With three rows, index 3 yields element 2, while 0 and 4 yield null. Testing for 0 first
    // keeps `index - 1` from wrapping round.
    if (!list || index == 0 || index > list->size()) return nullptr;
    return &(*list)[index - 1];
}

// False while no vendor is open. The repair cost, the repair-all request and the repair cursor all
// depend on this test.
bool vendor_repairs(const model::Model& model) {
    return model.cursor_world->merchant && model.cursor_world->merchant->can_repair;
}

// Which list a function of a goods/buyback pair reads: its boolean upvalue.
bool buyback_upvalue(lua_State* L) { return lua_toboolean(L, lua_upvalueindex(1)) != 0; }

int num_items(lua_State* L) {
    const bool buyback = buyback_upvalue(L);
    const model::ModelRef model = model::borrow(L);
    const std::vector<MerchantItem>* list = list_of(*model, buyback);
    // No open vendor and an empty list both answer 0, so a script cannot tell them apart here.
    char_stats::args::push_integer(L, list ? int64_t(list->size()) : 0);
    return 1;
}

int item_info_fn(lua_State* L) {
    const bool buyback = buyback_upvalue(L);
    const uint64_t index = char_stats::args::non_negative(L, 1);
    // The row is copied into `info` inside the inner scope, so the borrow has ended before
    // anything is pushed to Lua.
    ItemInfo info;
    {
        const model::ModelRef model = model::borrow(L);
        info = item_info(*model, buyback, index).value_or(invalid_tuple());
    }
    char_stats::args::push_optional_text(L, info.name);
    char_stats::args::push_optional_text(L, info.texture);
    char_stats::args::push_integer(L, info.price);
    char_stats::args::push_integer(L, info.quantity);
    char_stats::args::push_integer(L, info.available);
    char_stats::args::push_flag(L, info.usable);
    return 6;
}

// Reads the goods list only; the link is copied out so that it outlives the borrow.
int item_link(lua_State* L) {
    const uint64_t index = char_stats::args::non_negative(L, 1);
    std::optional<std::string> link;
    {
        const model::ModelRef model = model::borrow(L);
        if (const MerchantItem* row = row_of(*model, false, index)) link = row->link;
    }
    char_stats::args::push_optional_text(L, link);
    return 1;
}

int item_max_stack(lua_State* L) {
    const int32_t n = object::value_or_raise(L, binding_abi::number_arg(L, 1, kMaxStackUsage));
    // The temporary borrow lasts until the end of this statement, so it is gone before the push.
    const uint32_t answer = max_stack(*model::borrow(L), n);
    char_stats::args::push_integer(L, answer);
    return 1;
}

int buy_item(lua_State* L) {
    const uint32_t index = char_stats::args::u32(L, 1);
    // A missing or nil quantity means one purchase. The index is queued from 1 as the script gave
    // it, unlike the zero-based row that `pickup_item` puts on the cursor. Requests pile up in
    // call order until `UiScript::take_merchant_buys` empties the queue.
    const uint32_t quantity = binding_abi::absent_or_nil(L, 2) ? 1 : char_stats::args::u32(L, 2);
    model::borrow_mut(L)->merchant_buys.push_back(MerchantBuy{index, quantity});
    return 0;
}

int buyback_item(lua_State* L) {
    const uint32_t row = char_stats::args::u32(L, 1);
    model::borrow_mut(L)->merchant_buybacks.push_back(row);
    return 0;
}

// PickupMerchantItem([index]): sells the item on the cursor; otherwise empties the cursor and, unless
// the same vendor row was held, picks up the vendor row the index names.
int pickup_item(lua_State* L) {
    // Stays empty for an absent or nil argument, which then means "sell or drop what is held" and
    // picks nothing up.
    std::optional<double> index;
    if (!binding_abi::absent_or_nil(L, 1)) {
        // `lua_isnumber` also accepts strings that convert to numbers, so "3" works like 3.
        if (!lua_isnumber(L, 1))
            object::raise(L, fmt::format("bad argument #1 (number expected, got {})", binding_abi::value_type_name(L, 1)));
        index = lua_tonumber(L, 1);
    }
    model::ModelMut model = model::borrow_mut(L);
    // A sale takes precedence over the index: when the cursor gives up an item, its bag and slot
    // are queued and the named vendor row is ignored.
    if (std::optional<cursor::CursorItem> sold = cursor::take_cursor_item_for_sale(*model)) {
        model->merchant_cursor_sells.emplace_back(sold->bag, sold->slot);
        return 0;
    }
    // The held row has to be read before `clear_cursor`, since the comparison further down needs
    // to know what was on the cursor before this call.
    std::optional<uint32_t> held_row;
    if (const auto& payload = model->cursor->payload) {
        if (const auto* offer = std::get_if<cursor::payload::MerchantOffer>(&*payload)) held_row = offer->index;
    }
    cursor::clear_cursor(*model);
    if (!index) return 0;
    // Fractions are cut towards zero: 2.9 becomes 2 and so row 1, while 0.5 becomes 0 and is
    // refused. The upper bound is the largest `uint32_t`, which keeps the cast below in range.
    const double whole = std::trunc(*index);
    const auto& vendor = model->cursor_world->merchant;
    // NaN fails both comparisons.
    if (!(whole >= 1 && whole <= 4294967295.0) || !vendor) return 0;
    const uint32_t row = uint32_t(whole) - 1;
    // The cursor is already empty at this point, so returning is enough. With row 1 held, index 2
    // gives row 1 again and nothing is picked up; an empty `held_row` equals no row.
    if (held_row == row) return 0;  // the same row clicked again puts it back
    if (row >= vendor->items.size()) return 0;
    const MerchantItem& item = vendor->items[row];
    // The payload carries the zero-based row, the same form that `held_row` is compared in on the
    // next call.
    model->cursor->payload = cursor::CursorPayload{cursor::payload::MerchantOffer{item.texture, item.item_id, row}};
    cursor::queue_cursor_update(*model);
    return 0;
}

// Only raises a flag, so several calls before `UiScript::take_merchant_close` collect into a
// single request.
int close_merchant(lua_State* L) {
    model::borrow_mut(L)->merchant_close = true;
    return 0;
}

int can_repair(lua_State* L) {
    const bool repairs = vendor_repairs(*model::borrow(L));
    char_stats::args::push_flag(L, repairs);
    return 1;
}

// The stored cost is reported only while a repairing vendor is open; otherwise the answers are 0
// and false. The second result tells whether there is anything to pay.
int repair_all_cost(lua_State* L) {
    uint32_t cost = 0;
    {
        const model::ModelRef model = model::borrow(L);
        if (vendor_repairs(*model)) cost = model->repair_all_cost;
    }
    char_stats::args::push_integer(L, cost);
    lua_pushboolean(L, cost != 0);
    return 2;
}

int repair_all_items(lua_State* L) {
    model::ModelMut model = model::borrow_mut(L);
    // Without a repairing vendor the call does nothing and raises no error. Neither the cost nor
    // the player's money is looked at here.
    if (vendor_repairs(*model)) model->repair_all = true;
    return 0;
}

int show_repair_cursor(lua_State* L) {
    model::ModelMut model = model::borrow_mut(L);
    // While a spell awaits its target, or without a repairing vendor, the cursor is left exactly
    // as it was.
    if (model->spell_targeting || !vendor_repairs(*model)) return 0;
    cursor::clear_cursor(*model);
    model->cursor_world->repair_cursor = true;
    cursor::write_cursor_shape(*model, std::nullopt);
    return 0;
}

// Needs no vendor, so the mode can still be switched off after the vendor has gone.
int hide_repair_cursor(lua_State* L) {
    model::borrow_mut(L)->cursor_world->repair_cursor = false;
    return 0;
}

int in_repair_mode(lua_State* L) {
    const bool on = model::borrow(L)->cursor_world->repair_cursor;
    char_stats::args::push_flag(L, on);
    return 1;
}

// ShowMerchantSellCursor and ShowBuybackSellCursor: the buy cursor over a row, refused when the
// player cannot pay for it.
int arm_vendor_cursor(lua_State* L) {
    const bool buyback = buyback_upvalue(L);
    const uint64_t index = char_stats::args::non_negative(L, 1);
    model::ModelMut model = model::borrow_mut(L);
    if (model->spell_targeting) return 0;
    const MerchantItem* row = row_of(*model, buyback, index);
    if (!row) return 0;
    // Having exactly the price is enough: at a price of 250, 250 copper shows `Buy` and 249 shows
    // `BuyError`. The price is that of one purchase.
    const bool affordable = model->money >= row->price;
    cursor::write_cursor_shape(*model, affordable ? cursor::CursorShape::Buy : cursor::CursorShape::BuyError);
    return 0;
}

}  // namespace merchant_detail

ItemInfo invalid_tuple() { return ItemInfo{std::nullopt, std::nullopt, 0, 1, 0, true}; }

std::optional<ItemInfo> item_info(const model::Model& model, bool buyback, uint64_t index) {
    const MerchantItem* row = merchant_detail::row_of(model, buyback, index);
    if (!row) return std::nullopt;
    // Usability is worked out from the item id against the current model on each call; the other
    // five answers are copied from the stored row.
    return ItemInfo{row->name,     row->texture,  row->price, row->quantity,
                    row->available, item_stats::item_usable_by_id(model, row->item_id)};
}

uint32_t max_stack(const model::Model& model, int64_t n) {
    // Zero and negative numbers are answered before the cast to unsigned, which would turn -1 into
    // a huge index.
    if (n < 1) return 1;
    const MerchantItem* row = merchant_detail::row_of(model, false, uint64_t(n));
    // A row sold five at a time answers 1 even if its stack size is 20; a row sold singly with
    // that stack size answers 20.
    if (!row || row->quantity > 1) return 1;
    return row->max_stack.value_or(1);
}

Step install(lua_State* L) {
    using namespace merchant_detail;
    // The last field matches what `buyback_upvalue` reads: 0 for goods, 1 for buyback. Functions
    // marked -1 never read that upvalue. The array size must follow the list, because a size left
    // too large would add entries with a null name and function.
    static constexpr std::array<FlaggedGlobal, 18> globals{{
        {"GetMerchantNumItems", &num_items, 0},
        {"GetMerchantItemInfo", &item_info_fn, 0},
        {"GetMerchantItemLink", &item_link, -1},
        {"GetMerchantItemMaxStack", &item_max_stack, -1},
        {"BuyMerchantItem", &buy_item, -1},
        {"PickupMerchantItem", &pickup_item, -1},
        {"CloseMerchant", &close_merchant, -1},
        {"GetNumBuybackItems", &num_items, 1},
        {"GetBuybackItemInfo", &item_info_fn, 1},
        {"BuybackItem", &buyback_item, -1},
        {"CanMerchantRepair", &can_repair, -1},
        {"GetRepairAllCost", &repair_all_cost, -1},
        {"RepairAllItems", &repair_all_items, -1},
        {"ShowRepairCursor", &show_repair_cursor, -1},
        {"HideRepairCursor", &hide_repair_cursor, -1},
        {"InRepairMode", &in_repair_mode, -1},
        {"ShowMerchantSellCursor", &arm_vendor_cursor, 0},
        {"ShowBuybackSellCursor", &arm_vendor_cursor, 1},
    }};
    return set_flagged_globals(L, globals);
}

}  // namespace quarnel_ui::script::merchant
