// The game side's pet operations: the pet feeds store the bar, the panel, the menu flags and the
// expiry; the pet drains take what scripts queued.
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "quarnel_ui/script.hpp"
#include "quarnel_ui/script/cursor/neighbours.hpp"
#include "quarnel_ui/script/model.hpp"
#include "quarnel_ui/script/pet/state.hpp"

namespace quarnel_ui::script {

void UiScript::set_pet_menu(bool can_abandon, bool can_rename) {
    const model::ModelMut model = model_mut();
    model->pet_bar->can_abandon = can_abandon;
    model->pet_bar->can_rename = can_rename;
}

// The panel is replaced whole, so a field left at its default in the new stats clears the old
// value. `has_pet_ui` is kept apart from the stats: passing false does not hide them from readers
// such as GetPetLoyalty, which test `stats.hunter_pet` instead.
void UiScript::set_pet_stats(bool has_pet_ui, pet::PetStats stats) {
    const model::ModelMut model = model_mut();
    model->pet_bar->has_pet_ui = has_pet_ui;
    model->pet_bar->stats = std::move(stats);
}

// The expiry is a point on the script clock, not a duration. GetPetTimeRemaining subtracts the
// current time at each call, so the value need not be fed again as time passes; an empty one makes
// it answer nil.
void UiScript::set_pet_expiry(std::optional<double> expiry) { model_mut()->pet_bar->expiry = expiry; }

void UiScript::set_pet_actions(bool has_action_bar, bool actions_usable, bool can_rearrange,
                               std::vector<pet::PetActionView> slots) {
    // The new list is complete before the model is borrowed, so an allocation that throws here
    // leaves the stored bar as it was.
    std::vector<pet::StoredPetAction> actions;
    actions.reserve(slots.size());
    // Position is the slot number: the first view becomes slot 1. An empty slot has to be fed as a
    // view without a name, because leaving it out would shift the slots after it.
    for (pet::PetActionView& view : slots) actions.push_back(pet::StoredPetAction{std::move(view)});
    const model::ModelMut model = model_mut();
    model->pet_bar->has_action_bar = has_action_bar;
    model->pet_bar->actions_usable = actions_usable;
    model->pet_bar->can_rearrange = can_rearrange;
    model->pet_bar->actions = std::move(actions);
}

// The flag stays with the cursor's neighbour state, where the money verbs read it too.
void UiScript::set_player_control(bool full) { model_mut()->cursor_world->full_control = full; }

std::vector<std::string> UiScript::take_pet_renames() { return std::exchange(model_mut()->pet_requests->renames, {}); }

std::pair<uint32_t, uint32_t> UiScript::take_pet_gives_up() {
    const model::ModelMut model = model_mut();
    // Abandons come first, dismisses second; both are uint32_t, so a swapped pair would still
    // compile. Two PetAbandon calls and one PetDismiss give {2, 1}, and a second take right after
    // gives {0, 0}.
    return {std::exchange(model->pet_requests->abandons, 0), std::exchange(model->pet_requests->dismisses, 0)};
}

std::vector<std::vector<std::pair<uint32_t, uint32_t>>> UiScript::take_pet_set_actions() {
    return std::exchange(model_mut()->pet_sets, {});
}

uint32_t UiScript::take_pet_stop_attacks() { return std::exchange(model_mut()->pet_requests->stop_attacks, 0); }

std::vector<uint32_t> UiScript::take_pet_autocast_toggles() {
    return std::exchange(model_mut()->pet_requests->autocast_toggles, {});
}

}  // namespace quarnel_ui::script
