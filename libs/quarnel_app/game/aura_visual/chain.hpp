// What auras do to the look of the unit that carries them.
//
// Files:
//   state     the per-unit node stacks, the display's own opacity and the opacity ramp
//   appliers  the opacity, tint and animation-rate freeze drawn from that state each frame
//   chain     this table of contents and the registrations
// Systems: the entity plug-in adds the aura chain in Update, refresh_base_alpha → drain_aura_procs
// → { apply_aura_alpha, apply_aura_tint }; the creature-animation plug-in adds
// apply_aura_anim_rate after drain_aura_procs.
#pragma once

#include "engine/ecs/schedule.hpp"

namespace quarnel_app::aura_visual {

// The chained aura systems; the caller places the chain in the frame.
engine::SystemConfigs aura_chain();
// apply_aura_anim_rate, after drain_aura_procs.
engine::SystemConfigs anim_rate_system();

}  // namespace quarnel_app::aura_visual
