// Stand-in, replaced by the module's functions.
#include "quarnel_ui/script/worn_display/worn_display.hpp"

namespace quarnel_ui::script::worn_display {

Step install(lua_State*) { return {}; }

}  // namespace quarnel_ui::script::worn_display
