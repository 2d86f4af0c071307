#include "quarnel_ui/script/summon/summon.hpp"

namespace quarnel_ui::script::summon {

Step install(lua_State*) { return {}; }

}  // namespace quarnel_ui::script::summon
