/*
 * Reads the cast-time table into rows keyed by id and computes a cast time for a given level.
 * load_spell_cast_times loads the file, from_records takes base, per-level step and minimum from
 * columns 1 to 3, and resolved_ms combines them.
 */
#include "quarnel_formats/spells/cast_times.hpp"

#include "quarnel_formats/spells/wrapping.hpp"

namespace quarnel_formats::spells::cast_times {

int32_t SpellCastTime::resolved_ms(int32_t level, int32_t spell_level) const {
    // Base 1500, step -50 and minimum 500 at spell level 4 give 1200 at level 10; level 40 gives
    // -300, raised to 500. A level below spell_level makes the difference negative.
    const int32_t ms = wrapping::add(wrapping::mul(wrapping::sub(level, spell_level), per_level_ms), base_ms);
    return ms < minimum_ms ? minimum_ms : ms;
}

table::Schema spell_cast_times_schema() {
    table::Schema s("SpellCastTimes");
    s.add_field("F0", table::FieldType::U32)
        .add_field("F1", table::FieldType::U32)
        .add_field("PerLevel", table::FieldType::I32)
        .add_field("F3", table::FieldType::U32);
    return s;
}

SpellCastTimeCatalog SpellCastTimeCatalog::from_records(const table::RecordSet& set) {
    SpellCastTimeCatalog c;
    c.rows_.reserve(set.size());
    for (const auto r : set.records()) {
        auto id = table::id_of(r);
        if (!id) continue;
        c.rows_.insert(*id, {table::i32(r, 1), table::i32(r, 2), table::i32(r, 3)});
    }
    return c;
}

engine::Result<SpellCastTimeCatalog> load_spell_cast_times(const chain::Chain& chain) {
    auto set = table::load(chain, "DBFilesClient\\SpellCastTimes.dbc", "reading SpellCastTimes.dbc",
                           spell_cast_times_schema(), "SpellCastTimes.dbc");
    if (!set) return std::unexpected(std::move(set.error()));
    return SpellCastTimeCatalog::from_records(*set);
}

}  // namespace quarnel_formats::spells::cast_times
