// The charge-count and time-left phrases of the enchantment and charge lines of item tooltips,
// from the served game's global strings.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

struct lua_State;

namespace quarnel_ui::script::tooltip_item::render {

// ITEM_SPELL_CHARGES (its "_P1" form for a count other than 1, when defined) filled with the count;
// none for 0 or without a text.
std::optional<std::string> charges_phrase(uint32_t count, lua_State* L);

// ITEM_ENCHANT_TIME_LEFT_DAYS/HOURS/MIN/SEC for the time left, filled with the enchantment's name
// and the count (days, hours and minutes rounded up, seconds down); none without a text.
std::optional<std::string> enchant_time_left(std::string_view name, uint64_t remaining_ms, lua_State* L);

}  // namespace quarnel_ui::script::tooltip_item::render
