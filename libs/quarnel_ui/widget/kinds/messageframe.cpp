// The two message line stores: adding, fading, trimming and scrolling.
#include "quarnel_ui/widget/kinds/messageframe.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <utility>

namespace quarnel_ui::widget::kinds::messageframe {
namespace messageframe_detail {

// A colour component as the byte the stores keep: above 1 is 255, below 0 (and NaN, which fmax
// drops) is 0, otherwise rounded to the nearest byte.
uint8_t line_colour_byte(float c) {
    if (c > 1.0f) return 255;
    // Adding a half before truncating rounds to nearest: 0.5 gives 127.5, then 128.
    const float scaled = std::trunc(std::fmax(c, 0.0f) * 255.0f + 0.5f);
    return uint8_t(std::fmin(scaled, 255.0f));
}

// A row count of 0 is taken as one row, so each line uses up some of the viewport in the counts
// below.
size_t line_rows(const MessageLine& line) { return line.rows == 0 ? 1 : line.rows; }

// The line copies the timers in force when it is added, so a later change of the store's durations
// does not alter its remaining times.
MessageLine new_line(std::string text, float time_visible, float fade_duration) {
    MessageLine line{};
    line.text = std::move(text);
    line.visible_remaining = time_visible;
    line.fade_remaining = fade_duration;
    return line;
}

// The fade once a line's visible time is over, shared by both stores.
void fade_line(MessageLine& line, float fade_duration, float dt) {
    // With no fade time the line vanishes at once, which also keeps the division below from a zero
    // divisor.
    if (fade_duration <= 0.0f) {
        line.alpha = 0.0f;
        return;
    }
    line.fade_remaining -= dt;
    if (line.fade_remaining <= 0.0f) {
        line.fade_remaining = 0.0f;
        line.alpha = 0.0f;
        return;
    }
    // Alpha moves in steps of 1/255, rounded down: 1.5 left of 3 gives 127/255. The cap at 1
    // covers a duration shortened after the line was added.
    line.alpha = std::trunc(std::fmin(line.fade_remaining / fade_duration, 1.0f) * 255.0f) / 255.0f;
}

}  // namespace messageframe_detail

// Raises version because the content changed; fading in tick does not.
void MessageFrameState::add(std::string text, float r, float g, float b, float a) {
    ++version;
    MessageLine line = messageframe_detail::new_line(std::move(text), time_visible, fade_duration);
    line.r = messageframe_detail::line_colour_byte(r);
    line.g = messageframe_detail::line_colour_byte(g);
    line.b = messageframe_detail::line_colour_byte(b);
    line.alpha = a > 1.0f ? 1.0f : float(messageframe_detail::line_colour_byte(a)) / 255.0f;
    lines.push_back(std::move(line));
}

void MessageFrameState::tick(float dt) {
    // A NaN step would stick in every timer and keep the lines forever.
    if (!fading || std::isnan(dt)) return;
    for (MessageLine& line : lines) {
        // Time left over from this step is not taken from the fade: 0.1 remaining and a step of
        // 0.25 leave -0.15 with the fade still whole.
        if (line.visible_remaining > 0.0f)
            line.visible_remaining -= dt;  // may go below 0: the fade starts on the next tick
        else
            messageframe_detail::fade_line(line, fade_duration, dt);
    }
    // Both conditions are needed, so a line added fully transparent stays until its visible time
    // is over.
    std::erase_if(lines, [](const MessageLine& line) { return line.visible_remaining <= 0.0f && line.alpha <= 0.0f; });
}

// Keeps the newest lines that fill the viewport, counted from the end. The oldest one kept may
// stick out: with lines of two rows each and a viewport of 3, two lines stay. A viewport of 0 rows
// trims nothing.
void MessageFrameState::trim_to_viewport(uint32_t rows) {
    if (rows == 0 || lines.empty()) return;
    size_t kept = 0;
    size_t rows_taken = 0;
    for (auto it = lines.rbegin(); it != lines.rend() && rows_taken < rows; ++it) {
        rows_taken += messageframe_detail::line_rows(*it);
        ++kept;
    }
    lines.erase(lines.begin(), lines.end() - std::ptrdiff_t(std::max<size_t>(kept, 1)));
}

void MessageFrameState::clear() {
    ++version;
    lines.clear();
}

// Id 0 marks a line without an id, which update_color_by_id never matches.
void ScrollingMessageState::add(std::string text, float r, float g, float b) { add_with_id(std::move(text), r, g, b, 0); }

void ScrollingMessageState::add_with_id(std::string text, float r, float g, float b, uint32_t id) {
    ++version;
    MessageLine line = messageframe_detail::new_line(std::move(text), time_visible, fade_duration);
    line.r = messageframe_detail::line_colour_byte(r);
    line.g = messageframe_detail::line_colour_byte(g);
    line.b = messageframe_detail::line_colour_byte(b);
    line.id = id;
    lines.push_back(std::move(line));
    // The offset counts lines back from the newest, so a scrolled view must move along to stay
    // put. With 5 lines and offset 2 the bottom line is index 2; with a sixth line and offset 3 it
    // still is. At 0 the view follows new lines.
    if (offset > 0) ++offset;
    while (lines.size() > max_lines) {
        lines.pop_front();
        if (offset > 0) --offset;
    }
    offset = lines.empty() ? 0 : std::min(offset, lines.size() - 1);
}

// Time stands still while the view is scrolled back. Faded lines are not erased here, so they
// remain in the store for scrolling to bring back.
void ScrollingMessageState::tick(float dt) {
    if (!fading || offset != 0 || std::isnan(dt)) return;
    for (MessageLine& line : lines) {
        if (line.visible_remaining > 0.0f)
            line.visible_remaining = std::max(line.visible_remaining - dt, 0.0f);
        else
            messageframe_detail::fade_line(line, fade_duration, dt);
    }
}

void ScrollingMessageState::clear() {
    ++version;
    lines.clear();
    offset = 0;
}

// Clears the store even when the limit stays the same, and keeps room for at least one line.
void ScrollingMessageState::set_max_lines(size_t n) {
    clear();
    max_lines = std::max<size_t>(n, 1);
}

size_t ScrollingMessageState::displayed_count(uint32_t rows) const {
    const auto [first, end] = displayed_range(rows);
    return end - first;
}

// Gives a half-open index range, filled upwards from the bottom line until the rows are used up.
// With five one-row lines, offset 1 and 3 rows, the bottom is index 3 and the range is 1 to 4. The
// topmost line may fit in part.
std::pair<size_t, size_t> ScrollingMessageState::displayed_range(uint32_t rows) const {
    if (rows == 0 || lines.empty()) return {0, 0};
    const size_t bottom = offset >= lines.size() ? 0 : lines.size() - 1 - offset;
    size_t count = 0;
    size_t rows_counted = 0;
    // Testing i before lowering it lets the loop reach index 0 without the unsigned counter
    // wrapping.
    for (size_t i = bottom + 1; i-- > 0 && rows_counted < rows;) {
        rows_counted += messageframe_detail::line_rows(lines[i]);
        ++count;
    }
    return {bottom + 1 - count, bottom + 1};
}

// Makes the displayed lines fully visible again and restarts their timers. It reads the current
// offset, so the scroll methods call it after they have moved.
void ScrollingMessageState::reset_all_fade_times(uint32_t rows) {
    const auto [first, end] = displayed_range(rows);
    for (size_t i = first; i < end; ++i) {
        MessageLine& line = lines[i];
        line.visible_remaining = time_visible;
        line.fade_remaining = fade_duration;
        line.alpha = 1.0f;
    }
}

namespace messageframe_detail {

// The furthest scroll puts the oldest line at the bottom of the view, not at its top.
size_t last_offset(const ScrollingMessageState& state) { return state.lines.empty() ? 0 : state.lines.size() - 1; }

// A page moves by the lines shown less one, so one line of the old page stays in view.
size_t page_step(const ScrollingMessageState& state, uint32_t rows) {
    const size_t shown = state.displayed_count(rows);
    // The minimum of 1 keeps paging moving when a single tall line fills the view.
    return shown > 1 ? shown - 1 : 1;
}

}  // namespace messageframe_detail

void ScrollingMessageState::scroll_up(uint32_t rows) {
    offset = std::min(offset + 1, messageframe_detail::last_offset(*this));
    reset_all_fade_times(rows);
}

void ScrollingMessageState::scroll_down(uint32_t rows) {
    if (offset > 0) --offset;
    reset_all_fade_times(rows);
}

void ScrollingMessageState::scroll_to_top(uint32_t rows) {
    offset = messageframe_detail::last_offset(*this);
    reset_all_fade_times(rows);
}

void ScrollingMessageState::scroll_to_bottom(uint32_t rows) {
    offset = 0;
    reset_all_fade_times(rows);
}

void ScrollingMessageState::page_up(uint32_t rows) {
    // Measured before the offset changes, because lines of different heights make the count depend
    // on where the view stands.
    const size_t step = messageframe_detail::page_step(*this, rows);
    offset = std::min(offset + step, messageframe_detail::last_offset(*this));
    reset_all_fade_times(rows);
}

void ScrollingMessageState::page_down(uint32_t rows) {
    const size_t step = messageframe_detail::page_step(*this, rows);
    // Compared before subtracting, since the offset is unsigned: offset 3 with a step of 4 ends at
    // 0.
    offset = offset > step ? offset - step : 0;
    reset_all_fade_times(rows);
}

size_t ScrollingMessageState::update_color_by_id(uint32_t id, float r, float g, float b) {
    if (id == 0) return 0;
    const uint8_t rb = messageframe_detail::line_colour_byte(r);
    const uint8_t gb = messageframe_detail::line_colour_byte(g);
    const uint8_t bb = messageframe_detail::line_colour_byte(b);
    size_t changed = 0;
    for (MessageLine& line : lines) {
        // Lines that already have the colour are skipped, so they neither count as changed nor
        // raise version. The comparison is between bytes: 0.5 and 0.501 both become 128 and count
        // as equal.
        if (line.id != id || (line.r == rb && line.g == gb && line.b == bb)) continue;
        line.r = rb;
        line.g = gb;
        line.b = bb;
        ++changed;
    }
    if (changed > 0) ++version;
    return changed;
}

}  // namespace quarnel_ui::widget::kinds::messageframe
