// Stand-in, replaced by the module's functions.
#include "quarnel_ui/script/reputation/reputation.hpp"

namespace quarnel_ui::script::reputation {

Step install(lua_State*) { return {}; }

}  // namespace quarnel_ui::script::reputation
