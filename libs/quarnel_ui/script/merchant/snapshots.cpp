// The game side's setters of the loot, mail, auction and repair-cost snapshots.
#include <optional>
#include <utility>

#include "quarnel_ui/script.hpp"
#include "quarnel_ui/script/auction/state.hpp"
#include "quarnel_ui/script/loot/state.hpp"
#include "quarnel_ui/script/mail/state.hpp"
#include "quarnel_ui/script/merchant/state.hpp"
#include "quarnel_ui/script/model.hpp"

namespace quarnel_ui::script {

void UiScript::set_loot(std::optional<loot::LootState> loot) { model_mut()->loot = std::move(loot); }

void UiScript::set_loot_rolls(loot::LootRollsState rolls) { model_mut()->loot_rolls = std::move(rolls); }

void UiScript::set_mail(std::optional<mail::MailState> mail) { model_mut()->mail = std::move(mail); }

void UiScript::set_send_mail_item(std::optional<mail::SendMailItem> item) { model_mut()->send_mail_item = item; }

void UiScript::drop_send_mail_item() { model_mut()->send_mail_item.reset(); }

void UiScript::set_auction(std::optional<auction::AuctionState> auction) {
    model_mut()->auction = std::move(auction);
}

void UiScript::set_auction_sell_item(std::optional<auction::AuctionSellItem> item) {
    model_mut()->auction_sell_item = item;
}

std::optional<auction::AuctionSellItem> UiScript::auction_sell_item() const {
    return model::borrow(lua())->auction_sell_item;
}

void UiScript::clear_auction_sell_item() { model_mut()->auction_sell_item.reset(); }

void UiScript::set_repair_costs(merchant::RepairCosts costs) { model_mut()->repair_costs = std::move(costs); }

}  // namespace quarnel_ui::script
