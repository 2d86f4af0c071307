// Stand-in, replaced by the module's methods.
#include "quarnel_ui/script/tooltip_item/methods.hpp"

namespace quarnel_ui::script::tooltip_item {

Step install_methods(lua_State*, int) { return {}; }

}  // namespace quarnel_ui::script::tooltip_item
