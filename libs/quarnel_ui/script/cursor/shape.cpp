/*
 * Records the requested cursor shape and sets the written flag, even for an unchanged shape.
 */
#include "quarnel_ui/script/cursor/shape.hpp"

#include "quarnel_ui/script/model.hpp"

namespace quarnel_ui::script::cursor {

void write_cursor_shape(model::Model& model, std::optional<CursorShape> shape) {
    model.cursor_shape = shape;
    model.cursor_written = true;
}

}  // namespace quarnel_ui::script::cursor
