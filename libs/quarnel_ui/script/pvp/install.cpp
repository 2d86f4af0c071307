// Stand-in, replaced by the module's functions.
#include "quarnel_ui/script/pvp/pvp.hpp"

namespace quarnel_ui::script::pvp {

Step install(lua_State*) { return {}; }

}  // namespace quarnel_ui::script::pvp
