/*
 * Turns what the tile driver left in UiModelTiles into interface quads. Cells, the atlas layout,
 * are joined with requests, what each pane wants drawn, by their shared key. The driver must have
 * run first, since the atlas, its size and the cells are its results.
 */
#include "quarnel_app/interface/ui_models/compose.hpp"

#include <algorithm>
#include <iterator>

namespace quarnel_app::ui_models {

ui_pass::UiQuad tile_quad(const engine::Handle<engine::Image>& atlas, float atlas_w, float atlas_h, const Cell& cell,
                          const TileRequest& request) {
    const float x0 = float(cell.origin[0]) / atlas_w;
    const float y0 = float(cell.origin[1]) / atlas_h;
    const float x1 = (float(cell.origin[0]) + float(cell.size[0])) / atlas_w;
    const float y1 = (float(cell.origin[1]) + float(cell.size[1])) / atlas_h;
    ui_pass::UiQuad q;
    q.texture = atlas;
    q.rect = request.rect;
    q.z = request.order_key;
    // Corners run top left, top right, bottom right, bottom left. A 64x32 cell at (64, 0) in a 256
    // atlas spans u 0.25 to 0.5 and v 0 to 0.125.
    q.uvs = {glm::vec2{x0, y0}, glm::vec2{x1, y0}, glm::vec2{x1, y1}, glm::vec2{x0, y1}};
    q.color = glm::vec4(1.0f, 1.0f, 1.0f, request.alpha);
    q.clip = request.clip;
    // The atlas holds premultiplied colour (its cameras clear to transparent black).
    q.premultiplied = true;
    return q;
}

std::vector<ui_pass::UiQuad> tile_quads(const UiModelTiles& tiles) {
    std::vector<ui_pass::UiQuad> out;
    if (!tiles.atlas) return out;
    const float w = float(tiles.width), h = float(tiles.height);
    // tile_quad divides by both sides, so a zero side must stop here.
    if (w == 0.0f || h == 0.0f) return out;
    for (const auto& [frame, cell] : tiles.cells) {
        const auto request = tiles.requests.find(frame);
        if (request == tiles.requests.end()) continue;
        out.push_back(tile_quad(*tiles.atlas, w, h, cell, request->second));
    }
    // Stable, so tiles with equal keys keep the order of cells.
    std::stable_sort(out.begin(), out.end(), [](const ui_pass::UiQuad& a, const ui_pass::UiQuad& b) { return a.z < b.z; });
    return out;
}

void compose_tiles(engine::Res<UiModelTiles> tiles, engine::ResMut<ui_pass::UiQuads> quads) {
    std::vector<ui_pass::UiQuad> made = tile_quads(tiles.get());
    if (made.empty()) return;
    auto& overlay = quads.edit().overlay;
    overlay.insert(overlay.end(), std::make_move_iterator(made.begin()), std::make_move_iterator(made.end()));
}

}  // namespace quarnel_app::ui_models
