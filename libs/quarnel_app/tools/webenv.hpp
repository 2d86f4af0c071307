// The bridge's settings from the process environment.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quarnel_app::webenv {

// The variable's text; none when it is unset or not valid UTF-8.
std::optional<std::string> var(std::string_view name);

}  // namespace quarnel_app::webenv
