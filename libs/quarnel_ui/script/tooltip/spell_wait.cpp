// Stand-in until the spell tooltip module keeps its waits: there is nothing to drop.
#include "quarnel_ui/script/tooltip/spell_wait.hpp"

namespace quarnel_ui::script::tooltip_spell {

void forget_wait(model::Model&, widget::FrameHandle) {}

}  // namespace quarnel_ui::script::tooltip_spell
