// The script host's operations on the addon list that the game side calls when it saves.
#include "quarnel_ui/script.hpp"
#include "quarnel_ui/script/addon/list.hpp"
#include "quarnel_ui/script/model.hpp"

namespace quarnel_ui::script {

std::optional<std::vector<std::pair<std::string, bool>>> UiScript::take_addon_enable_rows() {
    auto model = model_mut();
    return model->addon_list.addon_enable.take_dirty();
}

std::vector<addon::SavedVariableSet> UiScript::addon_saved_variable_sets() {
    auto model = model_mut();
    return addon::saved_variable_sets(*model);
}

}  // namespace quarnel_ui::script
