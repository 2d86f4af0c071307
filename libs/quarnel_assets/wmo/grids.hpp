// Boxes and column grids over the per-group triangle sets of a WMO building.
#pragma once

#include <optional>
#include <utility>
#include <vector>

#include "quarnel_assets/column_grid.hpp"

namespace quarnel_assets::wmo {

using column_grid::ColumnGrid;
using column_grid::Triangle;
using FootprintTris = quarnel_formats::models::wmo::group::FootprintTris;

struct Box {
    std::array<float, 3> min{}, max{};
    bool operator==(const Box&) const = default;
};

std::vector<std::optional<ColumnGrid>> collision_tri_grids(const std::vector<std::vector<Triangle>>& groups);
std::vector<std::optional<ColumnGrid>> footprint_tri_grids(const std::vector<std::optional<FootprintTris>>& groups);
// Per group the box of its triangles (none for an empty list), and the union of the present ones.
std::pair<std::vector<std::optional<Box>>, std::optional<Box>> collision_tri_bounds(
    const std::vector<std::vector<Triangle>>& groups);
// Per group the box of every vertex its index list names (trailing partial triple included).
std::vector<std::optional<Box>> footprint_tri_bounds(const std::vector<std::optional<FootprintTris>>& groups);

}  // namespace quarnel_assets::wmo
