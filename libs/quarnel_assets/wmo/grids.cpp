/*
 * Turns the triangle sets of each group into column grids and axis-aligned boxes. Every result has
 * one slot per group in input order, so a group's index works for all of them. Collision triangles
 * carry their corners directly, while footprints are index lists into vertices and may be absent.
 */
#include "quarnel_assets/wmo/grids.hpp"

#include <cmath>

namespace quarnel_assets::wmo {

namespace {

void grow(std::optional<Box>& box, const std::array<float, 3>& p) {
    if (!box) {
        box = Box{p, p};
        return;
    }
    for (int k = 0; k < 3; ++k) {
        // fmin and fmax pass over a NaN when the other value is a number, so one bad coordinate
        // does not spoil the box.
        box->min[k] = std::fmin(box->min[k], p[k]);
        box->max[k] = std::fmax(box->max[k], p[k]);
    }
}

}  // namespace

std::vector<std::optional<ColumnGrid>> collision_tri_grids(const std::vector<std::vector<Triangle>>& groups) {
    std::vector<std::optional<ColumnGrid>> out;
    out.reserve(groups.size());
    for (const auto& tris : groups) {
        const column_grid::TriangleSource src{tris, nullptr};
        out.push_back(ColumnGrid::build(src.count(), src));
    }
    return out;
}

std::vector<std::optional<ColumnGrid>> footprint_tri_grids(const std::vector<std::optional<FootprintTris>>& groups) {
    std::vector<std::optional<ColumnGrid>> out;
    out.reserve(groups.size());
    for (const auto& f : groups) {
        if (!f) {
            // An empty slot keeps the later groups at their own index.
            out.emplace_back();
            continue;
        }
        const column_grid::TriangleSource src{{}, &*f};
        out.push_back(ColumnGrid::build(src.count(), src));
    }
    return out;
}

std::pair<std::vector<std::optional<Box>>, std::optional<Box>> collision_tri_bounds(
    const std::vector<std::vector<Triangle>>& groups) {
    std::vector<std::optional<Box>> boxes;
    boxes.reserve(groups.size());
    std::optional<Box> all;
    for (const auto& tris : groups) {
        std::optional<Box> b;
        for (const auto& t : tris)
            for (const auto& p : t) grow(b, p);
        if (b) {
            // The two corners of a group's box are enough to widen the union; groups without
            // triangles add nothing.
            grow(all, b->min);
            grow(all, b->max);
        }
        boxes.push_back(b);
    }
    return {std::move(boxes), all};
}

std::vector<std::optional<Box>> footprint_tri_bounds(const std::vector<std::optional<FootprintTris>>& groups) {
    std::vector<std::optional<Box>> out;
    out.reserve(groups.size());
    for (const auto& f : groups) {
        std::optional<Box> b;
        // Indices past the vertex list are skipped; a group with no usable index still gets its
        // empty slot.
        if (f)
            for (uint16_t i : f->indices)
                if (i < f->vertices.size()) grow(b, f->vertices[i]);
        out.push_back(b);
    }
    return out;
}

}  // namespace quarnel_assets::wmo
