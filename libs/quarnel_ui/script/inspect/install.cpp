// Stand-in, replaced by the module's functions.
#include "quarnel_ui/script/inspect/inspect.hpp"

namespace quarnel_ui::script::inspect {

Step install(lua_State*) { return {}; }

}  // namespace quarnel_ui::script::inspect
