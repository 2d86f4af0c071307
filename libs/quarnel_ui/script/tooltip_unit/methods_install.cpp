// Stand-in, replaced by the module's methods.
#include "quarnel_ui/script/tooltip_unit/methods.hpp"

namespace quarnel_ui::script::tooltip_unit {

Step install_methods(lua_State*, int) { return {}; }

}  // namespace quarnel_ui::script::tooltip_unit
