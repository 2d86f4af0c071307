// The host operation behind SpellTargetUnit's condition: the game side stores whether a spell
// waits for a target.
#include "quarnel_ui/script.hpp"
#include "quarnel_ui/script/model.hpp"

namespace quarnel_ui::script {

void UiScript::set_spell_targeting(bool waiting) { model_mut()->spell_targeting = waiting; }

}  // namespace quarnel_ui::script
