// The item display sequence the item methods share, and their argument readers.
#include <cstdint>
#include <optional>
#include <string>

#include <fmt/format.h>
#include <lua.hpp>

#include "quarnel_ui/script/binding_abi.hpp"
#include "quarnel_ui/script/cursor/args.hpp"
#include "quarnel_ui/script/model.hpp"
#include "quarnel_ui/script/object.hpp"
#include "quarnel_ui/script/tooltip/tooltip.hpp"
#include "quarnel_ui/script/tooltip_item/methods_sequence.hpp"
#include "quarnel_ui/script/tooltip_item/render.hpp"
#include "quarnel_ui/script/tooltip_item/view.hpp"

namespace quarnel_ui::script::tooltip_item::methods_detail {

// The item methods call this before reading their arguments, so a wrong receiver is reported ahead
// of a wrong argument. It checks only for a table; resolve_tooltip does the look-up of the frame.
void check_self_table(lua_State* L) {
    if (!lua_istable(L, 1)) object::raise(L, object::table_expected(L, 1));
}

widget::FrameHandle resolve_tooltip(lua_State* L) { return object::value_or_raise(L, tooltip::tooltip_frame(L, 1)); }

uint32_t u32_arg(lua_State* L, int index) { return cursor::args::u32(L, index); }

int64_t i64_arg(lua_State* L, int index) { return cursor::args::i64(L, index); }

std::string text_arg(lua_State* L, int index) {
    // The raw type tells a missing argument from an explicit nil, and lets the message name which
    // of the two was given.
    const int type = lua_type(L, index);
    if (type != LUA_TSTRING && type != LUA_TNUMBER)
        object::raise(L, fmt::format("bad argument #{} (string expected, got {})", index,
                                     type == LUA_TNONE ? "no value" : luaL_typename(L, index)));
    // Invalid UTF-8 is replaced, not refused: a link copied out of chat still reads.
    return binding_abi::optional_string(L, index).value_or(std::string());
}

// No name means no fallback line, so an item with neither template nor name leaves the tooltip
// empty and show_by_lines hides it.
std::optional<NameLine> name_line(const std::optional<std::string>& name, const Rgba& color) {
    if (!name) return std::nullopt;
    return NameLine{*name, color};
}

void clear_for_item(lua_State* L, widget::FrameHandle tip) {
    // The borrow is a temporary that ends with this statement. It must be gone before the next
    // line runs the handler, because script code may call back into methods that borrow the model.
    tooltip::clear_content(*model::borrow_mut(L), tip);
    object::value_or_raise(L, tooltip::fire_cleared(L, tip));
}

// Only adds lines: the caller clears beforehand and calls show_by_lines afterwards. The template
// is returned so that a caller can go on using it, as lua_set_bag_item does for the sell price.
std::optional<item_stats::ItemTemplateView> draw_item(lua_State* L, widget::FrameHandle tip, uint32_t item_id,
                                                      const std::optional<render::ItemInstance>& instance,
                                                      const std::optional<NameLine>& fallback) {
    std::optional<item_stats::ItemTemplateView> view = view_of(L, item_id);
    if (view) {
        // The renderer finds the tooltip through stack index 1 while the fallback uses `tip`, so
        // both must stand for the same frame.
        object::value_or_raise(L, render::render_view(L, 1, *view, false, false, instance));
    } else if (fallback) {
        object::value_or_raise(
            L, tooltip::append_line_to(L, tip, tooltip::LineCell{fallback->text, fallback->color}, std::nullopt, false));
    }
    return view;
}

// Has to come after the last line is added, since the line count decides between showing and
// hiding.
void show_by_lines(lua_State* L, widget::FrameHandle tip) {
    object::value_or_raise(L, tooltip::show_or_hide_empty(L, tip));
}

void display_item(lua_State* L, widget::FrameHandle tip, uint32_t item_id,
                  const std::optional<render::ItemInstance>& instance, const std::optional<NameLine>& fallback) {
    clear_for_item(L, tip);
    draw_item(L, tip, item_id, instance, fallback);
    show_by_lines(L, tip);
}

}  // namespace quarnel_ui::script::tooltip_item::methods_detail
