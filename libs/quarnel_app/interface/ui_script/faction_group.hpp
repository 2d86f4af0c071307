// The player's faction group as the interface itself reports it, for the game-side feeds that pick
// a side's art or text.
#pragma once

#include <optional>
#include <string>

namespace quarnel_ui::script {
class UiScript;
}

namespace quarnel_app::ui_script {

// What UnitFactionGroup("player") answers in the interface's Lua state ("Horde", "Alliance", ...);
// none when it raises an error or answers something other than text.
[[nodiscard]] std::optional<std::string> player_faction_group(quarnel_ui::script::UiScript& ui);

}  // namespace quarnel_app::ui_script
