// A left click on the world while the interface cursor may hold something: an item asks to be
// destroyed, spells and actions are dropped, and everything else leaves the click to the world.
#pragma once

#include "quarnel_ui/script/model/fwd.hpp"

namespace quarnel_ui::script::cursor {

// Whether the click went to what the cursor holds.
bool world_drop_click(model::Model& model);

}  // namespace quarnel_ui::script::cursor
