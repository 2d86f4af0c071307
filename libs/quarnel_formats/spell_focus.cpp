/*
 * Maps the ids of one table to the names in its second column. load_spell_focus_catalog reads the
 * archive file against the schema, and from_records fills the map from the rows.
 */
#include "quarnel_formats/spell_focus.hpp"

namespace quarnel_formats::spell_focus {

table::Schema spell_focus_object_schema() {
    table::Schema s("SpellFocusObject");
    s.add_field("F0", table::FieldType::U32).add_field("F1", table::FieldType::String);
    table::add_placeholders(s, 2, 11);
    return s;
}

SpellFocusCatalog SpellFocusCatalog::from_records(const table::RecordSet& set) {
    SpellFocusCatalog c;
    for (const auto r : set.records()) {
        auto id = table::id_of(r);
        if (!id) continue;
        // A row without an id or a readable name adds no entry, so name() treats it like an
        // unknown id.
        if (auto name = dbc::str_at(set, r, 1)) c.names_.insert(*id, std::move(*name));
    }
    return c;
}

engine::Result<SpellFocusCatalog> load_spell_focus_catalog(const chain::Chain& chain) {
    constexpr std::string_view path = "DBFilesClient\\SpellFocusObject.dbc";
    auto set = table::load(chain, path, "reading " + std::string(path), spell_focus_object_schema(),
                           "SpellFocusObject.dbc");
    if (!set) return std::unexpected(std::move(set.error()));
    return SpellFocusCatalog::from_records(*set);
}

}  // namespace quarnel_formats::spell_focus
