#include "quarnel_ui/script/host/pending_installers.hpp"

// Empty bodies of the installers still to come; see the header.

quarnel_ui::script::Step quarnel_ui::script::worldmap_arrow::install(lua_State*) { return {}; }
