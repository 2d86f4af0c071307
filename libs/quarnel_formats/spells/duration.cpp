/*
 * Loads the spell duration table into a catalog keyed by id. Rows without a readable id are
 * dropped, and a load error is returned to the caller unchanged.
 */
#include "quarnel_formats/spells/duration.hpp"

namespace quarnel_formats::spells::duration {

table::Schema spell_duration_schema() {
    table::Schema s("SpellDuration");
    s.add_field("ID", table::FieldType::U32)
        .add_field("F1", table::FieldType::I32)
        .add_field("F2", table::FieldType::I32)
        .add_field("F3", table::FieldType::I32);
    return s;
}

SpellDurationCatalog SpellDurationCatalog::from_records(const table::RecordSet& set) {
    SpellDurationCatalog c;
    c.rows_.reserve(set.size());
    for (const auto r : set.records()) {
        auto id = table::id_of(r);
        if (!id) continue;
        // The braces fill base, per_level and max by position, so the order of the struct's fields
        // must follow columns 1 to 3. The values are stored as read, without applying growth or
        // cap.
        c.rows_.insert(*id, {table::i32(r, 1), table::i32(r, 2), table::i32(r, 3)});
    }
    return c;
}

engine::Result<SpellDurationCatalog> load_spell_durations(const chain::Chain& chain) {
    auto set = table::load(chain, "DBFilesClient\\SpellDuration.dbc", "reading SpellDuration.dbc",
                           spell_duration_schema(), "SpellDuration.dbc");
    if (!set) return std::unexpected(std::move(set.error()));
    return SpellDurationCatalog::from_records(*set);
}

}  // namespace quarnel_formats::spells::duration
