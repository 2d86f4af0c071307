// How frame decoration reads attribute values: integers and numbers in the strict forms layout
// documents use (a value that does not parse counts as absent).
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "quarnel_ui/framexml.hpp"

namespace quarnel_ui::loader::decor {

// An optional "+" or "-" and one or more decimal digits, nothing else, within signed 64 bits.
[[nodiscard]] std::optional<int64_t> parse_integer(std::string_view text);
// A 32-bit float: an optional sign, digits with an optional fraction and exponent, or the words
// inf, infinity and nan in any case; nothing else around it. Too large a value is an infinity.
[[nodiscard]] std::optional<float> parse_number(std::string_view text);
// As parse_number after leading and trailing white space are dropped.
[[nodiscard]] std::optional<float> parse_trimmed_number(std::string_view text);

// The attribute read as a trimmed number; absent when missing or unparsable.
[[nodiscard]] std::optional<float> trimmed_number_attr(const framexml::Element& element, std::string_view name);

}  // namespace quarnel_ui::loader::decor
