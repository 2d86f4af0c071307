#include "quarnel_app/ui_battlefield/faction.hpp"

#include <utility>

#include "engine/core/log.hpp"
#include "quarnel_ui/script.hpp"

namespace quarnel_app::ui_battlefield {

std::optional<std::string> player_faction(quarnel_ui::script::UiScript& ui) {
    // Only a text counts: a number would otherwise come back in its printed form.
    auto faction = ui.eval_optional_string(
        "local faction = UnitFactionGroup('player') if type(faction) == 'string' then return faction end return nil");
    if (!faction) {
        engine::log::debug("ui_battlefield: the player's faction is unknown ({})", faction.error().message);
        return std::nullopt;
    }
    return std::move(*faction);
}

}  // namespace quarnel_app::ui_battlefield
