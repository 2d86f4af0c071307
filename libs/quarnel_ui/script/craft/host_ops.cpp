// The game side's operations on the craft window: the snapshot it stores (sorted here, with the
// selection carried over by spell id) and the requests it takes once per frame.
#include <optional>
#include <utility>
#include <vector>

#include "quarnel_ui/script.hpp"
#include "quarnel_ui/script/craft/craft.hpp"
#include "quarnel_ui/script/model.hpp"

namespace quarnel_ui::script {

void UiScript::set_craft(std::optional<craft::CraftState> state) {
    const model::ModelMut model = model_mut();
    if (!state) {
        model->craft.reset();
        model->craft_selection = 0;
        return;
    }
    craft::recipe_order(state->recipes, state->craft_type);
    model->craft_selection = craft::carry_selection(model->craft_selection, model->craft ? &*model->craft : nullptr, *state);
    model->craft = std::move(state);
}

std::vector<uint32_t> UiScript::take_craft_dos() { return std::exchange(model_mut()->craft_dos, {}); }

bool UiScript::take_craft_close() { return std::exchange(model_mut()->craft_close, false); }

}  // namespace quarnel_ui::script
