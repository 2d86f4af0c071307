// The minimap drawing: each frame the map's quads go into the interface's quad list at the
// minimap frame's depth. Outdoors the map's minimap tiles, indoors one quad of the building's
// composite floor plan; then the player arrow, the blips and the corpse icon. The steps are
// functions of their own so that `emit_minimap` reads as its list.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "engine/ecs/fwd.hpp"
#include "quarnel_app/interface/minimap/composite.hpp"
#include "quarnel_app/interface/minimap/interior.hpp"
#include "quarnel_app/interface/minimap/types.hpp"

namespace engine::platform {
struct Window;
}
namespace quarnel_app::ui_script {
struct UiScaleCvar;
}

namespace quarnel_app::minimap::view {

// Starts loading a hashed minimap tile ("mpq://textures/Minimap/" + name, undecoded).
using TileLoader = std::function<ImageHandle(std::string_view hashed)>;

// The two light colours the outdoor tiles are tinted by.
struct Lights {
    glm::vec3 ambient{1.0f};
    glm::vec3 diffuse{1.0f};
};

// The widget's side: the smaller of its width and height (the width when that is undecided).
float widget_diameter(const ui_pass::UiRect& rect);
// A widget whose rectangle or alpha is not finite counts as not placed.
bool widget_usable(const MinimapWidget& widget);

// A whole number 0–255 with an optional '+'; anything else is none.
std::optional<uint8_t> parse_zoom_override(std::string_view text);

// The tile tint: the ambient colour lifted toward white by its brightness, with a quarter of the
// diffuse colour. White without lights.
glm::vec3 outdoor_tint(const std::optional<Lights>& lights);

// What the map drawing needs this frame.
struct MapFrame {
    const MinimapWidget* widget = nullptr;
    const MinimapAssets* assets = nullptr;
    uint32_t map_id = 0;
    std::optional<std::string_view> directory;  // the map's minimap directory
    glm::vec3 player{0.0f};                     // engine axes
    std::optional<Lights> lights;
    uint8_t zoom = 0, inside_zoom = 0;
    std::optional<interior::InteriorView> interior;
    ImageHandle composite_image;
    bool stats = false;  // print the interior line to standard error
};

// The map's quads (outdoor tiles or the composite), with the composite tiles listed. Returns k,
// the pixels per yard (0 without tiles).
float emit_map(const MapFrame& frame, MinimapTileCache& cache, const TileLoader& load, composite::MinimapComposite& out,
               ui_pass::UiQuads& quads);

// The composite tiles of the building around the player (appended to `out`); returns the
// selected group count. `s` is composite pixels per yard.
size_t list_interior_tiles(const interior::InteriorView& view, glm::vec3 player, float radius, float s,
                           const quarnel_formats::minimap_translate::MinimapTranslate& translate,
                           MinimapTileCache& cache, const TileLoader& load, composite::MinimapComposite& out);

// Logical pixels per interface unit: the window's logical height over 768 times the scale the
// interface is laid out with (1 without the setting); 1 without a window or when not positive.
float ui_scale_of(const engine::platform::Window* window, const ui_script::UiScaleCvar* setting);

// The view handed to the blips.
BlipView blip_view(const MinimapWidget& widget, float k, glm::vec3 player, float ui_scale,
                   std::optional<glm::vec2> cursor, float window_height);

// The player arrow, turned by the facing, a little off the centre.
void emit_player_arrow(const MinimapWidget& widget, float facing, const ImageHandle& arrow, ui_pass::UiQuads& quads);

// The corpse icon when the corpse (served X, Y) lies within the map.
void emit_corpse_icon(const MinimapWidget& widget, float k, glm::vec2 player_xy, glm::vec2 corpse,
                      const ImageHandle& poi_icons, ui_pass::UiQuads& quads);

// Start-up: the tile index and the art, or nothing (the minimap stays off) when the index fails.
void setup_minimap(engine::World& world);

// Update, in the quad set: the whole drawing.
void emit_minimap(engine::World& world);

}  // namespace quarnel_app::minimap::view
