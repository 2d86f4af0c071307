// The stance bar (the shapeshift and stance buttons) as the game side feeds it, in bar order, and
// as the model keeps it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "quarnel_ui/script/action/cooldown.hpp"

namespace quarnel_ui::script::shapeshift {

// One stance bar button as fed.
struct ShapeshiftFormView {
    std::string name{};
    std::optional<std::string> texture{};
    std::optional<action::Cooldown> cooldown{};
    uint32_t spell_id = 0;  // the spell that casts the form
    bool active = false;    // the current form
    bool castable = false;
    bool operator==(const ShapeshiftFormView&) const = default;
};

// The model's form of a button. Its cooldown stays in milliseconds: the one cooldown rule
// (action::cooldown_answer) turns it into seconds when asked.
struct StoredShapeshiftForm {
    ShapeshiftFormView view{};
    bool operator==(const StoredShapeshiftForm&) const = default;
};

}  // namespace quarnel_ui::script::shapeshift
