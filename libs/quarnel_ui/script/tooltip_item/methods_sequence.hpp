// What the item methods of the tooltip share: reading their receiver and arguments, the item
// display sequence (clear, OnTooltipCleared, the template or a fallback, show or hide by line
// count), and the colours of the fallback lines.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "quarnel_ui/script/step.hpp"
#include "quarnel_ui/script/tooltip/tooltip.hpp"
#include "quarnel_ui/script/item_stats/state.hpp"
#include "quarnel_ui/script/tooltip_item/render.hpp"

struct lua_State;

namespace quarnel_ui::script::tooltip_item::methods_detail {

using tooltip::Rgba;

using render::kGrey;
using render::kWhite;

// `self` (index 1) must be a table: the binding's conversion error otherwise.
void check_self_table(lua_State* L);
// The receiver as a live frame handle; the object model's error is raised.
widget::FrameHandle resolve_tooltip(lua_State* L);

// The binding's integer arguments: an unsigned 32-bit or signed 64-bit integer, else the
// conversion error of that argument.
uint32_t u32_arg(lua_State* L, int index);
int64_t i64_arg(lua_State* L, int index);
// A text argument: a string (invalid UTF-8 replaced) or a number's text; else the conversion error.
std::string text_arg(lua_State* L, int index);

// The line a method draws when its item's template is missing.
struct NameLine {
    std::string text;
    Rgba color = kWhite;
};

// A name line in a colour when there is a name, else nothing.
std::optional<NameLine> name_line(const std::optional<std::string>& name, const Rgba& color);

// Empties the tooltip and runs its OnTooltipCleared handler (steps 3 of the display sequence).
void clear_for_item(lua_State* L, widget::FrameHandle tip);

// Steps 4 and 5 for the receiver at index 1: the template drawn with the instance, or the fallback
// line; the template when there was one. Errors are raised.
std::optional<item_stats::ItemTemplateView> draw_item(lua_State* L, widget::FrameHandle tip, uint32_t item_id,
                                                      const std::optional<render::ItemInstance>& instance,
                                                      const std::optional<NameLine>& fallback);

// Step 7: shown with lines, hidden without; errors are raised.
void show_by_lines(lua_State* L, widget::FrameHandle tip);

// The whole sequence after the look-up, for the methods without an extra step.
void display_item(lua_State* L, widget::FrameHandle tip, uint32_t item_id,
                  const std::optional<render::ItemInstance>& instance, const std::optional<NameLine>& fallback);

// The method bodies, in the order of the method table. The trade and vendor bodies read their side
// from their first upvalue (true: the player's side; true: the buyback list).
int lua_set_quest_item(lua_State* L);
int lua_set_quest_log_item(lua_State* L);
int lua_set_hyperlink(lua_State* L);
int lua_set_inventory_item(lua_State* L);
int lua_set_bag_item(lua_State* L);
int lua_set_trade_item(lua_State* L);
int lua_set_loot_item(lua_State* L);
int lua_set_loot_roll_item(lua_State* L);
int lua_set_merchant_compare_item(lua_State* L);
int lua_set_auction_compare_item(lua_State* L);
int lua_set_merchant_item(lua_State* L);
int lua_set_inbox_item(lua_State* L);
int lua_set_auction_item(lua_State* L);
int lua_set_auction_sell_item(lua_State* L);
int lua_set_send_mail_item(lua_State* L);
int lua_set_trade_skill_item(lua_State* L);
int lua_set_craft_item(lua_State* L);

}  // namespace quarnel_ui::script::tooltip_item::methods_detail
