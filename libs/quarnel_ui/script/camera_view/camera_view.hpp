// The camera-view functions of the interface: SetView, SaveView, ResetView, NextView, PrevView and
// FlipCameraYaw, each recorded as a request for the game side's camera.
#pragma once

#include <cstdint>
#include <optional>

#include "quarnel_ui/script/step.hpp"

struct lua_State;

namespace quarnel_ui::script::camera_view {

// Sets the six globals in that order; the first failure stops it.
Step install(lua_State* L);

// The view index (0-4) of the argument: a number or numeric string truncated toward zero (NaN
// gives 0, values past the 64-bit range saturate) that lies in 1-5; none otherwise.
std::optional<uint8_t> view_arg(lua_State* L, int index);

}  // namespace quarnel_ui::script::camera_view
