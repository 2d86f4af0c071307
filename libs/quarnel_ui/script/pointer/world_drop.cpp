#include "quarnel_ui/script/pointer/world_drop.hpp"

namespace quarnel_ui::script::cursor {

bool world_drop_click(model::Model&) { return false; }

}  // namespace quarnel_ui::script::cursor
