// The acting half of the auction functions: the sell slot and its deposit, bids, new auctions,
// cancels and closing. The requests wait in the model until the game side checks and sends them.
#include <lua.hpp>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <variant>

#include "quarnel_ui/script/auction/auction.hpp"
#include "quarnel_ui/script/auction/functions.hpp"
#include "quarnel_ui/script/char_stats/args.hpp"
#include "quarnel_ui/script/cursor/args.hpp"
#include "quarnel_ui/script/cursor/core.hpp"
#include "quarnel_ui/script/item_stats/item_stats.hpp"
#include "quarnel_ui/script/item_stats/state.hpp"
#include "quarnel_ui/script/model.hpp"

namespace quarnel_ui::script::auction {

namespace auction_selling_detail {

constexpr uint64_t kU32Max = std::numeric_limits<uint32_t>::max();

uint32_t saturated_u32(uint64_t value) { return value >= kU32Max ? uint32_t(kU32Max) : uint32_t(value); }

// The sell price of the whole stack; the product is taken in 64 bits so that it saturates instead
// of wrapping to a small price.
uint32_t stack_price(const model::Model& model, uint32_t item_id, uint32_t count) {
    const auto& templates = model.item_stats->templates;
    const auto found = templates.find(item_id);
    if (found == templates.end()) return 0;
    return saturated_u32(uint64_t(found->second.sell_price) * count);
}

}  // namespace auction_selling_detail

std::optional<AuctionSellItemInfo> sell_item_info(const model::Model& model) {
    if (!model.auction_sell_item) return std::nullopt;
    const cursor::CursorItem& item = *model.auction_sell_item;
    AuctionSellItemInfo info;
    info.name = cursor::item_link_name(item.link);
    info.texture = item.icon;
    info.quality = item.quality ? int64_t(*item.quality) : -1;
    info.count = cursor::held_count(model, item);
    info.usable = item_stats::item_usable_by_id(model, item.item_id);
    info.price = auction_selling_detail::stack_price(model, item.item_id, info.count);
    return info;
}

uint32_t auction_deposit(const model::Model& model, uint32_t minutes) {
    using auction_selling_detail::kU32Max;
    const uint64_t rate = model.auction ? model.auction->deposit_percent : 0;
    const std::optional<AuctionSellItemInfo> info = sell_item_info(model);
    const uint64_t value = info ? info->price : 0;
    // Both factors are below 2^32, so the product fits in 64 bits.
    const uint64_t per_period = rate * value / 100;
    const uint64_t periods = minutes / 120;  // whole two-hour periods
    uint64_t deposit = 0;
    if (__builtin_mul_overflow(per_period, periods, &deposit)) return uint32_t(kU32Max);
    return auction_selling_detail::saturated_u32(deposit);
}

void click_auction_sell_item(model::Model& model) {
    std::optional<cursor::CursorPayload> held = std::exchange(model.cursor->payload, std::nullopt);
    int64_t bag = 0;
    uint32_t slot = 0;
    if (!held) {
        std::optional<cursor::CursorItem> slotted = std::exchange(model.auction_sell_item, std::nullopt);
        if (!slotted) return;
        bag = slotted->bag;
        slot = slotted->slot;
        model.cursor->payload = cursor::payload::Item{std::move(*slotted)};
    } else if (auto* item = std::get_if<cursor::payload::Item>(&*held)) {
        bag = item->item.bag;
        slot = item->item.slot;
        // An item already in the slot is released where it lies: it goes neither onto the cursor nor
        // gets an event of its own.
        model.auction_sell_item = std::move(item->item);
    } else {
        model.cursor->payload = std::move(held);
        return;
    }
    cursor::queue_cursor_update(model);
    cursor::queue_lock_changed(model, bag, slot);
}

namespace functions {

using char_stats::args::push_flag;
using char_stats::args::push_integer;
using char_stats::args::push_optional_text;

int place_auction_bid(lua_State* L) {
    const std::string type = cursor::args::text(L, 1);
    // Unlike the browsing lists' indices, a bid's or a cancel's index is an unsigned 32-bit number:
    // one beyond that range is refused before anything is queued.
    const uint32_t index = cursor::args::u32(L, 2);
    const uint32_t amount = cursor::args::u32(L, 3);
    const std::optional<size_t> list = list_index_of(type);
    if (!list) return 0;
    model::ModelMut model = model::borrow_mut(L);
    // The row's auction goes with the bid: the list may be re-sorted before the game side takes it.
    const std::optional<AuctionItemRow> row = row_at(*model, type, index);
    model->auction_requests->bids.push_back(AuctionBid{*list, index, amount, row ? row->auction_id : 0});
    return 0;
}

int start_auction(lua_State* L) {
    const uint32_t min_bid = cursor::args::u32(L, 1);
    const uint32_t buyout = cursor::args::u32(L, 2);
    const uint32_t duration = cursor::args::u32(L, 3);
    model::borrow_mut(L)->auction_requests->start = AuctionStart{min_bid, buyout, duration};
    return 0;
}

int cancel_auction(lua_State* L) {
    const uint32_t index = cursor::args::u32(L, 1);
    model::ModelMut model = model::borrow_mut(L);
    const std::optional<AuctionItemRow> row = row_at(*model, "owner", index);
    model->auction_requests->cancels.push_back(AuctionCancel{index, row ? row->auction_id : 0});
    return 0;
}

int get_auction_house_deposit_rate(lua_State* L) {
    const model::ModelRef model = model::borrow(L);
    push_integer(L, model->auction ? model->auction->deposit_percent : 0);
    return 1;
}

int calculate_auction_deposit(lua_State* L) {
    const uint32_t minutes = cursor::args::u32(L, 1);
    const uint32_t deposit = auction_deposit(*model::borrow(L), minutes);
    push_integer(L, deposit);
    return 1;
}

int get_auction_sell_item_info(lua_State* L) {
    const std::optional<AuctionSellItemInfo> info = sell_item_info(*model::borrow(L));
    if (!info) {
        lua_pushnil(L);
        lua_pushnil(L);
        push_integer(L, 1);
        push_integer(L, -1);
        lua_pushnil(L);
        push_integer(L, 0);
        return 6;
    }
    push_optional_text(L, info->name.empty() ? std::nullopt : std::optional<std::string>(info->name));
    push_optional_text(L, info->texture);
    push_integer(L, info->count);
    push_integer(L, info->quality);
    push_flag(L, info->usable);
    push_integer(L, info->price);
    return 6;
}

int click_auction_sell_item_button(lua_State* L) {
    click_auction_sell_item(*model::borrow_mut(L));
    return 0;
}

int close_auction_house(lua_State* L) {
    model::borrow_mut(L)->auction_requests->close = true;
    return 0;
}

}  // namespace functions

}  // namespace quarnel_ui::script::auction
