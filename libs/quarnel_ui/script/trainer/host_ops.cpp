// The game side's trainer operations: the snapshot it stores (its groups built here), the list
// state reset when a window opens, and the buy and close requests it takes.
#include <cstdint>
#include <optional>
#include <unordered_set>
#include <utility>
#include <vector>

#include "quarnel_ui/script.hpp"
#include "quarnel_ui/script/model.hpp"
#include "quarnel_ui/script/trainer/rows.hpp"
#include "quarnel_ui/script/trainer/state.hpp"

namespace quarnel_ui::script {

void UiScript::set_trainer(std::optional<trainer::TrainerState> state) {
    if (state) state->groups = trainer::build_groups(state->services, state->kind);
    const model::ModelMut model = model_mut();
    if (!state) {
        model->trainer_selection.reset();
        model->trainer_collapsed.clear();
        model->trainer.reset();
        return;
    }
    // Collapsed headers are kept by group id; a group the new list lacks is forgotten.
    std::unordered_set<uint32_t> ids;
    for (const trainer::TrainerGroup& group : state->groups) ids.insert(group.id);
    std::erase_if(model->trainer_collapsed, [&](uint32_t id) { return !ids.contains(id); });
    model->trainer = std::move(state);
}

void UiScript::reset_trainer_list_state(uint32_t kind) {
    const model::ModelMut model = model_mut();
    // A talent trainer opens on the available and known services, every other one on the
    // available and unavailable ones.
    model->trainer_filters = model::TrainerFilters{true, kind != 1, kind == 1};
    model->trainer_collapsed.clear();
    model->trainer_selection.reset();
}

std::vector<uint32_t> UiScript::take_trainer_buys() { return std::exchange(model_mut()->trainer_buys, {}); }

bool UiScript::take_trainer_close() { return std::exchange(model_mut()->trainer_close, false); }

}  // namespace quarnel_ui::script
