// Stand-ins until the spell tooltip's entry points are in.
#include <lua.hpp>

#include "quarnel_ui/script/tooltip_item/methods_sequence.hpp"

namespace quarnel_ui::script::tooltip_item::methods_detail {

void show_enchant_spell(lua_State*, uint32_t, const std::optional<std::string>&) {}


}  // namespace quarnel_ui::script::tooltip_item::methods_detail
