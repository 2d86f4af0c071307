/*
 * Reads LockType.dbc into separate name and cursor maps, both keyed by lock type id.
 */
#include "quarnel_formats/lock_type.hpp"

namespace quarnel_formats::lock_type {

table::Schema lock_type_schema() {
    table::Schema s("LockType");
    s.add_field("F0", table::FieldType::U32).add_field("F1", table::FieldType::String);
    // The placeholders fill columns 2 to 27, which puts F28 at index 28, where from_records reads
    // the cursor.
    table::add_placeholders(s, 2, 28);
    s.add_field("F28", table::FieldType::String);
    return s;
}

LockTypeCatalog LockTypeCatalog::from_records(const table::RecordSet& set) {
    LockTypeCatalog c;
    for (const auto r : set.records()) {
        auto id = table::id_of(r);
        if (!id) continue;
        // Each string is stored on its own, so a type may have a name but no cursor, and
        // cursor_count can be lower than the number of rows.
        if (auto cursor = dbc::str_at(set, r, 28)) c.cursors_.insert(*id, std::move(*cursor));
        if (auto name = dbc::str_at(set, r, 1)) c.names_.insert(*id, std::move(*name));
    }
    return c;
}

engine::Result<LockTypeCatalog> load_lock_type_catalog(const chain::Chain& chain) {
    constexpr std::string_view path = "DBFilesClient\\LockType.dbc";
    auto set = table::load(chain, path, "reading " + std::string(path), lock_type_schema(), "LockType.dbc");
    if (!set) return std::unexpected(std::move(set.error()));
    return LockTypeCatalog::from_records(*set);
}

}  // namespace quarnel_formats::lock_type
