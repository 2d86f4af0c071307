// The two ways a selection ends: `clear` drops it (releasing a loot window tied to it, telling the
// server, and ending the swing when asked), `deselect` first remembers it as the previous target.
#pragma once

#include "quarnel_app/creature_anim/auto_attack.hpp"
#include "quarnel_app/target/state.hpp"

namespace quarnel_app::target::click {

void clear(Selection& selection, creature_anim::AttackSeam& seam, bool stop_attack);
void deselect(Selection& selection, creature_anim::AttackSeam& seam, bool stop_attack);

}  // namespace quarnel_app::target::click
