// The social panel functions of the interface: the friends and ignore lists with their selections,
// the who results with their sort, and the looking-for-group entries and comment. The readers answer
// from the stored snapshot; the verbs queue requests that the game side takes once per frame. Only
// SortWho fires an event ("WHO_LIST_UPDATE", at once, after letting go of the model).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "quarnel_ui/script/social/state.hpp"
#include "quarnel_ui/script/step.hpp"

struct lua_State;

namespace quarnel_ui::script::social {

// Sets the module's 21 Lua globals in their order (GetNumFriends … SetWhoToUI); the first failure
// ends it.
Step install(lua_State* L);

// The looking-for-group comment's limit in UTF-8 bytes.
inline constexpr size_t kLfgCommentBytes = 127;

// The longest prefix of whole characters of valid UTF-8 `text` that fits in `limit` bytes.
[[nodiscard]] std::string_view utf8_prefix(std::string_view text, size_t limit) noexcept;

// A decimal floating-point number that is the whole text (an optional sign, digits with an optional
// point and exponent, or the words inf, infinity and nan in any case); none otherwise.
[[nodiscard]] std::optional<double> parse_decimal(std::string_view text) noexcept;

// One slot word from the truncated slot type and entry number: none when the type is missing, NaN,
// negative or 6 and over (the slot and every later one are then 0).
[[nodiscard]] std::optional<uint32_t> lfg_slot_word(std::optional<double> type, std::optional<double> entry) noexcept;

// A number as the comment takes it: decimal without exponent, in the shortest form that reads back
// to the same value, a whole number without a point.
[[nodiscard]] std::string comment_number_text(double value);

}  // namespace quarnel_ui::script::social
