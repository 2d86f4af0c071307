// The editing model of a text field: the text with its colour and link escapes, the caret and the
// selection, letter and byte limits, numeric and password modes, wrapped rows and horizontal
// scrolling, and the input history. Every frame of kind EditBox carries one, and the application's
// own text fields drive the same type through `apply` and the clipboard operations.
//
// All positions are byte offsets into the UTF-8 text and lie on character boundaries; the caret
// never stands inside an escape sequence or a hyperlink. The state measures nothing itself: the text
// measurer stores the advances and row starts of the displayed text, and the script side reads and
// clears `pending` to fire the box's handlers.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "quarnel_ui/widget/handles.hpp"

namespace quarnel_ui::widget::kinds::editbox {

// Bits of `EditBoxState::pending`.
inline constexpr uint8_t kPendingTextChanged = 1u << 0;
inline constexpr uint8_t kPendingCaretMoved = 1u << 2;

// Justification bits kept with the box (LEFT 1, CENTER 2, RIGHT 4, TOP 8, MIDDLE 16, BOTTOM 32).
inline constexpr uint8_t kDefaultEditBoxJustify = 1 | 16;

// What `insert` did: the number of blanks (code 32) inserted, whether the text changed, and whether
// the text was inserted at all.
struct InsertResult {
    size_t spaces = 0;
    bool changed = false;
    bool inserted = false;
    bool operator==(const InsertResult&) const = default;
};

// What `apply` did; `spaces` and `inserted` are always 0 and false (key actions insert nothing).
using ApplyResult = InsertResult;

// A key action for `apply`: an operation in bits 0–7, a flag in bit 8, a unit in bits 16–23.
// Operations: 0 forward, 1 backward, 2 delete, 3 and above select everything.
// Units: 0 character, 1 word, 2 line, 3 text, 4 row.
inline constexpr uint32_t edit_action(uint8_t operation, bool flag, uint8_t unit) {
    return uint32_t(operation) | (flag ? 1u << 8 : 0u) | (uint32_t(unit) << 16);
}

struct EditBoxState {
    std::string text;
    size_t caret = 0;
    size_t selection_start = 0;
    size_t selection_end = 0;
    std::optional<size_t> max_bytes;
    size_t max_letters = 0;  // 0: no limit
    bool numeric = false;
    bool password = false;
    bool multi_line = false;
    bool auto_focus = true;
    bool alt_arrow_key_mode = false;
    std::vector<std::string> history;  // oldest first
    size_t history_lines = 0;          // 0: no history
    std::optional<size_t> browse;
    std::optional<std::string> saved_input;
    // Geometry of the displayed text, stored by the measurer.
    std::vector<float> advances;  // x of every byte position, one more than the displayed length
    uint64_t advances_key = 0;
    std::vector<size_t> row_starts{0};
    float row_height = 0.0f;
    size_t scroll = 0;
    std::array<float, 4> text_insets{};  // left, right, top, bottom
    std::array<float, 4> highlight_color{96.0f / 255.0f, 96.0f / 255.0f, 96.0f / 255.0f, 1.0f};
    // In creation order: the text font string, three textures, the caret texture above the text.
    std::array<std::optional<RegionHandle>, 5> regions{};
    float blink_speed = 0.5f;
    float blink_timer = 0.0f;
    bool caret_shown = true;
    uint8_t pending = kPendingTextChanged;
    uint8_t justify = kDefaultEditBoxJustify;
    // While a left press in the box drags the selection.
    bool mouse_selecting = false;
    // The last multi-line relayout waited for a measurement and must be tried again.
    bool relayout_pending = false;
    // The frame rectangle (bottom, left, top, right) the resize check saw last.
    std::optional<std::array<float, 4>> seated_rect;
    // The measured height of one empty line, under the measure key it was taken for.
    std::optional<std::pair<uint64_t, float>> empty_line_height;

    [[nodiscard]] bool has_selection() const { return selection_start != selection_end; }

    // Text.
    bool set_text(std::string_view new_text);
    InsertResult insert(std::string_view inserted);
    bool paste(std::string_view pasted);
    void enforce_caps();

    // Deleting.
    bool delete_dir(int direction);  // 0 backward, otherwise forward
    void delete_span(size_t start, size_t end);
    bool delete_to(size_t position);

    // Selection.
    [[nodiscard]] std::optional<std::string> selected_text() const;
    std::optional<std::string> cut_selection();
    void highlight_text(long long start, long long end);

    // Caret moves (direction 0 backward, 1 forward).
    void move_caret_to(size_t position, bool extend);
    void move_by_char(int direction, bool extend);
    void move_by_word(int direction, bool extend);
    void move_to_edge(int direction, bool extend);
    void move_to_line_edge(int direction, bool extend);
    void move_by_row(bool down, bool extend);
    [[nodiscard]] size_t word_boundary(int direction) const;

    // History.
    void add_history_line(std::string_view line);
    std::optional<std::string> history_step(bool older);
    void end_history_browse();

    // Geometry, on the displayed text.
    [[nodiscard]] std::string display() const;
    [[nodiscard]] size_t text_to_display(size_t position) const;
    [[nodiscard]] size_t display_to_text(size_t position) const;
    [[nodiscard]] size_t row_of(size_t position) const;
    [[nodiscard]] std::pair<size_t, size_t> row_range(size_t row, size_t length) const;
    [[nodiscard]] size_t index_at_x(float x) const;
    [[nodiscard]] static size_t index_at_x_in(const std::vector<float>& advances, float x, size_t start, size_t end,
                                              std::string_view displayed);
    [[nodiscard]] size_t index_at_pos(float x, float y) const;
    [[nodiscard]] std::pair<size_t, float> caret_row_x(size_t position) const;
    void clamp_scroll(float width);
    // True while the advances match the displayed text (one entry per byte position).
    [[nodiscard]] bool advances_valid() const;

    // Key actions (see `edit_action`).
    ApplyResult apply(uint32_t action);

    // Justification words.
    [[nodiscard]] static std::optional<uint8_t> justify_bit(std::string_view word);
    [[nodiscard]] static std::string_view justify_token(uint8_t mask);

private:
    void touch();
    void extend_selection_to(size_t target, int direction);
    void finish_move(size_t old_caret);
    void step_toward(int direction, size_t bound, bool extend);
};

}  // namespace quarnel_ui::widget::kinds::editbox

namespace quarnel_ui::widget::kinds {
using editbox::EditBoxState;
}  // namespace quarnel_ui::widget::kinds
