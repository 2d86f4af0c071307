// The Minimap frames' Lua methods: the zoom of the outdoor and indoor views, the number of zoom
// levels, the mask texture, sending a ping and reading the last one's position. The picture, its
// blips and the pings themselves belong to the game side, which feeds the frames' state and takes
// the ping request through the script host.
#pragma once

#include <cstdint>
#include <string_view>

#include "quarnel_ui/script/step.hpp"

struct lua_State;

namespace quarnel_ui::script::minimap {

// The registry name of the Minimap kind's method table.
inline constexpr const char* methods_key = "__quarnel_minimap_methods";

inline constexpr std::string_view stale_message = "stale frame handle";
inline constexpr std::string_view not_minimap_message = "not a Minimap";

// The zoom levels a minimap offers: 0 to 5.
inline constexpr uint8_t zoom_levels = 6;

// The settings SetZoom writes, one per view.
inline constexpr std::string_view outdoor_zoom_setting = "minimapZoom";
inline constexpr std::string_view indoor_zoom_setting = "minimapInsideZoom";

// Builds GetZoom, SetZoom, SetMaskTexture, GetZoomLevels, PingLocation and GetPingPosition into a
// new table and stores it in the registry under `methods_key`.
Step install(lua_State* L);

// A zoom as SetZoom takes it: below 0 and NaN give 0, the fraction is cut off, the result is at
// most 5.
uint8_t clamp_zoom(double zoom);

}  // namespace quarnel_ui::script::minimap
