// A text's box in interface pixels, y downwards.
#pragma once

namespace quarnel_app::ui_text::layout {

struct Box {
    float left = 0, top = 0, right = 0, bottom = 0;
    float width() const { return right - left; }
    float height() const { return bottom - top; }
    bool operator==(const Box&) const = default;
};

}  // namespace quarnel_app::ui_text::layout
