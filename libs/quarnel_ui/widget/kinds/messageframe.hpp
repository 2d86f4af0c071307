// The line stores of the two message widgets with their defaults: a plain message frame (lines
// that stay a while and fade) and a scrolling message frame (a bounded history that scrolls).
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>

namespace quarnel_ui::widget::kinds::messageframe {

// One line of either store; colours are kept as bytes.
struct MessageLine {
    std::string text{};
    uint64_t measure_key = 0;
    uint32_t id = 0;  // 0: no id
    float visible_remaining = 0;
    float fade_remaining = 0;
    float alpha = 1;
    uint16_t rows = 1;  // 0 counts as 1
    uint8_t r = 255, g = 255, b = 255;
};

struct MessageFrameState {
    std::deque<MessageLine> lines{};  // oldest first
    uint64_t version = 0;
    float time_visible = 10.0f;
    float fade_duration = 3.0f;
    uint8_t insert_mode = 1;
    bool fading = true;
};

struct ScrollingMessageState {
    std::deque<MessageLine> lines{};  // oldest first
    size_t max_lines = 8;
    uint64_t version = 0;
    size_t offset = 0;  // lines scrolled up from the newest
    float time_visible = 10.0f;
    float fade_duration = 3.0f;
    bool fading = true;
};

}  // namespace quarnel_ui::widget::kinds::messageframe

namespace quarnel_ui::widget::kinds {
using messageframe::MessageFrameState;
using messageframe::MessageLine;
using messageframe::ScrollingMessageState;
}  // namespace quarnel_ui::widget::kinds
