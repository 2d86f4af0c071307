#include "quarnel_ui/script/unit/bindings.hpp"

namespace quarnel_ui::script::unit::bindings {

Step install(lua_State*) { return {}; }

}  // namespace quarnel_ui::script::unit::bindings
