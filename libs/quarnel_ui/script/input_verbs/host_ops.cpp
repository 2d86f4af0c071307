// The game side's runs of binding commands and its takes of the verbs' records.
#include <string_view>
#include <utility>
#include <vector>

#include "quarnel_ui/script.hpp"
#include "quarnel_ui/script/host/budget.hpp"
#include "quarnel_ui/script/host/chunk.hpp"
#include "quarnel_ui/script/input_verbs/input_verbs.hpp"
#include "quarnel_ui/script/keybind/keybind.hpp"
#include "quarnel_ui/script/model.hpp"

namespace quarnel_ui::script {

// The raised depth lets movement, jump and run verbs called by the command queue their input.
// Being declared last, it is lowered before entry ends.
std::expected<bool, LuaError> UiScript::execute_binding(std::string_view command, bool key_down) {
    host::LuaEntry entry(lua());
    input_verbs::BindingDepth depth(lua());
    return keybind::run_command(lua(), command, key_down);
}

// Runs source text under the same raised depth, so a MoveForwardStart() in it is queued too.
Step UiScript::run_binding(std::string_view source) {
    host::LuaEntry entry(lua());
    input_verbs::BindingDepth depth(lua());
    return host::run_source(lua(), source, "(chunk)");
}

// The exchange leaves an empty list, so each record is handed out once, in call order.
std::vector<input_verbs::BindingInput> UiScript::take_binding_input() {
    return std::exchange(model_mut()->input->binding_input, {});
}

std::vector<bool> UiScript::take_mouselook_calls() { return std::exchange(model_mut()->input->mouselook_calls, {}); }

// Sets the flag IsMouselooking reads without adding to mouselook_calls, which records script calls
// alone.
void UiScript::set_turn_or_action_held(bool held) { model_mut()->input->mouselook = held; }

}  // namespace quarnel_ui::script
