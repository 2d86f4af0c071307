// Stand-in bodies until the module's functions are in.
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

#include "quarnel_ui/script/item_stats/item_stats.hpp"

namespace quarnel_ui::script::item_stats {

const QualityColor& quality_color(uint32_t) {
    static const QualityColor white{255, 255, 255, "|cffffffff"};
    return white;
}
std::string_view equip_location(uint32_t) { return {}; }
std::expected<ItemArg, LuaError> parse_item_arg(lua_State*, int) { return ItemArg{}; }
std::string item_link(uint32_t, uint32_t, std::string_view) { return {}; }
bool item_usable_by_id(const model::Model&, uint32_t) { return true; }
Step install(lua_State*) { return {}; }

}  // namespace quarnel_ui::script::item_stats
