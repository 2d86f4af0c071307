// The game side's roll operations: the open rolls its feed stores and the takes of the choices,
// once per frame.
#include <cstdint>
#include <utility>
#include <vector>

#include "quarnel_ui/script.hpp"
#include "quarnel_ui/script/loot/state.hpp"
#include "quarnel_ui/script/model.hpp"

namespace quarnel_ui::script {

void UiScript::set_loot_rolls(loot::LootRollsState rolls) { model_mut()->loot_rolls = std::move(rolls); }

std::vector<std::pair<uint32_t, uint8_t>> UiScript::take_loot_roll_votes() {
    return std::exchange(model_mut()->loot_roll_votes, {});
}

std::vector<std::pair<uint32_t, uint8_t>> UiScript::take_loot_roll_confirms() {
    return std::exchange(model_mut()->loot_roll_confirms, {});
}

}  // namespace quarnel_ui::script
