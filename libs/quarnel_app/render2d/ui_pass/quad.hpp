// The interface quad list: every quad the player interface draws through the program's own quad
// pass, in two lanes. The base lane is the script-driven interface and persists across frames (its
// one writer says when it changed); the overlay lane is emptied and refilled every frame by the
// features that draw on top of or beneath it. The mesh builder turns both into batches.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include "engine/assets/handle.hpp"
#include "engine/ecs/fwd.hpp"
#include "engine/ecs/label.hpp"
#include "engine/render/image.hpp"


namespace quarnel_app::ui_pass {

// A rectangle in logical window pixels (origin top-left, y down).
struct UiRect {
    float min_x = 0, min_y = 0, max_x = 0, max_y = 0;
    float width() const { return max_x - min_x; }
    float height() const { return max_y - min_y; }
    bool operator==(const UiRect&) const = default;
};

// A screen-anchored alpha mask: the image's alpha stretched over `rect`; nothing is drawn outside it.
struct UiQuadMask {
    engine::Handle<engine::Image> texture;
    UiRect rect;
    bool operator==(const UiQuadMask&) const = default;  // the handle by asset identity
};

// Corners in the order top-left, top-right, bottom-right, bottom-left.
using UiCorners = std::array<glm::vec2, 4>;

inline constexpr UiCorners kUnitUvs{glm::vec2{0, 0}, glm::vec2{1, 0}, glm::vec2{1, 1}, glm::vec2{0, 1}};

// One textured, tinted rectangle (or free quadrilateral) of the interface.
struct UiQuad {
    std::optional<float> alpha_ref;                     // absent: no alpha test
    std::optional<engine::Handle<engine::Image>> texture;  // absent: the white image
    std::optional<UiQuadMask> mask;
    UiRect rect;
    uint64_t z = 0;  // draw order, ascending; equal keys keep list order
    UiCorners uvs = kUnitUvs;
    glm::vec4 color{1, 1, 1, 1};  // display-referred tint and opacity
    std::optional<glm::vec4> uv_clamp;  // (u min, v min, u max, v max); absent clamps neither axis
    std::optional<UiRect> clip;         // crops the quad and its texture coordinates
    std::optional<UiCorners> corners;   // explicit geometry; rect, clip and rotation then take no part
    float rotation = 0;                 // radians about the cropped rectangle's centre
    bool additive = false;
    bool circular = false;
    bool desaturate = false;
    bool premultiplied = false;
    bool gamma_texel = false;

    // Every field by value, so a NaN anywhere makes a quad differ from everything, itself included;
    // textures and masks compare by asset identity.
    bool operator==(const UiQuad&) const = default;
};

// The two lanes (a resource of the main world).
struct UiQuads {
    std::vector<UiQuad> base;          // the script interface; never cleared here
    std::vector<UiQuad> overlay;       // emptied at the start of every frame's quad writing
    std::vector<UiQuad> prev_overlay;  // the overlay as the mesh builder last consumed it
    bool base_dirty = false;           // set by the base lane's writer, cleared by the mesh builder
};

// The set of the per-frame update stage in which overlay writers push their quads.
inline const engine::SetLabel UiQuadAppend = engine::declare_set("UiQuadAppend");

// Before UiQuadAppend: empties the overlay lane and touches nothing else.
void clear_ui_overlays(engine::ResMut<UiQuads> quads);

}  // namespace quarnel_app::ui_pass
