// The host's entry into the layout pass.
#include "quarnel_ui/script.hpp"
#include "quarnel_ui/script/layout/pass.hpp"
#include "quarnel_ui/script/model.hpp"

namespace quarnel_ui::script {

void UiScript::resolve() { layout_pass::resolve_layout(*model::borrow_mut(lua())); }

}  // namespace quarnel_ui::script
