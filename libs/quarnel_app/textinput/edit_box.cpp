/*
 * Keeps the text as UTF-32, one element per character, and converts from and to UTF-8 at its
 * edges. The selection is the span between anchor_ and caret_, whichever comes first, and both
 * must stay within the text. Edits collapse the two onto one position. apply() works out a target
 * position from the command, moves the caret there, and leaves the anchor behind only when the
 * selection is being extended.
 */
#include "quarnel_app/textinput/edit_box.hpp"

#include <algorithm>

#include "engine/core/utf8.hpp"

namespace quarnel_app::textinput {

namespace {

// An ill-formed byte stands for one replacement character.
std::u32string decode(std::string_view s) {
    std::u32string out;
    for (size_t i = 0; i < s.size();) {
        const engine::utf8::Next n = engine::utf8::next(s, i);
        out += n.value;
        i += n.length;
    }
    return out;
}

std::string encode(std::u32string_view s) {
    std::string out;
    for (char32_t c : s) out += engine::utf8::encode(c);
    return out;
}

// Everything beyond ASCII counts as part of a word, so an accented letter does not split one.
bool is_word(char32_t c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c > 0x7F;
}

}  // namespace

std::string EditBoxState::text() const { return encode(text_); }

std::string EditBoxState::shown() const { return masked_ ? std::string(text_.size(), '*') : text(); }

size_t EditBoxState::text_to_display(size_t index) const {
    const size_t n = std::min(index, text_.size());
    if (masked_) return n;
    // In "éa" position 1 is byte 2, as é takes two bytes; masked it is byte 1.
    size_t bytes = 0;
    for (size_t i = 0; i < n; ++i) bytes += engine::utf8::encode(text_[i]).size();
    return bytes;
}

// A start after the end is allowed: (3, 1) selects characters 1 and 2 with the caret in front of
// the anchor.
void EditBoxState::highlight_text(size_t start, size_t end) {
    anchor_ = std::min(start, text_.size());
    caret_ = std::min(end, text_.size());
}

std::string EditBoxState::selected() const {
    const auto [a, b] = std::minmax(anchor_, caret_);
    return encode(std::u32string_view(text_).substr(a, b - a));
}

void EditBoxState::set_text(std::string_view utf8) {
    text_ = decode(utf8);
    if (text_.size() > max_) text_.resize(max_);
    caret_ = anchor_ = text_.size();
}

void EditBoxState::remove_selection() {
    // Both names refer to the members themselves, so the erase must come before the assignment
    // that changes them.
    const auto [a, b] = std::minmax(anchor_, caret_);
    text_.erase(a, b - a);
    caret_ = anchor_ = a;
}

// The selection goes first, so its room can be used again. With a limit of 5, "hello" with "ell"
// selected and "abcd" inserted, "ho" leaves room for 3: the result is "habco" with the caret at 4.
// Empty input still deletes the selection.
void EditBoxState::insert(std::string_view utf8) {
    remove_selection();
    std::u32string add = decode(utf8);
    const size_t room = max_ > text_.size() ? max_ - text_.size() : 0;
    if (add.size() > room) add.resize(room);
    text_.insert(caret_, add);
    caret_ += add.size();
    anchor_ = caret_;
}

size_t EditBoxState::line_start(size_t i) const {
    while (i > 0 && text_[i - 1] != U'\n') --i;
    return i;
}

// Skips what is not a word, then the word itself: in "foo  bar" it goes from 8 to 5, and from 5 to
// 0.
size_t EditBoxState::word_left(size_t i) const {
    while (i > 0 && !is_word(text_[i - 1])) --i;
    while (i > 0 && is_word(text_[i - 1])) --i;
    return i;
}

size_t EditBoxState::word_right(size_t i) const {
    while (i < text_.size() && !is_word(text_[i])) ++i;
    while (i < text_.size() && is_word(text_[i])) ++i;
    return i;
}

void EditBoxState::apply(const EditCommand& c) {
    switch (c.kind) {
        case CommandKind::SelectAll:
            anchor_ = 0;
            caret_ = text_.size();
            return;
        case CommandKind::Delete: {
            if (has_selection()) {
                remove_selection();
                return;
            }
            // At the edge of the text both ends stay equal and nothing is erased. Only Word is
            // told apart here; with another unit one character goes.
            size_t from = caret_, to = caret_;
            if (c.direction == Direction::Backward)
                from = c.unit == Unit::Word ? word_left(caret_) : (caret_ > 0 ? caret_ - 1 : 0);
            else
                to = c.unit == Unit::Word ? word_right(caret_) : std::min(caret_ + 1, text_.size());
            text_.erase(from, to - from);
            caret_ = anchor_ = from;
            return;
        }
        case CommandKind::MoveBackward:
        case CommandKind::MoveForward: {
            const bool fwd = c.kind == CommandKind::MoveForward;
            size_t to = caret_;
            // Only character moves collapse: with the anchor at 2 and the caret at 5, a plain step
            // back lands on 2, not 4. Larger units start from the caret.
            if (!c.extend && has_selection() && c.unit == Unit::Character) {
                // A plain move collapses the selection to its edge.
                to = fwd ? std::max(anchor_, caret_) : std::min(anchor_, caret_);
            } else {
                switch (c.unit) {
                    case Unit::Character: to = fwd ? std::min(caret_ + 1, text_.size()) : (caret_ > 0 ? caret_ - 1 : 0); break;
                    case Unit::Word: to = fwd ? word_right(caret_) : word_left(caret_); break;
                    case Unit::LineEdge: {
                        if (fwd) {
                            const size_t nl = text_.find(U'\n', caret_);
                            to = nl == std::u32string::npos ? text_.size() : nl;
                        } else {
                            // The search starts before the caret, so a line feed right at it is
                            // not taken for the start of its own line. At 0 the subtraction would
                            // wrap round, hence the test.
                            const size_t nl = caret_ == 0 ? std::u32string::npos : text_.rfind(U'\n', caret_ - 1);
                            to = nl == std::u32string::npos ? 0 : nl + 1;
                        }
                        break;
                    }
                    case Unit::TextEdge: to = fwd ? text_.size() : 0; break;
                    case Unit::Row: {
                        // One line up or down, keeping the column where the line is long enough.
                        const size_t line_start = this->line_start(caret_);
                        // The column is taken afresh on each move and not remembered. In
                        // "abcd\nef\nghij" a move down from 3 is clamped to 7, the end of "ef",
                        // and a move up from there gives 2.
                        const size_t column = caret_ - line_start;
                        if (fwd) {
                            const size_t nl = text_.find(U'\n', caret_);
                            if (nl == std::u32string::npos) break;
                            const size_t next_end = text_.find(U'\n', nl + 1);
                            const size_t end = next_end == std::u32string::npos ? text_.size() : next_end;
                            to = std::min(nl + 1 + column, end);
                        } else {
                            // On the first line the caret stays, but a plain move still drops the
                            // selection below.
                            if (line_start == 0) break;
                            const size_t prev_start = this->line_start(line_start - 1);
                            to = std::min(prev_start + column, line_start - 1);
                        }
                        break;
                    }
                }
            }
            caret_ = to;
            if (!c.extend) anchor_ = caret_;
            return;
        }
        case CommandKind::Copy:
        case CommandKind::Cut:
        case CommandKind::Paste:
            return;  // the clipboard's
    }
}

}  // namespace quarnel_app::textinput
