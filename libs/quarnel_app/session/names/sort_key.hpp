// The key a list sorts names by: the name in full Unicode lower case, compared as bytes (the realm
// list's Name column, the world map's zones, the social lists).
#pragma once

#include <string>
#include <string_view>

namespace quarnel_app::names {

[[nodiscard]] std::string name_sort_key(std::string_view name);

}  // namespace quarnel_app::names
