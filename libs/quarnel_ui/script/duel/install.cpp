#include "quarnel_ui/script/duel/duel.hpp"

namespace quarnel_ui::script::duel {

Step install(lua_State*) { return {}; }

}  // namespace quarnel_ui::script::duel
