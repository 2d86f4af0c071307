// Stand-in, replaced by the module's methods.
#include "quarnel_ui/script/tooltip_spell/methods.hpp"

namespace quarnel_ui::script::tooltip_spell {

Step install_methods(lua_State*, int) { return {}; }

}  // namespace quarnel_ui::script::tooltip_spell
