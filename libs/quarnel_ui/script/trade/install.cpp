// The trade window's functions: the readers answer from the stored trade, the verbs leave flags and
// lists for the game side, which sends the trade messages and stores the next snapshot.
#include "quarnel_ui/script/trade/trade.hpp"

#include <lua.hpp>

#include <array>
#include <expected>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <variant>

#include "quarnel_ui/script/binding_abi.hpp"
#include "quarnel_ui/script/char_stats/args.hpp"
#include "quarnel_ui/script/cursor/args.hpp"
#include "quarnel_ui/script/cursor/core.hpp"
#include "quarnel_ui/script/cursor/money.hpp"
#include "quarnel_ui/script/item_stats/item_stats.hpp"
#include "quarnel_ui/script/model.hpp"
#include "quarnel_ui/script/object.hpp"

namespace quarnel_ui::script::trade {

namespace trade_detail {

using char_stats::args::push_flag;
using char_stats::args::push_integer;
using char_stats::args::push_optional_text;

// The first upvalue is the flag bound at install. Lua counts the number 0 as true, so only a false
// or nil upvalue selects the target.
TradeSide side_of(lua_State* L) {
    return lua_toboolean(L, lua_upvalueindex(1)) != 0 ? TradeSide::Player : TradeSide::Target;
}

// The slot's item with whether the player can use it, read in one borrow.
std::optional<std::pair<TradeSlotItem, bool>> slot_with_usable(lua_State* L, TradeSide side, uint64_t slot) {
    const model::ModelRef model = model::borrow(L);
    // slot_at hands back a copy, so the item can leave this function after the borrow has ended.
    // The usable test reads the item id before the item is moved into the pair.
    std::optional<TradeSlotItem> item = slot_at(*model, side, slot);
    if (!item) return std::nullopt;
    const bool usable = item_stats::item_usable_by_id(*model, item->item_id);
    return std::pair{std::move(*item), usable};
}

// GetTradePlayerItemInfo (5 values) and GetTradeTargetItemInfo (6, with the quality fourth).
int get_item_info(lua_State* L) {
    const TradeSide side = side_of(L);
    const uint64_t slot = char_stats::args::non_negative(L, 1);
    const auto found = slot_with_usable(L, side, slot);
    // An empty slot, a slot out of range and a missing trade all answer with a single nil rather
    // than a full row of them.
    if (!found) {
        lua_pushnil(L);
        return 1;
    }
    const auto& [item, usable] = *found;
    push_optional_text(L, item.name);
    push_optional_text(L, item.texture);
    // A stored count of 0 is reported as 1, so a script never sees an occupied slot with no items
    // in it.
    push_integer(L, item.count == 0 ? 1 : item.count);
    // The quality sits between the count and the usable flag for the target only, which makes
    // usable the fourth value for the player's side and the fifth for the target's. The number of
    // results returned below must match.
    if (side == TradeSide::Target) {
        if (item.quality)
            push_integer(L, *item.quality);
        else
            lua_pushnil(L);
    }
    push_flag(L, usable);
    push_optional_text(L, item.extra_text);
    return side == TradeSide::Target ? 6 : 5;
}

// GetTradePlayerItemLink and GetTradeTargetItemLink.
int get_item_link(lua_State* L) {
    const TradeSide side = side_of(L);
    const uint64_t slot = char_stats::args::non_negative(L, 1);
    std::optional<std::string> link;
    // The link is moved out of a local copy, so the stored trade keeps its own. An empty slot and
    // an item without a link give the same answer.
    if (std::optional<TradeSlotItem> item = slot_at(*model::borrow(L), side, slot)) link = std::move(item->link);
    push_optional_text(L, link);
    return 1;
}

// GetPlayerTradeMoney and GetTargetTradeMoney.
int get_money(lua_State* L) {
    const uint32_t money = gold(*model::borrow(L), side_of(L));
    push_integer(L, money);
    return 1;
}

// The unit text is queued as given, with no check here that it names anyone.
int initiate_trade(lua_State* L) {
    std::string unit = cursor::args::text(L, 1);
    model::borrow_mut(L)->trade_initiates.push_back(std::move(unit));
    return 0;
}

// AcceptTrade, CancelTradeAccept, CloseTrade, BeginTrade and CancelTrade: each sets its request flag.
template <bool model::Model::*Flag>
int set_request_flag(lua_State* L) {
    // The flag is a template argument, so each global gets its own plain C function and needs no
    // upvalue to tell them apart. Setting a flag that is already up changes nothing.
    const model::ModelMut model = model::borrow_mut(L);
    (*model).*Flag = true;
    return 0;
}

int set_trade_money(lua_State* L) {
    // The argument is checked, and its error raised, before the model is borrowed, so no borrow is
    // held across the raise.
    const std::expected<int32_t, LuaError> amount = binding_abi::number_arg(L, 1, "Usage: SetTradeMoney(amount)");
    if (!amount) object::raise(L, amount.error());
    // A negative amount wraps to a very large one: -1 becomes 4294967295, which the comparison
    // below refuses for any smaller purse.
    const auto copper = uint32_t(*amount);
    // A second accepted amount replaces the first if the game side has not yet taken it.
    model::ModelMut model = model::borrow_mut(L);
    // A refused offer leaves no message: the money field simply keeps its value.
    if (model->cursor_world->player_money >= copper) model->trade_money = copper;
    return 0;
}

int click_trade_button_fn(lua_State* L) {
    const uint32_t slot = cursor::args::index_u32(L, 1);
    click_trade_button(*model::borrow_mut(L), slot);
    return 0;
}

// Clicking the other side's slots can only drop held money into the trade; an item on the cursor
// stays there.
int click_target_trade_button(lua_State* L) {
    (void)cursor::args::index_u32(L, 1);  // the slot plays no part in a money drop
    (void)cursor::money::fold_cursor_money_into_trade(*model::borrow_mut(L));
    return 0;
}

}  // namespace trade_detail

// Slots count from 1, so slot 1 reads index 0 and kTradeSlots is the last valid one. The lower
// bound also keeps the unsigned subtraction from wrapping for slot 0.
std::optional<TradeSlotItem> slot_at(const model::Model& model, TradeSide side, uint64_t slot) {
    if (!model.trade || slot < 1 || slot > kTradeSlots) return std::nullopt;
    const TradeSideState& offered = side == TradeSide::Player ? model.trade->player : model.trade->target;
    return offered.slots[slot - 1];
}

// No trade and a trade with nothing offered both read as 0.
uint32_t gold(const model::Model& model, TradeSide side) {
    if (!model.trade) return 0;
    return side == TradeSide::Player ? model.trade->player.money : model.trade->target.money;
}

void click_trade_button(model::Model& model, uint32_t slot) {
    // Money is handled before the exchange below, which would take it off the cursor before the
    // fold could see it.
    if (model.cursor->payload && std::holds_alternative<cursor::payload::Money>(*model.cursor->payload)) {
        (void)cursor::money::fold_cursor_money_into_trade(model);
        return;
    }
    std::optional<cursor::CursorPayload> held = std::exchange(model.cursor->payload, std::nullopt);
    // With an empty cursor, a click asks for the slot's item to be removed, and only if the stored
    // trade has one there. The snapshot itself is not edited.
    if (!held) {
        if (slot_at(model, TradeSide::Player, slot)) model.trade_item_removals.push_back(slot);
        return;
    }
    const auto* item = std::get_if<cursor::payload::Item>(&*held);
    // The exchange has already emptied the cursor, so a payload that is neither money nor an item
    // must be put back or it would be lost.
    if (!item) {
        model.cursor->payload = std::move(held);
        return;
    }
    // Where the item came from is copied out of the held payload. The placement then pairs it with
    // the trade slot, which goes in the middle, between bag and bag slot.
    const int64_t bag = item->item.bag;
    const uint32_t bag_slot = item->item.slot;
    model.trade_item_placements.push_back(TradeItemPlacement{bag, slot, bag_slot});
    // The item has left the cursor, so an update is queued for the cursor and another for the lock
    // state of the bag slot it came from.
    cursor::queue_cursor_update(model);
    cursor::queue_lock_changed(model, bag, bag_slot);
}

// The flag -1 is given to the functions that never call side_of; the six shared readers must carry
// 0 or 1, or they could not tell the sides apart.
Step install(lua_State* L) {
    using namespace trade_detail;
    using model::Model;
    // Flag 1 binds a body to the player's side, 0 to the target's.
    static constexpr std::array<FlaggedGlobal, 15> globals{{
        {"GetTradePlayerItemInfo", &get_item_info, 1},
        {"GetTradePlayerItemLink", &get_item_link, 1},
        {"GetTradeTargetItemLink", &get_item_link, 0},
        {"GetTradeTargetItemInfo", &get_item_info, 0},
        {"GetPlayerTradeMoney", &get_money, 1},
        {"GetTargetTradeMoney", &get_money, 0},
        {"InitiateTrade", &initiate_trade, -1},
        {"AcceptTrade", &set_request_flag<&Model::trade_accept>, -1},
        {"CancelTradeAccept", &set_request_flag<&Model::trade_unaccept>, -1},
        {"CloseTrade", &set_request_flag<&Model::trade_close>, -1},
        {"BeginTrade", &set_request_flag<&Model::trade_begin>, -1},
        {"CancelTrade", &set_request_flag<&Model::trade_cancel>, -1},
        {"SetTradeMoney", &set_trade_money, -1},
        {"ClickTradeButton", &click_trade_button_fn, -1},
        {"ClickTargetTradeButton", &click_target_trade_button, -1},
    }};
    return set_flagged_globals(L, globals);
}

}  // namespace quarnel_ui::script::trade
