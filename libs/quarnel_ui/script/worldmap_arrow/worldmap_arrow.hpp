// The player arrows of the world map and of its small variant: a model frame each, made once under
// a parent of the interface's choosing, anchored where the interface computed the player's map
// position, shown or hidden, and turned to the player's facing. Which frames are the arrows is kept
// in the world-map state's two arrow slots (0 the world map's, 1 the mini world map's).
#pragma once

#include "quarnel_ui/script/step.hpp"

struct lua_State;

namespace quarnel_ui::script::worldmap_arrow {

// Sets CreateWorldMapArrowFrame, PositionWorldMapArrowFrame, ShowWorldMapArrowFrame,
// CreateMiniWorldMapArrowFrame, PositionMiniWorldMapArrowFrame, ShowMiniWorldMapArrowFrame and
// UpdateWorldMapArrowFrames in that order; the first failure ends it.
Step install(lua_State* L);

// The arrow's model scale on a screen of that rectangle (bottom, left, top, right): its base
// scale (1.6666666 for the world map, 1.1111112 for the mini map) over the screen's diagonal in
// heights; a screen without height counts as 4:3.
float arrow_scale(int arrow, float bottom, float left, float top, float right);

}  // namespace quarnel_ui::script::worldmap_arrow
