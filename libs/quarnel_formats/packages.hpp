// Package.dbc: the gift wrappings of mailed items, in file order.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "quarnel_formats/table.hpp"

namespace quarnel_formats::packages {

struct PackageRow {
    std::string icon;
    std::string name;
    uint32_t id = 0;
    uint32_t cost = 0;
    bool operator==(const PackageRow&) const = default;
};

table::Schema package_schema();
// None for a record whose id or cost is not an integer.
std::optional<PackageRow> package_row(const table::RecordSet& set, const table::Record& r);
std::vector<PackageRow> packages_from(const table::RecordSet& set);
engine::Result<std::vector<PackageRow>> load_packages(const chain::Chain& chain);

}  // namespace quarnel_formats::packages
