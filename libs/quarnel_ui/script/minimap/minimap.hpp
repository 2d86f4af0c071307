// The Minimap frames' Lua methods: the zoom of the outdoor and indoor views, the number of zoom
// levels, the mask texture, sending a ping and reading the last one's position. The picture, its
// blips and the pings themselves belong to the game side, which feeds the frames' state and takes
// the ping request through the script host. Also the model files a <Minimap> element gives the
// frame's model children.
#pragma once

#include <cstddef>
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

// How many of a minimap's children take the layout's models: eight arrows, then the player.
inline constexpr size_t model_children = 9;

// Builds GetZoom, SetZoom, SetMaskTexture, GetZoomLevels, PingLocation and GetPingPosition into a
// new table and stores it in the registry under `methods_key`.
Step install(lua_State* L);

// A zoom as SetZoom takes it: below 0 and NaN give 0, the fraction is cut off, the result is at
// most 5.
uint8_t clamp_zoom(double zoom);

// Gives the first nine children of the frame at `frame_index` that are live model frames their
// model: `arrow_model` for the first eight, `player_model` for the ninth; later children and other
// kinds are left alone. The frame may be of any kind; one the script data model no longer holds is
// left alone. Fails, changing nothing, with the frame resolver's error when the value there is no
// frame object. Borrows the model: call it while not holding the model.
Step apply_model_attrs(lua_State* L, int frame_index, std::string_view arrow_model, std::string_view player_model);

}  // namespace quarnel_ui::script::minimap
