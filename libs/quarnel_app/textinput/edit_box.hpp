// The editing state of one text field: the text, the caret and the selection, a length limit and a
// masked (password) flag. Positions count characters (scalar values), never bytes, so an edit never
// splits a character.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "quarnel_app/textinput/keymap.hpp"

namespace quarnel_app::textinput {

class EditBoxState {
public:
    EditBoxState() = default;
    EditBoxState(size_t max_length, bool masked) : max_(max_length), masked_(masked) {}

    [[nodiscard]] std::string text() const;
    // What the field shows: the text, or one '*' per character when masked.
    [[nodiscard]] std::string shown() const;
    [[nodiscard]] size_t caret() const { return caret_; }
    // The selection's other end; equal to the caret when nothing is selected.
    [[nodiscard]] size_t anchor() const { return anchor_; }
    [[nodiscard]] bool has_selection() const { return anchor_ != caret_; }
    [[nodiscard]] std::string selected() const;
    [[nodiscard]] bool masked() const { return masked_; }
    [[nodiscard]] size_t max_length() const { return max_; }
    // The byte offset in shown() of the character position `index` (past the end: the whole text).
    [[nodiscard]] size_t text_to_display(size_t index) const;

    // The blink phase its owner toggles: whether the caret is drawn now (true in a new state), and
    // the seconds since the phase last turned.
    [[nodiscard]] bool caret_shown() const { return caret_shown_; }
    void set_caret_shown(bool shown) { caret_shown_ = shown; }
    [[nodiscard]] float blink_time() const { return blink_time_; }
    void set_blink_time(float seconds) { blink_time_ = seconds; }

    void set_text(std::string_view utf8);
    // Replaces the selection with the text at the caret, as far as the length limit allows.
    void insert(std::string_view utf8);
    void paste(std::string_view utf8) { insert(utf8); }
    void remove_selection();
    // Selects from `start` to `end` (character positions, clamped to the text), the caret at `end`;
    // the defaults select the whole text.
    void highlight_text(size_t start = 0, size_t end = std::u32string::npos);
    // Moves, deletes and select-all; the clipboard commands are the caller's.
    void apply(const EditCommand& command);

private:
    size_t line_start(size_t from) const;
    size_t word_left(size_t from) const;
    size_t word_right(size_t from) const;

    std::u32string text_;
    size_t caret_ = 0;
    size_t anchor_ = 0;
    size_t max_ = 255;
    bool masked_ = false;
    bool caret_shown_ = true;
    float blink_time_ = 0;
};

}  // namespace quarnel_app::textinput
