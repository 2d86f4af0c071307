// The colours of the game-object tooltip's extra lines.
#include "quarnel_ui/script/tooltip_unit/tint.hpp"

namespace quarnel_ui::script::tooltip_unit {

std::array<float, 4> tint_color(TooltipTint tint) {
    switch (tint) {
        case TooltipTint::White: return {1.0f, 1.0f, 1.0f, 1.0f};
        case TooltipTint::Red: return {1.0f, 0.1254902f, 0.1254902f, 1.0f};
        default: return {0.2509804f, 0.7529412f, 0.2509804f, 1.0f};  // Green, and any unknown value
    }
}

}  // namespace quarnel_ui::script::tooltip_unit
