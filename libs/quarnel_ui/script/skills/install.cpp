// Stand-in, replaced by the module's functions.
#include "quarnel_ui/script/skills/skills.hpp"

namespace quarnel_ui::script::skills {

Step install(lua_State*) { return {}; }

}  // namespace quarnel_ui::script::skills
