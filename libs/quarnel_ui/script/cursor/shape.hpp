// The mouse cursor shape the interface asks for. The bag, inventory and vendor verbs write it
// through the one writer below; the game side takes each write once when it draws the cursor.
#pragma once

#include <cstdint>
#include <optional>

#include "quarnel_ui/script/model/fwd.hpp"

namespace quarnel_ui::script::cursor {

// The values are the ones the game side's cursor display reads.
enum class CursorShape : uint8_t {
    Buy = 0,
    BuyError = 1,
    Inspect = 2,
    Point = 3,
    Cast = 4,
    CastError = 5,
};

// Stores the shape (none: the default cursor) and marks it written for the game side's next take.
void write_cursor_shape(model::Model& model, std::optional<CursorShape> shape);

}  // namespace quarnel_ui::script::cursor
