// The host's entry into the layout pass.
#include "quarnel_ui/script.hpp"
#include "quarnel_ui/script/editbox/relayout.hpp"
#include "quarnel_ui/script/event.hpp"
#include "quarnel_ui/script/model.hpp"

namespace quarnel_ui::script {

void UiScript::resolve() {
    resolve_and_measure();
    // Handlers run with the model free; sizes they change wait for the next resolve.
    event::fire_size_changes(lua());
    // A handler may have resized an edit box: its text is seated again and laid out once more, but
    // the size changes that finds are fired by the next resolve, so one call cannot loop.
    if (editbox::relayout::reseat_resized(*model_mut())) resolve_and_measure();
}

}  // namespace quarnel_ui::script
