// The spell table every interface feed and the casting and targeting code read: the display rows of
// Spell.dbc through the spell catalog, with the shapeshift forms, ranges, cast times, durations and
// effect radii of their side tables, loaded once at start-up. Absent when Spell.dbc cannot be read;
// readers then know no spell. Beside it the names of the spell mechanics.
#pragma once

#include <cstdint>

#include "engine/core/error.hpp"
#include "engine/ecs/fwd.hpp"
#include "quarnel_formats/spell_mechanic.hpp"
#include "quarnel_formats/spells/cast_times.hpp"
#include "quarnel_formats/spells/catalog.hpp"
#include "quarnel_formats/spells/duration.hpp"
#include "quarnel_formats/spells/forms.hpp"
#include "quarnel_formats/spells/radius.hpp"
#include "quarnel_formats/spells/ranges.hpp"

namespace quarnel_app::spell::mods {
class SpellModifiers;
}
namespace quarnel_formats::chain {
class Chain;
}
namespace quarnel_assets {
struct WorldAssets;
}

namespace quarnel_app::ui_action {

struct Spells {
    quarnel_formats::spells::SpellCatalog catalog;
    // Empty when SpellShapeshiftForm.dbc could not be read: no form then counts as a stance.
    quarnel_formats::spells::forms::ShapeshiftForms forms{};
    // Empty when SpellRange.dbc could not be read: every spell then has no range limit.
    quarnel_formats::spells::ranges::SpellRangeCatalog ranges{};
    // Empty when SpellCastTimes.dbc could not be read: every cast time is then 0.
    quarnel_formats::spells::cast_times::SpellCastTimeCatalog cast_times{};
    // Empty when SpellDuration.dbc could not be read: durations in texts then read as 0.
    quarnel_formats::spells::duration::SpellDurationCatalog durations{};
    // Empty when SpellRadius.dbc could not be read: every effect then has radius 0.
    quarnel_formats::spells::radius::SpellRadiusCatalog radii{};

    [[nodiscard]] const quarnel_formats::spells::SpellDisplay* get(uint32_t id) const { return catalog.get(id); }
    [[nodiscard]] const quarnel_formats::spells::ranges::SpellRange* range(
        const quarnel_formats::spells::SpellDisplay& spell) const {
        return ranges.get(spell.range_id);
    }

    // The spell's cast time at the caster's level with the player's casting-time modifiers, never
    // below 0; 0 when its cast-time row is missing. Without modifiers none apply.
    [[nodiscard]] int32_t cast_time_ms(const quarnel_formats::spells::SpellDisplay& spell, uint32_t level,
                                       const quarnel_app::spell::mods::SpellModifiers* modifiers) const;
    // The same before the floor at 0: modifiers can take it below.
    [[nodiscard]] int32_t cast_time_unclamped_ms(const quarnel_formats::spells::SpellDisplay& spell, uint32_t level,
                                                 const quarnel_app::spell::mods::SpellModifiers* modifiers) const;

    // The form's flags have 0x1: for casting it counts as a stance; false for a form the table lacks.
    [[nodiscard]] bool form_is_stance(uint8_t form) const {
        const auto* row = form != 0 ? forms.get(form) : nullptr;
        return row && (row->flags & 0x1) != 0;
    }
};

// The mechanic names of SpellMechanic.dbc, which a crowd-control refusal names.
struct SpellMechanics {
    quarnel_formats::spell_mechanic::SpellMechanicCatalog catalog;
};

// Spell.dbc (with its side tables), SpellShapeshiftForm.dbc, SpellRange.dbc, SpellCastTimes.dbc,
// SpellDuration.dbc and SpellRadius.dbc from the chain; a side table that cannot be read is warned
// about once and left empty. Fails only when Spell.dbc itself cannot be read.
engine::Result<Spells> read_spells(const quarnel_formats::chain::Chain& chain);
// Start-up: inserts `Spells` from the world assets' chain, with a line of the table sizes; without the
// assets nothing happens, and without Spell.dbc it warns and inserts nothing.
void load_spells(engine::Commands commands, engine::Option<engine::Res<quarnel_assets::WorldAssets>> assets);
// Start-up: inserts `SpellMechanics`; without the assets nothing happens, and a table that cannot be
// read is warned about and nothing is inserted.
void load_spell_mechanics(engine::Commands commands, engine::Option<engine::Res<quarnel_assets::WorldAssets>> assets);

}  // namespace quarnel_app::ui_action
