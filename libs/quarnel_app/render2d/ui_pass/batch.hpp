// Runs of interface quads: consecutive quads (in draw order) that share a material become one run,
// which becomes one batch with its material key, its depth and its per-instance tint.
#pragma once

#include <array>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "quarnel_app/render2d/ui_pass/geometry.hpp"
#include "quarnel_app/render2d/ui_pass/quad.hpp"

namespace quarnel_app::ui_pass {

// The vertex and index lists of one batch.
struct RunLists {
    std::vector<glm::vec3> positions;  // camera world units: centred, y up
    std::vector<glm::vec2> uvs;
    std::vector<glm::vec4> colors;
    std::vector<uint32_t> indices;
    uint32_t vertex_count() const { return uint32_t(positions.size()); }
    bool operator==(const RunLists&) const = default;
};

// One batch under construction, with the material-selecting state of its first quad.
struct Run {
    RunLists lists;
    engine::Handle<engine::Image> texture;  // the quad's, or the white image
    std::optional<float> alpha_ref;
    std::optional<UiQuadMask> mask;
    std::optional<glm::vec4> uv_clamp;
    bool additive = false;
    bool circular = false;
    bool desaturate = false;
    bool premultiplied = false;
    bool gamma_texel = false;
};

// What selects a material: equal keys share one.
struct BatchKey {
    engine::AssetId<engine::Image> texture;
    bool additive = false;
    bool circular = false;
    bool desaturate = false;
    bool premultiplied = false;
    bool gamma_texel = false;
    uint32_t alpha_ref_bits = 0;                      // of 0.0 without a reference
    std::optional<engine::AssetId<engine::Image>> mask;
    std::array<uint32_t, 4> mask_rect_bits{};         // physical pixels; (0, 0, -1, -1) without a mask
    std::array<uint32_t, 4> uv_clamp_bits{};          // (1, 1, 0, 0) without a window
    auto operator<=>(const BatchKey&) const = default;
};

// Whether `q`, whose texture resolves to `texture`, may join `run`: same texture (not compared
// when `one_texture`), flags, alpha reference, mask and texture-coordinate window.
bool joins_run(const Run& run, const UiQuad& q, const engine::Handle<engine::Image>& texture, bool one_texture);

// Appends one quad: positions from window pixels to the camera's centred, y-up units, the corners'
// texture coordinates, `color` on all four, and two triangles.
void push_corners(RunLists& run, const QuadGeometry& g, glm::vec4 color, float half_w, float half_h);

// The runs of quads already in draw order, over a logical window of w × h; quads that the crop
// leaves empty are skipped. New runs take their lists from `spare` while it has some (their
// capacity saves the allocations of a frame).
std::vector<Run> build_runs(std::span<const UiQuad* const> sorted, float w, float h, const engine::Handle<engine::Image>& white,
                            bool one_texture, std::vector<RunLists>* spare = nullptr);

// Batch r of n in draw order lies at r ÷ n × 900 − 450.
float batch_depth(size_t r, size_t n);

// The mask rectangle in physical pixels, (0, 0, -1, -1) without a mask.
glm::vec4 physical_mask_rect(const Run& run, float scale);

BatchKey batch_key(const Run& run, glm::vec4 mask_rect);

// One tint channel as a byte: 255 above 1, else the rounded max(c, 0) × 255 (NaN counts as 0).
uint8_t tint_byte(float c);
// The per-instance tag of a batch: when every vertex colour is the same, that colour becomes the tint
// and the vertex colours turn opaque white; otherwise the tint is opaque white. The packed bytes
// (r low) are stored complemented, so that an untagged batch reads as opaque white.
uint32_t take_tint(RunLists& run);

}  // namespace quarnel_app::ui_pass
