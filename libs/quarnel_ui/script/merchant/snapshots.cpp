// The game side's setter of the repair costs of the player's worn and bagged items.
#include <utility>

#include "quarnel_ui/script.hpp"
#include "quarnel_ui/script/merchant/state.hpp"
#include "quarnel_ui/script/model.hpp"

namespace quarnel_ui::script {

void UiScript::set_repair_costs(merchant::RepairCosts costs) { model_mut()->repair_costs = std::move(costs); }

}  // namespace quarnel_ui::script
