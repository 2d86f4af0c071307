#include "quarnel_ui/script/party/party.hpp"

namespace quarnel_ui::script::party {

Step install(lua_State*) { return {}; }

}  // namespace quarnel_ui::script::party
