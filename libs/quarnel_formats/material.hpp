// Material.dbc: each item material's foley sound and the flags the combat sounds read (metal, and
// which armour impact kind its hits use).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "quarnel_formats/table.hpp"

namespace quarnel_formats::material {

class MaterialCatalog {
public:
    static MaterialCatalog from_records(const table::RecordSet& set);
    [[nodiscard]] std::optional<uint32_t> foley_kit(uint32_t id) const;
    [[nodiscard]] bool is_metal(uint32_t id) const;
    // 2 with flag 0x2, else 1 with flag 0x4, else 0 (also for an unknown material).
    [[nodiscard]] uint32_t armor_impact_slot(uint32_t id) const;
    [[nodiscard]] size_t row_count() const { return flags_.size(); }

private:
    table::IdMap<uint32_t> foley_;
    table::IdMap<uint32_t> flags_;
};

table::Schema material_schema();
engine::Result<MaterialCatalog> load_material_catalog(const chain::Chain& chain);

}  // namespace quarnel_formats::material
