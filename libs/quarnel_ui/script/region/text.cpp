#include "quarnel_ui/script/region/text.hpp"

#include "quarnel_ui/script/region.hpp"

namespace quarnel_ui::script::region::text {
Step install(lua_State*, int) { return {}; }
}  // namespace quarnel_ui::script::region::text
