// The game's frame backdrops for the pre-game screens: a border file holding the four edges and four
// corners of a frame side by side in one strip is cut into eight images, drawn as eight pieces
// around a node that follow its size and the window height, plus tiled background image nodes.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include "engine/assets/assets.hpp"
#include "engine/ecs/entity.hpp"
#include "engine/ecs/query.hpp"
#include "engine/ecs/system_param.hpp"
#include "engine/platform/window.hpp"
#include "engine/platform/window_plugin.hpp"
#include "engine/render/image.hpp"
#include "engine/scene/hierarchy.hpp"
#include "engine/ui/node.hpp"

namespace quarnel_assets {
struct WorldAssets;
}

namespace quarnel_app::glue::backdrop {

using ImageHandle = engine::Handle<engine::Image>;

// The eight border images, in the order of the strip's cells. Each is a square of the strip's cell
// size; the edges repeat (they are tiled along the frame), the corners clamp.
struct BackdropEdges {
    enum Index : uint8_t { Left, Right, Top, Bottom, TopLeft, TopRight, BottomLeft, BottomRight };
    std::array<ImageHandle, 8> images;
    const ImageHandle& operator[](Index i) const { return images[i]; }
};

// On the node that hosts the pieces: the border thickness in logical pixels for a window 768 logical
// pixels high at interface scale 1, and what it was last fitted to (physical node size, scale).
struct BackdropRig {
    float edge = 0;
    glm::vec2 last_size{0.0f};
    float last_scale = 0;
    bool operator==(const BackdropRig&) const = default;
};

// On each piece: 0..3 the top-left, top-right, bottom-left and bottom-right corners, 4..7 the left,
// right, top and bottom edges.
struct BackdropPiece {
    enum Kind : uint8_t { TopLeft, TopRight, BottomLeft, BottomRight, Left, Right, Top, Bottom };
    uint8_t v = 0;
    bool operator==(const BackdropPiece&) const = default;
};

// The eight cells of an RGBA strip 8 × h wide and h high, in BackdropEdges order, four bytes per
// pixel; cells 2 and 3 (the horizontal edges, stored upright) turned a quarter clockwise so they
// run horizontally. None when the shape is not such a strip or the pixels do not fill it.
std::optional<std::array<std::vector<uint8_t>, 8>> cut_edge_strip(uint32_t width, uint32_t height,
                                                                  const std::vector<uint8_t>& rgba);

// Decodes the strip at `path` and adds its eight images to the store. A file that does not decode
// gives none silently; one of the wrong shape gives none with a warning.
std::optional<BackdropEdges> backdrop_edges(std::string_view path, const quarnel_assets::WorldAssets& assets,
                                            engine::Assets<engine::Image>& images);

// Spawns under `parent` a rig node covering it and the eight pieces under the rig, tinted; their
// geometry is set by fit_backdrop_borders. Answers the rig.
engine::Entity backdrop_border(engine::Commands& commands, engine::Entity parent, const BackdropEdges& edges,
                               float edge, glm::vec4 tint);

// An image node tiling the image both ways at (factor_a × factor_b) / 64 of its size.
engine::ImageNode tiled_bg_node(ImageHandle image, float factor_a, float factor_b, glm::vec4 tint);

// The border scale: the logical window height over 768, at most 2.2 (1 without a window), divided
// by the interface scale (at least 0.001). A zero or non-finite window scale factor counts as 1.
float border_scale(const engine::platform::Window* primary, float ui_scale);

// One piece's place in physical pixels for a node W × H with border thickness e, and its image mode.
struct PieceFit {
    float left = 0, top = 0, width = 0, height = 0;
    engine::ImageMode::Kind mode = engine::ImageMode::Auto;
    bool tile_x = false, tile_y = false;
    bool operator==(const PieceFit&) const = default;
};
PieceFit fit_piece(BackdropPiece::Kind piece, float w, float h, float e);

// Every frame in the update stage: refits each laid-out rig whose size or scale changed since its
// last fit. It reads the previous frame's layout; the pieces move at the next layout.
void fit_backdrop_borders(
    engine::Query<const engine::platform::Window&, engine::With<engine::platform::PrimaryWindow>> windows,
    engine::Option<engine::Res<engine::UiScale>> ui_scale,
    engine::Query<engine::Mut<BackdropRig>, const engine::ComputedNode&, const engine::Children&> rigs,
    engine::Query<const BackdropPiece&, engine::Mut<engine::Node>, engine::Mut<engine::ImageNode>> pieces);

}  // namespace quarnel_app::glue::backdrop
