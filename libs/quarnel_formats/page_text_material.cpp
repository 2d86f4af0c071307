/*
 * Builds a map from id to name, either from ready pairs or from the records of the loaded table,
 * and passes a load error on to the caller.
 */
#include "quarnel_formats/page_text_material.hpp"

namespace quarnel_formats::page_text_material {

PageTextMaterialCatalog PageTextMaterialCatalog::from_rows(std::span<const Pair> rows) {
    PageTextMaterialCatalog c;
    c.add(rows);
    return c;
}

void PageTextMaterialCatalog::add(std::span<const Pair> rows) {
    // The pairs are only viewed, so each name is copied into the map and the caller's rows stay as
    // they were.
    for (const auto& [id, name] : rows) names_.insert(id, name);
}

table::Schema page_text_material_schema() {
    table::Schema s("PageTextMaterial");
    s.add_field("ID", table::FieldType::U32).add_field("Name", table::FieldType::String);
    return s;
}

PageTextMaterialCatalog PageTextMaterialCatalog::from_records(const table::RecordSet& set) {
    PageTextMaterialCatalog c;
    for (const auto r : set.records()) {
        auto id = table::id_of(r);
        auto name = dbc::str_at(set, r, 1);
        // A record without a readable id or name is skipped, so a lookup of its id finds nothing
        // rather than an empty name.
        if (id && name) c.names_.insert(*id, std::move(*name));
    }
    return c;
}

engine::Result<PageTextMaterialCatalog> load_page_text_material_catalog(const chain::Chain& chain) {
    auto set = table::load(chain, "DBFilesClient\\PageTextMaterial.dbc", "reading PageTextMaterial.dbc",
                           page_text_material_schema(), "PageTextMaterial.dbc");
    if (!set) return std::unexpected(std::move(set.error()));
    return PageTextMaterialCatalog::from_records(*set);
}

}  // namespace quarnel_formats::page_text_material
