// The texts of the realm list's characters column.
#pragma once

#include <cstdint>
#include <string>

namespace quarnel_app::realm_select::load {

// Empty for no characters, otherwise the count in parentheses: "(12)".
[[nodiscard]] std::string players_text(uint8_t count);

}  // namespace quarnel_app::realm_select::load
