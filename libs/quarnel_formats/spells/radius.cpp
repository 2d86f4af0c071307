/*
 * Turns the SpellRadius table into a catalog keyed by row id: the loader reads it under the
 * schema, hands a failed read's error back unchanged, and copies cells by position, so field order
 * and cell indexes must change together.
 */
#include "quarnel_formats/spells/radius.hpp"

namespace quarnel_formats::spells::radius {

table::Schema spell_radius_schema() {
    table::Schema s("SpellRadius");
    s.add_field("ID", table::FieldType::U32)
        .add_field("Radius", table::FieldType::F32)
        .add_field("RadiusPerLevel", table::FieldType::F32)
        .add_field("RadiusMax", table::FieldType::F32);
    return s;
}

SpellRadiusCatalog SpellRadiusCatalog::from_records(const table::RecordSet& set) {
    SpellRadiusCatalog c;
    c.rows_.reserve(set.size());
    for (const auto r : set.records()) {
        auto id = table::id_of(r);
        // A record without an id is skipped, so the catalog can hold fewer rows than the table.
        if (!id) continue;
        c.rows_.insert(*id, {table::f32(r, 1), table::f32(r, 2), table::f32(r, 3)});
    }
    return c;
}

engine::Result<SpellRadiusCatalog> load_spell_radii(const chain::Chain& chain) {
    auto set = table::load(chain, "DBFilesClient\\SpellRadius.dbc", "reading SpellRadius.dbc", spell_radius_schema(),
                           "SpellRadius.dbc");
    if (!set) return std::unexpected(std::move(set.error()));
    return SpellRadiusCatalog::from_records(*set);
}

}  // namespace quarnel_formats::spells::radius
