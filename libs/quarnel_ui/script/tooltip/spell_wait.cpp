// A cleared tooltip no longer waits for a spell view.
#include "quarnel_ui/script/tooltip/spell_wait.hpp"

#include "quarnel_ui/script/model.hpp"
#include "quarnel_ui/script/tooltip_spell/state.hpp"

namespace quarnel_ui::script::tooltip_spell {

void forget_wait(model::Model& model, widget::FrameHandle tooltip) { model.spell_tooltips->waits.erase(tooltip); }

}  // namespace quarnel_ui::script::tooltip_spell
