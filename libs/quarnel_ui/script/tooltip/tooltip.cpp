// Stand-in bodies, replaced by the tooltip model.
#include "quarnel_ui/script/tooltip/tooltip.hpp"

#include <lua.hpp>

#include "quarnel_ui/script/model.hpp"

namespace quarnel_ui::script::tooltip {

std::expected<TooltipState*, LuaError> tip_mut(model::Model&, FrameHandle) {
    return std::unexpected(LuaError{"not a GameTooltip"});
}
std::expected<FrameHandle, LuaError> tooltip_frame(lua_State*, int) {
    return std::unexpected(LuaError{"not a GameTooltip"});
}
Step append_line(lua_State*, int, const LineCell&, const std::optional<LineCell>&, bool) { return {}; }
Step append_line_to(lua_State*, FrameHandle, const LineCell&, const std::optional<LineCell>&, bool) { return {}; }
void write_cell(model::Model&, RegionHandle, std::string_view, const Rgba&) {}
std::optional<std::pair<float, float>> cell(const model::Model&, RegionHandle) { return std::nullopt; }
void clear_content(model::Model&, FrameHandle) {}
std::string text_of(lua_State*, int) { return {}; }
std::optional<float> color_num(lua_State*, int) { return std::nullopt; }
bool bool_arg(lua_State*, int) { return false; }
Rgba parse_line_color(lua_State*, int, int, int) { return kGold; }
LineTail parse_line_tail(lua_State*, int) { return {}; }
std::optional<std::string> duration_text(lua_State*, uint32_t, std::string_view, bool) { return std::nullopt; }
std::optional<std::string> plural_template(lua_State*, std::string_view, int64_t) { return std::nullopt; }
double now(lua_State*) { return 0; }
void layout_tooltips(model::Model&) {}
void tick_fades(lua_State*) {}
void cancel_fade(model::Model&, FrameHandle) {}
void full_alpha(model::Model&, FrameHandle) {}
Step show_or_hide_empty(lua_State*, FrameHandle) { return {}; }
Step hide_tooltip(lua_State*, FrameHandle) { return {}; }
Step set_shown(lua_State*, FrameHandle, bool) { return {}; }
Step fire_cleared(lua_State*, FrameHandle) { return {}; }

}  // namespace quarnel_ui::script::tooltip
