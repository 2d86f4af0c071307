// Backdrops: the decoration drawn behind a frame, a background image stretched or tiled over the
// frame's rectangle less four insets, framed by a border cut from one edge image of eight cells
// side by side. Here live the record, its cutting into drawable pieces, the half-texel inset that
// keeps one cell's sampling out of its neighbours, and the frame methods that set and read it.
#pragma once

#include <array>
#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "quarnel_ui/layout.hpp"
#include "quarnel_ui/script/backdrop/record.hpp"
#include "quarnel_ui/script/step.hpp"
#include "quarnel_ui/script/types.hpp"

struct lua_State;

namespace quarnel_ui::script::backdrop {

// A point of a piece: a position in interface units (x right, y up) or a texture coordinate (u, v).
struct Vec2 {
    float x = 0;
    float y = 0;
    bool operator==(const Vec2&) const = default;
};

// Four points in the order top-left, top-right, bottom-right, bottom-left.
using Quad = std::array<Vec2, 4>;

// One drawable piece of a backdrop.
struct BackdropPiece {
    Quad corners{};
    Quad tex_coords{};  // the texture coordinate of each corner
    bool tile = false;  // the texture repeats across the coordinate span
    bool background = false;  // true: background file and colour; false: edge file and border colour
    bool operator==(const BackdropPiece&) const = default;
};

// The most pieces a backdrop cuts into: the background and eight border pieces.
inline constexpr std::size_t max_pieces = 9;

// The pieces of `backdrop` over the frame rectangle `rect`: the background (when there is a
// background file), then the left, right, top and bottom edges and the top-left, top-right,
// bottom-left and bottom-right corners (when there is an edge file and the edge size is positive).
std::vector<BackdropPiece> pieces(const layout::Rect& rect, const Backdrop& backdrop);

// The texture coordinates moved half a texel inwards on each axis whose span is a single cell of
// a texture `width` x `height` pixels; repeating axes, one-texel spans and sizes below 2 are kept.
Quad inset_atlas_bleed(const Quad& tex_coords, float width, float height);

// Stores SetBackdrop, GetBackdrop, SetBackdropColor, SetBackdropBorderColor, GetBackdropColor and
// GetBackdropBorderColor into the frame method table at stack index `methods` (ordinary writes);
// the error of the first store that fails.
Step install(lua_State* L, int methods);

}  // namespace quarnel_ui::script::backdrop

namespace quarnel_ui::script::object::frame_state {

// A backdrop read from the table at stack index `index` (keys bgFile, edgeFile, tile, tileSize,
// edgeSize, insets); colours white. A file name that is not valid UTF-8 is the error; any other
// unreadable key keeps its default.
std::expected<backdrop::Backdrop, LuaError> backdrop_from_table(lua_State* L, int index);

// The colour given by the arguments from stack index `first` on (red, green, blue, alpha, any of
// them missing), quantised to 1/255 steps. Never fails.
types::Color backdrop_color(lua_State* L, int first);

}  // namespace quarnel_ui::script::object::frame_state
