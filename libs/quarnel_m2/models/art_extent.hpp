// How far a glue-screen backdrop reaches on screen around the view centre, as half width and half
// height at unit distance: the answers for the shipped backdrops, and the kit that measures it
// from a model (eye frame, near clipping, batch footprints, a coverage grid, the read-out).
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "quarnel_m2/models/records.hpp"
#include "quarnel_m2/models/types.hpp"

namespace quarnel_m2::models::art_extent {

using records::M2CameraPose;
using types::RenderSubmesh;

std::optional<std::pair<float, float>> shipped_glue_art_extent(std::string_view scene);
float authored_half_height(float fov);

struct EyeFrame {
    Vec3 eye{}, right{}, up{}, forward{};
    static std::optional<EyeFrame> of(const M2CameraPose& pose);
    [[nodiscard]] Vec3 to_eye(const Vec3& p) const;
};

// A vertex of a triangle before clipping: x, y, z (eye space), u, v.
using ClipVertex = std::array<float, 5>;
using ClipTriangle = std::array<ClipVertex, 3>;
std::vector<ClipTriangle> clip_near(const ClipTriangle& triangle, float near);

// A clipped vertex after the perspective divide: x/z, y/z, 1/z, u/z, v/z.
struct Vert {
    float x = 0, y = 0, inv_z = 0, u_z = 0, v_z = 0;
};

struct BatchFootprint {
    size_t front_triangles = 0, culled_triangles = 0, behind_triangles = 0;
    std::optional<std::pair<float, float>> x_range, y_range;
};
BatchFootprint batch_footprint(const RenderSubmesh& batch, const M2CameraPose& pose);

// An alpha mask shared between users: one byte per texel, row by row.
struct AlphaMask {
    std::vector<uint8_t> alpha;
    uint32_t width = 0, height = 0;
};

class Grid {
public:
    static constexpr int size = 2048;
    explicit Grid(float scale);

    void paint_batch(const RenderSubmesh& batch, const EyeFrame& frame, float near, const AlphaMask* mask);
    // axis 0 horizontal, 1 vertical; lines whose centre lies within [-band, band].
    [[nodiscard]] float half_extent(int axis, float band) const;

    [[nodiscard]] bool covered(int row, int column) const { return cells_[size_t(row) * size + size_t(column)] != 0; }
    void mark(int row, int column) { cells_[size_t(row) * size + size_t(column)] = 1; }
    float cell_width, cell_height, origin_x, origin_y;

private:
    std::vector<uint8_t> cells_;
};

}  // namespace quarnel_m2::models::art_extent
