// The EditBox method table, driven from Lua: each case builds a fresh box `eb` (and a plain frame
// `f`, a button `b`), runs a snippet and compares all its results. `log` collects the handlers
// the methods fire.
#include <gtest/gtest.h>
#include <lua.hpp>

#include <cmath>
#include <optional>
#include <string_view>
#include <string>
#include <variant>
#include <vector>

#include "quarnel_ui/framexml.hpp"
#include "quarnel_ui/loader.hpp"
#include "quarnel_ui/script/editbox_api/methods.hpp"
#include "quarnel_ui/script/model.hpp"
#include "quarnel_ui/widget.hpp"
#include "quarnel_ui/widget/kinds/editbox.hpp"
#include "object_fixture.hpp"

namespace quarnel_ui::script {
namespace {

using testing::ObjectHost;

// Checks the EditBox methods by running Lua snippets in fresh hosts and comparing their results as
// one comma-joined string. This setup must run first: it makes the globals the snippets use and
// names the box "TestBox", the name C++ code looks it up by. Its handlers append their name, and
// `arg1` when there is one, to `log`; OnTextChanged is not among them. Where Lua cannot show a
// result, a test reads the box state through a model borrow, which ends before more Lua runs.
constexpr const char* kSetup = R"lua(
log = ""
eb = CreateFrame("EditBox", "TestBox")
f = CreateFrame("Frame")
b = CreateFrame("Button")
for _, name in ipairs({"OnTextSet", "OnChar", "OnSpacePressed", "OnEditFocusGained", "OnEditFocusLost"}) do
  eb:SetScript(name, function() log = log .. name .. (arg1 and ("(" .. arg1 .. ")") or "") .. ";" end)
end
)lua";

// `expected` holds the results joined by commas, with nil written as "nil"; a snippet that raises
// gives "error: " and the message.
struct Case {
    const char* name;
    const char* code;
    const char* expected;
};

// A new host for each case keeps text, focus and `log` from leaking into the next one. A failed
// setup ends this helper at once and skips the remaining cases, while a wrong result lets them go
// on.
void run_cases(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        ObjectHost h;
        // The message is built only on failure; it runs the setup again to get the error text.
        ASSERT_TRUE(h.run(kSetup).has_value()) << h.all(kSetup);
        EXPECT_EQ(h.all(c.code), c.expected) << c.name;
    }
}

// An equal SetText fires nothing: after 'x' and nil, the third call finds the box already empty,
// so OnTextSet is logged twice. It still drops the selection, which is why 'Z' lands after "abc"
// and does not replace "ab".
TEST(EditBoxMethods, TextAndNumbers) {
    // SetNumber takes a string as it stands, even 'abc', but refuses booleans and nil. A numeric
    // box given 3.5 ends up empty. GetNumber needs the whole text to be a number apart from outer
    // spaces, so '12abc' and '0x10' read as 0. NaN is checked with `n ~= n` because it equals
    // nothing, itself included.
    run_cases({
        {"set and get", "eb:SetText('abc') return eb:GetText(), log", "abc,OnTextSet;"},
        {"nil empties and fires once", "eb:SetText('x') eb:SetText(nil) eb:SetText() return eb:GetText(), log",
         ",OnTextSet;OnTextSet;"},
        {"same text fires nothing but collapses the selection",
         "eb:SetText('abc') log = '' eb:HighlightText(0, 2) eb:SetText('abc') eb:Insert('Z') return eb:GetText(), log",
         "abcZ,OnChar(Z);"},
        {"a number argument", "eb:SetText(12) return eb:GetText()", "12"},
        {"a table argument raises", "eb:SetText({})", "error: runtime error: string expected, got table"},
        {"SetNumber forms", "eb:SetNumber(5) local a = eb:GetText() eb:SetNumber(0.1) local c = eb:GetText() "
                            "eb:SetNumber('abc') return a, c, eb:GetText()",
         "5,0.1,abc"},
        {"SetNumber usage", "eb:SetNumber(true)", "error: runtime error: Usage: EditBox:SetNumber(number)"},
        {"SetNumber nil usage", "eb:SetNumber(nil)", "error: runtime error: Usage: EditBox:SetNumber(number)"},
        {"numeric box refuses a fraction", "eb:SetNumeric(1) eb:SetNumber(3.5) local a = eb:GetText() "
                                           "eb:SetText('42') return a, eb:GetText()",
         ",42"},
        {"GetNumber readings",
         "local out = {} for _, t in ipairs({' 12.5 ', '12abc', '', 'abc', '-3e2', '.5', '5.', '0x10', '+7', '.'}) do "
         "eb:SetText(t) table.insert(out, tostring(eb:GetNumber())) end return table.concat(out, ' ')",
         "12.5 0 0 0 -300 0.5 5 0 7 0"},
        {"GetNumber inf and nan", "eb:SetText('-Infinity') local a = eb:GetNumber() eb:SetText('NaN') "
                                  "local n = eb:GetNumber() return a == -1/0, n ~= n",
         "true,true"},
    });
}

// Setting a limit does not cut the present text. With 'abcdef' and a limit of 3, inserting 'x' at
// the end makes "abcdefx", which is then cut to "abc", so the new letter is lost too. An equal
// SetText returns before the limit applies; 'abcdefg' differs and is cut.
TEST(EditBoxMethods, InsertAndLimits) {
    // SetMaxLetters drops the fraction (0.5 gives 0), turns negatives and words into 0 and caps
    // 2^70 at 2^63. SetMaxBytes gives -1 for both 0 and a word. Three bytes hold "a" and one
    // two-byte character, so the second one goes whole. In the last case the colour codes count
    // nothing, leaving h, i, the doubled bar and x: 4 letters.
    run_cases({
        {"insert fires OnChar once and a space each", "eb:Insert('a b c') return eb:GetText(), log",
         "a b c,OnChar(a b c);OnSpacePressed;OnSpacePressed;"},
        {"insert nil does nothing", "eb:Insert(nil) eb:Insert() return eb:GetText(), log", ","},
        {"letter limit waits for the next insertion at the end",
         "eb:SetText('abcdef') eb:SetMaxLetters(3) local before = eb:GetText() eb:Insert('x') "
         "return before, eb:GetText(), eb:GetMaxLetters()",
         "abcdef,abc,3"},
        {"the limit applies at the next different SetText",
         "eb:SetText('abcdef') eb:SetMaxLetters(3) eb:SetText('abcdef') local same = eb:GetText() "
         "eb:SetText('abcdefg') return same, eb:GetText()",
         "abcdef,abc"},
        {"SetMaxLetters readings",
         "local out = {} for _, v in ipairs({0.5, -2, '4', 'many', 2^70}) do eb:SetMaxLetters(v) "
         "table.insert(out, string.format('%.0f', eb:GetMaxLetters())) end return table.concat(out, ' ')",
         "0 0 4 0 9223372036854775808"},
        {"SetMaxBytes readings",
         "eb:SetMaxBytes('8') local a = eb:GetMaxBytes() eb:SetMaxBytes('many') local b2 = eb:GetMaxBytes() "
         "eb:SetMaxBytes(0) return a, b2, eb:GetMaxBytes()",
         "8,-1,-1"},
        {"SetMaxBytes counts its arguments", "eb:SetMaxBytes(5, 6)",
         "error: runtime error: Usage: <unnamed>:SetMaxBytes(maxBytes)"},
        {"SetMaxBytes without an argument", "eb:SetMaxBytes()",
         "error: runtime error: Usage: <unnamed>:SetMaxBytes(maxBytes)"},
        {"SetMaxLetters counts its arguments", "eb:SetMaxLetters()",
         "error: runtime error: Usage: <unnamed>:SetMaxLetters(maxLetters)"},
        {"byte limit cuts whole characters", "eb:SetMaxBytes(3) eb:SetText('a\\195\\169\\195\\169') return eb:GetText()",
         "a\xc3\xa9"},
        {"letters skip colour codes and count a literal bar once",
         "eb:SetText('|cff00ff00hi|r||x') return eb:GetNumLetters()", "4"},
    });
}

// Insert at the caret, with the caret at 0: the last letters go.
TEST(EditBoxMethods, InsertAtTheStartUnderALetterLimit) {
    ObjectHost h;
    ASSERT_TRUE(h.run(kSetup).has_value());
    ASSERT_EQ(h.all("eb:SetText('abcdef') eb:SetMaxLetters(3)"), "");
    {
        // This borrow has its own block so that it ends before `h.all` runs Lua on the same model.
        auto m = h.model();
        const auto box = m->arena.lookup("TestBox");
        ASSERT_TRUE(box.has_value());
        auto& state = std::get<widget::kinds::EditBoxState>(m->arena.frame_mut(*box)->state);
        // Both selection ends move with the caret; a selection left behind would be replaced by
        // the insertion.
        state.caret = state.selection_start = state.selection_end = 0;
    }
    // "xabcdef" is cut from its end to 3 letters, and the caret stays behind the new "x".
    EXPECT_EQ(h.all("eb:Insert('x') return eb:GetText()"), "xab");
    auto m = h.model();
    const auto& state = std::get<widget::kinds::EditBoxState>(m->arena.frame(*m->arena.lookup("TestBox"))->state);
    EXPECT_EQ(state.caret, 1u);
}

// GetHistoryLines gives the size that was set, not the number of stored lines: the loader test
// below reads 3 with no line added. A number is accepted as a history line, a boolean is not. In
// the blink speed error, argument #2 is the first one after `eb`, since self counts as #1.
TEST(EditBoxMethods, HistoryBlinkInsetsAndFlags) {
    // A missing inset reads as 0 just like nil, so (1, nil, 3) gives 1,0,3,0. SetAltArrowKeyMode
    // tells the two apart: no argument turns the mode on, an explicit nil turns it off.
    // GetInputLanguage also answers for the plain frame `f`.
    run_cases({
        {"history size 0 keeps nothing", "eb:AddHistoryLine('x') return eb:GetHistoryLines()", "0"},
        {"the newest lines stay",
         "eb:SetHistoryLines(2) eb:AddHistoryLine('a') eb:AddHistoryLine('b') eb:AddHistoryLine(3) "
         "return eb:GetHistoryLines()",
         "2"},
        {"a negative history size is 0", "eb:SetHistoryLines(-4) return eb:GetHistoryLines()", "0"},
        {"a boolean history line raises", "eb:SetHistoryLines(2) eb:AddHistoryLine(true)",
         "error: runtime error: string expected, got boolean"},
        {"blink speed", "local a = eb:GetBlinkSpeed() eb:SetBlinkSpeed(0.25) return a, eb:GetBlinkSpeed()",
         "0.5,0.25"},
        {"blink speed needs a number", "eb:SetBlinkSpeed({})",
         "error: runtime error: bad argument #2 (number expected, got table)"},
        {"insets, nil as 0", "eb:SetTextInsets(1, nil, 3) return eb:GetTextInsets()", "1,0,3,0"},
        {"alt arrow mode", "local a = eb:GetAltArrowKeyMode() eb:SetAltArrowKeyMode() local b2 = eb:GetAltArrowKeyMode() "
                           "eb:SetAltArrowKeyMode(nil) return a, b2, eb:GetAltArrowKeyMode()",
         "nil,1,nil"},
        {"input language", "eb:ToggleInputLanguage() return eb:GetInputLanguage(), getmetatable(eb).__index.GetInputLanguage(f)",
         "ROMAN,ROMAN"},
        {"multi-line refreshes the text region", "eb:SetMultiLine(1) return 'ok'", "ok"},
    });
}

// The flag setters take nil and false as false and any other value as true.
TEST(EditBoxMethods, FlagSettersFollowLuaTruth) {
    // The member pointer lets one loop check four setters, each against its own field.
    struct FlagCase {
        const char* call;
        bool widget::kinds::EditBoxState::*field;
    };
    const FlagCase flags[] = {
        {"SetAutoFocus", &widget::kinds::EditBoxState::auto_focus},
        {"SetNumeric", &widget::kinds::EditBoxState::numeric},
        {"SetPassword", &widget::kinds::EditBoxState::password},
        {"SetMultiLine", &widget::kinds::EditBoxState::multi_line},
    };
    // These are pieces of Lua source pasted into the call. 0 and '' count as true, as they do in
    // Lua but not in C++.
    const std::pair<const char*, bool> values[] = {{"0", true}, {"''", true}, {"nil", false}, {"false", false},
                                                   {"true", true}};
    for (const FlagCase& flag : flags) {
        for (const auto& [value, expected] : values) {
            ObjectHost h;
            ASSERT_TRUE(h.run(kSetup).has_value());
            ASSERT_EQ(h.all(std::string("eb:") + flag.call + "(" + value + ")"), "") << flag.call << value;
            // Declared after `h`, so the borrow is released before the host is destroyed at the
            // end of the pass.
            auto m = h.model();
            const auto& state =
                std::get<widget::kinds::EditBoxState>(m->arena.frame(*m->arena.lookup("TestBox"))->state);
            EXPECT_EQ(state.*flag.field, expected) << flag.call << "(" << value << ")";
        }
    }
}

// Inserting replaces the selection, so the resulting text shows what was selected.
// HighlightText(5, 2) on 'hello world' runs from 5 to the end and leaves "hello" before the "!".
// With (0, 0) nothing is selected and 'z' goes in at the caret, which SetText left at the end.
TEST(EditBoxMethods, SelectionAndFocus) {
    // In the five-byte text the characters start at bytes 0, 2 and 3. Ends 1 and 4 fall inside the
    // two-byte ones and go back to 0 and 3, so the first two characters are replaced. In the focus
    // cases a repeated SetFocus or ClearFocus logs nothing, and `eb2` has no handlers, so just the
    // lines of `eb` appear.
    run_cases({
        {"highlight everything", "eb:SetText('hello world') eb:HighlightText() eb:Insert('x') return eb:GetText()",
         "x"},
        {"highlight from 2 to the end", "eb:SetText('hello') eb:HighlightText(2) eb:Insert('x') return eb:GetText()",
         "hex"},
        {"an end below the start runs to the end",
         "eb:SetText('hello world') eb:HighlightText(5, 2) eb:Insert('!') return eb:GetText()", "hello!"},
        {"a negative start selects everything", "eb:SetText('abc') eb:HighlightText(-3) eb:Insert('z') return eb:GetText()",
         "z"},
        {"an empty selection", "eb:SetText('abc') eb:HighlightText(0, 0) eb:Insert('z') return eb:GetText()", "abcz"},
        {"both ends go back to the start of their character",
         "eb:SetText('\\195\\169t\\195\\169') eb:HighlightText(1, 4) eb:Insert('-') return eb:GetText()", "-\xc3\xa9"},
        {"focus gained and lost", "eb:SetFocus() eb:SetFocus() eb:ClearFocus() eb:ClearFocus() return log",
         "OnEditFocusGained;OnEditFocusLost;"},
        {"a hidden box takes no focus", "eb:Hide() eb:SetFocus() return log", ""},
        {"a second box takes the focus over",
         "eb2 = CreateFrame('EditBox') eb:SetFocus() eb2:SetFocus() return log",
         "OnEditFocusGained;OnEditFocusLost;"},
    });
}

// Words match in any letter case and read back in capitals. SetJustifyH accepts 'top' without
// raising, but the box then has no horizontal setting and reads UNKNOWN, while the vertical one
// stays MIDDLE. A word of neither group, or an empty one, raises the usage message.
TEST(EditBoxMethods, Justification) {
    run_cases({
        {"defaults", "return eb:GetJustifyH(), eb:GetJustifyV()", "LEFT,MIDDLE"},
        {"letter case ignored", "eb:SetJustifyH('center') return eb:GetJustifyH(), eb:GetJustifyV()",
         "CENTER,MIDDLE"},
        {"a vertical word clears the horizontal group", "eb:SetJustifyH('top') return eb:GetJustifyH(), eb:GetJustifyV()",
         "UNKNOWN,MIDDLE"},
        {"vertical", "eb:SetJustifyV('BOTTOM') return eb:GetJustifyH(), eb:GetJustifyV()", "LEFT,BOTTOM"},
        {"an unknown word", "eb:SetJustifyH('middlish')",
         "error: runtime error: Usage: <EditBox>:SetJustifyH(\"justify\")"},
        {"an unknown vertical word", "eb:SetJustifyV('')",
         "error: runtime error: Usage: <EditBox>:SetJustifyV(\"justify\")"},
    });
}

// Strict methods raise on other kinds; lenient ones do nothing; every method wants a frame.
TEST(EditBoxMethods, OtherReceivers) {
    // The methods are taken from the metatable of `eb` so they can be called with another self.
    // The lenient snippet reaches its final "ROMAN" only if none of the calls before it raised.
    // The frame identity is checked even by lenient methods, so SetText raises on `{}` although it
    // ignores a button.
    run_cases({
        {"strict on a frame", "local m = getmetatable(eb).__index return pcall(m.GetText, f)",
         "false,runtime error: not an EditBox"},
        {"strict on a button", "local m = getmetatable(eb).__index return pcall(m.SetMaxLetters, b, 3)",
         "false,runtime error: not an EditBox"},
        {"font methods on a button", "local m = getmetatable(eb).__index return pcall(m.GetFont, b)",
         "false,runtime error: not an EditBox"},
        {"justify on a button", "local m = getmetatable(eb).__index return pcall(m.GetJustifyH, b)",
         "false,runtime error: not an EditBox"},
        {"lenient on a button",
         "local m = getmetatable(eb).__index m.SetText(b, 'x') m.Insert(b, 'y') m.HighlightText(b) m.SetFocus(b) "
         "m.ClearFocus(b) m.SetTextInsets(b, 1, 2, 3, 4) m.SetNumber(b, 4) return m.GetInputLanguage(b)",
         "ROMAN"},
        {"a non-table self", "local m = getmetatable(eb).__index return pcall(m.GetText, 5)",
         "false,runtime error: bad argument #1 (table expected, got number)"},
        {"a table without identity", "local m = getmetatable(eb).__index return pcall(m.SetText, {}, 'x')",
         "false,runtime error: not a quarnel frame/region object (missing T[0] identity)"},
    });
}

// A password box keeps its text for GetText; its text region shows the mask from the next change on.
TEST(EditBoxMethods, PasswordMaskingReachesTheRegionAtTheNextChange) {
    ObjectHost h;
    ASSERT_TRUE(h.run(kSetup).has_value());
    // Returns a copy of the text and ends its borrow on return, so Lua can run between calls. The
    // bracketed words keep a missing region and a region without text apart from real text.
    const auto region_text = [&h] {
        auto m = h.model();
        const auto& state = std::get<widget::kinds::EditBoxState>(m->arena.frame(*m->arena.lookup("TestBox"))->state);
        if (!state.regions[0]) return std::string("(none)");
        return m->region_data[*state.regions[0]].text.value_or("(no text)");
    };
    ASSERT_EQ(h.all("eb:SetText('ab') eb:SetPassword(1) return eb:GetText()"), "ab");
    // SetPassword leaves the region as it was; the text set before it still shows.
    EXPECT_EQ(region_text(), "ab");
    // The literal is split because "c" is a hex digit and would otherwise be read as part of the
    // \xa9 escape.
    ASSERT_EQ(h.all("eb:SetText('a\\195\\169c') return eb:GetText()"), "a\xc3\xa9" "c");
    // The mask has one star per character: the text is 4 bytes but 3 characters.
    EXPECT_EQ(region_text(), "***");
}

// A destroyed box: the strict methods say so, the lenient ones do nothing.
TEST(EditBoxMethods, ADestroyedBoxIsStale) {
    ObjectHost h;
    ASSERT_TRUE(h.run(kSetup).has_value());
    {
        auto m = h.model();
        // Destroying the frame through the arena leaves the Lua table `eb` in place, holding a
        // handle that no longer resolves.
        m->arena.destroy(*m->arena.lookup("TestBox"));
    }
    EXPECT_EQ(h.all("return pcall(eb.GetText, eb)"), "false,runtime error: stale frame handle");
    // The empty log shows that the lenient calls also fire no handlers.
    EXPECT_EQ(h.all("eb:SetText('x') eb:Insert('y') eb:SetFocus() return log"), "");
}

// The font block reaches the box's text region and re-seats it.
TEST(EditBoxMethods, FontMethodsReachTheTextRegion) {
    // The size is the second result of GetFont, hence the `_`. The colour check reads two
    // components; 1 and 0.5 are exact in binary, so they print back unchanged.
    run_cases({
        {"set and read a font", "eb:SetFont('Fonts\\\\FRIZQT__.TTF', 14) local _, h = eb:GetFont() return h",
         "14"},
        {"text colour", "eb:SetTextColor(1, 0.5, 0) local r, g = eb:GetTextColor() return r, g", "1,0.5"},
    });
}

// An interface file's EditBox settings arrive through the methods by name.
TEST(EditBoxMethods, TheLoaderAppliesTheSettingsThroughTheMethods) {
    ObjectHost h;
    // The values differ from a new box's defaults where those would hide a lost setting: boxes
    // auto-focus and blink at 0.5 unless told otherwise.
    auto document = framexml::parse(R"(<Ui><EditBox name="Edit" letters="8" historyLines="3" blinkSpeed="0.25"
        autoFocus="false" numeric="true" password="true" multiLine="true" ignoreArrows="true">
        <TextInsets><AbsInset left="1" right="2" top="3" bottom="4"/></TextInsets></EditBox></Ui>)");
    ASSERT_TRUE(document.has_value());
    // The callback gives no content for any path, so the document has to load by itself.
    const auto report = loader::load_into(h.L(), *document, "Interface/FrameXML/Edit.xml",
                                          [](std::string_view) { return std::optional<std::string>(); });
    // Comparing with an empty list, not just its size, prints the messages when the load fails.
    EXPECT_EQ(report.errors, std::vector<std::string>{});
    // The insets come back in the order left, right, top, bottom, whatever the order in the XML.
    EXPECT_EQ(h.all("return Edit:GetMaxLetters(), Edit:GetHistoryLines(), Edit:GetBlinkSpeed(), Edit:GetTextInsets()"),
              "8,3,0.25,1,2,3,4");
    auto m = h.model();
    const auto& state = std::get<widget::kinds::EditBoxState>(m->arena.frame(*m->arena.lookup("Edit"))->state);
    EXPECT_FALSE(state.auto_focus);
    EXPECT_TRUE(state.numeric);
    EXPECT_TRUE(state.password);
    EXPECT_TRUE(state.multi_line);
    // The `ignoreArrows` attribute ends up in this field.
    EXPECT_TRUE(state.alt_arrow_key_mode);
}

// Calls the parser behind the number reading directly, without a host. An exponent needs digits on
// both sides of the "e", so "1e" and "e1" read as 0, as do a second point or sign. "1e999"
// overflows to infinity and "1e-999" underflows to 0.
TEST(EditBoxMethods, NumberReadingTable) {
    struct NumberCase {
        const char* text;
        double value;
    };
    const NumberCase cases[] = {
        {" 12.5\t", 12.5}, {"1e3", 1000}, {"1E+2", 100}, {"-0.25", -0.25}, {"1e", 0}, {"e1", 0},
        {"1.2.3", 0},      {"--1", 0},    {"1e999", HUGE_VAL}, {"1e-999", 0}, {"INF", HUGE_VAL}, {"inFinity", HUGE_VAL},
    };
    // Exact comparison works here: the finite values have exact doubles and infinity equals
    // itself. NaN would fail it, so it is tested from Lua above.
    for (const NumberCase& c : cases) EXPECT_EQ(editbox::methods::read_number_text(c.text), c.value) << c.text;
}

}  // namespace
}  // namespace quarnel_ui::script
