// The game side's operations on the auction house: the snapshots it stores and the requests it
// takes once per frame.
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "quarnel_ui/script.hpp"
#include "quarnel_ui/script/auction/state.hpp"
#include "quarnel_ui/script/cursor/payload.hpp"
#include "quarnel_ui/script/model.hpp"
#include "quarnel_ui/script/model/slot_name.hpp"

namespace quarnel_ui::script {

void UiScript::set_auction(std::optional<auction::AuctionState> auction) {
    model::ModelMut model = model_mut();
    // Opening or closing the house starts the selections afresh; a refreshed snapshot keeps them, so
    // that each follows its auction to wherever the new rows put it.
    if (!model->auction || !auction) model->auction_selected = {};
    model->auction = std::move(auction);
}

void UiScript::set_auction_item_classes(std::vector<auction::AuctionCategory> classes) {
    model_mut()->auction_item_classes = std::move(classes);
}

void UiScript::set_auction_can_query(bool can_query) { model_mut()->auction_can_query = can_query; }

std::optional<auction::AuctionQuery> UiScript::take_auction_query() {
    return std::exchange(model_mut()->auction_requests->query, std::nullopt);
}

std::vector<auction::AuctionSortRequest> UiScript::take_auction_sorts() {
    return std::exchange(model_mut()->auction_requests->sorts, {});
}

std::optional<uint32_t> UiScript::take_auction_owner_query() {
    return std::exchange(model_mut()->auction_requests->owner_query, std::nullopt);
}

std::optional<uint32_t> UiScript::take_auction_bidder_query() {
    return std::exchange(model_mut()->auction_requests->bidder_query, std::nullopt);
}

std::optional<std::pair<int64_t, uint32_t>> UiScript::auction_sell_item() const {
    const model::ModelRef model = model::host_borrow(lua());
    if (!model->auction_sell_item) return std::nullopt;
    return std::pair{model->auction_sell_item->bag, model->auction_sell_item->slot};
}

void UiScript::clear_auction_sell_item() { model_mut()->auction_sell_item.reset(); }

std::vector<auction::AuctionBid> UiScript::take_auction_bids() {
    return std::exchange(model_mut()->auction_requests->bids, {});
}

std::vector<auction::AuctionCancel> UiScript::take_auction_cancels() {
    return std::exchange(model_mut()->auction_requests->cancels, {});
}

std::optional<auction::AuctionStart> UiScript::take_auction_start() {
    return std::exchange(model_mut()->auction_requests->start, std::nullopt);
}

bool UiScript::take_auction_close() { return std::exchange(model_mut()->auction_requests->close, false); }

}  // namespace quarnel_ui::script
