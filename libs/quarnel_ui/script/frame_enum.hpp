// Frame enumeration for scripts (GetNumFrames, EnumerateFrames), and the widget method census, a
// development instrument that lists which methods the objects of every widget type answer.
#pragma once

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

// (widget type, method name) pairs sorted by type, then name; a type that cannot be made gives one
// "!NOT-INSTANTIABLE" pair and a line on the error output. Leaves its DW_ globals and objects.
std::expected<std::vector<std::pair<std::string, std::string>>, LuaError> widget_method_census(UiScript& host);

}  // namespace quarnel_ui::script::surface
