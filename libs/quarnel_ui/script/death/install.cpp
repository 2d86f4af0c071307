#include "quarnel_ui/script/death/death.hpp"

namespace quarnel_ui::script::death {

Step install(lua_State*) { return {}; }

}  // namespace quarnel_ui::script::death
