// The game side's stores of the craft and trainer snapshots.
#include <optional>
#include <utility>

#include "quarnel_ui/script.hpp"
#include "quarnel_ui/script/craft/state.hpp"
#include "quarnel_ui/script/model.hpp"
#include "quarnel_ui/script/trainer/rows.hpp"
#include "quarnel_ui/script/trainer/state.hpp"

namespace quarnel_ui::script {

void UiScript::set_craft(std::optional<craft::CraftState> state) {
    model::borrow_mut(lua())->craft = std::move(state);
}

void UiScript::set_trainer(std::optional<trainer::TrainerState> state) {
    if (state) state->groups = trainer::build_groups(state->services, state->kind);
    model::borrow_mut(lua())->trainer = std::move(state);
}

}  // namespace quarnel_ui::script
