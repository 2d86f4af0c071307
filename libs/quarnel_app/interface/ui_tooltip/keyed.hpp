// The text of a GlobalStrings key filled with its arguments: the one way the game side turns an
// interface string key into a line (tooltip lines, chat lines).
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "quarnel_ui/strings.hpp"

namespace quarnel_ui::script {
class UiScript;
}

namespace quarnel_app::ui_tooltip {

using quarnel_ui::strings::Arg;
using quarnel_ui::strings::Lookup;

// The lookup's text for the key with its "%s" / "%d" conversions filled from the arguments; none when
// the lookup has no text for the key or when the filled text is empty.
std::optional<std::string> keyed(const Lookup& lookup, std::string_view key, std::span<const Arg> args = {});

// The interface's own global strings, read at the moment they are asked for.
Lookup global_strings(const quarnel_ui::script::UiScript& host);

}  // namespace quarnel_app::ui_tooltip
