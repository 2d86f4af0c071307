// PageTextMaterial.dbc: the background names of readable pages.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <utility>

#include "quarnel_formats/table.hpp"

namespace quarnel_formats::page_text_material {

class PageTextMaterialCatalog {
public:
    using Pair = std::pair<uint32_t, std::string>;
    static PageTextMaterialCatalog from_rows(std::span<const Pair> rows);
    static PageTextMaterialCatalog from_records(const table::RecordSet& set);
    // Adds pairs; a later pair with the same id replaces the earlier.
    void add(std::span<const Pair> rows);
    [[nodiscard]] const std::string* name(uint32_t id) const { return names_.get(id); }
    [[nodiscard]] size_t size() const { return names_.size(); }

private:
    table::IdMap<std::string> names_;
};

table::Schema page_text_material_schema();
engine::Result<PageTextMaterialCatalog> load_page_text_material_catalog(const chain::Chain& chain);

}  // namespace quarnel_formats::page_text_material
