#include "quarnel_ui/script/follow/follow.hpp"

namespace quarnel_ui::script::follow {

Step install(lua_State*) { return {}; }

}  // namespace quarnel_ui::script::follow
