// DurabilityCosts.dbc and DurabilityQuality.dbc, and the price of repairing an item from them.
#pragma once

#include <cstdint>
#include <vector>

#include "quarnel_formats/table.hpp"

namespace quarnel_formats::durability {

class DurabilityTables {
public:
    static DurabilityTables from_tables(const table::RecordSet& costs, const table::RecordSet& qualities);

    // The price in the smallest money unit of repairing `lost` points of durability.
    [[nodiscard]] uint32_t repair_cost(uint32_t lost, uint32_t item_level, uint32_t quality, uint32_t item_class,
                                       uint32_t subclass, double discount) const;

    // item level -> the 29 multipliers (21 weapon subclasses, then 8 armour subclasses).
    [[nodiscard]] const std::vector<uint32_t>* costs(uint32_t item_level) const { return costs_.get(item_level); }
    [[nodiscard]] const float* quality(uint32_t row) const { return qualities_.get(row); }

private:
    table::IdMap<std::vector<uint32_t>> costs_;
    table::IdMap<float> qualities_;
};

// The column values of [first, last] in column order, 0 for a missing or non-integer column.
std::vector<uint32_t> column_range(const table::Record& r, size_t first, size_t last);

table::Schema durability_costs_schema();
table::Schema durability_quality_schema();
engine::Result<DurabilityTables> load_durability_tables(const chain::Chain& chain);

}  // namespace quarnel_formats::durability
