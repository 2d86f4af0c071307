/*
 * Turns ItemBagFamily.dbc into a catalog of names keyed by family id: the loader reads the table
 * with the schema built here, passes a read error up, and otherwise hands the rows to
 * from_records.
 */
#include "quarnel_formats/itembagfamily.hpp"

namespace quarnel_formats::itembagfamily {

table::Schema item_bag_family_schema() {
    table::Schema s("ItemBagFamily");
    s.add_field("ID", table::FieldType::U32);
    table::add_run(s, "Name", 8, table::FieldType::String);
    s.add_field("NameFlags", table::FieldType::U32);
    return s;
}

ItemBagFamilyCatalog ItemBagFamilyCatalog::from_records(const table::RecordSet& set) {
    ItemBagFamilyCatalog c;
    c.names_.reserve(set.size());
    for (const auto r : set.records()) {
        auto id = table::id_of(r);
        // Column 1 is the first of the eight Name columns and the only one used; a row lacking its
        // id or this string is left out.
        auto name = dbc::str_at(set, r, 1);
        if (id && name) c.names_.insert(*id, std::move(*name));
    }
    return c;
}

engine::Result<ItemBagFamilyCatalog> load_item_bag_families(const chain::Chain& chain) {
    constexpr std::string_view path = "DBFilesClient\\ItemBagFamily.dbc";
    auto set = table::load(chain, path, "reading " + std::string(path), item_bag_family_schema(), "ItemBagFamily");
    if (!set) return std::unexpected(std::move(set.error()));
    return ItemBagFamilyCatalog::from_records(*set);
}

}  // namespace quarnel_formats::itembagfamily
