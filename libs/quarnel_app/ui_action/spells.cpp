/*
 * Builds the `Spells` resource from the client's data tables and works out cast times from it.
 * `load_spells` takes the chain from the world and `read_spells` reads it. Only a failure of the
 * spell catalogue aborts the load; each side table that fails is logged and left empty, so its
 * lookups find no row.
 */
#include "quarnel_app/ui_action/spells.hpp"

#include "engine/core/log.hpp"
#include "engine/ecs/world.hpp"
#include "quarnel_app/spell/mods.hpp"
#include "quarnel_assets/world_assets.hpp"

namespace quarnel_app::ui_action {

engine::Result<Spells> read_spells(const quarnel_formats::chain::Chain& chain) {
    auto catalog = quarnel_formats::spells::load_spell_catalog(chain);
    if (!catalog) return std::unexpected(std::move(catalog.error()));
    // The empty braces are `ranges`; the members not listed take their own empty defaults, which
    // is what a failed load below leaves in place.
    Spells spells{std::move(*catalog), {}};
    if (auto ranges = quarnel_formats::spells::ranges::load_spell_ranges(chain))
        spells.ranges = std::move(*ranges);
    else
        engine::log::warn("ui_action: SpellRange.dbc failed to load — no spell has a range limit: {}",
                          ranges.error().to_string());
    if (auto times = quarnel_formats::spells::cast_times::load_spell_cast_times(chain))
        spells.cast_times = std::move(*times);
    else
        engine::log::warn("ui_action: SpellCastTimes.dbc failed to load — every cast reads as instant: {}",
                          times.error().to_string());
    // Casting reads only the forms' flags: without the icon table the forms load without icons.
    namespace forms = quarnel_formats::spells::forms;
    // Two attempts: the full loader, then the bare form table alone. A warning comes only when
    // both fail, and it carries the second error; a failure of the first alone is not logged.
    if (auto full = forms::load_shapeshift_forms(chain)) {
        spells.forms = std::move(*full);
    } else if (auto bare = quarnel_formats::table::load(chain, "DBFilesClient\\SpellShapeshiftForm.dbc",
                                                        "reading SpellShapeshiftForm.dbc",
                                                        forms::spell_shapeshift_form_schema(), "SpellShapeshiftForm.dbc")) {
        spells.forms = forms::forms_from(*bare, {});
    } else {
        engine::log::warn("ui_action: SpellShapeshiftForm.dbc failed to load — no form counts as a stance: {}",
                          bare.error().to_string());
    }
    if (auto radii = quarnel_formats::spells::radius::load_spell_radii(chain))
        spells.radii = std::move(*radii);
    else
        engine::log::warn("ui_action: SpellRadius.dbc failed to load — every ground spell shows the smallest reticle: {}",
                          radii.error().to_string());
    return spells;
}

uint32_t Spells::cast_time_ms(const quarnel_formats::spells::SpellDisplay& spell, uint32_t level,
                              const quarnel_app::spell::mods::SpellModifiers* modifiers) const {
    const auto* row = cast_times.get(spell.cast_time_id);
    // Returns before the modifiers are applied, so they cannot give a cast time to a spell without
    // a row.
    if (!row) return 0;
    int32_t ms = row->resolved_ms(static_cast<int32_t>(level), static_cast<int32_t>(spell.spell_level));
    // Spell modifier operation 10: casting time.
    if (modifiers) ms = modifiers->apply(spell, 10, ms);
    // The sum stays signed until this check. If modifiers bring a time down to -200, the result is
    // 0, where a bare conversion would give 4294967096 ms.
    return ms < 1 ? 0 : static_cast<uint32_t>(ms);
}

void load_spells(engine::World& world) {
    const auto* assets = world.res<quarnel_assets::WorldAssets>();
    // Ends without a log line; the warning below is only for a chain whose catalogue fails to
    // load.
    if (!assets || !assets->chain) return;
    auto spells = read_spells(*assets->chain);
    if (!spells) {
        engine::log::warn("ui_action: Spell.dbc failed to load — no spell can be cast or targeted: {}",
                          spells.error().to_string());
        return;
    }
    world.insert_resource(std::move(*spells));
}

}  // namespace quarnel_app::ui_action
