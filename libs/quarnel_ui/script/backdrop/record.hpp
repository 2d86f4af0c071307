// A frame's backdrop record as the model keeps it (backdrop.hpp says what it draws); apart from the
// pieces and the frame methods so that the model holds it without them.
#pragma once

#include <optional>
#include <string>

#include "quarnel_ui/script/types.hpp"

namespace quarnel_ui::script::backdrop {

// The four insets of the background, in interface units.
struct Insets {
    float left = 0;
    float right = 0;
    float top = 0;
    float bottom = 0;
    bool operator==(const Insets&) const = default;
};

// One frame's backdrop. Colours are kept quantised to 1/255 steps by the colour setters.
struct Backdrop {
    std::optional<std::string> bg_file{};
    std::optional<std::string> edge_file{};
    Insets insets{};
    types::Color bg_color{};
    types::Color border_color{};
    float tile_size = 0;
    float edge_size = 32;
    bool tile = false;
    bool operator==(const Backdrop&) const = default;
};

}  // namespace quarnel_ui::script::backdrop
