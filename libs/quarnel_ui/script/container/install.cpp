// The bag module's installer: the item queries first, then the acting functions.
#include <array>

#include "quarnel_ui/script/container/container.hpp"
#include "quarnel_ui/script/container/functions.hpp"

namespace quarnel_ui::script::container {

namespace {

// Scripts find the functions by these exact strings, so a spelling such as SetBagPortaitTexture is
// part of the interface and must stay. The array size has to follow the list: an extra row does
// not compile, while a missing one leaves an empty entry at the end.
constexpr std::array<GlobalFunction, 14> kBagGlobals{{
    {"GetContainerNumSlots", &functions::get_container_num_slots},
    {"GetBagName", &functions::get_bag_name},
    {"GetContainerItemInfo", &functions::get_container_item_info},
    {"GetContainerItemLink", &functions::get_container_item_link},
    {"GetContainerItemCooldown", &functions::get_container_item_cooldown},
    {"HasKey", &functions::has_key},
    {"ContainerIDToInventoryID", &functions::container_id_to_inventory_id},
    {"SetBagPortaitTexture", &functions::set_bag_portait_texture},
    {"UseContainerItem", &functions::use_container_item},
    {"PickupContainerItem", &functions::pickup_container_item},
    {"ShowContainerSellCursor", &functions::show_container_sell_cursor},
    {"ShowInspectCursor", &functions::show_inspect_cursor},
    {"SetCursor", &functions::set_cursor},
    {"ResetCursor", &functions::reset_cursor},
}};

}  // namespace

// Registers the table in its listed order and passes the resulting Step on to the caller.
Step install(lua_State* L) { return set_global_functions(L, kBagGlobals); }

}  // namespace quarnel_ui::script::container
