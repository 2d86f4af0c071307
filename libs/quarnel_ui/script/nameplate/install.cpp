#include "quarnel_ui/script/nameplate/nameplate.hpp"

namespace quarnel_ui::script::nameplate {

Step install_verbs(lua_State*) { return {}; }

}  // namespace quarnel_ui::script::nameplate
