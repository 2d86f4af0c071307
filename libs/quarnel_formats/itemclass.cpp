/*
 * Reads ItemClass.dbc and keeps names by class id; the schema fixes the column positions that
 * from_records relies on, and a failed load returns the error instead of a catalog.
 */
#include "quarnel_formats/itemclass.hpp"

namespace quarnel_formats::itemclass {

table::Schema item_class_schema() {
    table::Schema s("ItemClass");
    s.add_field("ClassID", table::FieldType::U32)
        .add_field("SubClassMapID", table::FieldType::U32)
        .add_field("Flags", table::FieldType::U32);
    table::add_run(s, "Name", 8, table::FieldType::String);
    s.add_field("NameFlags", table::FieldType::U32);
    return s;
}

ItemClassCatalog ItemClassCatalog::from_records(const table::RecordSet& set) {
    ItemClassCatalog c;
    c.names_.reserve(set.size());
    for (const auto r : set.records()) {
        auto id = table::id_of(r);
        // ClassID, SubClassMapID and Flags fill columns 0 to 2, so the eight Name columns begin at
        // 3; a field added before them would shift this index.
        auto name = dbc::str_at(set, r, 3);
        if (id && name) c.names_.insert(*id, std::move(*name));
    }
    return c;
}

engine::Result<ItemClassCatalog> load_item_classes(const chain::Chain& chain) {
    constexpr std::string_view path = "DBFilesClient\\ItemClass.dbc";
    auto set = table::load(chain, path, "reading " + std::string(path), item_class_schema(), "ItemClass");
    if (!set) return std::unexpected(std::move(set.error()));
    return ItemClassCatalog::from_records(*set);
}

}  // namespace quarnel_formats::itemclass
