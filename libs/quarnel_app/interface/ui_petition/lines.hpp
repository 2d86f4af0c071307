// The charter's lines that name another player: the one offered the charter, the one who declined
// it, and the one who signed it.
#pragma once

#include <string>

#include "quarnel_app/interface/ui_action/errors.hpp"

namespace quarnel_app::ui_petition::lines {

[[nodiscard]] ui_action::UiError offered_line(std::string name);
[[nodiscard]] ui_action::UiError declined_line(std::string name);
[[nodiscard]] ui_action::UiError signed_by_other(std::string name);

}  // namespace quarnel_app::ui_petition::lines
