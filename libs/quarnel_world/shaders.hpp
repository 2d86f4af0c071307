// The world renderer's own shader sources and the rows of the shared light buffer they read.
// All eight are compiled into this library (the glow's lives beside its pass, the rest in the
// shaders folder) together with the one declaration of the light buffer, which the world materials
// own and the effect and static sources include. `plugin` registers the eight.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "engine/core/embedded_file.hpp"

namespace engine {
class App;
}

namespace quarnel_world::shaders {

// In registration order. Each file holds its stages under VERTEX / FRAGMENT.
inline constexpr std::string_view sky_vertex = "embedded://quarnel_world/shaders/sky_vertex.glsl";
inline constexpr std::string_view sky = "embedded://quarnel_world/shaders/sky.glsl";
inline constexpr std::string_view star = "embedded://quarnel_world/shaders/star.glsl";
inline constexpr std::string_view cloud = "embedded://quarnel_world/shaders/cloud.glsl";
inline constexpr std::string_view celestial = "embedded://quarnel_world/shaders/celestial.glsl";
inline constexpr std::string_view ffx_glow = "embedded://quarnel_world/shaders/ffx_glow.glsl";
inline constexpr std::string_view game_effect = "embedded://quarnel_world/shaders/game_effect.glsl";
inline constexpr std::string_view static_gx = "embedded://quarnel_world/shaders/static_gx.glsl";
inline constexpr std::array<std::string_view, 8> kSources{sky_vertex, sky, star, cloud, celestial, ffx_glow, game_effect, static_gx};

// Generated: the eight sources in registration order, then the light-buffer declaration they include.
std::span<const engine::EmbeddedFile> embedded_world_files();
// The text of one of the eight (includes expanded), or none.
std::optional<std::string_view> find(std::string_view path);
// Puts the eight sources into the engine's embedded-asset registry in table order; the asset
// plug-in must be there (its absence is a broken invariant).
void plugin(engine::App& app);
// The same for any library's compiled-in shader table: each path's text found by `find` goes into
// the registry in order; `no_registry` is the broken-invariant message when the registry is absent
// from an app that renders.
void embed_sources(engine::App& app, std::span<const std::string_view> paths,
                   std::optional<std::string_view> (*find)(std::string_view), std::string_view no_registry);

// The light buffer's rows as the effect and static shaders read them, 16 bytes each.
struct LightRows {
    uint32_t first = 0, count = 0;
    std::string_view name;  // the member name in the shaders' declaration
};

inline constexpr std::array<LightRows, 20> kGameLightRows{{
    {0, 1, "light_ambient"},   // rgb ambient colour
    {1, 1, "light_diffuse"},   // rgb diffuse colour
    {2, 1, "light_sun"},       // xyz the direction sunlight travels; w > 0.5 sun lobe on
    {3, 1, "light_spec"},      // read by the model shader only
    {4, 1, "fog_color"},       // rgb fog colour (gamma); w > 0.5 fog on
    {5, 1, "fog_params"},      // x start, y end, z lighting flag, w far-clip wall (0 off)
    {6, 1, "sh_c10_r"},        // xyz first-order sun-lobe terms, w constant term
    {7, 1, "sh_c10_g"},
    {8, 1, "sh_c10_b"},
    {9, 1, "sh_c13_r"},        // terms of (x·y, y·z, z·z, x·z) of the normal
    {10, 1, "sh_c13_g"},
    {11, 1, "sh_c13_b"},
    {12, 1, "sh_c16"},         // per channel, the term of x² − y²
    {13, 4, "water"},          // the liquid shaders' four rows
    {17, 1, "grade"},          // x night fraction of the window glow; yzw constant sun term
    {18, 1, "wmo_fog_color"},  // interior fog colour and switch
    {19, 1, "wmo_fog_params"}, // interior fog start, end
    {20, 1, "point_count"},    // x number of point lights
    {21, 512, "points"},       // two per light: (position, range), (colour)
    {533, 57344, "prop_probes"},  // 8,192 slots of 7 rows
}};

inline constexpr uint32_t kProbeRowsPerSlot = 7;
inline constexpr uint32_t kProbeSlots = 8192;

}  // namespace quarnel_world::shaders
