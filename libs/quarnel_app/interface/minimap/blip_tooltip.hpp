// The game tooltip of the minimap blip under the cursor: shown when the cursor comes onto a blip,
// moved along while it stays on a blip of the same text, faded once when it leaves every blip.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include <glm/vec2.hpp>

#include "engine/ecs/system_param.hpp"
#include "quarnel_app/interface/minimap/types.hpp"
#include "quarnel_app/session/ui_script/installed_host.hpp"
#include "quarnel_app/game/ui_script/vm_memo.hpp"
#include "quarnel_app/session/ui_script_host.hpp"

namespace quarnel_app::names {
struct NameCache;
}
namespace quarnel_app::net {
struct NetCommands;
}

namespace quarnel_app::minimap::blips {

// What the tooltip shows for a blip.
struct TooltipLine {
    std::string text;
    glm::vec2 at{0.0f};  // interface units, y up
    bool other_floor = false;
};
// The text and position last shown.
struct TooltipShown {
    std::string text;
    glm::vec2 at{0.0f};
};
using TooltipMemo = std::optional<TooltipShown>;

// The line of the hovered blip; a unit's name comes from `unit_name`, none while it is unknown.
std::optional<TooltipLine> hover_line(const MinimapBlipHover& hover,
                                      const std::function<std::optional<std::string>(uint64_t)>& unit_name);
// Shows, moves or fades the tooltip against what was last shown.
void show_tooltip(UiScript& ui, const std::optional<TooltipLine>& line, TooltipMemo& shown);

void drive_blip_tooltip(engine::Option<engine::NonSend<ui_script::InstalledHost>> host, engine::Res<MinimapBlipHover> hover,
                        engine::Option<engine::Res<names::NameCache>> names,
                        engine::Option<engine::ResMut<net::NetCommands>> commands,
                        engine::Local<ui_script::VmMemo<TooltipMemo>> memo);

}  // namespace quarnel_app::minimap::blips
