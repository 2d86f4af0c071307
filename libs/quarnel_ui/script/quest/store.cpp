// The game side's store of the craft snapshot.
#include <optional>
#include <utility>

#include "quarnel_ui/script.hpp"
#include "quarnel_ui/script/craft/state.hpp"
#include "quarnel_ui/script/model.hpp"

namespace quarnel_ui::script {

void UiScript::set_craft(std::optional<craft::CraftState> state) {
    model::borrow_mut(lua())->craft = std::move(state);
}

}  // namespace quarnel_ui::script
