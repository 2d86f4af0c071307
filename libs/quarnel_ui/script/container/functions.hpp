// The Lua functions of the bag module, in the order install sets them.
#pragma once

struct lua_State;

namespace quarnel_ui::script::container::functions {

int get_container_num_slots(lua_State* L);
int get_bag_name(lua_State* L);
int get_container_item_info(lua_State* L);
int get_container_item_link(lua_State* L);
int get_container_item_cooldown(lua_State* L);
int has_key(lua_State* L);
int container_id_to_inventory_id(lua_State* L);
int set_bag_portait_texture(lua_State* L);

int use_container_item(lua_State* L);
int pickup_container_item(lua_State* L);
int show_container_sell_cursor(lua_State* L);
int show_inspect_cursor(lua_State* L);
int set_cursor(lua_State* L);
int reset_cursor(lua_State* L);

}  // namespace quarnel_ui::script::container::functions
