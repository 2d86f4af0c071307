// The player's faction group as the interface sees it, for the battleground panels that describe a
// map or a flag by side.
#pragma once

#include <optional>
#include <string>

namespace quarnel_ui::script {
class UiScript;
}

namespace quarnel_app::ui_battlefield {

// What UnitFactionGroup("player") answers in the interface's Lua state ("Alliance", "Horde", ...);
// none when the call raises an error or answers anything but a text.
std::optional<std::string> player_faction(quarnel_ui::script::UiScript& ui);

}  // namespace quarnel_app::ui_battlefield
