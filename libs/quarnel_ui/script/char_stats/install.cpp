// The installer of the character sheet's combat statistics and inventory slot functions: the
// twenty-four globals in their order.
#include <lua.hpp>

#include <array>
#include <optional>

#include "quarnel_ui/script/char_stats/char_stats.hpp"
#include "quarnel_ui/script/char_stats/functions.hpp"

namespace quarnel_ui::script::char_stats {

namespace install_detail {

// Registration walks one constant table from front to back and turns each row into a Lua global,
// with every row set in its own protected call. A row without a choice becomes a plain C function.
// A row with one becomes a closure holding that number as its first upvalue, which is how three
// names share get_chance and still answer differently. The numbers here must therefore agree with
// the tests in get_chance.
struct SheetGlobal {
    const char* name;
    lua_CFunction fn;
    std::optional<int> choice{};  // the captured value of the chance functions
};

constexpr std::array<SheetGlobal, 24> sheet_globals{{
    {"UnitStat", &functions::unit_stat},
    {"UnitResistance", &functions::unit_resistance},
    {"UnitArmor", &functions::unit_armor},
    {"UnitDamage", &functions::unit_damage},
    {"UnitAttackSpeed", &functions::unit_attack_speed},
    {"UnitAttackPower", &functions::unit_attack_power},
    {"UnitRangedAttackPower", &functions::unit_ranged_attack_power},
    {"UnitAttackBothHands", &functions::unit_attack_both_hands},
    {"UnitRangedAttack", &functions::unit_ranged_attack},
    {"UnitDefense", &functions::unit_defense},
    {"GetDodgeChance", &functions::get_chance, 0},
    {"GetParryChance", &functions::get_chance, 1},
    {"GetBlockChance", &functions::get_chance, 2},
    {"UnitRangedDamage", &functions::unit_ranged_damage},
    {"HasWandEquipped", &functions::has_wand_equipped},
    {"GetInventoryItemTexture", &functions::get_inventory_item_texture},
    {"GetInventoryItemLink", &functions::get_inventory_item_link},
    {"GetInventoryItemCount", &functions::get_inventory_item_count},
    {"GetInventoryItemQuality", &functions::get_inventory_item_quality},
    {"GetInventoryItemBroken", &functions::get_inventory_item_broken},
    {"GetInventoryItemCooldown", &functions::get_inventory_item_cooldown},
    {"GetInventoryAlertStatus", &functions::get_inventory_alert_status},
    {"OffhandHasWeapon", &functions::offhand_has_weapon},
    {"GetInventorySlotInfo", &functions::get_inventory_slot_info},
}};

}  // namespace install_detail

// Stops at the first row that fails and hands back its Step; globals set before that row stay in
// place.
Step install(lua_State* L) {
    for (const install_detail::SheetGlobal& global : install_detail::sheet_globals) {
        Step set = protect(L, [&global](lua_State* state) {
            // Tests presence, not value: GetDodgeChance carries 0 and still needs its closure.
            if (global.choice) {
                lua_pushinteger(state, *global.choice);
                // Pops the integer just pushed and keeps it as upvalue 1, so the push has to come
                // first.
                lua_pushcclosure(state, global.fn, 1);
            } else {
                lua_pushcfunction(state, global.fn);
            }
            lua_setglobal(state, global.name);
        });
        // Without this return, a later row that succeeds would hide the failure.
        if (!set) return set;
    }
    return {};
}

}  // namespace quarnel_ui::script::char_stats
