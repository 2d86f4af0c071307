/*
 * Turns Stationery.dbc into a catalog with the accepted rows in file order and an id-to-texture
 * map beside them. Loading parses the file against the four-column schema and from_records
 * converts the result; a read or parse error goes back to the caller.
 */
#include "quarnel_formats/stationery.hpp"

namespace quarnel_formats::stationery {

table::Schema stationery_schema() {
    table::Schema s("Stationery");
    s.add_field("ID", table::FieldType::U32)
        .add_field("Item", table::FieldType::U32)
        .add_field("Texture", table::FieldType::String)
        .add_field("Flags", table::FieldType::U32);
    return s;
}

StationeryCatalog StationeryCatalog::from_records(const table::RecordSet& set) {
    StationeryCatalog c;
    for (const auto r : set.records()) {
        if (r.size() < 4) continue;
        auto id = table::integer(r, 0);
        auto item = table::integer(r, 1);
        auto flags = table::integer(r, 3);
        auto texture = dbc::str_at(set, r, 2);
        // A row missing one of its four cells is dropped whole.
        if (!id || !item || !flags || !texture) continue;
        // The map takes its copy before the next line moves the string away. For a repeated id the
        // map holds the last texture, while rows_ holds both rows.
        c.textures_.insert(*id, *texture);
        c.rows_.push_back({std::move(*texture), *id, *item, *flags});
    }
    return c;
}

std::string StationeryCatalog::texture(uint32_t id) const {
    const std::string* t = textures_.get(id);
    return t ? *t : std::string("STATIONERYTEST");
}

engine::Result<StationeryCatalog> load_stationery_catalog(const chain::Chain& chain) {
    auto set = table::load(chain, "DBFilesClient\\Stationery.dbc", "reading Stationery.dbc", stationery_schema(),
                           "Stationery.dbc");
    if (!set) return std::unexpected(std::move(set.error()));
    return StationeryCatalog::from_records(*set);
}

}  // namespace quarnel_formats::stationery
