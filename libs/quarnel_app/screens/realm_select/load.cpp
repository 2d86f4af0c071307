/*
 * Formats a realm's character count; zero gives no text rather than "(0)".
 */
#include "quarnel_app/screens/realm_select/load.hpp"

#include <fmt/format.h>

namespace quarnel_app::realm_select::load {

std::string players_text(uint8_t count) { return count == 0 ? std::string() : fmt::format("({})", unsigned(count)); }

}  // namespace quarnel_app::realm_select::load
