// The game side's operations on the character sheet: the combat statistics records, the worn and
// bank bag slots, and the repairs the repair cursor queued.
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "quarnel_ui/script.hpp"
#include "quarnel_ui/script/char_stats/char_stats.hpp"
#include "quarnel_ui/script/char_stats/state.hpp"
#include "quarnel_ui/script/model.hpp"

namespace quarnel_ui::script {

void UiScript::set_player_combat_stats(std::optional<char_stats::UnitCombatStats> stats) {
    model_mut()->char_stats->player = stats;
}

void UiScript::set_pet_combat_stats(std::optional<char_stats::UnitCombatStats> stats) {
    model_mut()->char_stats->pet = stats;
}

void UiScript::set_inventory_slots(char_stats::EquipmentSlots slots) {
    {
        model::ModelMut model = model_mut();
        model->char_stats->equipment = std::move(slots);
        char_stats::recompute_inventory_alerts(*model);
    }
    // Fired on every call: the paper doll reads the levels again whether or not one moved.
    fire_event("UPDATE_INVENTORY_ALERTS", {});
}

void UiScript::set_bank_bag_slots(char_stats::BankBagSlots slots) {
    model_mut()->char_stats->bank_bags = std::move(slots);
}

std::vector<uint32_t> UiScript::take_inventory_repairs() {
    return std::exchange(model_mut()->char_stats->inventory_repairs, {});
}

}  // namespace quarnel_ui::script
