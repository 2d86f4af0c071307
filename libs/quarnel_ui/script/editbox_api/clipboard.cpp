// The host's copy and cut commands: the focused edit box's selected text for the system clipboard.
#include <optional>
#include <string>

#include "quarnel_ui/script.hpp"
#include "quarnel_ui/script/editbox_api/interact.hpp"

namespace quarnel_ui::script {

std::optional<std::string> UiScript::editbox_copy() { return editbox::interact::copy_selection(lua()); }

std::optional<std::string> UiScript::editbox_cut() { return editbox::interact::cut_selection(lua()); }

}  // namespace quarnel_ui::script
