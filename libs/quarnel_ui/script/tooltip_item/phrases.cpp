// Charge and time-left phrases of the item tooltips' enchantment lines.
#include "quarnel_ui/script/tooltip_item/phrases.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "quarnel_ui/strings.hpp"

namespace quarnel_ui::script::tooltip_item::render {

namespace item_phrases_detail {

// Binds L into the lookup, so strings::plural can try keys without knowing about Lua. An empty
// result means no text was found, and both callers pass it on as no phrase.
std::optional<std::string> plural_of(lua_State* L, std::string_view key, int64_t count) {
    return strings::plural(key, count, [L](std::string_view k) { return strings::global(L, k); });
}

}  // namespace item_phrases_detail

std::optional<std::string> charges_phrase(uint32_t count, lua_State* L) {
    // draw_enchant_lines relies on this: an enchantment with 0 charges gets no parenthesis after
    // its name.
    if (count == 0) return std::nullopt;
    const std::optional<std::string> tmpl = item_phrases_detail::plural_of(L, "ITEM_SPELL_CHARGES", count);
    if (!tmpl) return std::nullopt;
    const std::vector<strings::Arg> args{strings::Arg::I(count)};
    return strings::fill(*tmpl, args);
}

std::optional<std::string> enchant_time_left(std::string_view name, uint64_t remaining_ms, lua_State* L) {
    constexpr uint64_t day = 86'400'000, hour = 3'600'000, minute = 60'000;
    uint64_t count = 0;
    std::string_view unit;
    // Days, hours and minutes round up, so a running enchantment never reads as none of them left;
    // seconds round down.
    if (remaining_ms >= day) {
        // The unit is chosen before rounding, so 86'399'999 ms reads as 24 hours, not 1 day.
        // Adding the remainder test instead of day - 1 cannot wrap for huge inputs: 90'000'000 ms
        // gives 1 + 1 = 2 days, exactly 86'400'000 gives 1.
        count = remaining_ms / day + (remaining_ms % day != 0);
        unit = "DAYS";
    } else if (remaining_ms >= hour) {
        count = remaining_ms / hour + (remaining_ms % hour != 0);
        unit = "HOURS";
    } else if (remaining_ms >= minute) {
        count = remaining_ms / minute + (remaining_ms % minute != 0);
        unit = "MIN";
    } else {
        // Below one second this is 0, and the phrase is still built with that 0.
        count = remaining_ms / 1000;
        unit = "SEC";
    }
    // Reachable only in the days branch, where the largest uint64_t time is over 200 billion days.
    if (count > UINT32_MAX) count = UINT32_MAX;
    const std::string key = "ITEM_ENCHANT_TIME_LEFT_" + std::string(unit);
    const std::optional<std::string> tmpl = item_phrases_detail::plural_of(L, key, int64_t(count));
    if (!tmpl) return std::nullopt;
    const std::vector<strings::Arg> args{strings::Arg::S(name), strings::Arg::I(int64_t(count))};
    return strings::fill(*tmpl, args);
}

}  // namespace quarnel_ui::script::tooltip_item::render
