// Stand-in bodies until the drawing arrives.
#include "quarnel_ui/script/tooltip_item/render.hpp"

#include "quarnel_ui/script/quest/state.hpp"

namespace quarnel_ui::script::tooltip_item::render {

Rgba quality_rgb(uint32_t) { return kWhite; }

Step render_view(lua_State*, int, const item_stats::ItemTemplateView&, bool, bool, const std::optional<ItemInstance>&) {
    return {};
}

}  // namespace quarnel_ui::script::tooltip_item::render

namespace quarnel_ui::script::tooltip_item {

Step render_by_id(lua_State*, int, uint32_t, const std::optional<std::string>&, bool, uint32_t) { return {}; }
Step set_quest_item_view(lua_State*, int, const std::optional<quest::QuestItemView>&) { return {}; }

}  // namespace quarnel_ui::script::tooltip_item
