#include "quarnel_app/interface/ui_script/faction_group.hpp"

#include <utility>

#include "quarnel_ui/script.hpp"

namespace quarnel_app::ui_script {

std::optional<std::string> player_faction_group(quarnel_ui::script::UiScript& ui) {
    // The type check runs in Lua: the host's text reading would turn a number into its digits.
    auto answer = ui.eval_optional_string(
        "local side = UnitFactionGroup('player') if type(side) == 'string' then return side end return nil");
    if (!answer) return std::nullopt;
    return std::move(*answer);
}

}  // namespace quarnel_app::ui_script
