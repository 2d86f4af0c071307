// The spell table the casting and targeting code reads: Spell.dbc through the spell catalog, with
// the SpellRange.dbc rows the range rule needs, the SpellCastTimes.dbc rows of the cast times and
// the SpellRadius.dbc rows of the effect radii. Absent when Spell.dbc cannot be read; readers then
// know no spell.
#pragma once

#include <cstdint>

#include "engine/core/error.hpp"
#include "engine/ecs/fwd.hpp"
#include "quarnel_formats/spells/cast_times.hpp"
#include "quarnel_formats/spells/catalog.hpp"
#include "quarnel_formats/spells/forms.hpp"
#include "quarnel_formats/spells/radius.hpp"
#include "quarnel_formats/spells/ranges.hpp"

namespace quarnel_app::spell::mods {
class SpellModifiers;
}
namespace quarnel_formats::chain {
class Chain;
}

namespace quarnel_app::ui_action {

struct Spells {
    quarnel_formats::spells::SpellCatalog catalog;
    // Empty when SpellRange.dbc could not be read: every spell then has no range limit.
    quarnel_formats::spells::ranges::SpellRangeCatalog ranges;

    [[nodiscard]] const quarnel_formats::spells::SpellDisplay* get(uint32_t id) const { return catalog.get(id); }
    [[nodiscard]] const quarnel_formats::spells::ranges::SpellRange* range(
        const quarnel_formats::spells::SpellDisplay& spell) const {
        return ranges.get(spell.range_id);
    }
    // Empty when SpellCastTimes.dbc could not be read: every cast time is then 0.
    quarnel_formats::spells::cast_times::SpellCastTimeCatalog cast_times{};
    // Empty when SpellRadius.dbc could not be read: every effect then has radius 0.
    quarnel_formats::spells::radius::SpellRadiusCatalog radii{};

    // The spell's cast time at the caster's level with the player's cast-time modifiers; 0 when its
    // cast-time row is missing or the time comes out below 1 ms.
    [[nodiscard]] uint32_t cast_time_ms(const quarnel_formats::spells::SpellDisplay& spell, uint32_t level,
                                        const quarnel_app::spell::mods::SpellModifiers* modifiers) const;

    // Empty when SpellShapeshiftForm.dbc could not be read: no form then counts as a stance.
    quarnel_formats::spells::forms::ShapeshiftForms forms{};
    // The form's flags have 0x1: for casting it counts as a stance; false for a form the table lacks.
    [[nodiscard]] bool form_is_stance(uint8_t form) const {
        const auto* row = form != 0 ? forms.get(form) : nullptr;
        return row && (row->flags & 0x1) != 0;
    }
};

// Spell.dbc (with its side tables), SpellRange.dbc, SpellCastTimes.dbc and SpellRadius.dbc from the
// chain; a range, cast-time or radius table that cannot be read is warned about once and left empty.
engine::Result<Spells> read_spells(const quarnel_formats::chain::Chain& chain);
// Inserts `Spells` from the world assets' chain; without the chain or Spell.dbc, warns and inserts
// nothing.
void load_spells(engine::World& world);

}  // namespace quarnel_app::ui_action
