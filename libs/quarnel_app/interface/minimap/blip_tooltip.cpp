/*
 * Turns the minimap blip under the cursor into the game tooltip. drive_blip_tooltip asks
 * hover_line for the text and position to show, then hands the result to show_tooltip, which
 * compares it with the memo of what was last shown. An unchanged hover therefore makes no
 * interface call, and a missing line means the cursor has left.
 */
#include "quarnel_app/interface/minimap/blip_tooltip.hpp"

#include <type_traits>
#include <variant>

#include "quarnel_app/session/names/names.hpp"
#include "quarnel_app/session/net/io/writer.hpp"
#include "quarnel_app/session/ui_script/installed_host.hpp"

namespace quarnel_app::minimap::blips {

std::optional<TooltipLine> hover_line(const MinimapBlipHover& hover,
                                      const std::function<std::optional<std::string>(uint64_t)>& unit_name) {
    return std::visit(
        [&](const auto& blip) -> std::optional<TooltipLine> {
            using T = std::decay_t<decltype(blip)>;
            if constexpr (std::is_same_v<T, HoverLandmark>) {
                return TooltipLine{blip.name, blip.at, false};
            } else if constexpr (std::is_same_v<T, HoverUnit>) {
                // An unset lookup counts as an unknown name. The unit then gives no line, which
                // fades a tooltip still up from another blip.
                auto name = unit_name ? unit_name(blip.guid) : std::nullopt;
                if (!name) return std::nullopt;
                return TooltipLine{std::move(*name), blip.at, blip.other_floor};
            } else if constexpr (std::is_same_v<T, HoverLabel>) {
                return TooltipLine{blip.text, blip.at, blip.other_floor};
            } else {
                return std::nullopt;
            }
        },
        hover.blip);
}

void show_tooltip(UiScript& ui, const std::optional<TooltipLine>& line, TooltipMemo& shown) {
    if (!line) {
        // Clearing the memo makes the fade happen once: later frames without a line find it empty
        // and do nothing.
        if (shown) ui.world_tooltip_fade();
        shown.reset();
        return;
    }
    if (shown && shown->text == line->text) {
        if (shown->at != line->at) {
            ui.world_tooltip_move(line->at.x, line->at.y);
            shown->at = line->at;
        }
        return;
    }
    ui.minimap_tooltip(line->text, line->at.x, line->at.y, line->other_floor);
    // Stored after the call so that the next frame can tell a move from a new text.
    shown = TooltipShown{line->text, line->at};
}

void drive_blip_tooltip(engine::Option<engine::NonSend<ui_script::InstalledHost>> host, engine::Res<MinimapBlipHover> hover,
                        engine::Option<engine::Res<names::NameCache>> names,
                        engine::Option<engine::ResMut<net::NetCommands>> commands,
                        engine::Local<ui_script::VmMemo<TooltipMemo>> memo) {
    if (!host) return;
    TooltipMemo& shown = memo->get(**host);
    // The name cache asks the server once for a name it lacks; the tooltip waits for the answer.
    const auto unit_name = [&](uint64_t guid) -> std::optional<std::string> {
        if (!names) return std::nullopt;
        // Goes past change detection so that a lookup made each frame does not by itself mark the
        // commands as changed.
        return (*names)->resolve(guid, commands ? &(*commands).bypass_change_detection() : nullptr);
    };
    show_tooltip((*host)->seam(), hover_line(*hover, unit_name), shown);
}

}  // namespace quarnel_app::minimap::blips
