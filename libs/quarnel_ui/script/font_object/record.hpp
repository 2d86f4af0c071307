// A font object's settings as the model keeps them by name (font_object.hpp says what they are
// for); apart from the Lua wrappers so that the model holds them without them.
#pragma once

#include <optional>
#include <string>

#include "quarnel_ui/justify.hpp"
#include "quarnel_ui/script/types.hpp"

namespace quarnel_ui::script::font {

// A font object's drop shadow: its colour and its offset.
struct FontShadow {
    types::Color color{0, 0, 0, 1};
    float x = 0;
    float y = 0;
    bool operator==(const FontShadow&) const = default;
};

struct FontObject {
    std::optional<std::string> font{};  // a font file path, as written
    std::optional<float> height{};
    std::optional<FontShadow> shadow{};
    std::optional<types::Color> color{};
    types::Outline outline{};
    std::optional<justify::Horizontal> justify_h{};
    std::optional<justify::Vertical> justify_v{};
    bool operator==(const FontObject&) const = default;
};

}  // namespace quarnel_ui::script::font
