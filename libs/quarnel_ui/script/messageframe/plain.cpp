#include "quarnel_ui/script/messageframe/plain.hpp"

namespace quarnel_ui::script::messageframe::plain {
Step install(lua_State*) { return {}; }
}  // namespace quarnel_ui::script::messageframe::plain
