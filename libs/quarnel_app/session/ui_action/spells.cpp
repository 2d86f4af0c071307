/*
 * Builds the spell tables from the data chain at start-up and works out cast times from them. The
 * two load functions take the chain from the world assets and insert a resource only once its main
 * table has been read, so a failure leaves the resource out rather than empty. Side tables are
 * softer: each failed one keeps its default, and lookups in it find no row. Cast times pass from
 * the table row through level scaling and modifiers to the floor at 0.
 */
#include "quarnel_app/session/ui_action/spells.hpp"

#include "engine/core/log.hpp"
#include "engine/ecs/system_param.hpp"
#include "quarnel_app/session/spell/mods.hpp"
#include "quarnel_assets/world_assets.hpp"

namespace quarnel_app::ui_action {

namespace {

namespace spells_ns = quarnel_formats::spells;

// A side table that cannot be read leaves its slot empty with one warning naming what is lost.
template <class T>
void take_or_warn(engine::Result<T> loaded, T& slot, std::string_view lost) {
    // The slot is written only on success, so after a failure it keeps the empty value the Spells
    // member started with.
    if (loaded) {
        slot = std::move(*loaded);
        return;
    }
    engine::log::warn("ui_action: {}: {}", lost, loaded.error().to_string());
}


}  // namespace

engine::Result<Spells> read_spells(const quarnel_formats::chain::Chain& chain) {
    auto catalog = spells_ns::load_spell_catalog(chain);
    // Without the catalog there is nothing for the side tables to refer to, so its error goes to
    // the caller before they are read.
    if (!catalog) return std::unexpected(std::move(catalog.error()));
    Spells spells{.catalog = std::move(*catalog)};
    take_or_warn(spells_ns::forms::load_shapeshift_forms(chain), spells.forms,
                 "SpellShapeshiftForm.dbc failed — stance paging off");
    take_or_warn(spells_ns::ranges::load_spell_ranges(chain), spells.ranges,
                 "SpellRange.dbc failed — range indicator off");
    take_or_warn(spells_ns::cast_times::load_spell_cast_times(chain), spells.cast_times,
                 "SpellCastTimes.dbc failed — cast-time cell off");
    take_or_warn(spells_ns::duration::load_spell_durations(chain), spells.durations,
                 "SpellDuration.dbc failed — $d/$o tokens off");
    take_or_warn(spells_ns::radius::load_spell_radii(chain), spells.radii, "SpellRadius.dbc failed — $a token off");
    return spells;
}

int32_t Spells::cast_time_unclamped_ms(const spells_ns::SpellDisplay& spell, uint32_t level,
                                       const quarnel_app::spell::mods::SpellModifiers* modifiers) const {
    const auto* row = cast_times.get(spell.cast_time_id);
    // Returns before the modifiers run, so a modifier cannot give a cast time to a spell whose row
    // is missing.
    if (!row) return 0;
    // Cast times scale from the spell's own level (its spell_level column), the rule both the
    // tooltip's cast-time cell and the cast ladder's moving check are written against; durations
    // and power costs scale from the base level instead.
    const int32_t base = row->resolved_ms(static_cast<int32_t>(level), static_cast<int32_t>(spell.spell_level));
    return modifiers ? modifiers->apply(spell, quarnel_app::spell::mods::kOpCastTime, base) : base;
}

int32_t Spells::cast_time_ms(const spells_ns::SpellDisplay& spell, uint32_t level,
                             const quarnel_app::spell::mods::SpellModifiers* modifiers) const {
    // A modified time of -500 becomes 0 here, while 1500 stays 1500.
    return std::max(cast_time_unclamped_ms(spell, level, modifiers), 0);
}

void load_spells(engine::Commands commands, engine::Option<engine::Res<quarnel_assets::WorldAssets>> assets) {
    // The chain is a pointer inside the resource and is tested separately, before the double
    // dereference below.
    if (!assets || !(*assets)->chain) return;
    auto spells = read_spells(*(*assets)->chain);
    if (!spells) {
        engine::log::warn("ui_action: Spell.dbc failed to load — bar icons disabled: {}", spells.error().to_string());
        return;
    }
    engine::log::info(
        "ui_action: {} spells in the display catalog, {} shapeshift forms, {} range rows, {} cast times, {} durations, "
        "{} radii",
        spells->catalog.size(), spells->forms.size(), spells->ranges.size(), spells->cast_times.size(),
        spells->durations.size(), spells->radii.size());
    // Comes after the log line because the move takes the tables whose sizes that line reads.
    commands.insert_resource(std::move(*spells));
}

void load_spell_mechanics(engine::Commands commands, engine::Option<engine::Res<quarnel_assets::WorldAssets>> assets) {
    if (!assets || !(*assets)->chain) return;
    auto mechanics = quarnel_formats::spell_mechanic::load_spell_mechanic_catalog(*(*assets)->chain);
    if (!mechanics) {
        engine::log::warn(
            "ui_action: SpellMechanic.dbc failed to load — the crowd-control refusal drops the mechanic name: {}",
            mechanics.error().to_string());
        // Readers must cope with the resource being absent.
        return;
    }
    engine::log::debug("ui_action: {} spell-mechanic name(s)", mechanics->size());
    commands.insert_resource(SpellMechanics{std::move(*mechanics)});
}

}  // namespace quarnel_app::ui_action
