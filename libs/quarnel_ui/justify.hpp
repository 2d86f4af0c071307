// How a text sits in its box: one byte across, one byte down.
#pragma once

#include <cstdint>

namespace quarnel_ui::justify {

enum class Horizontal : uint8_t { Left = 0, Center = 1, Right = 2 };
enum class Vertical : uint8_t { Top = 0, Middle = 1, Bottom = 2 };

struct Justify {
    Horizontal horizontal = Horizontal::Left;
    Vertical vertical = Vertical::Top;
    bool operator==(const Justify&) const = default;
};

}  // namespace quarnel_ui::justify
