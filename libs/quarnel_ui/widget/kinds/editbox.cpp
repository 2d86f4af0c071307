/*
 * Edits UTF-8 text in place and keeps the caret, selection and display offsets in step with it.
 * Typing and deleting end in insert or delete_span, which change the text, collapse the selection
 * at the caret and set bits in pending; set_text replaces the whole text instead. Caret moves find
 * a target, mostly by stepping over a markup::ClassMap built from the current text, then adjust
 * the selection and report through finish_move. Hit tests and scrolling work on display(), whose
 * offsets differ from those of the text in password mode, so text_to_display and display_to_text
 * convert between the two.
 */
#include "quarnel_ui/widget/kinds/editbox.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "quarnel_ui/justify.hpp"
#include "quarnel_ui/markup.hpp"

namespace quarnel_ui::widget::kinds::editbox {

namespace editbox_detail {

bool is_continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// The position clamped to the text and moved back to the start of the character it falls in.
size_t floor_boundary(std::string_view text, size_t p) {
    // The end of the text counts as a boundary, so a position at or past it comes back as the size
    // and the loop never reads beyond the last byte.
    p = std::min(p, text.size());
    while (p > 0 && p < text.size() && is_continuation(text[p])) --p;
    return p;
}

size_t next_char(std::string_view text, size_t p) {
    if (p >= text.size()) return text.size();
    ++p;
    while (p < text.size() && is_continuation(text[p])) ++p;
    return p;
}

// Counts the bytes that start a character, so a two-byte letter adds 1.
size_t count_chars(std::string_view text) {
    size_t n = 0;
    for (char c : text) n += is_continuation(c) ? 0 : 1;
    return n;
}

// Bytes from 0x80 up count as word bytes, so a word scan never stops inside a multi-byte
// character.
bool is_word_byte(unsigned char c) {
    return c >= 0x80 || (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Empty text passes, which lets a numeric box be emptied; a sign or a decimal point fails.
bool all_digits(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace editbox_detail

namespace ed = editbox_detail;

// Restarts the blink with the caret shown, so it stays visible right after an edit or a move.
void EditBoxState::touch() {
    caret_shown = true;
    blink_timer = 0.0f;
}

// The browse position and the saved input are dropped together: history_step takes an empty browse
// as the sign that it must save the input afresh.
void EditBoxState::end_history_browse() {
    browse.reset();
    saved_input.reset();
}

void EditBoxState::enforce_caps() {
    // Removing the last character while the text is too long ends on the last boundary within it.
    if (max_bytes && text.size() > *max_bytes) text.resize(ed::floor_boundary(text, *max_bytes));
    if (max_letters > 0) {
        // Cutting one letter at a time from the end, links whole. Cuts fall on token starts, and the
        // tokens before a token start read the same once the rest is gone, so one map of the whole
        // text serves every cut: a long paste into a short box costs one pass, not one per letter.
        const markup::ClassMap map(text);
        size_t letters = map.num_letters();
        size_t end = text.size();
        while (letters > max_letters) {
            const size_t cut = map.advance(end, -1, true);
            // A step that gains nothing would repeat forever, so the cutting ends there.
            if (cut >= end) break;
            // The count is unsigned; taking off no more than is left keeps it from wrapping.
            letters -= std::min(letters, map.letters(cut, end - cut));
            end = cut;
        }
        text.resize(end);
    }
    // The cuts above may have removed the text under these three offsets, so each is brought back
    // within what remains.
    caret = ed::floor_boundary(text, caret);
    selection_start = ed::floor_boundary(text, selection_start);
    selection_end = ed::floor_boundary(text, selection_end);
}

// Replaces the whole text and puts the caret at its end. Equal text collapses the selection and
// returns false, with nothing marked pending. History browsing is left alone, so setting a line
// that history_step returned does not lose the place in the history.
bool EditBoxState::set_text(std::string_view new_text) {
    selection_start = selection_end = caret;
    if (new_text == text) return false;
    // A numeric box takes text with any other character as empty; it does not pick out the digits.
    if (numeric && !ed::all_digits(new_text)) new_text = {};
    text.assign(new_text);
    // The caret is set before the caps are applied, which then pull it back if the end was cut
    // off.
    caret = selection_start = selection_end = text.size();
    enforce_caps();
    touch();
    pending |= kPendingTextChanged | kPendingCaretMoved;
    return true;
}

// Replaces the selection, or inserts at the caret. The caps cut from the end of the whole text,
// not from the inserted part: with max_bytes 5, text "abcd" and the caret at 1, inserting "XY"
// gives "aXYbcd", then "aXYbc" with the caret at 3.
InsertResult EditBoxState::insert(std::string_view inserted) {
    caret = ed::floor_boundary(text, caret);
    // Checked before the selection is deleted, so a refusal here leaves the text and the selection
    // as they were.
    if (!markup::ClassMap(text).insert_allowed(caret)) return {0, false, false};
    const bool had_selection = has_selection();
    if (had_selection) delete_span(std::min(selection_start, selection_end), std::max(selection_start, selection_end));
    // The selection is already gone at this point, so a rejected insert still reports a change if
    // there was one.
    if (numeric && !ed::all_digits(inserted)) {
        if (had_selection) {
            end_history_browse();
            touch();
        }
        return {0, had_selection, false};
    }
    end_history_browse();
    text.insert(caret, inserted);
    caret += inserted.size();
    selection_start = selection_end = caret;
    enforce_caps();
    touch();
    pending |= kPendingTextChanged | kPendingCaretMoved;
    return {static_cast<size_t>(std::count(inserted.begin(), inserted.end(), ' ')), true, true};
}

// Drops control bytes and hands the rest to insert in one piece. Pasting "a", a tab, "b" and a
// newline gives "ab" in a single-line box and keeps the newline in a multi-line one. If nothing is
// left, the selection survives.
bool EditBoxState::paste(std::string_view pasted) {
    std::string kept;
    kept.reserve(pasted.size());
    for (char c : pasted) {
        // A plain char may be signed; without the cast, the bytes of multi-byte characters could
        // compare below 32 and be dropped.
        const auto b = static_cast<unsigned char>(c);
        if (b >= 32 || (b == '\n' && multi_line)) kept.push_back(c);
    }
    if (kept.empty()) return false;
    return insert(kept).changed;
}

// Erases a range given in either order and leaves the caret where it began. It does not restart
// the blink or end history browsing; its callers do that.
void EditBoxState::delete_span(size_t start, size_t end) {
    if (start > end) std::swap(start, end);
    start = ed::floor_boundary(text, start);
    end = ed::floor_boundary(text, end);
    // The markup may move both ends of the range, so the erase and the caret use the snapped
    // values, not the ones passed in.
    auto [from, to] = markup::ClassMap(text).snap_delete_range(start, end);
    text.erase(from, to - from);
    caret = selection_start = selection_end = from;
    pending |= kPendingTextChanged | kPendingCaretMoved;
}

bool EditBoxState::delete_to(size_t position) {
    end_history_browse();
    // A selection takes precedence: it is deleted and the position is ignored.
    if (has_selection()) {
        delete_span(selection_start, selection_end);
        touch();
        return true;
    }
    caret = ed::floor_boundary(text, caret);
    const size_t target = ed::floor_boundary(text, position);
    if (target == caret) return false;
    delete_span(std::min(caret, target), std::max(caret, target));
    touch();
    return true;
}

bool EditBoxState::delete_dir(int direction) {
    // delete_to ignores its argument while there is a selection, so the caret is passed merely to
    // fill the place.
    if (has_selection()) return delete_to(caret);
    caret = ed::floor_boundary(text, caret);
    return delete_to(markup::ClassMap(text).advance(caret, direction == 0 ? -1 : 1, true));
}

// A password box gives one asterisk per selected character, so neither this nor cut_selection
// returns the hidden text.
std::optional<std::string> EditBoxState::selected_text() const {
    if (!has_selection()) return std::nullopt;
    const size_t s = std::min({selection_start, selection_end, text.size()});
    const size_t e = std::min(std::max(selection_start, selection_end), text.size());
    std::string_view part = std::string_view(text).substr(s, e - s);
    if (password) return std::string(ed::count_chars(part), '*');
    return std::string(part);
}

std::optional<std::string> EditBoxState::cut_selection() {
    // Copied before the deletion, which collapses the selection it is read from.
    auto cut = selected_text();
    if (!cut) return cut;
    end_history_browse();
    delete_span(selection_start, selection_end);
    touch();
    return cut;
}

// An end that is negative, past the text or before the start means the end of the text. With 10
// bytes of plain text, (3, -1) selects 3 to 10 and (6, 2) selects 6 to 10. The caret does not move
// and nothing is marked pending.
void EditBoxState::highlight_text(long long start, long long end) {
    // The end is judged against the start once the start stands on its character's boundary.
    const auto length = static_cast<long long>(text.size());
    selection_start = ed::floor_boundary(text, static_cast<size_t>(std::clamp(start, 0LL, length)));
    long long e = (end >= 0 && end < length) ? end : length;
    if (e < static_cast<long long>(selection_start)) e = length;
    selection_end = ed::floor_boundary(text, static_cast<size_t>(e));
}

// Takes the caret from before the move, so a move that ends where it began raises no caret event.
void EditBoxState::finish_move(size_t old_caret) {
    if (caret != old_caret) {
        touch();
        pending |= kPendingCaretMoved;
    }
}

// Moves one end of the selection to the target. Moving back from the right end of 2..6 to 5 gives
// 2..5; moving back from its left end to 1 gives 1..6. An empty selection is anchored at the caret
// first, so callers must store the new caret after this call.
void EditBoxState::extend_selection_to(size_t target, int direction) {
    if (!has_selection()) selection_start = selection_end = caret;
    if (direction == 0) {
        if (target < selection_start)
            selection_start = target;
        else
            selection_end = target;
    } else {
        if (target > selection_end)
            selection_end = target;
        else
            selection_start = target;
    }
    if (selection_start > selection_end) std::swap(selection_start, selection_end);
}

void EditBoxState::move_caret_to(size_t position, bool extend) {
    const size_t old = caret;
    const size_t p = ed::floor_boundary(text, position);
    if (extend) {
        // The anchor is the end of the selection opposite the caret, so dragging across it turns
        // the selection around.
        const size_t anchor = caret == selection_start ? selection_end : selection_start;
        selection_start = std::min(anchor, p);
        selection_end = std::max(anchor, p);
    } else {
        selection_start = selection_end = p;
    }
    caret = p;
    // The blink restarts even when the caret stays put, while finish_move reports just real moves.
    touch();
    finish_move(old);
}

void EditBoxState::move_by_char(int direction, bool extend) {
    caret = ed::floor_boundary(text, caret);
    const size_t old = caret;
    // A plain move with a selection goes to its edge on that side and takes no further step.
    if (!extend && has_selection()) {
        caret = direction == 0 ? std::min(selection_start, selection_end) : std::max(selection_start, selection_end);
        caret = ed::floor_boundary(text, caret);
        selection_start = selection_end = caret;
    } else {
        const size_t target = markup::ClassMap(text).advance(caret, direction == 0 ? -1 : 1, true);
        if (extend)
            extend_selection_to(target, direction);
        else
            selection_start = selection_end = target;
        caret = target;
    }
    finish_move(old);
}

// Walks the caret towards the bound in steps the markup allows and stops before passing it. The
// bound may therefore lie inside an escape or a link, as those from word_boundary can.
void EditBoxState::step_toward(int direction, size_t bound, bool extend) {
    caret = ed::floor_boundary(text, caret);
    const size_t old = caret;
    const markup::ClassMap map(text);
    while (true) {
        const size_t next = map.advance(caret, direction == 0 ? -1 : 1, true);
        if (next == caret) break;
        if (direction == 0 ? next < bound : next > bound) break;
        // Extending at every step lets the selection cross its anchor. From 5..6 with the caret at
        // 6, stepping back to 5 empties it, and the next step to 4 anchors at 5 and gives 4..5.
        if (extend) extend_selection_to(next, direction);
        caret = next;
    }
    if (!extend) selection_start = selection_end = caret;
    finish_move(old);
}

// Skips bytes outside words, then the word itself. In "one, two", forward from 3 gives 8; backward
// from 8 gives 5, and from 5 gives 0. It reads raw bytes, so markup is left for step_toward or
// delete_span to respect.
size_t EditBoxState::word_boundary(int direction) const {
    size_t p = ed::floor_boundary(text, caret);
    auto word = [&](size_t i) { return ed::is_word_byte(static_cast<unsigned char>(text[i])); };
    if (direction == 0) {
        while (p > 0 && !word(p - 1)) --p;
        while (p > 0 && word(p - 1)) --p;
    } else {
        while (p < text.size() && !word(p)) ++p;
        while (p < text.size() && word(p)) ++p;
    }
    return p;
}

void EditBoxState::move_by_word(int direction, bool extend) { step_toward(direction, word_boundary(direction), extend); }

void EditBoxState::move_to_edge(int direction, bool extend) {
    step_toward(direction, direction == 0 ? 0 : text.size(), extend);
}

// Works on lines ended by newlines, not on wrapped rows.
void EditBoxState::move_to_line_edge(int direction, bool extend) {
    const size_t c = ed::floor_boundary(text, caret);
    size_t bound = 0;
    if (direction == 0) {
        // The search starts one byte before the caret, so a caret already at the start of a line
        // stays there; at 0 that subtraction would wrap.
        const size_t lf = c == 0 ? std::string::npos : text.rfind('\n', c - 1);
        bound = lf == std::string::npos ? 0 : lf + 1;
    } else {
        const size_t lf = text.find('\n', c);
        bound = lf == std::string::npos ? text.size() : lf;
    }
    step_toward(direction, bound, extend);
}

// Moves to the neighbouring wrapped row at the same column, counted in letters rather than
// measured in width.
void EditBoxState::move_by_row(bool down, bool extend) {
    caret = ed::floor_boundary(text, caret);
    const size_t old = caret;
    std::vector<size_t> bounds;
    const size_t shown = text_to_display(text.size());
    // Row starts that do not fit the present text are not used. The text then counts as one row,
    // and the caret has nowhere to go.
    bool usable = advances_valid() && !row_starts.empty() && row_starts.front() == 0 && row_starts.back() <= shown;
    for (size_t i = 1; usable && i < row_starts.size(); ++i) usable = row_starts[i - 1] < row_starts[i];
    if (usable)
        for (size_t start : row_starts) bounds.push_back(ed::floor_boundary(text, display_to_text(start)));
    else
        bounds.push_back(0);
    // The end of the text closes the last row, so there is one bound more than there are rows.
    bounds.push_back(text.size());
    const size_t rows = bounds.size() - 1;
    size_t row = 0;
    for (size_t i = 0; i < rows; ++i)
        if (bounds[i] <= caret) row = i;
    const size_t target_row = down ? std::min(row + 1, rows - 1) : (row == 0 ? 0 : row - 1);
    // On the first or last row the caret stays, but a plain move still drops the selection.
    if (target_row == row) {
        if (!extend) selection_start = selection_end = caret;
        return;
    }
    const markup::ClassMap map(text);
    const size_t column = map.letters(bounds[row], caret - bounds[row]);
    size_t target = map.advance(bounds[target_row], static_cast<int64_t>(column), false);
    // A shorter row would let the column spill into the next one. With rows at 0, 5 and 8 in plain
    // text, going down from 4 aims at 9, so the caret goes one letter back from 8, to 7.
    if (target_row + 1 < rows && target >= bounds[target_row + 1])
        target = map.advance(bounds[target_row + 1], -1, false);
    if (extend)
        extend_selection_to(target, down ? 1 : 0);
    else
        selection_start = selection_end = target;
    caret = target;
    finish_move(old);
}

void EditBoxState::add_history_line(std::string_view line) {
    if (line.empty() || history_lines == 0) return;
    history.emplace_back(line);
    // Drops as many of the oldest lines as needed, since the limit may have been lowered since the
    // last call.
    if (history.size() > history_lines)
        history.erase(history.begin(), history.begin() + static_cast<std::ptrdiff_t>(history.size() - history_lines));
    end_history_browse();
}

// Returns the line to show and leaves setting the text to the caller. With history "a", "b",
// stepping older gives "b" then "a"; stepping newer gives "b", then the input saved at the first
// step.
std::optional<std::string> EditBoxState::history_step(bool older) {
    if (history.empty()) return std::nullopt;
    if (!browse) {
        if (!older) return std::nullopt;
        saved_input = text;
        browse = history.size() - 1;
        return history.back();
    }
    // The history may have shrunk since the last step, so the stored index is clamped before use.
    const size_t i = std::min(*browse, history.size() - 1);
    if (older) {
        if (i == 0) return std::nullopt;
        browse = i - 1;
        return history[i - 1];
    }
    if (i + 1 < history.size()) {
        browse = i + 1;
        return history[i + 1];
    }
    // Copied out first, because ending the browse clears the saved input.
    std::string restored = saved_input.value_or(std::string{});
    end_history_browse();
    return restored;
}

std::string EditBoxState::display() const {
    if (password) return std::string(ed::count_chars(text), '*');
    return text;
}

size_t EditBoxState::text_to_display(size_t position) const {
    if (!password) return position;
    // Each character is shown as one asterisk byte, so the display offset is the number of
    // characters before the position.
    return ed::count_chars(std::string_view(text).substr(0, std::min(position, text.size())));
}

size_t EditBoxState::display_to_text(size_t position) const {
    if (!password) return position;
    size_t p = 0;
    for (size_t n = 0; n < position; ++n) {
        if (p >= text.size()) return text.size();
        p = ed::next_char(text, p);
    }
    return p;
}

bool EditBoxState::advances_valid() const { return advances.size() == text_to_display(text.size()) + 1; }

size_t EditBoxState::row_of(size_t position) const {
    size_t row = 0;
    for (size_t i = 0; i < row_starts.size(); ++i)
        if (row_starts[i] <= position) row = i;
    return row;
}

// The last row ends at the given length. An end below the start is raised to it, which gives an
// empty row instead of a reversed one.
std::pair<size_t, size_t> EditBoxState::row_range(size_t row, size_t length) const {
    const size_t start = row < row_starts.size() ? row_starts[row] : 0;
    const size_t end = row + 1 < row_starts.size() ? row_starts[row + 1] : length;
    return {start, std::max(start, end)};
}

// Finds the letter boundary nearest to x, measured from the range's start. With boundaries at 0,
// 10 and 20, x 14 picks the one at 10, and so does 15, since a tie goes to the earlier. An x left
// of the range gives start, one beyond it gives end.
size_t EditBoxState::index_at_x_in(const std::vector<float>& advances, float x, size_t start, size_t end,
                                   std::string_view displayed) {
    if (advances.size() != displayed.size() + 1) return end;
    end = std::min(end, displayed.size());
    start = std::min(start, end);
    const float base = advances[start];
    const markup::ClassMap map(displayed);
    size_t previous = start;
    size_t p = start;
    while (true) {
        size_t h = std::min(map.advance(p, 1, false), end);
        // A step that does not move on counts as the last, so the loop ends whatever the markup
        // holds.
        const bool last = h >= end || h == p;
        if (last) h = end;
        const float at = advances[h] - base;
        if (x <= at) {
            const float before = advances[previous] - base;
            return x - before <= at - x ? previous : h;
        }
        if (last) return end;
        previous = h;
        p = h;
    }
}

size_t EditBoxState::index_at_x(float x) const {
    const std::string shown = display();
    return index_at_x_in(advances, x, 0, shown.size(), shown);
}

// Picks the row from y, then the index within it from x; the result is an offset into the
// displayed text. With three rows of height 14, y 30 falls in row 2, and so does y 100 after
// clamping.
size_t EditBoxState::index_at_pos(float x, float y) const {
    if (row_starts.size() < 2 || !(row_height > 0.0f)) return index_at_x(x);
    const double r = std::floor(static_cast<double>(y) / static_cast<double>(row_height));
    const size_t rows = row_starts.size();
    // Clamped while still a double, because converting a value too large for size_t is undefined.
    // A negative or NaN row becomes 0.
    const size_t row = r >= 0.0 ? static_cast<size_t>(std::min(r, static_cast<double>(rows - 1))) : 0;
    const std::string shown = display();
    auto [s, e] = row_range(row, shown.size());
    return index_at_x_in(advances, x, s, e, shown);
}

// Takes a position in the displayed text, not in the stored one, and gives row 0 at x 0 while the
// advances are out of date.
std::pair<size_t, float> EditBoxState::caret_row_x(size_t position) const {
    if (!advances_valid()) return {0, 0.0f};
    const size_t length = advances.size() - 1;
    const size_t q = std::min(position, length);
    const size_t row = row_of(q);
    const size_t start = row < row_starts.size() ? std::min(row_starts[row], length) : 0;
    return {row, advances[q] - advances[start]};
}

// Scrolls no further than needed to show the caret. With letters 10 wide, width 35 and the caret
// at 8, scroll goes from 0 to 5, where the caret stands at 30.
void EditBoxState::clamp_scroll(float width) {
    if (multi_line) {
        scroll = 0;
        return;
    }
    // Without a width or matching advances there is nothing to measure by, so the old scroll is
    // kept.
    if (!(width > 0.0f) || !advances_valid()) return;
    const std::string shown = display();
    scroll = ed::floor_boundary(shown, scroll);
    const size_t c = std::min(text_to_display(ed::floor_boundary(text, caret)), shown.size());
    if (c < scroll) {
        scroll = c;
        return;
    }
    while (scroll < c && advances[c] - advances[scroll] > width) scroll = std::min(ed::next_char(shown, scroll), c);
}

// Unpacks an edit_action value. The flag extends the selection for moves but means backward for
// deletes: 0x10102 is operation 2, flag set, unit 1, which deletes back to the start of a word.
// Moves return no change; they show up in pending.
ApplyResult EditBoxState::apply(uint32_t action) {
    const uint32_t operation = action & 0xFFu;
    const bool flag = (action >> 8) & 1u;
    const uint32_t unit = (action >> 16) & 0xFFu;
    if (operation <= 1) {
        const int direction = operation == 0 ? 1 : 0;
        switch (unit) {
            case 1: move_by_word(direction, flag); break;
            case 2: move_to_line_edge(direction, flag); break;
            case 3: move_to_edge(direction, flag); break;
            case 4:
                if (multi_line) move_by_row(direction == 1, flag);
                break;
            default: move_by_char(direction, flag); break;
        }
        return {0, false, false};
    }
    if (operation == 2) {
        bool changed = false;
        switch (unit) {
            case 0: changed = delete_dir(flag ? 0 : 1); break;
            case 1: changed = delete_to(word_boundary(flag ? 0 : 1)); break;
            case 3: changed = delete_to(flag ? 0 : text.size()); break;
            default: break;
        }
        return {0, changed, false};
    }
    // Selecting everything leaves the caret where it is.
    selection_start = 0;
    selection_end = text.size();
    return {0, false, false};
}

std::optional<uint8_t> EditBoxState::justify_bit(std::string_view word) {
    const std::optional<uint32_t> bits = justify::parse_bits(word);
    if (!bits) return std::nullopt;
    return static_cast<uint8_t>(*bits);
}

std::string_view EditBoxState::justify_token(uint8_t mask) { return justify::name_of(mask, mask); }

}  // namespace quarnel_ui::widget::kinds::editbox
