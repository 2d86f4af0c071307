// The game side's setters of the loot and repair-cost snapshots.
#include <optional>
#include <utility>

#include "quarnel_ui/script.hpp"
#include "quarnel_ui/script/loot/state.hpp"
#include "quarnel_ui/script/merchant/state.hpp"
#include "quarnel_ui/script/model.hpp"

namespace quarnel_ui::script {

void UiScript::set_loot(std::optional<loot::LootState> loot) { model_mut()->loot = std::move(loot); }

void UiScript::set_loot_rolls(loot::LootRollsState rolls) { model_mut()->loot_rolls = std::move(rolls); }


void UiScript::set_repair_costs(merchant::RepairCosts costs) { model_mut()->repair_costs = std::move(costs); }

}  // namespace quarnel_ui::script
