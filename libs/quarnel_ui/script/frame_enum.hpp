// Frame enumeration for scripts (GetNumFrames, EnumerateFrames), and the widget method census, a
// development instrument that lists which methods the objects of every widget type answer.
#pragma once

#include <array>

#include <expected>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "quarnel_ui/script/ids.hpp"
#include "quarnel_ui/script/model/fwd.hpp"
#include "quarnel_ui/script/step.hpp"

struct lua_State;

namespace quarnel_ui::script {
class UiScript;
}  // namespace quarnel_ui::script

namespace quarnel_ui::script::frame_enum {

// Sets the globals GetNumFrames and EnumerateFrames.
Step install(lua_State* L);

// The smallest id above `after`, below the next unassigned id, that names a live frame.
std::optional<ids::ScriptId> next_frame(const model::Model& model, ids::ScriptId after);

}  // namespace quarnel_ui::script::frame_enum

namespace quarnel_ui::script::surface {

// The registry method tables the census reads, in its order.
inline constexpr std::array<const char*, 23> kCensusMethodTables{

    "__quarnel_frame_methods",         "__quarnel_region_methods",
    "__quarnel_texture_methods",       "__quarnel_fontstring_methods",
    "__quarnel_title_methods",         "__quarnel_font_methods",
    "__quarnel_button_methods",        "__quarnel_checkbutton_methods",
    "__quarnel_lootbutton_methods",    "__quarnel_editbox_methods",
    "__quarnel_statusbar_methods",     "__quarnel_slider_methods",
    "__quarnel_scrollframe_methods",   "__quarnel_simplehtml_methods",
    "__quarnel_colorselect_methods",   "__quarnel_model_methods",
    "__quarnel_playermodel_methods",   "__quarnel_dressupmodel_methods",
    "__quarnel_tabardmodel_methods",   "__quarnel_plain_messageframe_methods",
    "__quarnel_scrollingmessageframe_methods", "__quarnel_minimap_methods",
    "__quarnel_tooltip_methods",
};

// (widget type, method name) pairs sorted by type, then name; a type that cannot be made gives one
// "!NOT-INSTANTIABLE" pair and a line on the error output. Leaves its DW_ globals and objects.
std::expected<std::vector<std::pair<std::string, std::string>>, LuaError> widget_method_census(UiScript& host);

}  // namespace quarnel_ui::script::surface
