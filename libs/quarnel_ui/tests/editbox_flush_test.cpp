// Edit box change flushing: pending changes become at most one "OnCursorChanged" (x, y, 4, h) and
// one "OnTextChanged" per flush, in that order; input flushes before it edits, the tick once per
// frame; and the focused box's caret blinks.
#include <gtest/gtest.h>
#include <lua.hpp>

#include <optional>
#include <string>
#include <vector>

#include "editbox_input_fixture.hpp"
#include "quarnel_ui/script/editbox/access.hpp"
#include "quarnel_ui/script/editbox/flush.hpp"
#include "quarnel_ui/script/editbox/input.hpp"

namespace quarnel_ui::script {
namespace {

namespace flush = editbox::flush;
using testing::EditBoxHost;
using widget::FrameHandle;
using widget::kinds::EditBoxState;
using widget::kinds::editbox::kPendingCaretMoved;

// Tests the flush of pending edit box changes by comparing handler log lines. A test changes the
// box through the editbox functions, host input or a direct state edit, then flushes it and reads
// the log. Reading the log also empties it, so a bare `h.log()` discards what the setup fired.
// `state()` returns a copy, so the model borrow ends before the next call into Lua.
struct FlushHost : EditBoxHost {
    FrameHandle b = make_box("B");
    EditBoxState state() {
        auto m = model();
        return box(m, b);
    }
};

TEST(EditBoxFlush, ANewBoxReportsItsTextOnceAtItsFirstFlush) {
    FlushHost h;
    flush::flush(h.L(), h.b);
    EXPECT_EQ(h.log(), "B OnTextChanged");
    flush::flush(h.L(), h.b);
    EXPECT_EQ(h.log(), "");
}

TEST(EditBoxFlush, SetTextReportsAtOnceAndChangesAtTheNextFlush) {
    FlushHost h;
    h.use_measurer();
    flush::flush(h.L(), h.b);
    h.log();
    // The caret goes to the end of "ab": two bytes of 7 units put it at x 14, in a row 14 units
    // tall.
    editbox::set_text(h.L(), h.b, "ab");
    EXPECT_EQ(h.log(), "B OnTextSet");
    flush::flush(h.L(), h.b);
    EXPECT_EQ(h.log(), "B OnCursorChanged 14 0 4 14; B OnTextChanged");
    // Setting equal text fires no OnTextSet and leaves nothing to flush; the log was last emptied
    // before this call, so the check covers both steps.
    editbox::set_text(h.L(), h.b, "ab");
    flush::flush(h.L(), h.b);
    EXPECT_EQ(h.log(), "");
}

TEST(EditBoxFlush, InputFlushesEarlierChangesBeforeItsOwnAndTheTickTheRest) {
    FlushHost h;
    h.use_measurer();
    // Focusing up front keeps the focus handlers out of the lines compared below.
    ASSERT_TRUE(h.host.focus_editbox("B"));
    flush::flush(h.L(), h.b);
    h.log();
    EXPECT_TRUE(h.host.char_input("a"));
    EXPECT_EQ(h.log(), "B OnChar a");
    EXPECT_TRUE(h.host.char_input("b"));
    // Typing "b" first flushes what "a" left behind, so the caret is reported at 7 and not at 14.
    EXPECT_EQ(h.log(), "B OnCursorChanged 7 0 4 14; B OnTextChanged; B OnChar b");
    h.host.tick(0.01f);
    EXPECT_EQ(h.log(), "B OnCursorChanged 14 0 4 14; B OnTextChanged");

    // Many inserts between two flushes: one report of each.
    for (int i = 0; i < 10; ++i) editbox::insert(h.L(), h.b, "x", false);
    h.log();
    h.host.tick(0.01f);
    // The text is now "ab" and ten "x", 12 bytes, so the caret is at 12 * 7 = 84.
    EXPECT_EQ(h.log(), "B OnCursorChanged 84 0 4 14; B OnTextChanged");

    // A hidden box is not flushed by the tick.
    editbox::insert(h.L(), h.b, "y", false);
    (void)h.model()->arena.set_shown(h.b, false);
    h.log();
    h.host.tick(0.01f);
    EXPECT_EQ(h.log(), "");
}

TEST(EditBoxFlush, TheCaretPlaceCountsMaskedCharactersAndRows) {
    struct Case {
        const char* name;
        std::string text;
        size_t caret;
        bool password, multi_line;
        std::vector<float> advances;
        std::vector<size_t> rows;
        std::optional<flush::CaretPlace> place;
    };
    // Masked: the 3 bytes of "a\xc3\xa9" are 2 characters, so byte caret 3 reads advance 2, which
    // is 14. Second row: caret 4 is in the row starting at byte 3, so x is 28 - 21 = 7 and y is
    // one row height down, -10. Stale: 3 bytes need 4 advances but 2 are there, so no place is
    // given.
    const std::vector<Case> cases{
        {"one line", "ab", 2, false, false, {0, 7, 14}, {0}, flush::CaretPlace{14, 0, 10}},
        {"masked", "a\xc3\xa9", 3, true, false, {0, 7, 14}, {0}, flush::CaretPlace{14, 0, 10}},
        {"second row", "ab\ncd", 4, false, true, {0, 7, 14, 21, 28, 35}, {0, 3}, flush::CaretPlace{7, -10, 10}},
        {"stale advances", "abc", 1, false, false, {0, 7}, {0}, std::nullopt},
    };
    for (const Case& c : cases) {
        EditBoxState s;
        s.text = c.text;
        s.caret = c.caret;
        s.password = c.password;
        s.multi_line = c.multi_line;
        s.advances = c.advances;
        s.row_starts = c.rows;
        s.row_height = 10;
        EXPECT_EQ(flush::cursor_changed(s), c.place) << c.name;
    }
}

TEST(EditBoxFlush, WithoutCurrentAdvancesTheCaretReportWaits) {
    FlushHost h;
    editbox::set_text(h.L(), h.b, "ab");
    h.log();
    flush::flush(h.L(), h.b);
    EXPECT_EQ(h.log(), "B OnTextChanged");
    // The text report goes out without waiting for the caret; the caret bit stays set until the
    // text can be measured.
    EXPECT_NE(h.state().pending & kPendingCaretMoved, 0);
    flush::flush(h.L(), h.b);
    EXPECT_EQ(h.log(), "");

    // No edit follows: the bit kept from before is enough for the next flush to report the caret.
    h.use_measurer();
    flush::flush(h.L(), h.b);
    EXPECT_EQ(h.log(), "B OnCursorChanged 14 0 4 14");
    EXPECT_EQ(h.state().pending & kPendingCaretMoved, 0);
}

// A host function the handlers below call: moves the caret of "B" to its start, or appends "!" to
// its text when given true; the model is free while a handler runs.
FrameHandle g_flush_box{};
// A plain Lua C function cannot capture the box, so the test must set `g_flush_box` before a
// handler calls this.
int edit_from_handler(lua_State* L) {
    const bool append = lua_toboolean(L, 1) != 0;
    editbox::with_eb(L, g_flush_box, [&](EditBoxState& s) {
        if (append)
            s.insert("!");
        else
            s.move_caret_to(0, false);
    });
    return 0;
}

TEST(EditBoxFlush, ChangesMadeByTheHandlersWaitForTheNextFlush) {
    FlushHost h;
    h.use_measurer();
    g_flush_box = h.b;
    lua_register(h.L(), "EditFromHandler", &edit_from_handler);
    editbox::set_text(h.L(), h.b, "ab");
    // The caret moved by "OnCursorChanged" is covered by the report that ran it.
    ASSERT_EQ(h.all("B:SetScript('OnCursorChanged', function() table.insert(LOG, 'caret ' .. arg1) EditFromHandler(false) end)"),
              "");
    h.log();
    flush::flush(h.L(), h.b);
    // The handler sees 14, the place before it moved the caret to 0.
    EXPECT_EQ(h.log(), "caret 14; B OnTextChanged");
    flush::flush(h.L(), h.b);
    EXPECT_EQ(h.log(), "");

    // A text change made by "OnTextChanged" fires it again at the next flush, never within one.
    ASSERT_EQ(h.all("local n = 0 B:SetScript('OnTextChanged', function() n = n + 1 table.insert(LOG, 'text ' .. n) "
                    "if n < 3 then EditFromHandler(true) end end)"),
              "");
    editbox::insert(h.L(), h.b, "c", false);
    h.log();
    // Runs 1 and 2 each append "!" and so cause the next report; run 3 appends nothing, so the
    // fourth flush has no text line.
    for (const char* expected : {"text 1", "text 2", "text 3", ""}) {
        flush::flush(h.L(), h.b);
        const std::string log = h.log();
        // Cuts off a caret line that comes before "text"; a log without "text" becomes the empty
        // string.
        EXPECT_EQ(log.substr(log.find("text") == std::string::npos ? log.size() : log.find("text")), expected);
    }
}

TEST(EditBoxFlush, AFailingHandlerIsRecordedOnce) {
    FlushHost h;
    ASSERT_EQ(h.all("B:SetScript('OnTextChanged', function() error('boom') end)"), "");
    const size_t before = h.model()->errors.size();
    flush::flush(h.L(), h.b);
    flush::flush(h.L(), h.b);
    const auto errors = h.model()->errors;
    ASSERT_EQ(errors.size(), before + 1);
    EXPECT_NE(errors.back().find("boom"), std::string::npos);
    // The pending bits are cleared even though the handler raised, so the second flush does not
    // run it again.
    EXPECT_EQ(h.state().pending, 0);
}

TEST(EditBoxFlush, OnlyTheFocusedCaretBlinks) {
    struct Case {
        float speed;
        bool focused;
        std::vector<bool> shown;  // after each update of 0.1 s
    };
    // At 0.25 the caret hides at the third update (0.3 s) and is back at the sixth; a speed of 0
    // keeps it shown.
    const std::vector<Case> cases{
        {0.25f, true, {true, true, false, false, false, true}},
        {0.0f, true, {true, true, true, true, true, true}},
        {0.25f, false, {false, false, false, false, false, false}},
    };
    for (const Case& c : cases) {
        FlushHost h;
        if (c.focused) {
            ASSERT_TRUE(h.host.focus_editbox("B"));
        }
        // The caret bit is set in the unfocused case too, which shows that a moved caret alone
        // does not make it visible.
        h.edit(h.b, [&](EditBoxState& s) {
            s.blink_speed = c.speed;
            s.pending |= kPendingCaretMoved;
        });
        std::vector<bool> shown;
        for (size_t i = 0; i < c.shown.size(); ++i) {
            flush::update(h.L(), h.b, 0.1f);
            shown.push_back(h.state().caret_shown);
        }
        EXPECT_EQ(shown, c.shown) << c.speed << " " << c.focused;
    }
}

}  // namespace
}  // namespace quarnel_ui::script
