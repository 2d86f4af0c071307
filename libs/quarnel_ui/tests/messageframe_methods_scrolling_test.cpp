// The scrolling message frame's methods run as snippets on real frames: the history bound, line
// colours and ids, recolouring by id, scrolling and paging against a viewport of a set number of
// rows, and fading only at the bottom.
#include <gtest/gtest.h>
#include <lua.hpp>

#include <array>
#include <cstdint>
#include <string>
#include <variant>

#include "quarnel_ui/script/messageframe/scrolling.hpp"
#include "quarnel_ui/widget.hpp"
#include "quarnel_ui/widget/kinds/messageframe.hpp"
#include "text_widget_fixture.hpp"

namespace quarnel_ui::script {
namespace {

using widget::kinds::ScrollingMessageState;

// Each test gets its own host with S, the scrolling frame under test, and M, a plain message frame
// that the kind check has to refuse.
class ScrollingMessageMethods : public ::testing::Test {
protected:
    testing::TextWidgetHost host;

    void SetUp() override {
        ASSERT_EQ(host.first("S = CreateFrame('ScrollingMessageFrame', 'S') M = CreateFrame('MessageFrame', 'M') "
                             "return 1"),
                  "1");
    }

    // Returns a copy taken at this moment; call it again after each script call or tick to see the
    // change. value() throws if the global S no longer holds a frame.
    ScrollingMessageState state() {
        lua_State* L = host.L();
        lua_getglobal(L, "S");
        auto frame = object::frame_handle_of(L, -1);
        lua_pop(L, 1);
        auto model = host.model();
        return std::get<ScrollingMessageState>(model->arena.frame(frame.value())->state);
    }

    // Raises the bound first, because the default of 8 would drop the oldest lines of a longer
    // fill. The lines run from 'line1', the oldest at index 0, to the newest at the back. The
    // assertion returns only from this helper, so the calling test carries on after a failure.
    void fill(int count) {
        ASSERT_EQ(host.first("S:SetMaxLines(100) for i = 1, " + std::to_string(count) +
                             " do S:AddMessage('line' .. i) end return 1"),
                  "1");
    }
};

TEST_F(ScrollingMessageMethods, DefaultsAndTheHistoryBound) {
    EXPECT_EQ(host.all("return S:GetMaxLines(), S:GetNumMessages(), S:AtTop(), S:AtBottom(), S:GetFading(), "
                       "S:GetTimeVisible(), S:GetFadeDuration()"),
              "8,0,true,true,1,10,3");
    ASSERT_EQ(host.first("for i = 1, 9 do S:AddMessage('m' .. i) end return 1"), "1");
    EXPECT_EQ(host.first("return S:GetNumMessages()"), "8");
    // Nine lines against a bound of 8 push out the oldest, 'm1'.
    EXPECT_EQ(state().lines.front().text, "m2");
    // Zero and negative bounds are raised to 1, so one line is always kept: after 'a' and 'b' the
    // count is 1.
    for (const char* count : {"0", "-5", "1"}) {
        EXPECT_EQ(host.all(std::string("S:SetMaxLines(") + count + ") S:AddMessage('a') S:AddMessage('b') "
                           "return S:GetMaxLines(), S:GetNumMessages()"),
                  "1,1")
            << count;
    }
    // Changing the bound empties the history: the line left by the loop above is gone although
    // three would now fit.
    EXPECT_EQ(host.all("S:SetMaxLines('3') return S:GetMaxLines(), S:GetNumMessages()"), "3,0");
    EXPECT_EQ(host.first("S:SetMaxLines(2.5)").substr(0, 34), "error: runtime error: bad argument");
    EXPECT_EQ(host.first("S:SetMaxLines('many')").substr(0, 34), "error: runtime error: bad argument");
    // Both setters turn an unusable time into 0. The sum checks them together, as a NaN that got
    // through would make the result NaN.
    EXPECT_EQ(host.first("S:SetTimeVisible(-1) S:SetFadeDuration(0/0) return S:GetTimeVisible() + S:GetFadeDuration()"),
              "0");
    EXPECT_EQ(host.first("S:SetFading(false) return S:GetFading()"), "nil");
    // The two message frame kinds do not stand in for each other: a plain message frame is refused
    // here as well.
    EXPECT_EQ(host.first("S.AddMessage(M, 'x')"), "error: runtime error: not a ScrollingMessageFrame");
    EXPECT_EQ(host.first("S.ScrollUp(CreateFrame('Frame'))"), "error: runtime error: not a ScrollingMessageFrame");
}

// The id is the fifth argument when three numeric colours come first, and the second argument
// otherwise. The table checks that choice together with the conversions.
TEST_F(ScrollingMessageMethods, AddMessageColoursAndIds) {
    struct Case {
        const char* args;
        uint8_t r, g, b;
        uint32_t id;
    };
    // Numeric strings select the colour form but count as 0, so '1', '1', '1' gives black with id
    // 7. With nils the short form applies and reads nil as the id, giving 0. Ids are truncated, so
    // 7.9 is 7; negative, infinite and NaN ids become 0, as does a string. 2^32 also gives 0,
    // while 2^70 gives 4294967295.
    const Case cases[] = {
        {"'x', 1, 0, 0, 7", 255, 0, 0, 7},
        {"'x', 7", 255, 255, 255, 7},
        {"'x', nil, nil, nil, 7", 255, 255, 255, 0},
        {"'x', '1', '1', '1', 7", 0, 0, 0, 7},
        {"'x', ' 1e2 ', '-inf', 'NaN', 7", 0, 0, 0, 7},
        {"'x', '1x', 1, 1, 7", 255, 255, 255, 0},  // not numeric: the id is the second argument
        {"'x', 1, 1, 1, -3", 255, 255, 255, 0},
        {"'x', 1, 1, 1, 2^32", 255, 255, 255, 0},
        {"'x', 1, 1, 1, 4294967295", 255, 255, 255, 4294967295u},
        {"'x', 1, 1, 1, '7'", 255, 255, 255, 0},
        {"'x', 1, 1, 1, 7.9", 255, 255, 255, 7},
        {"'x', 1, 1, 1, 2^70", 255, 255, 255, 4294967295u},
        {"'x', 1, 1, 1, 1/0", 255, 255, 255, 0},
        {"'x', 1, 1, 1, 0/0", 255, 255, 255, 0},
        {"'x', 0.5, 2, -1", 128, 255, 0, 0},
    };
    for (const Case& c : cases) {
        // Clearing first makes the count 1 in every case and leaves the new line as the only one.
        ASSERT_EQ(host.first(std::string("S:Clear() S:AddMessage(") + c.args + ") return S:GetNumMessages()"), "1")
            << c.args;
        // The line is copied because state() returns a temporary, and a reference into its lines
        // would dangle after this statement.
        const auto line = state().lines.back();
        EXPECT_EQ((std::array<int, 3>{line.r, line.g, line.b}), (std::array<int, 3>{c.r, c.g, c.b})) << c.args;
        EXPECT_EQ(line.id, c.id) << c.args;
    }
    const uint64_t version = state().version;
    // The last case left one line, so a count of 1 means that all three calls were ignored; the
    // version must not move either.
    EXPECT_EQ(host.first("S:AddMessage('') S:AddMessage() S:AddMessage({}) return S:GetNumMessages()"), "1");
    EXPECT_EQ(state().version, version);
}

TEST_F(ScrollingMessageMethods, UpdateColorByIdRecoloursTaggedLinesOnly) {
    // 'c' gets id 7 through the short form, so one recolouring has to reach lines tagged in either
    // way.
    ASSERT_EQ(host.first("S:AddMessage('a', 1, 1, 1, 7) S:AddMessage('b', 1, 1, 1, 8) S:AddMessage('c', 7) return 1"),
              "1");
    // The first tick uses up the 10 s of visible time, and the second takes the lines further into
    // their fade. Recolouring must not bring them back.
    host.host.tick(11.0f);
    host.host.tick(1.5f);  // every line half faded
    const float faded = state().lines[0].alpha;
    ASSERT_LT(faded, 1.0f);

    struct Case {
        const char* call;
        std::array<int, 3> a, b, c;  // colours of the three lines afterwards
        bool changed;
    };
    // The cases build on each other, so each expects the colours left by the one before. Missing
    // components count as 0, so "7" alone paints black. An id of 8.5 is cut to 8, and the string
    // '1' gives 0 for blue.
    const Case cases[] = {
        {"7, 0, 1, 0", {0, 255, 0}, {255, 255, 255}, {0, 255, 0}, true},
        {"7, 0, 1, 0", {0, 255, 0}, {255, 255, 255}, {0, 255, 0}, false},  // no byte differs
        {"7", {0, 0, 0}, {255, 255, 255}, {0, 0, 0}, true},
        {"0, 1, 1, 1", {0, 0, 0}, {255, 255, 255}, {0, 0, 0}, false},
        {"nil, 1, 1, 1", {0, 0, 0}, {255, 255, 255}, {0, 0, 0}, false},
        {"-7, 1, 1, 1", {0, 0, 0}, {255, 255, 255}, {0, 0, 0}, false},
        {"8.5, 1, 0, '1'", {0, 0, 0}, {255, 0, 0}, {0, 0, 0}, true},
    };
    for (const Case& c : cases) {
        const uint64_t version = state().version;
        ASSERT_EQ(host.first(std::string("S:UpdateColorByID(") + c.call + ") return 1"), "1") << c.call;
        const ScrollingMessageState now = state();
        const auto colour = [&](size_t i) {
            return std::array<int, 3>{now.lines[i].r, now.lines[i].g, now.lines[i].b};
        };
        EXPECT_EQ(colour(0), c.a) << c.call;
        EXPECT_EQ(colour(1), c.b) << c.call;
        EXPECT_EQ(colour(2), c.c) << c.call;
        // The version rises only if some byte really changed, so repeating the same colour is not
        // reported as a change.
        EXPECT_EQ(now.version, version + (c.changed ? 1 : 0)) << c.call;
        // Recolouring leaves the fade alone, unlike scrolling, which makes the lines in view
        // opaque again.
        EXPECT_EQ(now.lines[0].alpha, faded) << c.call;
    }
}

// The offset counts lines up from the newest one: 0 is the bottom, and 19 puts the oldest of the
// 20 lines at the lower edge of the view.
TEST_F(ScrollingMessageMethods, ScrollingAndPagingAgainstTheViewport) {
    fill(20);
    testing::text_widget_rows() = 5;
    struct Step {
        const char* call;
        size_t offset;
    };
    // A page is one line less than the rows shown, so five rows move the view by 4. At offset 19
    // only one line is left to show, so PageDown moves by a single line to 18. Both ends clamp:
    // ScrollUp stays at 19, and PageDown from 1 stops at 0.
    const Step steps[] = {
        {"PageUp", 4},   {"PageUp", 8},     {"ScrollToTop", 19}, {"ScrollUp", 19},      {"PageDown", 18},
        {"ScrollDown", 17}, {"ScrollToBottom", 0}, {"ScrollDown", 0}, {"ScrollUp", 1}, {"PageDown", 0},
    };
    // Every step starts from the offset left by the one before, so the order of the table matters.
    for (const Step& step : steps) {
        ASSERT_EQ(host.first(std::string("S:") + step.call + "() return 1"), "1") << step.call;
        EXPECT_EQ(state().offset, step.offset) << step.call;
    }
    EXPECT_EQ(host.all("S:ScrollToTop() return S:AtTop(), S:AtBottom()"), "true,false");
    // An empty history is at the top and at the bottom at once, and the offset no longer holds the
    // earlier scroll position.
    EXPECT_EQ(host.all("S:Clear() return S:AtTop(), S:AtBottom(), S:GetNumMessages()"), "true,true,0");
    // With no lines the scroll calls must leave the offset at 0 and not compute a last line from a
    // count of zero.
    EXPECT_EQ(host.all("S:ScrollUp() S:PageUp() S:ScrollToTop() return S:AtTop(), S:AtBottom()"), "true,true");
}

TEST_F(ScrollingMessageMethods, ANewLineKeepsAScrolledViewOnItsLines) {
    fill(10);
    testing::text_widget_rows() = 3;
    ASSERT_EQ(host.first("S:ScrollUp() S:ScrollUp() S:ScrollUp() S:AddMessage('more') return 1"), "1");
    // Three scrolls gave offset 3, and the new line at the bottom raised it to 4, so the same
    // lines stay in view.
    EXPECT_EQ(state().offset, 4u);
    // The new bound empties the history and returns the view to the bottom; the five adds then
    // fill it exactly, so the last add has to push a line out.
    ASSERT_EQ(host.first("S:SetMaxLines(5) for i = 1, 5 do S:AddMessage(i) end "
                         "S:ScrollUp() S:ScrollUp() S:ScrollUp() S:AddMessage('more') return 1"),
              "1");
    EXPECT_EQ(state().offset, 3u);  // full: the oldest went, the view moved one line down
}

TEST_F(ScrollingMessageMethods, FadingHappensOnlyAtTheBottomAndScrollingRefreshesTheView) {
    // With fading on and the view at the bottom, all six lines age together.
    fill(6);
    testing::text_widget_rows() = 2;
    // Fourteen seconds pass the 10 s visible and 3 s fading of the defaults.
    for (int i = 0; i < 14; ++i) host.host.tick(1.0f);
    for (const auto& line : state().lines) EXPECT_EQ(line.alpha, 0.0f);
    EXPECT_EQ(host.first("return S:GetNumMessages()"), "6");  // faded lines stay

    // The two-second time does not touch lines already added by itself; the lines in view take it
    // on when the scroll refreshes them.
    ASSERT_EQ(host.first("S:SetTimeVisible(2) S:ScrollUp() return 1"), "1");  // view: lines 4 and 5
    ScrollingMessageState now = state();
    // With six lines, offset 1 and two rows, indices 4 and 3 are in view. Index 5 has moved out
    // below and index 2 is still above, so both stay faded.
    EXPECT_EQ(now.lines[5].alpha, 0.0f);
    EXPECT_EQ(now.lines[4].alpha, 1.0f);
    EXPECT_EQ(now.lines[3].alpha, 1.0f);
    EXPECT_EQ(now.lines[3].visible_remaining, 2.0f);
    EXPECT_EQ(now.lines[2].alpha, 0.0f);
    // Far longer than the 2 s plus 3 s these lines have, so only the scrolled position can be
    // keeping them opaque.
    for (int i = 0; i < 20; ++i) host.host.tick(1.0f);
    EXPECT_EQ(state().lines[4].alpha, 1.0f);  // scrolled up: nothing fades

    ASSERT_EQ(host.first("S:ScrollToBottom() return 1"), "1");
    now = state();
    EXPECT_EQ(now.lines[5].alpha, 1.0f);
    // Returning to the bottom is a scroll as well, so the newest line, faded until now, starts
    // again with the full two seconds.
    EXPECT_EQ(now.lines[5].visible_remaining, 2.0f);
    host.host.tick(2.0f);
    host.host.tick(1.5f);
    // The first tick used the 2 s of visible time, and the second half of the 3 s fade: 127.5 is
    // cut to 127.
    EXPECT_EQ(state().lines[5].alpha, 127.0f / 255.0f);

    // Without viewport rows a page is one line and nothing is refreshed.
    testing::text_widget_rows() = 0;
    // More than the 1.5 s of fading still left, so all lines are at 0 before the scroll and a
    // refresh would be noticed.
    for (int i = 0; i < 5; ++i) host.host.tick(1.0f);
    ASSERT_EQ(host.first("S:PageUp() return 1"), "1");
    now = state();
    EXPECT_EQ(now.offset, 1u);
    for (const auto& line : now.lines) EXPECT_EQ(line.alpha, 0.0f);
}

// Tests the check behind AddMessage's choice between the colour form and the short form directly,
// on one Lua value at a time.
TEST(ScrollingNumberTest, ColourComponentsThatCountAsNumbers) {
    testing::TextWidgetHost host;
    lua_State* L = host.L();
    struct Case {
        const char* chunk;  // an expression
        bool number;
    };
    // Strings may have outer blanks, one sign, a bare leading or trailing point, and the words for
    // infinity and NaN in any case shown here. Hexadecimal, an unfinished exponent and a lone
    // point are refused.
    const Case cases[] = {
        {"1", true},       {"'1'", true},      {"' -2.5e3\\t'", true}, {"'.5'", true},  {"'5.'", true},
        {"'INF'", true},   {"'-Infinity'", true}, {"'nan'", true},  {"'0x10'", false}, {"''", false},
        {"'1e'", false},   {"'.'", false},     {"'1 2'", false},    {"'\\255'", false}, {"nil", false},
        {"true", false},   {"{}", false},      {"'+1'", true},      {"'++1'", false},
    };
    for (const Case& c : cases) {
        const std::string code = std::string("return ") + c.chunk;
        // Loading and running are asserted separately, so a mistake in a table entry is not
        // mistaken for a wrong answer from is_number.
        ASSERT_EQ(luaL_loadstring(L, code.c_str()), 0) << c.chunk;
        ASSERT_EQ(lua_pcall(L, 0, 1, 0), 0) << c.chunk;
        // lua_gettop gives the absolute index of the single result left by the call.
        EXPECT_EQ(messageframe::scrolling::is_number(L, lua_gettop(L)), c.number) << c.chunk;
        // Removes the result so that the stack does not grow from case to case.
        lua_pop(L, 1);
    }
}

}  // namespace
}  // namespace quarnel_ui::script
