// Floating combat text about the local player, as the interface's combat-text frame receives it:
// the kind first, then up to two arguments.
#pragma once

#include <optional>
#include <string>

namespace quarnel_app::ui_unit {

struct CombatTextEvent {
    std::optional<std::string> value;
    std::optional<std::string> extra;
    std::string kind;

    bool operator==(const CombatTextEvent&) const = default;
};

}  // namespace quarnel_app::ui_unit
