// The tiles into the interface pass: one quad per tile that samples the tile's cell of the atlas,
// appended to this frame's overlay quads in draw-order.
#pragma once

#include <vector>

#include "engine/ecs/system_param.hpp"
#include "quarnel_app/game/ui_models/tiles.hpp"
#include "quarnel_app/render2d/ui_pass/quad.hpp"

namespace quarnel_app::ui_models {

// The quad of one tile: the atlas texture over the request's rectangle, its cell's texture
// coordinates, the request's draw order, clip and alpha, premultiplied.
[[nodiscard]] ui_pass::UiQuad tile_quad(const engine::Handle<engine::Image>& atlas, float atlas_w, float atlas_h,
                                        const Cell& cell, const TileRequest& request);

// The quads of every tile that has both a cell and a request this frame, ordered by draw-order key
// (stable); none without an atlas or with a zero-sized one.
[[nodiscard]] std::vector<ui_pass::UiQuad> tile_quads(const UiModelTiles& tiles);

// Every frame in UiQuadAppend, after the tile driver.
void compose_tiles(engine::Res<UiModelTiles> tiles, engine::ResMut<ui_pass::UiQuads> quads);

}  // namespace quarnel_app::ui_models
