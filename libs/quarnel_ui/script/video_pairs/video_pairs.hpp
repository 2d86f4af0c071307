// The six getter and setter pairs of the video options panel (GetFarclip/SetFarclip and the rest):
// each pair reads and writes one console variable of the script model, some through an inversion.
#pragma once

#include "quarnel_ui/script/step.hpp"

struct lua_State;

namespace quarnel_ui::script::video_pairs {

// Sets the twelve globals, getter before setter, in the order of the option table; the first
// failure stops it.
Step install(lua_State* L);

}  // namespace quarnel_ui::script::video_pairs
