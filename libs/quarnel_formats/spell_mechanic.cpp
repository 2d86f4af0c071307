/*
 * Builds a lookup from id to name out of one table. load_spell_mechanic_catalog loads the file
 * with the schema below, returns a load error unchanged, and otherwise lets from_records collect
 * the names.
 */
#include "quarnel_formats/spell_mechanic.hpp"

namespace quarnel_formats::spell_mechanic {

table::Schema spell_mechanic_schema() {
    table::Schema s("SpellMechanic");
    s.add_field("F0", table::FieldType::U32).add_field("F1", table::FieldType::String);
    table::add_placeholders(s, 2, 10);
    return s;
}

SpellMechanicCatalog SpellMechanicCatalog::from_records(const table::RecordSet& set) {
    SpellMechanicCatalog c;
    for (const auto r : set.records()) {
        auto id = table::id_of(r);
        if (!id) continue;
        // Column 1 is F1 of the schema, the only text column read. Rows that give no text are
        // dropped rather than stored with an empty name.
        if (auto name = dbc::str_at(set, r, 1)) c.names_.insert(*id, std::move(*name));
    }
    return c;
}

engine::Result<SpellMechanicCatalog> load_spell_mechanic_catalog(const chain::Chain& chain) {
    constexpr std::string_view path = "DBFilesClient\\SpellMechanic.dbc";
    auto set = table::load(chain, path, "reading " + std::string(path), spell_mechanic_schema(), "SpellMechanic.dbc");
    if (!set) return std::unexpected(std::move(set.error()));
    return SpellMechanicCatalog::from_records(*set);
}

}  // namespace quarnel_formats::spell_mechanic
