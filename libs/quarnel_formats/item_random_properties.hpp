// ItemRandomProperties.dbc: the name suffix ("of the Bear") and the five enchantments of each
// random-property id an item may roll.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "quarnel_formats/table.hpp"

namespace quarnel_formats::item_random_properties {

struct RandomProperty {
    std::string suffix;
    std::array<uint32_t, 5> enchantments{};  // 0 for an empty slot, kept in place
    bool operator==(const RandomProperty&) const = default;
};

class RandomPropertyCatalog {
public:
    static RandomPropertyCatalog from_records(const table::RecordSet& set);
    // Ids of 0 and below never have a row.
    [[nodiscard]] const RandomProperty* get(int32_t id) const;
    // Every (id, row) in file order.
    [[nodiscard]] const table::IdMap<RandomProperty>& iter() const { return rows_; }
    // "Base Suffix", or the base name alone when the id has no row.
    [[nodiscard]] std::string suffixed_name(std::string_view base, int32_t id) const;
    [[nodiscard]] size_t size() const { return rows_.size(); }

private:
    table::IdMap<RandomProperty> rows_;
};

table::Schema item_random_properties_schema();
engine::Result<RandomPropertyCatalog> load_random_property_catalog(const chain::Chain& chain);

}  // namespace quarnel_formats::item_random_properties
