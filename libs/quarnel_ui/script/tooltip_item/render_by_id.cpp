// The item tooltips drawn from an item id alone (spell tooltips that show an item, quest-dialog
// items): the whole item when its template is known, else its fallback name while it is asked for.
#include <optional>
#include <string>
#include <utility>

#include "quarnel_ui/script/model.hpp"
#include "quarnel_ui/script/object.hpp"
#include "quarnel_ui/script/quest/state.hpp"
#include "quarnel_ui/script/tooltip/tooltip.hpp"
#include "quarnel_ui/script/tooltip_item/render.hpp"
#include "quarnel_ui/script/tooltip_item/view.hpp"

namespace quarnel_ui::script::tooltip_item {

Step render_by_id(lua_State* L, int self, uint32_t item_id, const std::optional<std::string>& fallback_name,
                  bool has_quality, uint32_t quality) {
    const std::expected<widget::FrameHandle, LuaError> frame = object::frame_handle_of(L, self);
    if (!frame) return std::unexpected(frame.error());
    // Emptied before the handler runs, so OnTooltipCleared finds no old lines and the item is
    // appended after it.
    tooltip::clear_content(*model::borrow_mut(L), *frame);
    // An error here returns with the tooltip already emptied and its visibility not updated.
    if (Step cleared = tooltip::fire_cleared(L, *frame); !cleared) return cleared;
    if (const std::optional<ItemTemplateView> view = view_of(L, item_id)) {
        // Full form without an instance: binding and durability come from the template alone, and
        // the tail ends after the flavour text, with no creator or open/read hint.
        if (Step drawn = render::render_view(L, self, *view, false, false, std::nullopt); !drawn) return drawn;
    } else if (fallback_name) {
        // Quality 1 is the white entry, so a caller without a quality gets the same colour as one
        // passing a value out of range.
        const render::Rgba color = render::quality_rgb(has_quality ? quality : 1);
        if (Step drawn = tooltip::append_line_to(L, *frame, tooltip::LineCell{*fallback_name, color}, std::nullopt, false);
            !drawn)
            return drawn;
    }
    // Also reached when neither template nor fallback name is there, with no item line added.
    return tooltip::show_or_hide_empty(L, *frame);
}

Step set_quest_item_view(lua_State* L, int self, const std::optional<quest::QuestItemView>& item) {
    // Name and quality matter only while the template is unknown; render_view takes both from the
    // template.
    if (item) return render_by_id(L, self, item->item_id, item->name, true, item->quality);
    const std::expected<widget::FrameHandle, LuaError> frame = object::frame_handle_of(L, self);
    if (!frame) return std::unexpected(frame.error());
    tooltip::clear_content(*model::borrow_mut(L), *frame);
    return tooltip::show_or_hide_empty(L, *frame);
}

}  // namespace quarnel_ui::script::tooltip_item
