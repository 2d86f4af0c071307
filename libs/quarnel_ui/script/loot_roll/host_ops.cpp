// The game side's takes of the roll choices, once per frame.
#include <cstdint>
#include <utility>
#include <vector>

#include "quarnel_ui/script.hpp"
#include "quarnel_ui/script/model.hpp"

namespace quarnel_ui::script {

std::vector<std::pair<uint32_t, uint8_t>> UiScript::take_loot_roll_votes() {
    return std::exchange(model_mut()->loot_roll_votes, {});
}

std::vector<std::pair<uint32_t, uint8_t>> UiScript::take_loot_roll_confirms() {
    return std::exchange(model_mut()->loot_roll_confirms, {});
}

}  // namespace quarnel_ui::script
