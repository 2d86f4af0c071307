#include "quarnel_ui/script/model.hpp"

#include <variant>

#include "quarnel_ui/script/chat_types/chat_types.hpp"

namespace quarnel_ui::script::model {

Model::Model() {
    exhaustion_rows.emplace(1, RestStateRow{"Rested", 2.0});
    exhaustion_rows.emplace(2, RestStateRow{"Normal", 1.0});
    exhaustion_rows.emplace(3, RestStateRow{"XXXTired", 1.0});
    exhaustion_rows.emplace(4, RestStateRow{"XXXTired", 0.5});
    exhaustion_rows.emplace(5, RestStateRow{"XXXExhausted", 0.25});
    chat_colors = chat_types::seed();
    for (size_t i = 0; i < chat_windows.size(); ++i) chat_windows[i] = chat_window::ChatWindowLook::stock(i);
}

Model::~Model() = default;

bool Model::set_screen_size(float width, float height) {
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
        const auto* state = std::get_if<widget::kinds::ModelState>(&record->state);
        if (state && state->size_not_authored) kept.push_back(frame);
    }
    return kept;
}

}  // namespace quarnel_ui::script::model
