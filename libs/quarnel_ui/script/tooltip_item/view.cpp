// Stand-in bodies until the view helpers are in.
#include "quarnel_ui/script/tooltip_item/view.hpp"

namespace quarnel_ui::script::tooltip_item {

std::optional<ItemTemplateView> view_of(lua_State*, uint32_t) { return std::nullopt; }
std::vector<container::EnchantView> roll_enchants(lua_State*, uint32_t) { return {}; }
void fire_add_money(lua_State*, widget::FrameHandle, uint64_t) {}
std::span<const uint32_t> compare_slots(uint32_t) { return {}; }
std::expected<bool, LuaError> compare_against_worn(lua_State*, int, widget::FrameHandle, const ItemTemplateView&,
                                                   double) {
    return false;
}

}  // namespace quarnel_ui::script::tooltip_item
