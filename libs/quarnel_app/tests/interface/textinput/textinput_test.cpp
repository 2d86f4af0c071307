// The editing keymap, keys fed into a text field, the character filters and the lazily opened
// clipboard, against a recording pasteboard.
#include <gtest/gtest.h>

#include <tuple>

#include "quarnel_app/interface/textinput/textinput.hpp"

namespace quarnel_app::textinput {
namespace {

using bindings::chord::KeyName;
using engine::platform::KeyCode;
using engine::platform::KeyboardInput;

// The clipboard owns the pasteboard it opens, so the contents and the open count live outside,
// where a test can still read them. Both pointers must outlive the pasteboard.
struct FakePasteboard final : clipboard::Pasteboard {
    std::optional<std::string>* contents;
    int* opened;
    bool fail = false;
    // Counting in the constructor makes the count one of opens, not of reads or writes.
    explicit FakePasteboard(std::optional<std::string>* c, int* o) : contents(c), opened(o) { ++*opened; }
    std::expected<std::optional<std::string>, std::string> read_text() override {
        if (fail) return std::unexpected(std::string("no"));
        return *contents;
    }
    std::expected<void, std::string> write_text(std::string_view t) override {
        *contents = std::string(t);
        return {};
    }
    std::string name() const override { return "fake"; }
};

// One text field with what a key press needs: box, layout names, filter and clipboard. The opener
// captures this, so a Field must not be copied or moved once built.
struct Field {
    std::optional<std::string> board;
    int opened = 0;
    clipboard::HostClipboard clip;
    bindings::layout::LayoutNames names;
    EditBoxState box = field(16, false);
    CharFilter filter = CharFilter::printable();
    Field() {
        clip.open = [this] { return std::make_unique<FakePasteboard>(&board, &opened); };
    }
    // Passes on feed_key's answer: false when the field took the key, even if its text stayed the
    // same, and true when the key is left to the screen.
    bool key(KeyCode c, Mods m = {}, std::optional<std::string> text = {}) {
        return feed_key(box, KeyboardInput{c, {}, true, std::move(text), false}, m, names, clip, filter);
    }
};

// Mods is filled in the order shift, control, alt. Control and alt together are what AltGr
// reports.
constexpr Mods kCtrl{false, true, false, false};
constexpr Mods kShift{true, false, false, false};

TEST(EditingKeymap, TableOfKeysAndModifiers) {
    using C = EditCommand;
    struct Case {
        KeyCode code;
        std::optional<KeyName> token;
        Mods mods;
        std::optional<EditCommand> command;
    };
    // Letter shortcuts go by the layout's character: the physical Q key with the token A selects
    // all. The editing and arrow keys need no token and go by their key code, as the empty tokens
    // show.
    const Case cases[] = {
        {KeyCode::KeyQ, KeyName::character(U'A'), kCtrl, C{CommandKind::SelectAll}},  // the layout's A
        {KeyCode::KeyC, KeyName::character(U'C'), kCtrl, C{CommandKind::Copy}},
        {KeyCode::KeyC, KeyName::character(U'C'), Mods{false, true, true, false}, std::nullopt},  // AltGr
        {KeyCode::Backspace, KeyName::text("BACKSPACE"), kCtrl, C{CommandKind::Delete, false, Unit::Word, Direction::Backward}},
        {KeyCode::Delete, {}, kShift, C{CommandKind::Cut}},
        {KeyCode::Delete, {}, Mods{}, C{CommandKind::Delete, false, Unit::Character, Direction::Forward}},
        {KeyCode::Insert, {}, kCtrl, C{CommandKind::Copy}},
        {KeyCode::Insert, {}, kShift, C{CommandKind::Paste}},
        {KeyCode::Insert, {}, Mods{}, std::nullopt},
        {KeyCode::ArrowLeft, {}, Mods{true, true, false, false}, C{CommandKind::MoveBackward, true, Unit::Word}},
        {KeyCode::End, {}, kCtrl, C{CommandKind::MoveForward, false, Unit::TextEdge}},
        {KeyCode::Home, {}, Mods{}, C{CommandKind::MoveBackward, false, Unit::LineEdge}},
        {KeyCode::ArrowDown, {}, kCtrl, C{CommandKind::MoveForward, false, Unit::Row}},
        {KeyCode::ArrowUp, {}, Mods{false, false, false, true}, std::nullopt},
        {KeyCode::KeyA, KeyName::text("A"), kCtrl, std::nullopt},  // a fixed name never matches the letters
    };
    for (const Case& c : cases) EXPECT_EQ(keymap::chord(c.code, c.token, c.mods), c.command) << int(c.code);
}

TEST(TextFields, TypingEditingAndTheScreensKeys) {
    Field f;
    EXPECT_FALSE(f.key(KeyCode::KeyH, {}, "h"));
    EXPECT_FALSE(f.key(KeyCode::KeyI, {}, "i"));
    EXPECT_TRUE(f.key(KeyCode::Enter));  // the screen's: the field is unchanged
    EXPECT_TRUE(f.key(KeyCode::Tab, {}, "\t"));
    EXPECT_EQ(f.box.text, "hi");
    // The event carries the text "q", yet a control chord without a command must not type it.
    // AltGr also reports control, so the next line checks that control with alt still lets the
    // text through.
    EXPECT_TRUE(f.key(KeyCode::KeyQ, kCtrl, "q"));             // Ctrl+Q types nothing
    EXPECT_FALSE(f.key(KeyCode::KeyQ, Mods{false, true, true, false}, "@"));  // AltGr+Q on a German layout
    EXPECT_EQ(f.box.text, "hi@");
    EXPECT_FALSE(f.key(KeyCode::Backspace));
    EXPECT_FALSE(f.key(KeyCode::Home));
    // Backspace took the "@" and Home put the caret before "hi", so one extending step to the
    // right selects just "h".
    EXPECT_FALSE(f.key(KeyCode::ArrowRight, kShift));
    EXPECT_EQ(f.box.selected_text(), "h");
    EXPECT_EQ(f.opened, 0);  // nothing has asked for the clipboard yet
}

TEST(TextFields, ClipboardCommandsAndFilters) {
    Field f;
    EXPECT_FALSE(f.key(KeyCode::KeyV, kCtrl));  // empty clipboard: unchanged, and the key is taken
    EXPECT_EQ(f.box.text, "");
    // The paste was the first command to need the clipboard, and it opened it even though there
    // was nothing to paste.
    EXPECT_EQ(f.opened, 1);
    f.box.set_text("word");
    f.key(KeyCode::KeyA, kCtrl);
    EXPECT_FALSE(f.key(KeyCode::Insert, kCtrl));
    // Also proves that Ctrl+A selected the whole word, since the copy takes the selection.
    EXPECT_EQ(f.board, "word");
    EXPECT_FALSE(f.key(KeyCode::Delete, kShift));  // cut
    EXPECT_EQ(f.box.text, "");
    // The printable filter drops the tab and keeps the digit, giving "ab1c". The letters filter
    // set further down drops both from the same contents, giving "abc".
    f.board = "ab1\tc";
    EXPECT_FALSE(f.key(KeyCode::Insert, kShift));
    EXPECT_EQ(f.box.text, "ab1c");
    f.box.set_text("");
    f.filter = CharFilter::letters();
    f.key(KeyCode::KeyV, kCtrl);
    EXPECT_EQ(f.box.text, "abc");
    // A key whose whole text is filtered away counts as unused, unlike the empty paste above,
    // which was a command and was taken.
    EXPECT_TRUE(f.key(KeyCode::Digit1, {}, "1"));  // nothing left after the filter
    EXPECT_EQ(f.opened, 1);                          // opened once for the run
    // U+0001 and U+0085 are both control characters, the second two bytes long in UTF-8, so the
    // filter has to judge characters and not bytes. The accented letter is kept whole.
    EXPECT_EQ(CharFilter::printable().keep("a\x01\xC2\x85z\xC3\xA9"), "az\xC3\xA9");
}

TEST(TextFields, FailedOpenIsNotRetriedAndReadErrorsPasteNothing) {
    clipboard::HostClipboard clip;
    int calls = 0;
    // A null pasteboard is how an opener reports failure. The read below asks for it once, and the
    // write after it must not ask again, so calls stays at 1.
    clip.open = [&calls]() -> std::unique_ptr<clipboard::Pasteboard> {
        ++calls;
        return nullptr;
    };
    EXPECT_EQ(clip.read(), std::nullopt);
    clip.write("x");
    EXPECT_EQ(calls, 1);
    // The board holds text, so an empty result from the read below can only come from the error
    // and not from an empty clipboard.
    std::optional<std::string> board = "text";
    int opened = 0;
    clipboard::HostClipboard failing;
    failing.open = [&] {
        auto p = std::make_unique<FakePasteboard>(&board, &opened);
        p->fail = true;
        return p;
    };
    EXPECT_EQ(failing.read(), std::nullopt);
}

TEST(TextFields, LengthLimitMaskAndWords) {
    EditBoxState box = field(5, true);
    box.insert("h\xC3\xA9llo world");
    EXPECT_EQ(box.text, "h\xC3\xA9llo");  // five letters, not five bytes
    EXPECT_EQ(box.display(), "*****");
    box.set_text("abcd");
    // With the caret in front, the insert has four letters after it. The escape counts for
    // nothing, so "x" brings the field to exactly five letters and nothing is cut.
    box.move_caret_to(0, false);
    box.insert("|cff00ff00x");  // a colour escape is no letter: the limit cuts from the end
    EXPECT_EQ(box.text, "|cff00ff00xabcd");
    // The caret stands after the "x", so "y" lands there. That would make six letters, and the
    // limit drops the last one, "d", not the one just typed.
    box.insert("y");
    EXPECT_EQ(box.text, "|cff00ff00xyabc");
    box.set_text("one two");
    EXPECT_TRUE(apply(box, EditCommand{CommandKind::Delete, false, Unit::Word, Direction::Backward}));
    EXPECT_EQ(box.text, "one ");
    EditBoxState lines = field(100, false);
    lines.set_text("abc\nde");
    // The caret starts at the end, byte 6. The line edge is just after the newline at byte 3,
    // hence 4 and not 0.
    apply(lines, EditCommand{CommandKind::MoveBackward, false, Unit::LineEdge});
    EXPECT_EQ(lines.caret, 4u);
    apply(lines, EditCommand{CommandKind::MoveBackward, false, Unit::Row});
    EXPECT_EQ(lines.caret, 4u) << "a single-line field has one row";
    // A delete up to the line edge is not carried out: apply answers false and the text stays.
    EXPECT_FALSE(apply(lines, EditCommand{CommandKind::Delete, false, Unit::LineEdge, Direction::Forward}));
    EXPECT_EQ(lines.text, "abc\nde");
}

TEST(TextFields, CommandsBecomeTheStatesKeyActions) {
    namespace eb = quarnel_ui::widget::kinds::editbox;
    using C = EditCommand;
    struct Case {
        EditCommand command;
        std::optional<uint32_t> action;
    };
    // In edit_action the first number is the deed: 0 forward, 1 backward, 2 delete, 3 select all.
    // The flag means extend for a move but backward for a delete. The last number is the unit: 0
    // character, 1 word, 2 line edge, 3 text edge, 4 row. Copy and paste have no such action.
    const Case cases[] = {
        {C{CommandKind::MoveForward, true, Unit::Word}, eb::edit_action(0, true, 1)},
        {C{CommandKind::MoveBackward, false, Unit::TextEdge}, eb::edit_action(1, false, 3)},
        {C{CommandKind::MoveBackward, true, Unit::LineEdge}, eb::edit_action(1, true, 2)},
        {C{CommandKind::MoveForward, false, Unit::Row}, eb::edit_action(0, false, 4)},
        {C{CommandKind::Delete, false, Unit::Character, Direction::Backward}, eb::edit_action(2, true, 0)},
        {C{CommandKind::Delete, false, Unit::Word, Direction::Forward}, eb::edit_action(2, false, 1)},
        {C{CommandKind::SelectAll}, eb::edit_action(3, false, 0)},
        {C{CommandKind::Copy}, std::nullopt},
        {C{CommandKind::Paste}, std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(edit_action(c.command), c.action) << int(c.command.kind);
}

TEST(TextFields, AMaskedFieldCopiesAndCutsItsAsterisks) {
    Field f;
    f.box = field(16, true);
    // Six letters in seven bytes, so six asterisks on the board show that letters are counted.
    f.box.set_text("s\xC3\xA9" "cret");
    f.key(KeyCode::KeyA, kCtrl);
    EXPECT_FALSE(f.key(KeyCode::Insert, kCtrl));
    EXPECT_EQ(f.board, "******");
    // Emptied so that the cut cannot pass on what the copy left behind.
    f.board.reset();
    EXPECT_FALSE(f.key(KeyCode::Delete, kShift));
    EXPECT_EQ(f.board, "******");
    EXPECT_EQ(f.box.text, "");
}

// Ctrl+A in a native field is the edit box's own select-all: the same selection and the same caret
// as in the interface's edit boxes, so a following Shift move extends from the same place.
TEST(TextFields, SelectAllIsTheEditBoxesOwn) {
    namespace eb = quarnel_ui::widget::kinds::editbox;
    // The selected text alone would not show which end the caret belongs to, so caret and both
    // selection ends are compared.
    auto state = [](const EditBoxState& b) { return std::tuple(b.caret, b.selection_start, b.selection_end); };
    // The caret at the start, inside and at the end of the five-letter word.
    for (size_t at : {size_t{0}, size_t{2}, size_t{5}}) {
        Field f;
        f.box.set_text("realm");
        f.box.move_caret_to(at, false);
        // Copied before the key press, so both boxes start from the same state and then take the
        // same steps by two routes: keys for one, action numbers for the other.
        EditBoxState interface_box = f.box;
        EXPECT_FALSE(f.key(KeyCode::KeyA, kCtrl));
        interface_box.apply(eb::edit_action(3, false, 0));
        EXPECT_EQ(f.box.selected_text(), "realm") << at;
        EXPECT_EQ(f.box.caret, at) << "the caret stays where it was";
        EXPECT_EQ(state(f.box), state(interface_box)) << at;
        EXPECT_FALSE(f.key(KeyCode::ArrowLeft, kShift));
        interface_box.apply(eb::edit_action(1, true, 0));
        EXPECT_EQ(state(f.box), state(interface_box)) << at;
        EXPECT_EQ(f.box.selected_text(), interface_box.selected_text()) << at;
    }
}

TEST(TextFields, DisplayOffsetsAndHighlight) {
    // "h" + a two-byte letter + "x": byte positions of the text become bytes of what the field shows.
    struct Case {
        bool masked;
        size_t index, display;
    };
    // The letters begin at bytes 0, 1 and 3, and the text ends at 4. Unmasked, positions stay as
    // they are. Masked, each letter shows as one asterisk, so byte 3 becomes 2 and the end becomes
    // 3. An index past the end, such as 9, stops at the end.
    for (const Case c : {Case{false, 0, 0}, Case{false, 1, 1}, Case{false, 3, 3}, Case{false, 4, 4}, Case{true, 1, 1},
                         Case{true, 3, 2}, Case{true, 4, 3}, Case{true, 9, 3}}) {
        EditBoxState box = field(16, c.masked);
        box.set_text("h\xC3\xA9x");
        EXPECT_EQ(box.text_to_display(c.index), c.display) << c.masked << " " << c.index;
    }
    EditBoxState box = field(16, false);
    EXPECT_TRUE(box.caret_shown);
    box.set_text("realm");
    box.move_caret_to(2, false);
    // An end of -1 reaches to the end of the text.
    box.highlight_text(0, -1);
    EXPECT_EQ(box.selected_text(), "realm");
    EXPECT_EQ(box.caret, 2u) << "highlighting leaves the caret";
    box.move_caret_to(4, false);
    // Extending from 4 back to 1 selects bytes 1 to 4, "eal". The plain move to 4 has replaced the
    // highlight, which would otherwise still cover the whole word.
    box.move_caret_to(1, true);
    EXPECT_EQ(box.selected_text(), "eal");
    EXPECT_EQ(box.caret, 1u);
}

}  // namespace
}  // namespace quarnel_app::textinput
