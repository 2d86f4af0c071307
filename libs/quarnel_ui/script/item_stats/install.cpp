// Stand-in, replaced by the module's functions.
#include "quarnel_ui/script/item_stats/item_stats.hpp"

namespace quarnel_ui::script::item_stats {

Step install(lua_State*) { return {}; }

}  // namespace quarnel_ui::script::item_stats
