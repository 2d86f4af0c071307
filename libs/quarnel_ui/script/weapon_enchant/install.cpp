// GetWeaponEnchantInfo: the temporary enchantments on the two weapons as the game side stored them,
// main hand first, three results per hand.
#include "quarnel_ui/script/weapon_enchant/weapon_enchant.hpp"

#include <optional>
#include <utility>

#include <lua.hpp>

#include "quarnel_ui/script.hpp"
#include "quarnel_ui/script/model.hpp"

namespace quarnel_ui::script::weapon_enchant {

namespace weapon_enchant_detail {

// 1, the milliseconds left (nil without a running time) and the charges; three nils without one.
void push_hand(lua_State* L, const std::optional<WeaponEnchant>& hand) {
    if (!hand) {
        lua_pushnil(L);
        lua_pushnil(L);
        lua_pushnil(L);
        return;
    }
    lua_pushnumber(L, 1);
    if (hand->remaining_ms)
        lua_pushnumber(L, static_cast<lua_Number>(*hand->remaining_ms));
    else
        lua_pushnil(L);
    lua_pushnumber(L, static_cast<lua_Number>(hand->charges));
}

int get_weapon_enchant_info(lua_State* L) {
    std::optional<WeaponEnchant> main_hand;
    std::optional<WeaponEnchant> off_hand;
    {
        const model::ModelRef model = model::borrow(L);
        main_hand = model->weapon_enchants->main_hand;
        off_hand = model->weapon_enchants->off_hand;
    }
    lua_checkstack(L, 6);
    push_hand(L, main_hand);
    push_hand(L, off_hand);
    return 6;
}

}  // namespace weapon_enchant_detail

Step install(lua_State* L) {
    const GlobalFunction functions[] = {
        {"GetWeaponEnchantInfo", &weapon_enchant_detail::get_weapon_enchant_info},
    };
    return set_global_functions(L, functions);
}

}  // namespace quarnel_ui::script::weapon_enchant

namespace quarnel_ui::script {

void UiScript::set_weapon_enchants(std::optional<weapon_enchant::WeaponEnchant> main_hand,
                                   std::optional<weapon_enchant::WeaponEnchant> off_hand) {
    model::ModelMut model = model_mut();
    model->weapon_enchants->main_hand = std::move(main_hand);
    model->weapon_enchants->off_hand = std::move(off_hand);
}

}  // namespace quarnel_ui::script
