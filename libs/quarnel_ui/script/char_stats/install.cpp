// Stand-in, replaced by the module's functions.
#include "quarnel_ui/script/char_stats/char_stats.hpp"

namespace quarnel_ui::script::char_stats {

Step install(lua_State*) { return {}; }

}  // namespace quarnel_ui::script::char_stats
