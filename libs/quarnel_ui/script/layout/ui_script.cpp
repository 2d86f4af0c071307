// The host's entry into the layout pass.
#include "quarnel_ui/script.hpp"
#include "quarnel_ui/script/editbox/relayout.hpp"
#include "quarnel_ui/script/layout/pass.hpp"
#include "quarnel_ui/script/model.hpp"

namespace quarnel_ui::script {

void UiScript::resolve() {
    auto model = model::borrow_mut(lua());
    layout_pass::resolve_layout(*model);
    // Edit boxes whose size changed seat their text again; a changed anchor list needs a second pass.
    if (editbox::relayout::reseat_resized(*model)) layout_pass::resolve_layout(*model);
}

}  // namespace quarnel_ui::script
