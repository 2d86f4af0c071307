// The trade-skill window's two filters as Lua functions: the sub-class filter over the groups (by
// their 1-based position in the group order) and the inventory-slot filter over the slots the
// snapshot's made items occupy. A setter that changed the view sets the touched flag.
#pragma once

#include <cstdint>
#include <string_view>

struct lua_State;

namespace quarnel_ui::script::tradeskill::filters {

// The global-string key of the text for a slot bit (0-23).
[[nodiscard]] std::string_view slot_text_key(uint32_t bit);

int get_sub_class_filter(lua_State* L);
int set_sub_class_filter(lua_State* L);
int get_inv_slots(lua_State* L);
int get_inv_slot_filter(lua_State* L);
int set_inv_slot_filter(lua_State* L);

}  // namespace quarnel_ui::script::tradeskill::filters
