// The tile atlas layout: the ready tiles' sizes packed on shelves into the smallest square side
// (512 up to 4096) that holds them, and the placements that make the tile cameras draw each scene
// into its cell: the orthographic camera covers the whole atlas at one world unit per pixel, a
// pane camera draws one cell through a viewport.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/assets/assets.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/image.hpp"
#include "engine/scene/transform.hpp"
#include "quarnel_app/game/portrait/framing.hpp"
#include "quarnel_app/game/ui_models/tiles.hpp"
#include "quarnel_assets/m2/effects.hpp"

namespace quarnel_app::ui_models {

inline constexpr uint32_t kAtlasMinSide = 512;
inline constexpr uint32_t kAtlasMaxSide = 4096;
// The gap kept around every cell, in pixels.
inline constexpr uint32_t kCellGap = 2;
// The orthographic tile camera's depth range and height above the scenes.
inline constexpr float kTileNear = 0.1f, kTileFar = 2000.0f, kTileCameraZ = 1000.0f;

// The cells of the first sizes that fit a square of `side`, in order; stops at the first that does
// not fit.
std::vector<Cell> shelf_pack(std::span<const std::array<uint32_t, 2>> sizes, uint32_t side);

struct AtlasPacking {
    uint32_t side = 0;        // 0 when there is nothing to pack
    std::vector<Cell> cells;  // one per size, in order, for the first sizes that fit
};
// The smallest power-of-two side from 512 to 4096 that holds every size; at 4096 the sizes that do
// not fit get no cell.
AtlasPacking pack_atlas(std::span<const std::array<uint32_t, 2>> sizes);

// A fresh atlas image: side × side, RGBA 16-bit float, zero-filled, a texture, copy target and
// render attachment kept in both worlds.
engine::Image atlas_image(uint32_t side);

// The orthographic tile camera over an atlas of `side`.
engine::Ortho atlas_projection(uint32_t side);
engine::Transform atlas_camera_transform(uint32_t side);

// The root rotation of an orthographic tile: the fixed turn that stands a model in the atlas plane
// after a turn by `facing` about the model's own vertical axis.
glm::quat ortho_rotation(float facing);
// The root of an orthographic tile in cell `cell` of an atlas of `side`.
engine::Transform ortho_root(const Cell& cell, uint32_t side, const TileRequest& request);

// The root of a perspective tile: turned by `facing` about the up axis, at `cam_position` (served
// game axes), scaled by `cam_scale`.
engine::Transform perspective_root(const TileRequest& request);

// The time on the model's single timeline at which a pane camera is sampled: the start of the
// sequence record the play head's sequence maps to, plus the play head's time.
uint32_t pane_camera_time(const Tile& tile, std::span<const quarnel_assets::m2::M2SequenceInfo> sequences,
                          std::optional<uint16_t> sequence, uint32_t head_ms);

// Where a pane camera stands and how it projects for one perspective tile.
struct PaneFraming {
    engine::Transform root;
    engine::Transform camera;
    portrait::framing::GamePortraitProjection projection{0, 0, 0, 1};
    engine::Viewport viewport;
    glm::vec3 eye{0.0f}, forward{0.0f, 0.0f, -1.0f};
    float aspect = 1;
};
PaneFraming frame_perspective(const quarnel_assets::m2::CameraPose& pose, const TileRequest& request, const Cell& cell);

// The two projection terms the trace reports: m11 = 1 / tan(fov / (2 √(aspect² + 1))), m00 = m11 / aspect.
std::array<float, 2> projection_terms(float fov, float aspect);

// An optional in the trace's debug form: "Some(v)" or "None".
template <class T>
std::string debug_optional(const std::optional<T>& v) {
    return v ? fmt::format("Some({})", *v) : std::string("None");
}

// The trace's leg text of a perspective tile.
std::string perspective_leg(std::optional<uint32_t> camera, uint8_t slot, uint32_t t_ms,
                            const quarnel_assets::m2::CameraPose& pose, const PaneFraming& framing, const TileRequest& request);

}  // namespace quarnel_app::ui_models
