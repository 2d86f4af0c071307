// The game side's operations on the tabard designer: what it tells the designer, the design it
// dresses its preview with, and the requests it takes.
#include <optional>
#include <utility>
#include <vector>

#include "quarnel_ui/script.hpp"
#include "quarnel_ui/script/model.hpp"
#include "quarnel_ui/script/tabard/state.hpp"
#include "quarnel_ui/script/model/slot_name.hpp"

namespace quarnel_ui::script {

void UiScript::set_tabard_host(tabard::TabardHost host) { model_mut()->tabard_host = std::move(host); }

std::optional<tabard::EmblemDesign> UiScript::tabard_design() const {
    return model::host_borrow(lua())->tabard_last_design;
}

std::vector<tabard::TabardIntent> UiScript::take_tabard_intents() { return std::exchange(model_mut()->tabard_intents, {}); }

}  // namespace quarnel_ui::script
