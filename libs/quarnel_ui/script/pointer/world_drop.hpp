// A left click on the world while the interface cursor may hold something. The cursor's payload
// is not kept yet, so there is never anything to drop and the click stays the world's.
#pragma once

#include "quarnel_ui/script/model/fwd.hpp"

namespace quarnel_ui::script::cursor {

// Whether the click went to what the cursor holds; false while the cursor holds nothing.
bool world_drop_click(model::Model& model);

}  // namespace quarnel_ui::script::cursor
