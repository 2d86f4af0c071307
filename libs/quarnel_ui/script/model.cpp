/*
 * Replaces the virtual screen only on a real change, and lists the model frames that depend on it
 * without resizing them.
 */
#include "quarnel_ui/script/model.hpp"

#include <variant>

namespace quarnel_ui::script::model {

bool Model::set_screen_size(float width, float height) {
    // Height comes before width: 1024 x 768 gives {0, 0, 768, 1024}.
    const layout::Rect next{0, 0, height, width};
    if (next == screen) return false;
    screen = next;
    give_up_naming();
    bump_layout_epoch();
    return true;
}

std::vector<FrameHandle> Model::implicit_rect_frames() const {
    std::vector<FrameHandle> kept;
    for (const FrameHandle frame : arena.ticking) {
        const widget::Frame* record = arena.frame(frame);
        if (!record) continue;
        // Null when the frame holds another kind's state.
        const auto* state = std::get_if<widget::kinds::ModelState>(&record->state);
        if (state && state->size_not_authored) kept.push_back(frame);
    }
    return kept;
}

}  // namespace quarnel_ui::script::model
