// The strict reading of a number written in a text that several interface functions take in place
// of a Lua number: decimal only (no hexadecimal, no white space), nothing before or after it.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace quarnel_ui::script {

// A decimal floating-point number filling the whole text: an optional sign, digits with an optional
// fraction and exponent, or "inf", "infinity" and "nan" in any letter case; none for anything else.
// A decimal beyond a double's range rounds to infinity or to zero.
std::optional<double> decimal_text(std::string_view text);

// An unsigned decimal integer filling the whole text (at most one "+" before the digits) that fits
// in 64 bits; none for anything else.
std::optional<uint64_t> unsigned_decimal(std::string_view text);

}  // namespace quarnel_ui::script
