#include "quarnel_ui/script/slash.hpp"

#include "quarnel_ui/script.hpp"

namespace quarnel_ui::script::slash {
bool push_handler(lua_State*, std::string_view) { return false; }
bool run(lua_State*, std::string_view, std::string_view) { return false; }
}  // namespace quarnel_ui::script::slash

namespace quarnel_ui::script {
bool UiScript::has_slash_command(std::string_view) { return false; }
bool UiScript::run_slash_command(std::string_view, std::string_view) { return false; }
}  // namespace quarnel_ui::script
