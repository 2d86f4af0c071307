// The line stores of the two message widgets: a plain message frame (lines stay a while, fade out
// and are dropped; error and notice texts) and a scrolling message frame (a bounded history the
// reader scrolls through by lines and pages, the newest lines fading while at the bottom).
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <utility>

namespace quarnel_ui::widget::kinds::messageframe {

// One line of either store; colours are kept as bytes.
struct MessageLine {
    std::string text{};  // markup included
    uint64_t measure_key = 0;  // what `rows` was measured for; 0 = never measured
    uint32_t id = 0;  // 0: no id
    float visible_remaining = 0;
    float fade_remaining = 0;
    float alpha = 1;
    uint16_t rows = 1;  // 0 counts as 1
    uint8_t r = 255, g = 255, b = 255;
};

struct MessageFrameState {
    std::deque<MessageLine> lines{};  // oldest first
    std::optional<uint32_t> justify{};  // justification bits, once a script set them
    uint64_t version = 0;  // rises on every add, clear and row measurement
    float time_visible = 10.0f;
    float fade_duration = 3.0f;
    uint8_t insert_mode = 1;
    bool fading = true;

    // Appends the newest line; the alpha is stepped to a multiple of 1/255. No line limit: the
    // store is bounded by `trim_to_viewport`.
    void add(std::string text, float r, float g, float b, float a);
    // Advances the fades by `dt` seconds and drops the lines that have faded out.
    void tick(float dt);
    // Keeps only the newest lines that fill `rows` rows (at least one line); 0 rows keeps all.
    void trim_to_viewport(uint32_t rows);
    void clear();
};

struct ScrollingMessageState {
    std::deque<MessageLine> lines{};  // oldest first
    std::optional<uint32_t> justify{};  // as in MessageFrameState
    size_t max_lines = 8;
    uint64_t version = 0;  // as in MessageFrameState
    size_t offset = 0;  // lines scrolled up from the newest; 0 = at the bottom
    float time_visible = 10.0f;
    float fade_duration = 3.0f;
    bool fading = true;

    void add(std::string text, float r, float g, float b);
    // Appends the newest line with a colour-update id (0 = none), dropping the oldest beyond
    // `max_lines`; a reader scrolled back keeps seeing the same lines.
    void add_with_id(std::string text, float r, float g, float b, uint32_t id);
    // Advances the fades; nothing fades while the reader is scrolled back. Faded lines stay.
    void tick(float dt);
    void clear();
    // Empties the store and keeps at most max(n, 1) lines from now on.
    void set_max_lines(size_t n);

    // The scroll moves take the viewport's rows and restart the fades of the lines then shown.
    void scroll_up(uint32_t rows);
    void scroll_down(uint32_t rows);
    void scroll_to_top(uint32_t rows);
    void scroll_to_bottom(uint32_t rows);
    void page_up(uint32_t rows);
    void page_down(uint32_t rows);

    // The number of lines a viewport of `rows` rows shows, counted upwards from the bottom line
    // shown; at least 1, and 0 for 0 rows or an empty store.
    size_t displayed_count(uint32_t rows) const;
    // Those lines as indices into `lines` (first, end), end exclusive; (0, 0) when none.
    std::pair<size_t, size_t> displayed_range(uint32_t rows) const;
    // Gives every line carrying `id` the colour; answers how many lines changed (0 for id 0).
    size_t update_color_by_id(uint32_t id, float r, float g, float b);
    // The shown lines become fully opaque with their timers restarted.
    void reset_all_fade_times(uint32_t rows);
};

}  // namespace quarnel_ui::widget::kinds::messageframe

namespace quarnel_ui::widget::kinds {
using messageframe::MessageFrameState;
using messageframe::MessageLine;
using messageframe::ScrollingMessageState;
}  // namespace quarnel_ui::widget::kinds
