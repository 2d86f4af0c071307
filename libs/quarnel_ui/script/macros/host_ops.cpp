// The game side's operations on the macros: the lists it loads and saves, the icon chooser's
// list, the change counter and dirty mark it polls, and what each macro stands for on the bar.
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "quarnel_ui/script.hpp"
#include "quarnel_ui/script/macros/state.hpp"
#include "quarnel_ui/script/model.hpp"

namespace quarnel_ui::script {

void UiScript::set_macros(macros::MacroState state) {
    model::ModelMut model = model_mut();
    model->macros = std::move(state);
    model->macros_dirty = false;
    ++model->macros_generation;
}

void UiScript::set_macro_icons(std::vector<std::string> icons) { model_mut()->macro_icons = std::move(icons); }

uint64_t UiScript::macros_generation() { return model_mut()->macros_generation; }

bool UiScript::take_macros_dirty() { return std::exchange(model_mut()->macros_dirty, false); }

void UiScript::set_macro_bindings(std::map<uint32_t, macros::MacroBinding> bindings) {
    model_mut()->macro_bindings = std::move(bindings);
}

std::pair<std::vector<macros::MacroView>, std::vector<macros::MacroView>> UiScript::macros() {
    const model::ModelMut model = model_mut();
    return {model->macros->account, model->macros->character};
}

}  // namespace quarnel_ui::script
