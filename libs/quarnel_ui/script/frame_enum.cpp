#include "quarnel_ui/script/frame_enum.hpp"

#include "quarnel_ui/script.hpp"
#include "quarnel_ui/script/model.hpp"

namespace quarnel_ui::script::frame_enum {
Step install(lua_State*) { return {}; }
std::optional<ids::ScriptId> next_frame(const model::Model&, ids::ScriptId) { return std::nullopt; }
}  // namespace quarnel_ui::script::frame_enum

namespace quarnel_ui::script::surface {
std::expected<std::vector<std::pair<std::string, std::string>>, LuaError> widget_method_census(UiScript&) { return {}; }
}  // namespace quarnel_ui::script::surface
