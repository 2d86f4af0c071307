// The Lua bodies of the character sheet's combat statistics and inventory slot functions, for the
// installer.
#pragma once

struct lua_State;

namespace quarnel_ui::script::char_stats::functions {

int unit_stat(lua_State* L);
int unit_resistance(lua_State* L);
int unit_armor(lua_State* L);
int unit_damage(lua_State* L);
int unit_attack_speed(lua_State* L);
int unit_attack_power(lua_State* L);
int unit_ranged_attack_power(lua_State* L);
int unit_attack_both_hands(lua_State* L);
int unit_ranged_attack(lua_State* L);
int unit_defense(lua_State* L);
// GetDodgeChance, GetParryChance and GetBlockChance: the choice (0 dodge, 1 parry, 2 block) is the
// closure's first upvalue.
int get_chance(lua_State* L);
int unit_ranged_damage(lua_State* L);
int has_wand_equipped(lua_State* L);

int get_inventory_item_texture(lua_State* L);
int get_inventory_item_link(lua_State* L);
int get_inventory_item_count(lua_State* L);
int get_inventory_item_quality(lua_State* L);
int get_inventory_item_broken(lua_State* L);
int get_inventory_item_cooldown(lua_State* L);
int get_inventory_alert_status(lua_State* L);
int offhand_has_weapon(lua_State* L);
int get_inventory_slot_info(lua_State* L);

}  // namespace quarnel_ui::script::char_stats::functions
