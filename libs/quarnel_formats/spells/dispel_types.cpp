/*
 * Reads the dispel-type table into a map from id to name, keeping only the rows marked as having a
 * name. The loader passes a load error on unchanged and otherwise hands the parsed table to
 * dispel_types_from.
 */
#include "quarnel_formats/spells/dispel_types.hpp"

namespace quarnel_formats::spells::dispel_types {

table::Schema spell_dispel_type_schema() {
    table::Schema s("SpellDispelType");
    s.add_field("ID", table::FieldType::U32);
    // The eight name columns take positions 1 to 8, which puts Named at column 10, where
    // dispel_types_from reads it.
    table::add_run(s, "Name", 8, table::FieldType::String);
    s.add_field("NameFlags", table::FieldType::U32);
    s.add_field("Named", table::FieldType::U32);
    s.add_field("Unknown11", table::FieldType::String);
    return s;
}

SpellDispelTypes dispel_types_from(const table::RecordSet& set) {
    SpellDispelTypes out;
    for (const auto r : set.records()) {
        auto id = table::id_of(r);
        // Eleven columns are needed because the marker sits at index 10.
        if (!id || r.size() < 11) continue;
        auto named = table::integer(r, 10);
        if (!named || *named == 0) continue;
        auto name = dbc::str_at(set, r, 1);
        if (!name) continue;
        out.insert(*id, std::move(*name));
    }
    return out;
}

engine::Result<SpellDispelTypes> load_spell_dispel_types(const chain::Chain& chain) {
    auto set = table::load(chain, "DBFilesClient\\SpellDispelType.dbc", "reading SpellDispelType.dbc",
                           spell_dispel_type_schema(), "SpellDispelType.dbc");
    if (!set) return std::unexpected(std::move(set.error()));
    return dispel_types_from(*set);
}

}  // namespace quarnel_formats::spells::dispel_types
