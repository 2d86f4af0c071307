#include "quarnel_ui/script/unit/bindings_second.hpp"

namespace quarnel_ui::script::unit::bindings {

Step install_second(lua_State*) { return {}; }

}  // namespace quarnel_ui::script::unit::bindings
