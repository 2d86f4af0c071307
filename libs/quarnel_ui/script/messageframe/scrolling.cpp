#include "quarnel_ui/script/messageframe/scrolling.hpp"

namespace quarnel_ui::script::messageframe::scrolling {
Step install(lua_State*) { return {}; }
}  // namespace quarnel_ui::script::messageframe::scrolling
