// The edit box's editing model: limits with escapes and multi-byte text, numeric and password modes,
// links as units, caret and selection moves, the history browse, rows and scrolling over a
// fixed-advance measurement, and the key actions.
#include "quarnel_ui/widget/kinds/editbox.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace quarnel_ui::widget::kinds::editbox {
namespace {

// What the text measurer would store for a fixed advance of 10 per displayed byte, wrapped at the
// given displayed positions.
void measure_fixed(EditBoxState& box, std::vector<size_t> rows = {0}) {
    // Advances belong to displayed positions, not to bytes of the text, so a password box is
    // measured over its asterisks. Call this after the text and the mode are set: changing the
    // text's length afterwards makes the advances stale.
    const std::string shown = box.display();
    box.advances.clear();
    // The loop includes the end position, giving one entry more than there are bytes: "abcd"
    // yields 0, 10, 20, 30, 40.
    for (size_t i = 0; i <= shown.size(); ++i) box.advances.push_back(10.0f * static_cast<float>(i));
    box.row_starts = std::move(rows);
    box.row_height = 12.0f;
}

// Writes the text directly, so neither limits nor filters run, and starts without a selection. A
// new box has kPendingTextChanged set; clearing it leaves a test only the bits its own steps set.
EditBoxState box_with(std::string text, size_t caret) {
    EditBoxState box;
    box.text = std::move(text);
    box.caret = box.selection_start = box.selection_end = caret;
    box.pending = 0;
    return box;
}

TEST(EditBoxState, NewBoxHasTheDocumentedDefaults) {
    EditBoxState box;
    EXPECT_TRUE(box.auto_focus);
    EXPECT_EQ(box.pending, kPendingTextChanged);
    // 17 is 1 + 16, the bit for "LEFT" together with the bit whose token is "MIDDLE".
    EXPECT_EQ(box.justify, 17);
    EXPECT_EQ(box.row_starts, std::vector<size_t>{0});
    EXPECT_EQ(box.highlight_color[0], 96.0f / 255.0f);
    EXPECT_EQ(box.blink_speed, 0.5f);
}

TEST(EditBoxState, SetTextCollapsesSelectionEvenWhenUnchangedAndFiltersNumeric) {
    EditBoxState box = box_with("hello", 2);
    box.selection_end = 4;
    // False reports that the text stayed the same, yet the selection 2 to 4 still collapses onto
    // the caret at 2.
    EXPECT_FALSE(box.set_text("hello"));
    EXPECT_EQ(box.selection_start, 2u);
    EXPECT_EQ(box.selection_end, 2u);

    // The blink is put in mid-cycle with the caret hidden, to show that a change of text restarts
    // it with the caret visible.
    box.blink_timer = 0.3f;
    box.caret_shown = false;
    EXPECT_TRUE(box.set_text("bye"));
    EXPECT_EQ(box.caret, 3u);
    EXPECT_EQ(box.pending, kPendingTextChanged | kPendingCaretMoved);
    EXPECT_TRUE(box.caret_shown);
    EXPECT_EQ(box.blink_timer, 0.0f);

    EditBoxState digits = box_with("9", 1);
    digits.numeric = true;
    // One letter rejects the whole string instead of being filtered out. The call still returns
    // true, because the old "9" was replaced by an empty text.
    EXPECT_TRUE(digits.set_text("12a"));
    EXPECT_EQ(digits.text, "");
    // insert and paste refuse mixed input whole too: neither the 7 nor the 4 and 5 get in, which
    // is why the text is exactly "42" at the end.
    EXPECT_EQ(digits.insert("7x"), (InsertResult{0, false, false}));
    EXPECT_FALSE(digits.paste("4 5"));
    EXPECT_EQ(digits.insert("42"), (InsertResult{0, true, true}));
    EXPECT_EQ(digits.text, "42");
}

TEST(EditBoxState, LimitsCutWholeCharactersAndWholeLetters) {
    struct Case {
        const char* name;
        // nullopt means no limit in bytes, and a max_letters of 0 means no limit in letters.
        std::optional<size_t> max_bytes;
        size_t max_letters;
        std::string text;
        std::string expected;
    };
    // In the first case 'a' and the é take 3 bytes and the euro sign would make 6, so a limit of 4
    // cuts at 3 rather than inside the sign. The link cases count 'a' plus the seven letters of
    // "[Sword]": a limit of 8 keeps the link and drops 'b', while 5 would end within the link and
    // takes it out entirely. With both limits set, the tighter one wins: 3 bytes would allow
    // "abc", 2 letters only "ab".
    const std::vector<Case> cases = {
        {"euro sign goes whole", 4, 0, "a\xC3\xA9\xE2\x82\xAC", "a\xC3\xA9"},
        {"last letter with its close", std::nullopt, 3, "ab|cff00ff00c|rd", "ab|cff00ff00c|r"},
        {"colour codes are no letters", std::nullopt, 3, "|cff00ff00abc|r", "|cff00ff00abc|r"},
        // The link's display text counts letter by letter, but a cut takes the link whole.
        {"letter after a link", std::nullopt, 8, "a|Hitem:1|h[Sword]|hb", "a|Hitem:1|h[Sword]|h"},
        {"link cut whole", std::nullopt, 5, "a|Hitem:1|h[Sword]|hb", "a"},
        {"both limits", 3, 2, "abcdef", "ab"},
    };
    for (const Case& c : cases) {
        EditBoxState box;
        box.max_bytes = c.max_bytes;
        box.max_letters = c.max_letters;
        box.set_text(c.text);
        EXPECT_EQ(box.text, c.expected) << c.name;
        EXPECT_EQ(box.caret, box.text.size()) << c.name;
    }

    // A long paste into a short box is cut in one pass.
    EditBoxState small;
    small.max_letters = 3;
    std::string pasted;
    // Each round adds two letters in 15 bytes. A limit of 3 therefore keeps 'a', é and the next
    // 'a', the last one together with its closing |r.
    for (int i = 0; i < 50000; ++i) pasted += "|cff00ff00a|r\xC3\xA9";
    EXPECT_TRUE(small.paste(pasted));
    EXPECT_EQ(small.text, "|cff00ff00a|r\xC3\xA9|cff00ff00a|r");
}

TEST(EditBoxState, InsertCountsBlanksAndPasteFiltersControlCharacters) {
    EditBoxState box = box_with("", 0);
    // The 2 is the number of blanks in the inserted string.
    EXPECT_EQ(box.insert("a b c"), (InsertResult{2, true, true}));
    EXPECT_EQ(box.pending, kPendingTextChanged | kPendingCaretMoved);

    struct Case {
        bool multi_line;
        std::string pasted;
        std::string expected;
        bool changed;
    };
    // A line feed survives only in a multi-line box. Byte 0x7f and the bytes of the é pass
    // through, and a paste that is filtered down to nothing reports no change.
    const std::vector<Case> cases = {
        {false, "x\ty", "xy", true},
        {false, "x\ny", "xy", true},
        {true, "x\ny", "x\ny", true},
        {false, "\x7f\xC3\xA9", "\x7f\xC3\xA9", true},
        {false, "\t\r", "", false},
    };
    for (const Case& c : cases) {
        EditBoxState p = box_with("", 0);
        p.multi_line = c.multi_line;
        EXPECT_EQ(p.paste(c.pasted), c.changed) << c.pasted;
        EXPECT_EQ(p.text, c.expected) << c.pasted;
    }
}

TEST(EditBoxState, InsertReplacesSelectionButNeverLandsInsideALink) {
    EditBoxState box = box_with("hello", 1);
    box.selection_start = 1;
    box.selection_end = 4;
    // The selection covers "ell", which is removed before "EY" goes in at 1, so the caret ends at
    // 1 + 2 = 3.
    box.insert("EY");
    EXPECT_EQ(box.text, "hEYo");
    EXPECT_EQ(box.caret, 3u);

    const std::string link = "a|Hitem:1|h[Sword]|hb";
    // The display text starts at 11, so 13 lies before the 'w'. The insert is refused outright;
    // the caret is not moved to the link's edge to make it fit.
    EditBoxState inside = box_with(link, 13);  // within the display text "[Sword]"
    EXPECT_EQ(inside.insert("x"), (InsertResult{0, false, false}));
    EXPECT_EQ(inside.text, link);
    // 20 is the first position outside the link, so the new letter lands between the closing |h
    // and the 'b'.
    EditBoxState after = box_with(link, 20);  // just after the close
    EXPECT_TRUE(after.insert("x").inserted);
    EXPECT_EQ(after.text, "a|Hitem:1|h[Sword]|hxb");
}

TEST(EditBoxState, DeletesTakeLinksAndTheirColourWhole) {
    const std::string text = "x|cff00ff00|Hitem:1|h[Sword]|h|ry";
    EditBoxState box = box_with(text, text.size() - 1);  // before the 'y'
    // 0 deletes backwards and 1 forwards. A single step takes the closing |r, the link and the
    // colour start before it, leaving no stray escape in the text.
    EXPECT_TRUE(box.delete_dir(0));
    EXPECT_EQ(box.text, "xy");
    EXPECT_EQ(box.caret, 1u);

    EditBoxState start = box_with("abc", 0);
    // Nothing lies before position 0, so the call returns false and leaves the text for the
    // forward delete that follows.
    EXPECT_FALSE(start.delete_dir(0));
    EXPECT_TRUE(start.delete_dir(1));
    EXPECT_EQ(start.text, "bc");

    // The é occupies bytes 1 and 2; both go in one step and the caret moves from 3 to 1.
    EditBoxState multi = box_with("h\xC3\xA9llo", 3);  // after the é
    EXPECT_TRUE(multi.delete_dir(0));
    EXPECT_EQ(multi.text, "hllo");
    EXPECT_EQ(multi.caret, 1u);
}

TEST(EditBoxState, SelectionTextCutAndHighlightClamping) {
    EditBoxState box = box_with("h\xC3\xA9llo", 0);
    EXPECT_EQ(box.selected_text(), std::nullopt);
    // Out-of-range ends are clamped to 0 and to the text's 6 bytes, and the caret stays where it
    // was.
    box.highlight_text(-4, 100);
    EXPECT_EQ(box.selection_start, 0u);
    EXPECT_EQ(box.selection_end, box.text.size());
    EXPECT_EQ(box.caret, 0u);
    // The start moves down from 2 to 1. The end 0 lies before it, and an end before the start
    // selects through to the end of the text.
    box.highlight_text(2, 0);  // inside the é, end before start
    EXPECT_EQ(box.selection_start, 1u);
    EXPECT_EQ(box.selection_end, box.text.size());

    // The end is ordered against the start moved down to its character boundary.
    struct Case {
        const char* text;
        long long start, end;
        size_t selection_start, selection_end;
    };
    // For "aé" with 2 and 1 the start becomes 1, the end is not before it, and the selection is
    // empty; compared with the raw 2 it would have run to 3. In the last case -1 is compared
    // before it is clamped: it lies before the start 0, so everything is selected instead of
    // nothing.
    for (const Case c : {Case{"a\xC3\xA9", 2, 1, 1, 1}, Case{"a\xC3\xA9", 2, 0, 1, 3}, Case{"hello", 3, 1, 3, 5}, Case{"hello", -4, -1, 0, 5}}) {
        EditBoxState highlighted = box_with(c.text, 0);
        highlighted.highlight_text(c.start, c.end);
        EXPECT_EQ(highlighted.selection_start, c.selection_start) << c.text << " " << c.start << "/" << c.end;
        EXPECT_EQ(highlighted.selection_end, c.selection_end) << c.text << " " << c.start << "/" << c.end;
    }

    box.password = true;
    // Three bytes are two characters here, so two asterisks come out. The cut removes the real
    // bytes but hands back only the mask.
    box.highlight_text(0, 3);
    EXPECT_EQ(box.selected_text(), "**");
    EXPECT_EQ(box.cut_selection(), "**");
    EXPECT_EQ(box.text, "llo");
    EXPECT_EQ(box.caret, 0u);
}

TEST(EditBoxState, CaretMovesOverMultiByteTextAndEscapes) {
    // 'a' 0, colour start 1, 'é' 11..13, colour end 13, 'c' 15, end 16.
    const std::string text = "a|cff112233\xC3\xA9|rc";
    EditBoxState box = box_with(text, 0);
    box.move_by_char(1, false);
    EXPECT_EQ(box.caret, 1u);
    EXPECT_EQ(box.pending, kPendingCaretMoved);
    // One step goes from the colour start over the é and the closing |r to the 'c', since escapes
    // are no stops of their own.
    box.move_by_char(1, false);
    EXPECT_EQ(box.caret, 15u);
    box.move_by_char(1, true);
    EXPECT_EQ(box.caret, 16u);
    EXPECT_EQ(box.selection_start, 15u);
    EXPECT_EQ(box.selection_end, 16u);
    // The selection's fixed end is 15. The first step back brings the caret to 15 and empties the
    // selection; the second goes on to 1 and selects 1 to 15.
    box.move_by_char(0, true);
    box.move_by_char(0, true);
    EXPECT_EQ(box.caret, 1u);
    EXPECT_EQ(box.selection_start, 1u);
    EXPECT_EQ(box.selection_end, 15u);
    box.move_by_char(1, false);  // collapses to the selection's end
    EXPECT_EQ(box.caret, 15u);
    EXPECT_FALSE(box.has_selection());

    box.move_caret_to(12, false);  // inside the é
    EXPECT_EQ(box.caret, 11u);
    // move_caret_to only respects character boundaries: 3 lies inside the colour code and is
    // accepted as it is, whereas 12 above was moved down to 11.
    box.move_caret_to(3, true);
    EXPECT_EQ(box.selection_start, 3u);
    EXPECT_EQ(box.selection_end, 11u);
}

TEST(EditBoxState, WordLineAndEdgeMoves) {
    struct Case {
        const char* name;
        std::string text;
        size_t caret;
        // Built by edit_action. In these tests the first argument is 0 to move forward, 1 to move
        // backward, 2 to delete and 3 to select all. The second extends the selection in a move
        // and means backward in a delete. The third is the unit: 0 character, 1 word, 2 line, 3
        // whole text, 4 row.
        uint32_t action;
        size_t expected;
    };
    // A word move skips blanks first and then the word: from 7 it passes two blanks and "three" to
    // reach 14, while from 0 it stops at 3, before the blank. The two bytes of the é count as word
    // bytes, so "abécd" is passed as one word of 6 bytes.
    const std::vector<Case> cases = {
        {"word forward", "one two  three", 0, edit_action(0, false, 1), 3},
        {"word forward over blanks", "one two  three", 7, edit_action(0, false, 1), 14},
        {"word backward", "one two  three", 9, edit_action(1, false, 1), 4},
        {"non-ASCII is a word", "ab\xC3\xA9" "cd ef", 0, edit_action(0, false, 1), 6},
        {"line end stops before the line feed", "ab\ncd\nef", 4, edit_action(0, false, 2), 5},
        {"line start after the line feed", "ab\ncd\nef", 5, edit_action(1, false, 2), 3},
        {"text start", "ab\ncd", 4, edit_action(1, false, 3), 0},
        {"text end", "ab\ncd", 1, edit_action(0, false, 3), 5},
        {"rows need multi-line", "ab\ncd", 1, edit_action(0, false, 4), 1},
    };
    for (const Case& c : cases) {
        EditBoxState box = box_with(c.text, c.caret);
        box.apply(c.action);
        EXPECT_EQ(box.caret, c.expected) << c.name;
        EXPECT_FALSE(box.has_selection()) << c.name;
    }
    EditBoxState ext = box_with("one two", 7);
    // The caret goes from 7 back to 4 and the starting point stays as the selection's other end.
    ext.apply(edit_action(1, true, 1));
    EXPECT_EQ(ext.selection_start, 4u);
    EXPECT_EQ(ext.selection_end, 7u);
}

TEST(EditBoxState, KeyDeletesAndSelectAll) {
    struct Case {
        const char* name;
        uint32_t action;
        std::string expected;
        bool changed;
    };
    // The caret stands after "two" in "one two three".
    const std::vector<Case> cases = {
        {"char forward", edit_action(2, false, 0), "one twothree", true},
        {"char backward", edit_action(2, true, 0), "one tw three", true},
        {"word forward", edit_action(2, false, 1), "one two", true},
        {"word backward", edit_action(2, true, 1), "one  three", true},
        {"to text end", edit_action(2, false, 3), "one two", true},
        {"to text start", edit_action(2, true, 3), " three", true},
        {"line unit does nothing", edit_action(2, false, 2), "one two three", false},
        {"select all", edit_action(3, false, 0), "one two three", false},
    };
    for (const Case& c : cases) {
        EditBoxState box = box_with("one two three", 7);
        // Select all reports no change, because only the selection moved and the text did not.
        EXPECT_EQ(box.apply(c.action), (ApplyResult{0, c.changed, false})) << c.name;
        EXPECT_EQ(box.text, c.expected) << c.name;
    }
    EditBoxState all = box_with("abc", 1);
    // A first argument beyond those used above selects everything as well, whatever the unit. The
    // caret keeps its place.
    all.apply(edit_action(7, false, 9));
    EXPECT_EQ(all.selection_start, 0u);
    EXPECT_EQ(all.selection_end, 3u);
    EXPECT_EQ(all.caret, 1u);
    EditBoxState end = box_with("abc", 3);
    // The caret is already at the end, so there is nothing to delete and no change is reported.
    EXPECT_FALSE(end.apply(edit_action(2, false, 3)).changed);
}

TEST(EditBoxState, HistoryKeepsNewestLinesAndBrowsesBackToTheSavedInput) {
    EditBoxState box = box_with("typing", 6);
    box.history_lines = 2;
    box.add_history_line("");
    // Only two lines are kept, so "a" falls out when "c" arrives; the empty line before them was
    // never stored.
    for (const char* line : {"a", "b", "c"}) box.add_history_line(line);
    EXPECT_EQ(box.history, (std::vector<std::string>{"b", "c"}));
    // Stepping forward outside a browse gives nothing and does not start one.
    EXPECT_EQ(box.history_step(false), std::nullopt);
    // The first step back sets "typing" aside and returns the newest line. Stepping forward past
    // the newest line later hands that input back and ends the browse.
    EXPECT_EQ(box.history_step(true), "c");
    EXPECT_EQ(box.history_step(true), "b");
    EXPECT_EQ(box.history_step(true), std::nullopt);
    EXPECT_EQ(box.browse, 0u);
    EXPECT_EQ(box.history_step(false), "c");
    EXPECT_EQ(box.history_step(false), "typing");
    EXPECT_EQ(box.browse, std::nullopt);
    EXPECT_EQ(box.saved_input, std::nullopt);

    box.history_step(true);
    // Editing a recalled line ends the browse.
    box.insert("x");
    EXPECT_EQ(box.browse, std::nullopt);

    // No history_lines is set here, and such a box stores nothing.
    EditBoxState off = box_with("", 0);
    off.add_history_line("a");
    EXPECT_TRUE(off.history.empty());
    EXPECT_EQ(off.history_step(true), std::nullopt);
}

TEST(EditBoxState, PasswordDisplayMapsPositionsByCharacter) {
    EditBoxState box = box_with("h\xC3\xA9llo", 0);
    box.password = true;
    EXPECT_EQ(box.display(), "*****");
    // Byte 3 lies after 'h' and the two-byte é, which are two asterisks, so it maps to 2 and 2
    // maps back to 3. A displayed position past the end gives the end of the text.
    EXPECT_EQ(box.text_to_display(3), 2u);
    EXPECT_EQ(box.display_to_text(2), 3u);
    EXPECT_EQ(box.display_to_text(99), box.text.size());
    measure_fixed(box);
    EXPECT_TRUE(box.advances_valid());
    box.caret = 3;
    // The x comes from the displayed position: 2 asterisks of 10 each make 20.
    EXPECT_EQ(box.caret_row_x(box.text_to_display(box.caret)), (std::pair<size_t, float>{0, 20.0f}));
}

TEST(EditBoxState, IndexAtXPicksTheNearerPositionAndTiesGoEarlier) {
    EditBoxState box = box_with("abcd", 0);
    measure_fixed(box);
    struct Case {
        float x;
        size_t expected;
    };
    // 5 lies halfway between 0 and 10 and goes to 0; 25 lies halfway between 20 and 30 and goes to
    // 2. Values left of the text or past its end give the first and last position.
    for (const Case c : std::vector<Case>{{-5.0f, 0}, {4.0f, 0}, {5.0f, 0}, {6.0f, 1}, {25.0f, 2}, {39.0f, 4},
                                          {1000.0f, 4}})
        EXPECT_EQ(box.index_at_x(c.x), c.expected) << c.x;

    // Escapes are no positions of their own: the candidates skip the colour start.
    const std::string coloured = "a|cff0000ffb";
    // The table has an entry for each byte position. Those from 1 to 11 share x 10, since the
    // colour code takes no width, and the end is at 20. An x of 14 is nearer to 10 and one of 16
    // nearer to 20.
    std::vector<float> adv(coloured.size() + 1, 10.0f);
    adv[0] = 0.0f;
    adv.back() = 20.0f;
    EXPECT_EQ(EditBoxState::index_at_x_in(adv, 14.0f, 0, coloured.size(), coloured), 1u);
    EXPECT_EQ(EditBoxState::index_at_x_in(adv, 16.0f, 0, coloured.size(), coloured), coloured.size());

    // Five bytes need six advances and only five are stored. The lookup then falls back to the end
    // of the text and the caret's place to row 0 at x 0.
    box.text = "abcde";  // stale advances
    EXPECT_EQ(box.index_at_x(12.0f), 5u);
    EXPECT_EQ(box.caret_row_x(2), (std::pair<size_t, float>{0, 0.0f}));
}

TEST(EditBoxState, RowsMapClicksAndCaretMovesWithTheMeasuredWrap) {
    // Rows: "abcdefg" 0..7, "hij" 7..10, "klmnop" 10..16.
    EditBoxState box = box_with("abcdefghijklmnop", 5);
    box.multi_line = true;
    measure_fixed(box, {0, 7, 10});
    EXPECT_EQ(box.row_of(8), 1u);
    EXPECT_EQ(box.row_range(2, 16), (std::pair<size_t, size_t>{10, 16}));
    // A row that does not exist yields the range of the whole text.
    EXPECT_EQ(box.row_range(5, 16), (std::pair<size_t, size_t>{0, 16}));
    // y 13 with rows 12 high is row 1, which starts at 70. The x counts from the row's own start,
    // so 70 + 21 = 91 is nearest to position 9.
    EXPECT_EQ(box.index_at_pos(21.0f, 13.0f), 9u);
    EXPECT_EQ(box.index_at_pos(1000.0f, 999.0f), 16u);
    EXPECT_EQ(box.caret_row_x(12), (std::pair<size_t, float>{2, 20.0f}));

    box.apply(edit_action(0, false, 4));  // down from column 5 into a row of three letters
    // Column 5 is at x 50, beyond the 30 of row 1. The end of that row, 10, is already the start
    // of row 2, so the caret stops at 9 to stay on the row it moved to.
    EXPECT_EQ(box.caret, 9u);
    box.apply(edit_action(0, true, 4));
    EXPECT_EQ(box.caret, 12u);
    EXPECT_EQ(box.selection_start, 9u);
    EXPECT_EQ(box.selection_end, 12u);
    box.apply(edit_action(0, false, 4));  // already on the last row
    // With no row below, the caret stays, but a move without extending still drops the selection.
    EXPECT_EQ(box.caret, 12u);
    EXPECT_FALSE(box.has_selection());
    box.move_by_row(false, false);
    box.move_by_row(false, false);
    // Both moves keep x 20: from 12 to 7 + 2 = 9 and then to 0 + 2 = 2.
    EXPECT_EQ(box.caret, 2u);

    box.row_starts = {0, 12, 7};  // not rising: the whole text is one row
    box.move_by_row(true, false);
    EXPECT_EQ(box.caret, 2u);
}

TEST(EditBoxState, ClampScrollFollowsTheCaretAndIgnoresStaleAdvances) {
    EditBoxState box = box_with("abcdefghij", 8);
    measure_fixed(box);
    box.clamp_scroll(35.0f);
    // The caret stands at x 80. Scrolling to 4 would put it at 40, outside the width of 35; 5 puts
    // it at 30, so the scroll moves no further than needed.
    EXPECT_EQ(box.scroll, 5u);
    box.caret = 2;
    box.clamp_scroll(35.0f);
    // A caret left of the visible part pulls the scroll back to the caret itself.
    EXPECT_EQ(box.scroll, 2u);

    box.scroll = 4;
    // Eleven bytes need twelve advances and eleven are stored, so the scroll is left alone.
    box.text = "abcdefghijk";  // stale
    box.clamp_scroll(35.0f);
    EXPECT_EQ(box.scroll, 4u);
    box.clamp_scroll(0.0f);
    EXPECT_EQ(box.scroll, 4u);
    box.multi_line = true;
    box.clamp_scroll(35.0f);
    // A multi-line box does not scroll sideways: the value is reset even though the advances are
    // still stale.
    EXPECT_EQ(box.scroll, 0u);
}

TEST(EditBoxState, JustifyWords) {
    EXPECT_EQ(EditBoxState::justify_bit("left"), 1);
    EXPECT_EQ(EditBoxState::justify_bit("Bottom"), 32);
    // The case of the word does not matter, but a leading blank makes it unknown.
    EXPECT_EQ(EditBoxState::justify_bit(" LEFT"), std::nullopt);
    // 6 has two bits set and still gives a single word. 17 & 0x38 leaves 16, the vertical part of
    // the default, and 64 lies outside the bits that have a word.
    EXPECT_EQ(EditBoxState::justify_token(6), "CENTER");
    EXPECT_EQ(EditBoxState::justify_token(17 & 0x38), "MIDDLE");
    EXPECT_EQ(EditBoxState::justify_token(64), "UNKNOWN");
}

}  // namespace
}  // namespace quarnel_ui::widget::kinds::editbox
