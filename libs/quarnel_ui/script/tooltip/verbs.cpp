// Stand-in, replaced by the tooltip methods.
#include "quarnel_ui/script/tooltip/verbs.hpp"

namespace quarnel_ui::script::tooltip::verbs {

Step install(lua_State*) { return {}; }

}  // namespace quarnel_ui::script::tooltip::verbs
