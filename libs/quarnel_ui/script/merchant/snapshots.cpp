// The game side's setters of the loot, mail and repair-cost snapshots.
#include <optional>
#include <utility>

#include "quarnel_ui/script.hpp"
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

void UiScript::set_repair_costs(merchant::RepairCosts costs) { model_mut()->repair_costs = std::move(costs); }

}  // namespace quarnel_ui::script
