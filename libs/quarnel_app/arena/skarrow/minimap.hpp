// The arena's round minimap in the HUD's top-right corner: a 192 × 192 picture composed on the main
// thread twelve times a second from the current map's minimap tiles (found through md5translate.trs),
// masked to a disc, with the hero's arrow at the centre and a dot for every live foe in range; the
// area name above it, coloured by whose land it is; two zoom buttons and a fold button.
//
// `spawn_cluster` builds the node tree inside the HUD (the HUD set-up calls it once); `map_buttons`,
// `zone_text` and `compose` run in that order at the end of the arena's overlay chain.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/assets/handle.hpp"
#include "engine/ecs/commands.hpp"
#include "engine/ecs/entity.hpp"
#include "engine/render/image.hpp"
#include "quarnel_app/interface/minimap/zoom.hpp"
#include "quarnel_formats/world_tables.hpp"

namespace engine {
class SystemConfigs;
template <class T>
class Assets;
}  // namespace engine

namespace quarnel_app::skarrow::minimap {

inline constexpr std::uint32_t kSide = 192;
inline constexpr std::size_t kPixelBytes = std::size_t{kSide} * kSide * 4;
inline constexpr std::uint32_t kTileSide = 256;
// Spans of the picture by zoom: the minimap's own table (minimap/zoom.hpp).
using quarnel_app::minimap::kMaxZoom;
using quarnel_app::minimap::kZoomSpan;

// The picture's radius in yards at a zoom index (clamped to the table).
float radius(std::uint8_t zoom);

// A decoded image: RGBA bytes row by row, 4 a pixel.
struct Rgba {
    std::vector<std::uint8_t> pixels;
    std::uint32_t width = 0;
    std::uint32_t height = 0;

    // The bilinear sample at normalised (u, v), each channel 0..255; texel centres at half steps,
    // clamped to the edge texels.
    std::array<float, 4> sample(float u, float v) const;
};

// What the first compose loads: mask, arrow and icon sheet (each absent when it does not decode)
// and the md5translate table.
struct Art {
    std::optional<Rgba> mask;
    std::optional<Rgba> arrow;
    std::optional<Rgba> icons;
    quarnel_formats::minimap_translate::MinimapTranslate translate;
};

// The minimap's state (resource), inserted by the HUD set-up.
struct MiniMap {
    std::string directory;                    // the map whose tiles are cached
    std::vector<std::uint8_t> pixels;         // kPixelBytes, the composed picture
    std::optional<Art> art;                   // loaded by the first compose
    engine::Handle<engine::Image> image;      // what the map body shows
    // Decoded 256 × 256 tiles by (x, y); an empty entry is a tile that is missing or unusable.
    std::map<std::pair<std::uint32_t, std::uint32_t>, std::optional<std::vector<std::uint8_t>>> tiles;
    std::uint8_t zoom = kMaxZoom;
    bool open = true;

    // The resource as the HUD set-up inserts it: a new all-zero 192 × 192 sRGB image added to
    // `images`, kept on the main and the render side.
    static MiniMap with_image(engine::Assets<engine::Image>& images);
};

// The node holding the picture, the ring and the zoom buttons; hidden while the map is folded.
struct MapBody {};
// The text showing the area name.
struct ZoneText {};
// Which minimap button a button node is.
enum class MapButton : std::uint8_t { ZoomIn = 0, ZoomOut = 1, Minimize = 2 };

// Spawns the cluster root in the HUD root's top-right corner and, under it, the plate, the zone
// name, the map body with picture, ring and zoom buttons, the time-of-day decoration and the fold
// button. `font` is the HUD font's path.
engine::Entity spawn_cluster(engine::Commands& commands, engine::Entity hud_root, const std::string& font,
                             MiniMap& map);

// The hero as the picture sees it: position on the ground plane (engine x, z) and heading (yaw).
struct Viewer {
    float x = 0.0f;
    float z = 0.0f;
    float yaw = 0.0f;
};

// One foe on the ground plane.
struct Blip {
    float x = 0.0f;
    float z = 0.0f;
    bool dying = false;
};

// The first (top-left) tile of the picture around a viewer at a radius of `r` yards.
std::pair<std::uint32_t, std::uint32_t> first_tile(float r, float x, float z);

// Composes the picture into map.pixels from the cached tiles (tx, ty) to (tx + 1, ty + 1), art's
// mask, arrow and icons; does not fetch tiles.
void paint(MiniMap& map, const Viewer& hero, const std::vector<Blip>& foes);

// Draws a square sprite of `size` pixels turned by (cs, sn) about (cx, cy) over the picture's
// covered pixels.
void blit(std::vector<std::uint8_t>& pixels, float cx, float cy, float cs, float sn, float size, const Rgba& sprite);

// The zone text's colour (sRGB, before the node's conversion) for an area, its zone and the hero's race.
struct ZoneLook {
    std::string text;
    std::array<float, 3> colour{1.0f, 0.7f, 0.0f};
    bool operator==(const ZoneLook&) const = default;
};
std::optional<ZoneLook> zone_look(const quarnel_formats::area_table::AreaTableCatalog& areas, std::uint32_t area,
                                  std::uint8_t race);

engine::SystemConfigs make_map_buttons();
engine::SystemConfigs make_zone_text();
engine::SystemConfigs make_compose();

}  // namespace quarnel_app::skarrow::minimap
