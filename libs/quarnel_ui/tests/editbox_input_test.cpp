// The keyboard side of edit boxes: routing and the focus moves with their scripts in order, typed
// characters, named keys, pastes and the host's editing actions on the focused box.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "editbox_input_fixture.hpp"
#include "quarnel_ui/script/editbox/flush.hpp"
#include "quarnel_ui/script/editbox/input.hpp"

namespace quarnel_ui::script {
namespace {

using editbox::EditAction;
using editbox::EditUnit;
using testing::EditBoxHost;
using widget::FrameHandle;
using widget::kinds::EditBoxState;
using widget::kinds::editbox::edit_action;

// A host with one focused box "B" whose creation events are already flushed.
struct FocusedBox {
    EditBoxHost h;
    FrameHandle b = h.make_box("B");
    FocusedBox() {
        EXPECT_TRUE(h.host.focus_editbox("B"));
        editbox::flush::flush(h.L(), b);
        h.log();
    }
    EditBoxState state() {
        auto m = h.model();
        return h.box(m, b);
    }
};

TEST(EditBoxInput, RoutingGivesAndMovesTheFocusWithItsScriptsInOrder) {
    EditBoxHost h;
    const FrameHandle a = h.make_box("A");
    const FrameHandle b = h.make_box("B");
    h.log();

    // Nobody has the focus: the topmost auto-focus box gains it before it takes the key, and the
    // flush ahead of the key reports its first caret place and its first text change.
    EXPECT_TRUE(h.host.key_input("TAB"));
    EXPECT_EQ(h.log(), "B OnEditFocusGained; B OnCursorChanged 0 0 4 0; B OnTextChanged; B OnTabPressed");

    // Focusing the focused box runs nothing; another box: the old one loses it first.
    editbox::set_focus_handle(h.L(), b);
    EXPECT_EQ(h.log(), "");
    editbox::set_focus_handle(h.L(), a);
    EXPECT_EQ(h.log(), "B OnEditFocusLost; A OnEditFocusGained");

    // Hidden without its handlers: nothing takes keys, and the record stays.
    (void)h.model()->arena.set_shown(a, false);
    EXPECT_FALSE(h.host.key_input("TAB"));
    EXPECT_EQ(h.model()->focus, std::optional<FrameHandle>(a));
    EXPECT_EQ(h.log(), "");

    // Destroyed: the next key drops the record without OnEditFocusLost and auto-focuses again.
    h.model()->arena.destroy(a);
    EXPECT_TRUE(h.host.key_input("ESCAPE"));
    EXPECT_EQ(h.log(), "B OnEditFocusGained; B OnCursorChanged 0 0 4 0; B OnEscapePressed");

    // Hiding the focused box through a script drops the focus without passing it on; showing an
    // auto-focus box while nobody has it gives it the focus.
    EXPECT_EQ(h.all("B:Hide()"), "");
    EXPECT_EQ(h.log(), "B OnEditFocusLost");
    EXPECT_EQ(h.model()->focus, std::nullopt);
    EXPECT_EQ(h.all("B:Show()"), "");
    EXPECT_EQ(h.log(), "B OnEditFocusGained");
}

TEST(EditBoxInput, TypedTextAndPastesInsertWithTheirScripts) {
    struct Case {
        const char* name;
        bool paste;
        std::string input;
        bool numeric;
        std::string before;  // all of it selected when not empty
        std::string text;
        std::string log;
    };
    const std::vector<Case> cases{
        {"typed bars are doubled", false, "a|b", false, "", "a||b", "B OnChar a||b"},
        {"pasted bars stay single", true, "a|b", false, "", "a|b", ""},
        {"spaces each press", false, " x ", false, "", " x ", "B OnChar  x ; B OnSpacePressed; B OnSpacePressed"},
        {"control characters only", false, "\x02\x1f", false, "", "", ""},
        {"a digit in a numeric box", false, "5", true, "", "5", "B OnChar 5"},
        {"a letter in a numeric box deletes the selection", false, "x", true, "12", "", ""},
        {"pasted line breaks dropped on one line", true, "a\nb", false, "", "ab", ""},
    };
    for (const Case& c : cases) {
        FocusedBox f;
        f.h.edit(f.b, [&](EditBoxState& s) {
            s.numeric = c.numeric;
            if (!c.before.empty()) {
                s.set_text(c.before);
                s.highlight_text(0, -1);
            }
        });
        editbox::flush::flush(f.h.L(), f.b);
        f.h.log();
        EXPECT_TRUE(c.paste ? f.h.host.paste(c.input) : f.h.host.char_input(c.input)) << c.name;
        EXPECT_EQ(f.state().text, c.text) << c.name;
        EXPECT_EQ(f.h.log(), c.log) << c.name;
    }
}

TEST(EditBoxInput, CtrlASelectsTheWholeText) {
    FocusedBox f;
    editbox::set_text(f.h.L(), f.b, "hello");
    f.h.log();
    EXPECT_TRUE(f.h.host.char_input("\x01"));
    EXPECT_EQ(f.state().text, "hello");
    EXPECT_EQ(f.state().selection_start, 0u);
    EXPECT_EQ(f.state().selection_end, 5u);
}

TEST(EditBoxInput, NamedKeysIgnoreCaseAndEnterBreaksMultiLineText) {
    struct Case {
        const char* key;
        bool multi_line;
        std::string log;
        std::string text;
    };
    const std::vector<Case> cases{
        {"enter", false, "B OnEnterPressed", ""},
        {"Enter", false, "B OnEnterPressed", ""},
        {"ENTER", true, "B OnChar \n", "\n"},
        {"tab", false, "B OnTabPressed", ""},
        {"Escape", false, "B OnEscapePressed", ""},
        {"F1", false, "", ""},
    };
    for (const Case& c : cases) {
        FocusedBox f;
        f.h.edit(f.b, [&](EditBoxState& s) { s.multi_line = c.multi_line; });
        EXPECT_TRUE(f.h.host.key_input(c.key)) << c.key;
        EXPECT_EQ(f.h.log(), c.log) << c.key;
        EXPECT_EQ(f.state().text, c.text) << c.key;
    }
}

TEST(EditBoxInput, ActionsDecodeFromTheirWireForm) {
    struct Case {
        uint32_t wire;
        std::optional<EditAction> action;
    };
    const std::vector<Case> cases{
        {edit_action(0, true, 1), EditAction{EditAction::Kind::Move, false, true, EditUnit::Word}},
        {edit_action(1, false, 3), EditAction{EditAction::Kind::Move, true, false, EditUnit::TextEdge}},
        {edit_action(2, true, 0), EditAction{EditAction::Kind::Delete, true, false, EditUnit::Char}},
        {edit_action(3, false, 0), EditAction{EditAction::Kind::SelectAll, false, false, EditUnit::Char}},
        {edit_action(0, false, 5), std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(editbox::decode_action(c.wire), c.action) << c.wire;

    // An action the host cannot mean is refused before it routes (no auto-focus either).
    EditBoxHost h;
    h.make_box("B");
    h.log();
    EXPECT_FALSE(h.host.editbox_action(edit_action(0, false, 9)));
    EXPECT_EQ(h.model()->focus, std::nullopt);
}

TEST(EditBoxInput, ActionsEditTheFocusedBox) {
    struct Case {
        const char* name;
        EditAction action;
        std::string text;
        std::vector<std::string> history;
        std::string after;
        std::string log;
    };
    using K = EditAction::Kind;
    const std::vector<Case> cases{
        {"delete a word backward", {K::Delete, true, false, EditUnit::Word}, "hello world", {}, "hello ", ""},
        {"delete to the start", {K::Delete, true, false, EditUnit::TextEdge}, "hello", {}, "", ""},
        {"delete to a line edge does nothing", {K::Delete, true, false, EditUnit::LineEdge}, "hello", {}, "hello", ""},
        {"delete a row does nothing", {K::Delete, false, false, EditUnit::Vertical}, "hello", {}, "hello", ""},
        {"up with no history", {K::Move, true, false, EditUnit::Vertical}, "hello", {}, "hello", ""},
        {"up through the history", {K::Move, true, false, EditUnit::Vertical}, "", {"old"}, "old", "B OnTextSet"},
    };
    for (const Case& c : cases) {
        FocusedBox f;
        f.h.edit(f.b, [&](EditBoxState& s) {
            s.history_lines = 4;
            for (const std::string& line : c.history) s.add_history_line(line);
            s.set_text(c.text);
        });
        editbox::flush::flush(f.h.L(), f.b);
        f.h.log();
        EXPECT_TRUE(editbox::action(f.h.L(), c.action)) << c.name;
        EXPECT_EQ(f.state().text, c.after) << c.name;
        EXPECT_EQ(f.h.log(), c.log) << c.name;
    }
}

TEST(EditBoxInput, RowMovesMeasureTheTextFirst) {
    FocusedBox f;
    f.h.use_measurer();
    f.h.edit(f.b, [](EditBoxState& s) {
        s.multi_line = true;
        s.set_text("ab\ncd");
        s.caret = 1;
    });
    EXPECT_TRUE(editbox::action(f.h.L(), {EditAction::Kind::Move, false, false, EditUnit::Vertical}));
    EXPECT_EQ(f.state().row_of(f.state().caret), 1u);
    EXPECT_GE(f.h.measurer->advance_calls, 1);
}

TEST(EditBoxInput, TheHostAddsHistoryLinesByGlobalName) {
    FocusedBox f;
    f.h.edit(f.b, [](EditBoxState& s) { s.history_lines = 2; });
    ASSERT_EQ(f.h.all("NotAFrame = {} Plain = CreateFrame('Frame', 'Plain')"), "");
    EXPECT_TRUE(f.h.host.editbox_add_history("B", "/who"));
    EXPECT_FALSE(f.h.host.editbox_add_history("NotAFrame", "/who"));
    EXPECT_FALSE(f.h.host.editbox_add_history("Missing", "/who"));
    // A frame that is not an edit box has no history to take the line.
    EXPECT_FALSE(f.h.host.editbox_add_history("Plain", "/who"));
    EXPECT_EQ(f.state().history, std::vector<std::string>{"/who"});

    // Up then steps back to it.
    EXPECT_TRUE(f.h.host.editbox_action(edit_action(1, false, 4)));
    EXPECT_EQ(f.state().text, "/who");
}

TEST(EditBoxInput, HighlightClampsItsEnds) {
    struct Case {
        int64_t start, end;
        size_t from, to;
    };
    const std::vector<Case> cases{{3, 1, 3, 5}, {-4, -1, 0, 5}, {1, 3, 1, 3}, {9, 2, 5, 5}};
    for (const Case& c : cases) {
        FocusedBox f;
        editbox::set_text(f.h.L(), f.b, "hello");
        const size_t caret = f.state().caret;
        editbox::highlight_text(f.h.L(), f.b, c.start, c.end);
        EXPECT_EQ(std::pair(f.state().selection_start, f.state().selection_end), std::pair(c.from, c.to))
            << c.start << " " << c.end;
        EXPECT_EQ(f.state().caret, caret);
    }
}

}  // namespace
}  // namespace quarnel_ui::script
