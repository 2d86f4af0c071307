// The plain message frame's methods run as snippets on real frames, with the host's tick: lines
// in with their colours, the fading setters, insert mode, justification, kind errors, fading over
// ticks and the bound on a frame that neither fades nor shows a row.
#include <gtest/gtest.h>
#include <lua.hpp>

#include <array>
#include <cstdint>
#include <string>
#include <variant>

#include "quarnel_ui/script/messageframe.hpp"
#include "quarnel_ui/widget.hpp"
#include "quarnel_ui/widget/kinds/messageframe.hpp"
#include "text_widget_fixture.hpp"

namespace quarnel_ui::script {
namespace {

using widget::kinds::MessageFrameState;

// Gives each test a fresh host with three global frames: M is the plain message frame under test,
// while S and F are a scrolling and an ordinary frame used mainly for calls with the wrong kind.
class PlainMessageMethods : public ::testing::Test {
protected:
    testing::TextWidgetHost host;

    // The assertion sits in SetUp, so if creating the frames fails, the test body is not run.
    void SetUp() override {
        ASSERT_EQ(host.first("M = CreateFrame('MessageFrame', 'M') S = CreateFrame('ScrollingMessageFrame', 'S') "
                             "F = CreateFrame('Frame', 'F') return 1"),
                  "1");
    }

    // Pops the global it pushed, so the Lua stack is as deep afterwards as before. A global that
    // is not a frame is reported as a failure, but the helper still returns a default handle and
    // the test goes on.
    widget::FrameHandle frame_of(const char* global) {
        lua_State* L = host.L();
        lua_getglobal(L, global);
        auto frame = object::frame_handle_of(L, -1);
        lua_pop(L, 1);
        EXPECT_TRUE(frame.has_value()) << global;
        return frame.value_or(widget::FrameHandle{});
    }

    // Returns a copy, so a test can hold an old state and compare it with a newer one after a call
    // or tick. std::get throws if the frame's state is of another kind.
    MessageFrameState state() {
        const widget::FrameHandle frame = frame_of("M");
        auto model = host.model();
        return std::get<MessageFrameState>(model->arena.frame(frame)->state);
    }
};

TEST_F(PlainMessageMethods, SnippetTable) {
    struct Case {
        const char* code;
        const char* expected;
    };
    // SetInsertMode ignores case and outer blanks but wants the whole word, and whatever else it
    // accepts means TOP. SetFading is off only for nil and false, so 0 and '' turn it on. Negative
    // and NaN times become 0. A justify word of the other axis is accepted: 'top' given to
    // SetJustifyH reads back as UNKNOWN and leaves the vertical value alone.
    const Case cases[] = {
        {"return M:GetInsertMode(), M:GetFading(), M:GetTimeVisible(), M:GetFadeDuration(), M:GetJustifyV(), "
         "M:GetJustifyH()",
         "BOTTOM,1,10,3,MIDDLE,LEFT"},
        {"M:SetInsertMode('  bottom\\t') return M:GetInsertMode()", "BOTTOM"},
        {"M:SetInsertMode('bottoms') return M:GetInsertMode()", "TOP"},
        {"M:SetInsertMode(1) return M:GetInsertMode()", "TOP"},
        {"M:SetInsertMode(nil) return M:GetInsertMode()", "TOP"},
        {"M:SetFading(0) return M:GetFading()", "1"},
        {"M:SetFading(nil) return M:GetFading()", "nil"},
        {"M:SetFading(false) M:SetFading('') return M:GetFading()", "1"},
        {"M:SetTimeVisible(-5) return M:GetTimeVisible()", "0"},
        {"M:SetTimeVisible('2.5') return M:GetTimeVisible()", "2.5"},
        {"M:SetFadeDuration(0/0) return M:GetFadeDuration()", "0"},
        {"M:SetFadeDuration(0.1) return M:GetFadeDuration() == 0.1", "false"},  // kept as a 32-bit float
        {"M:SetJustifyH('top') return M:GetJustifyH(), M:GetJustifyV()", "UNKNOWN,MIDDLE"},
        {"M:SetJustifyH('middle') M:SetJustifyV('bottom') return M:GetJustifyH(), M:GetJustifyV()",
         "UNKNOWN,BOTTOM"},
        {"M:SetJustifyH('RIGHT') return M:GetJustifyH(), M:GetJustifyV()", "RIGHT,MIDDLE"},
        {"S:SetJustifyV('top') return S:GetJustifyH(), S:GetJustifyV()", "CENTER,TOP"},
        {"return M.GetJustifyH(F), M.GetJustifyV(F)", "LEFT,MIDDLE"},  // the getters raise no kind error
    };
    for (const Case& c : cases) {
        // A new host for each case keeps setters from leaking: RIGHT set in one case would
        // otherwise change the defaults a later case reads.
        testing::TextWidgetHost fresh;
        ASSERT_EQ(fresh.first("M = CreateFrame('MessageFrame') S = CreateFrame('ScrollingMessageFrame') "
                              "F = CreateFrame('Frame') return 1"),
                  "1");
        EXPECT_EQ(fresh.all(c.code), c.expected) << c.code;
    }
}

// Runs all failing calls on one frame and checks at the end that none of them left a partial
// change.
TEST_F(PlainMessageMethods, ErrorsLeaveTheFrameAsItWas) {
    struct Case {
        const char* code;
        const char* error;
    };
    // The kind is checked along with the value: a valid 'LEFT' still fails on F. SetJustifyH does
    // not trim, so ' LEFT' is an error, unlike the padded word that SetInsertMode takes.
    const Case cases[] = {
        {"M:SetJustifyH(' LEFT')", "error: runtime error: Usage: <MessageFrame>:SetJustifyH(\"justify\")"},
        {"M:SetJustifyH(3)", "error: runtime error: Usage: <MessageFrame>:SetJustifyH(\"justify\")"},
        {"M:SetJustifyV('\\255')", "error: runtime error: Usage: <MessageFrame>:SetJustifyV(\"justify\")"},
        {"S:SetJustifyH('wide')", "error: runtime error: Usage: <ScrollingMessageFrame>:SetJustifyH(\"justify\")"},
        {"M.SetJustifyH(F, 'LEFT')", "error: runtime error: not a message frame"},
        {"M.AddMessage(S, 'x')", "error: runtime error: not a MessageFrame"},
        {"M.SetFading(F, 1)", "error: runtime error: not a MessageFrame"},
        {"M:SetTimeVisible('soon')", "error: runtime error: bad argument #2"},
        {"M:SetFadeDuration()", "error: runtime error: bad argument #2"},
        {"M:SetInsertMode('\\255')", "error: runtime error: bad argument #2"},
        {"M.Clear(5)", "error:"},
        {"M.Clear({})", "error: runtime error: not a quarnel frame/region object (missing T[0] identity)"},
    };
    // Sets values that differ from the defaults, so a failing call that reset a field would show
    // up as well as one that overwrote it.
    ASSERT_EQ(host.first("M:AddMessage('kept') M:SetJustifyH('RIGHT') M:SetTimeVisible(4) return 1"), "1");
    for (const Case& c : cases) {
        // Only the beginning is compared, as long as the expected text, so a case can leave the
        // rest of the message open, as "error:" does for M.Clear(5).
        const std::string got = host.all(c.code);
        EXPECT_EQ(got.substr(0, std::string(c.error).size()), c.error) << c.code << " -> " << got;
    }
    EXPECT_EQ(host.all("return M:GetJustifyH(), M:GetTimeVisible(), M:GetInsertMode()"), "RIGHT,4,BOTTOM");
    // AddMessage was also called on S by mistake of kind; M must still hold just the line 'kept'.
    EXPECT_EQ(state().lines.size(), 1u);
}

// Every case adds to the same frame without clearing it, so the checks are relative to the count
// and version read just before the call.
TEST_F(PlainMessageMethods, AddMessageColoursAndNoOps) {
    struct Case {
        const char* args;
        const char* text;  // nullptr: nothing is added
        uint8_t r, g, b;
        float alpha;
    };
    // A colour counts only if all three components are numeric; otherwise the line is white with
    // alpha 1, even if an alpha was given. Components are clamped and rounded to bytes: 0.5 * 255
    // = 127.5 gives 128, and 0.25 gives 64. The numeric string '0.5' passes as a component but
    // yields 0, while as alpha it is ignored and leaves 1.
    const Case cases[] = {
        {"''", nullptr, 0, 0, 0, 0},
        {"nil", nullptr, 0, 0, 0, 0},
        {"{}", nullptr, 0, 0, 0, 0},
        {"", nullptr, 0, 0, 0, 0},
        {"12", "12", 255, 255, 255, 1.0f},
        {"'x', 1, 0", "x", 255, 255, 255, 1.0f},
        {"'x', 1, 0, nil, 0.2", "x", 255, 255, 255, 1.0f},
        {"'x', 2, -1, '0.5', 0.5", "x", 255, 0, 0, 128.0f / 255.0f},
        {"'x', 0.5, 0.25, 1", "x", 128, 64, 255, 1.0f},
        {"'x', 1, 1, 1, -2", "x", 255, 255, 255, 0.0f},
        {"'x', 1, 1, 1, '0.5'", "x", 255, 255, 255, 1.0f},
    };
    for (const Case& c : cases) {
        const uint64_t version = state().version;
        const size_t count = state().lines.size();
        ASSERT_EQ(host.first(std::string("M:AddMessage(") + c.args + ") return 1"), "1") << c.args;
        const MessageFrameState now = state();
        if (!c.text) {
            // An ignored call must not raise the version either, since the version stands for a
            // change of content.
            EXPECT_EQ(now.version, version) << c.args;
            EXPECT_EQ(now.lines.size(), count) << c.args;
            continue;
        }
        ASSERT_EQ(now.lines.size(), count + 1) << c.args;
        const auto& line = now.lines.back();
        EXPECT_EQ(line.text, c.text) << c.args;
        EXPECT_EQ((std::array<int, 3>{line.r, line.g, line.b}), (std::array<int, 3>{c.r, c.g, c.b})) << c.args;
        EXPECT_EQ(line.alpha, c.alpha) << c.args;
        // The plain frame keeps no id, so it stays 0 whatever the arguments were.
        EXPECT_EQ(line.id, 0u);
        EXPECT_EQ(now.version, version + 1) << c.args;
    }
    const uint64_t version = state().version;
    ASSERT_EQ(host.first("M:Clear() return 1"), "1");
    EXPECT_TRUE(state().lines.empty());
    // Clearing counts as one change, however many lines it removes.
    EXPECT_EQ(state().version, version + 1);
}

// A line takes its visible and fading times when it is added, so setters called later do not reach
// it. Both are counted down by the host's ticks.
TEST_F(PlainMessageMethods, LinesFadeOverTicksAndNewTimesApplyToNewLinesOnly) {
    // 'old' is added under the defaults of 10 s visible and 3 s fading, 'new' under 1 s and 1 s.
    ASSERT_EQ(host.first("M:AddMessage('old') M:SetTimeVisible(1) M:SetFadeDuration(1) M:AddMessage('new') return 1"),
              "1");
    host.host.tick(1.0f);  // 'new' has used its visible time, 'old' has 9 s left
    host.host.tick(0.5f);
    MessageFrameState now = state();
    ASSERT_EQ(now.lines.size(), 2u);
    EXPECT_EQ(now.lines[0].alpha, 1.0f);
    // Half of the 1 s fade is left: 0.5 * 255 = 127.5, cut down to 127. The fade truncates, while
    // AddMessage rounds the same half up to 128.
    EXPECT_EQ(now.lines[1].alpha, 127.0f / 255.0f);
    host.host.tick(0.5f);
    now = state();
    // On the plain frame a fully faded line is removed, so the older line is the one that remains.
    ASSERT_EQ(now.lines.size(), 1u);
    EXPECT_EQ(now.lines[0].text, "old");

    // 10 s visible, 3 s fading: 127/255 with 1.5 s of fading left, gone after about 13 s.
    ASSERT_EQ(host.first("M:Clear() M:SetTimeVisible(10) M:SetFadeDuration(3) M:AddMessage('m') return 1"), "1");
    for (int i = 0; i < 10; ++i) host.host.tick(1.0f);
    // Exactly the visible time has passed and the line is still opaque; fading begins with the
    // next tick.
    EXPECT_EQ(state().lines.at(0).alpha, 1.0f);
    host.host.tick(1.5f);
    EXPECT_EQ(state().lines.at(0).alpha, 127.0f / 255.0f);
    host.host.tick(1.5f);
    EXPECT_TRUE(state().lines.empty());

    ASSERT_EQ(host.first("M:SetFading(nil) M:AddMessage('stays') return 1"), "1");
    // Twenty seconds is well past the 13 s after which the line before was gone, so only the
    // fading switch keeps this one.
    for (int i = 0; i < 20; ++i) host.host.tick(1.0f);
    EXPECT_EQ(state().lines.size(), 1u);
}

// Such a frame has nothing else to remove its lines, so AddMessage itself has to bound them. The
// other two cases show that the cap does not apply when one of the conditions is missing.
TEST_F(PlainMessageMethods, AFrameThatNeitherFadesNorShowsARowKeepsTheNewestLines) {
    struct Case {
        bool fading;
        uint32_t rows;
        size_t kept;  // right after the adds, before any tick
    };
    const Case cases[] = {
        {false, 0, messageframe::kUnseenLineCap},
        {true, 0, 5000},   // bounded by fading
        {false, 3, 5000},  // bounded by the next tick's trim
    };
    for (const Case& c : cases) {
        // The helper returns a reference to the row count used by the test host, so the assignment
        // changes the viewport for the calls that follow.
        testing::text_widget_rows() = c.rows;
        ASSERT_EQ(host.first(std::string("M:Clear() M:SetFading(") + (c.fading ? "1" : "nil") +
                             ") for i = 1, 5000 do M:AddMessage(i) end return 1"),
                  "1");
        const MessageFrameState now = state();
        EXPECT_EQ(now.lines.size(), c.kept) << c.fading << " " << c.rows;
        EXPECT_EQ(now.lines.back().text, "5000");
        if (c.kept == messageframe::kUnseenLineCap) {
            EXPECT_EQ(now.lines.front().text, "905");
        }
    }
    testing::text_widget_rows() = 3;
    // The last case left 5000 lines with fading off. A tick of zero seconds lets no time pass, so
    // the cut to three lines comes from the row count alone.
    host.host.tick(0.0f);
    EXPECT_EQ(state().lines.size(), 3u);
}

TEST_F(PlainMessageMethods, FontRegionIsMadeOnceAndGivesTheHorizontalDefault) {
    const widget::FrameHandle frame = frame_of("M");
    const auto first = messageframe::ensure_font_region(host.L(), frame);
    // The second call must find the region made by the first; a new one would give another handle
    // and lose the font settings.
    const auto second = messageframe::ensure_font_region(host.L(), frame);
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(first, second);
    {
        // The inner block ends this model handle's life before the script below runs.
        auto model = host.model();
        const widget::Region* region = model->arena.region(*first);
        ASSERT_NE(region, nullptr);
        EXPECT_EQ(region->kind, widget::region_kind::font_string);
        EXPECT_EQ(region->layer, widget::draw_layer::overlay);
        model->region_data[*first].justify.horizontal = justify::Horizontal::Right;
    }
    // No script has set a justification yet, so RIGHT can only come from the font region written
    // above. Once SetJustifyH is called, its value is the answer.
    EXPECT_EQ(host.first("return M:GetJustifyH()"), "RIGHT");
    EXPECT_EQ(host.first("M:SetJustifyH('CENTER') return M:GetJustifyH()"), "CENTER");
    // A handle that names no frame gives an empty result instead of creating anything.
    EXPECT_FALSE(messageframe::ensure_font_region(host.L(), widget::FrameHandle{9999, 7}).has_value());
}

// The region count shows when the font region appears: none on a new frame, one after the first
// font method, and still one after the next.
TEST_F(PlainMessageMethods, FontMethodsActOnTheFontRegionMadeByTheFirstCall) {
    // Reads the count afresh at each call. value() throws if the global is not a frame, so a wrong
    // name ends the test instead of counting something else.
    const auto regions = [&](const char* global) {
        lua_State* L = host.L();
        lua_getglobal(L, global);
        auto frame = object::frame_handle_of(L, -1);
        lua_pop(L, 1);
        auto model = host.model();
        return model->arena.frame(frame.value())->regions.size();
    };
    EXPECT_EQ(regions("M"), 0u);
    // The alpha was left out and reads back as 1.
    EXPECT_EQ(host.all("M:SetTextColor(1, 0, 0) return M:GetTextColor()"), "1,0,0,1");
    EXPECT_EQ(regions("M"), 1u);
    EXPECT_EQ(host.all("M:SetShadowOffset(1, -1) return M:GetShadowOffset()"), "1,-1");
    EXPECT_EQ(regions("M"), 1u);
    EXPECT_EQ(host.all("S:SetTextColor(0, 1, 0) return S:GetTextColor()"), "0,1,0,1");
    EXPECT_EQ(regions("S"), 1u);
    // 21 is the length of "error: runtime error:", so the message after it is left open.
    EXPECT_EQ(host.first("M.GetTextColor({})").substr(0, 21), "error: runtime error:");
}

}  // namespace
}  // namespace quarnel_ui::script
