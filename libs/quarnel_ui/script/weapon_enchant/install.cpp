// Stand-in, replaced by the module's functions.
#include "quarnel_ui/script/weapon_enchant/weapon_enchant.hpp"

namespace quarnel_ui::script::weapon_enchant {

Step install(lua_State*) { return {}; }

}  // namespace quarnel_ui::script::weapon_enchant
