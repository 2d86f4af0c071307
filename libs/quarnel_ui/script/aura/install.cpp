#include "quarnel_ui/script/aura/aura.hpp"

namespace quarnel_ui::script::aura {

Step install(lua_State*) { return {}; }

}  // namespace quarnel_ui::script::aura
