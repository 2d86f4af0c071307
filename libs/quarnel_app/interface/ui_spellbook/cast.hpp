// Casting from the spellbook: the one way a cast the interface asks for (CastSpell on a book slot,
// CastSpellByName) reaches the game. A second press of a toggled aura or of the player's current
// form cancels that aura; everything else goes to the cast ladder, which decides the refusals.
#pragma once

#include <cstdint>

#include "quarnel_app/game/spell/cast_send.hpp"
#include "quarnel_app/game/spell/cast_target.hpp"

namespace quarnel_app::ui_spellbook {

// One spell cast of the interface, at the current selection, or at the player when `on_self`.
void cast_spell(spell::cast_target::CastTargeting targeting, spell::cast_send::CastLadder ladder, uint32_t spell,
                bool on_self);

}  // namespace quarnel_app::ui_spellbook
