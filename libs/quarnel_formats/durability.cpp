/*
 * Prices item repairs from two client tables. The loader reads both through the chain, stopping at
 * the first error, and from_tables turns their rows into two maps keyed by id. repair_cost works
 * on those maps alone: it picks a multiplier by item level and kind, scales it by a quality factor
 * and the points lost, and applies the discount last.
 */
#include "quarnel_formats/durability.hpp"

#include <cmath>

namespace quarnel_formats::durability {

table::Schema durability_costs_schema() {
    table::Schema s("DurabilityCosts");
    s.add_field("id", table::FieldType::U32)
        .add_field("weapon", table::FieldType::U32, 21)
        .add_field("armor", table::FieldType::U32, 8);
    s.set_key_field("id");
    return s;
}

table::Schema durability_quality_schema() {
    table::Schema s("DurabilityQuality");
    s.add_field("id", table::FieldType::U32).add_field("mult", table::FieldType::F32);
    s.set_key_field("id");
    return s;
}

std::vector<uint32_t> column_range(const table::Record& r, size_t first, size_t last) {
    std::vector<uint32_t> out;
    out.reserve(last - first + 1);
    for (size_t c = first; c <= last; ++c) out.push_back(table::u32(r, c));
    return out;
}

// A row whose id or quality factor cannot be read is left out; repair_cost answers 0 where it
// finds no row.
DurabilityTables DurabilityTables::from_tables(const table::RecordSet& costs, const table::RecordSet& qualities) {
    DurabilityTables t;
    for (const auto r : costs.records()) {
        if (auto id = table::id_of(r)) t.costs_.insert(*id, column_range(r, 1, 29));
    }
    for (const auto r : qualities.records()) {
        if (r.size() < 2) continue;
        auto id = table::integer(r, 0);
        auto mult = table::floating(r, 1);
        if (id && mult) t.qualities_.insert(*id, *mult);
    }
    return t;
}

// With a multiplier of 10, a quality factor of 1.0 and 5 points lost the base is 50; a discount of
// 0.1 makes it 45.
uint32_t DurabilityTables::repair_cost(uint32_t lost, uint32_t item_level, uint32_t quality, uint32_t item_class,
                                       uint32_t subclass, double discount) const {
    if (lost == 0) return 0;
    const auto* row = costs_.get(item_level);
    if (row == nullptr) return 0;
    size_t index;
    if (item_class == 4) {
        if (subclass >= 8) return 0;
        // Armour follows the 21 weapon entries: subclass 4 reads index 25, which is table column
        // 26 because the id column is not stored.
        index = 21 + subclass;
    } else if (item_class == 2) {
        if (subclass >= 21) return 0;
        index = subclass;
    } else {
        return 0;
    }
    if (index >= row->size()) return 0;
    const double m = (*row)[index];
    // 2 × quality + 1 in 64 bits: a hostile quality cannot wrap onto a real row.
    const uint64_t quality_row = uint64_t{quality} * 2 + 1;
    // Quality 3 reads row 7. Quality 0x80000000 gives 0x100000001, which the cast below would cut
    // down to row 1.
    if (quality_row > 0xFFFFFFFFu) return 0;
    const float* q = qualities_.get(static_cast<uint32_t>(quality_row));
    if (q == nullptr) return 0;
    double b = std::floor(m * (static_cast<double>(*q) * lost) + 0.5);
    if (std::isnan(b)) b = 0;
    // The base price is at least 1, even for a zero multiplier or a NaN product. The discount
    // comes afterwards and can still round it to 0.
    if (b < 2) b = 1;
    const float scale = static_cast<float>(1.0 - discount);
    const float s = std::nearbyintf(static_cast<float>(static_cast<double>(scale) * b));
    if (!(s > 0.0f)) return 0;  // negative, zero or not a number
    // As a float this literal is 2^32. Converting a value that large to uint32_t is undefined, so
    // the price saturates instead.
    if (s >= 4294967295.0f) return 0xFFFFFFFFu;
    return static_cast<uint32_t>(s);
}

engine::Result<DurabilityTables> load_durability_tables(const chain::Chain& chain) {
    constexpr std::string_view costs_path = "DBFilesClient\\DurabilityCosts.dbc";
    auto costs = table::load(chain, costs_path, "reading " + std::string(costs_path), durability_costs_schema(),
                             "DurabilityCosts");
    if (!costs) return std::unexpected(std::move(costs.error()));
    constexpr std::string_view quality_path = "DBFilesClient\\DurabilityQuality.dbc";
    auto qualities = table::load(chain, quality_path, "reading " + std::string(quality_path),
                                 durability_quality_schema(), "DurabilityQuality");
    if (!qualities) return std::unexpected(std::move(qualities.error()));
    return DurabilityTables::from_tables(*costs, *qualities);
}

}  // namespace quarnel_formats::durability
