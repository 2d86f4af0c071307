// The geometry under the world map's hover and click functions: which zone of a continent lies
// under a map point, and what the map highlights or labels there. The arithmetic is in 32-bit
// floats unless a step says otherwise, so answers match the map art's own pixel rounding.
#include <array>
#include <cstdint>
#include <optional>
#include <variant>

#include "quarnel_ui/script/binding_abi.hpp"
#include "quarnel_ui/script/worldmap/worldmap.hpp"

namespace quarnel_ui::script::worldmap {

namespace {

// The reciprocal of the width of the 64 x 64 tile world (64 tiles of 533.3333 yards).
constexpr float kInverseWorldWidth = 2.9296876e-05f;
// The reciprocals of the 1002 x 668 overlay canvas.
constexpr float kInverseCanvasWidth = 0.00099800399f;
constexpr float kInverseCanvasHeight = 0.0014970060f;

// A map coordinate off the map lies on its nearest edge; NaN counts as the near edge.
float onto_map(float value) {
    if (value >= 1) return 1;
    if (value >= 0) return value;
    return 0;
}

// The fraction of the world's width at which a world coordinate lies, when it lies on the world.
std::optional<float> world_fraction(float coordinate) {
    const float fraction = 0.5f - coordinate * kInverseWorldWidth;
    if (!(fraction >= 0 && fraction <= 1)) return std::nullopt;
    return fraction;
}

// Whether the overlay's hit rectangle, scaled into map coordinates, holds the point. A rectangle
// without extent holds nothing.
bool overlay_holds(const WorldMapOverlayView& overlay, float u, float v) {
    const float top = float(overlay.hit_rect[0]) * kInverseCanvasHeight;
    const float left = float(overlay.hit_rect[1]) * kInverseCanvasWidth;
    const float bottom = float(overlay.hit_rect[2]) * kInverseCanvasHeight;
    const float right = float(overlay.hit_rect[3]) * kInverseCanvasWidth;
    if (bottom == top || right == left) return false;
    return left <= u && u <= right && top <= v && v <= bottom;
}

}  // namespace

std::optional<uint16_t> grid_area(const WorldMapState& state, float u, float v) {
    const WorldMapSelection& selection = state.selection;
    if (selection.direct || selection.continent < 1 || selection.continent > state.continents.size())
        return std::nullopt;
    const WorldMapContinentView& continent = state.continents[selection.continent - 1];
    if (continent.zone_grid.empty()) return std::nullopt;
    if (selection.zone > continent.zones.size()) return std::nullopt;
    const WorldBounds& map = selection.zone == 0 ? continent.bounds : continent.zones[selection.zone - 1].bounds;

    u = onto_map(u);
    v = onto_map(v);
    const float width = map.left - map.right;
    const float height = map.top - map.bottom;
    if (width == 0 || height == 0) return std::nullopt;
    const std::optional<float> fy = world_fraction(map.right + width * (1 - u));
    if (!fy) return std::nullopt;
    const std::optional<float> fx = world_fraction(map.bottom + height * (1 - v));
    if (!fx) return std::nullopt;

    // Both fractions lie in [0, 1], so the cell numbers do too, times 128.
    const auto column = size_t(*fy * float(kZoneGridSide));
    const auto row = size_t(*fx * float(kZoneGridSide));
    const size_t index = column + kZoneGridSide * row;
    if (index >= kZoneGridCells || index >= continent.zone_grid.size()) return std::nullopt;
    const uint16_t cell = continent.zone_grid[index];
    if (cell == 0) return std::nullopt;
    return cell;
}

std::optional<ZoneHover> continent_hover(const WorldMapContinentView& continent, const WorldMapZoneView& zone) {
    const WorldBounds& c = continent.bounds;
    const WorldBounds& z = zone.bounds;
    const float continent_width = c.left - c.right;
    const float continent_height = c.top - c.bottom;
    const float zone_width = z.left - z.right;
    const float zone_height = z.top - z.bottom;
    if (continent_height == 0 || continent_width == 0 || zone_width == 0 || zone_height == 0) return std::nullopt;

    // The highlight art is square with a power-of-two side; a zone fills its width and the part
    // of its height that matches the zone's shape, in whole 128ths.
    const float shape = 128 * zone_height / zone_width;
    const int64_t used = binding_abi::saturating_i64(double(shape));
    uint64_t side = 1;  // unsigned: doubling past the largest signed value stays defined
    while (used > 0 && side < uint64_t(used)) side *= 2;

    ZoneHover out;
    out.name = zone.name;
    out.file = zone.file;
    out.texture_fraction = double(float(used) / float(side));
    out.width_fraction = double(zone_width / continent_width);
    out.height_fraction = (double(z.top) - double(z.bottom)) / (double(c.top) - double(c.bottom));
    out.left_fraction = double((c.left - z.left) / continent_width);
    out.top_fraction = double((c.top - z.top) / continent_height);
    return out;
}

std::optional<Hover> hover(const WorldMapState& state, float u, float v) {
    const WorldMapSelection& selection = state.selection;
    if (selection.direct || selection.continent < 1 || selection.continent > state.continents.size())
        return std::nullopt;
    const WorldMapContinentView& continent = state.continents[selection.continent - 1];

    if (selection.zone == 0) {
        const std::optional<uint16_t> under = grid_area(state, u, v);
        if (!under || *under > continent.zones.size()) return std::nullopt;
        if (std::optional<ZoneHover> picture = continent_hover(continent, continent.zones[*under - 1]))
            return Hover{std::move(*picture)};
        return std::nullopt;
    }

    if (selection.zone <= continent.zones.size()) {
        for (const WorldMapOverlayView* overlay : revealed_overlays(state))
            if (overlay->label && overlay_holds(*overlay, u, v)) return Hover{NameHover{*overlay->label}};
    }
    // A neighbouring zone seen past the shown one's edge is labelled with its name.
    const std::optional<uint16_t> under = grid_area(state, u, v);
    if (!under || *under == selection.zone || *under > continent.zones.size()) return std::nullopt;
    return Hover{NameHover{continent.zones[*under - 1].name}};
}

}  // namespace quarnel_ui::script::worldmap
