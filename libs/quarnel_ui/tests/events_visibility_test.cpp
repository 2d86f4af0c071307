// The handlers that follow tree changes: OnShow and OnHide in the order of the change list, OnLeave
// for the hover frame that vanished, buttons coming back up, and OnSizeChanged after a resolve.
#include <gtest/gtest.h>
#include <lua.hpp>

#include <string>
#include <variant>
#include <vector>

#include "quarnel_ui/script/event.hpp"
#include "quarnel_ui/script/model.hpp"
#include "quarnel_ui/script/object.hpp"
#include "quarnel_ui/widget.hpp"
#include "object_fixture.hpp"

namespace quarnel_ui::script {
namespace {

using testing::ObjectHost;
using widget::FrameHandle;
using widget::kinds::ButtonState;

// Host whose Lua side writes each handler call to a shared LOG, so a test can compare the order of
// calls as one string. The handlers read the globals event, arg1 and arg2 at the moment they run,
// which is how the tests see what the firing code had put there.
struct VisibilityHost : ObjectHost {
    VisibilityHost() {
        EXPECT_EQ(first("LOG = {}; function log(s) table.insert(LOG, s) end; "
                        "function logged() local s = table.concat(LOG, ','); LOG = {}; return s end; "
                        "function watch(f, name) "
                        "f:SetScript('OnShow', function() log(name .. ' show ' .. tostring(event)) end); "
                        "f:SetScript('OnHide', function() log(name .. ' hide ' .. tostring(event)) end); "
                        "f:SetScript('OnLeave', function() log(name .. ' leave ' .. tostring(arg1) .. ' ' .. "
                        "tostring(event)) end); "
                        "f:SetScript('OnSizeChanged', function() log(name .. ' size ' .. arg1 .. 'x' .. arg2) end) end"),
                  "");
    }
    // Reading the log also empties it, so each expectation covers only what happened since the
    // last read. With no calls the result is "".
    std::string logged() { return first("return logged()"); }
    FrameHandle handle(const char* global) {
        lua_getglobal(L(), global);
        auto found = object::frame_handle_of(L(), -1);
        lua_pop(L(), 1);
        EXPECT_TRUE(found.has_value()) << global;
        return found.value_or(FrameHandle{});
    }
    // Show or Hide as the frame methods do it: the tree changes, then the handlers.
    void set_shown(FrameHandle frame, bool shown) {
        // The arena only reports which frames changed and runs no Lua. The list is therefore
        // complete before the first handler can alter the tree.
        widget::ChangeList changes = model()->arena.set_shown(frame, shown);
        event::fire_visibility_changes(L(), changes);
    }
    // std::get throws when the frame's state is not a ButtonState, so this is only for frames
    // created as buttons.
    ButtonState& button(model::ModelMut& model, FrameHandle frame) {
        return std::get<ButtonState>(model->arena.frame_mut(frame)->state);
    }
};

TEST(EventsVisibility, HidingAndShowingASubtreeGoesInPreOrder) {
    VisibilityHost h;
    // G is a child of C1, and C2 is created after G. A walk level by level would give P, C1, C2,
    // G, so the expected P, C1, G, C2 tells pre-order apart from it. The global event is set by
    // hand to show that visibility handlers see their caller's value.
    ASSERT_EQ(h.first("P = CreateFrame('Frame', 'P'); C1 = CreateFrame('Frame', 'C1', P); "
                      "G = CreateFrame('Frame', 'G', C1); C2 = CreateFrame('Frame', 'C2', P); "
                      "watch(P, 'P'); watch(C1, 'C1'); watch(G, 'G'); watch(C2, 'C2'); event = 'OUTER'"),
              "");
    h.set_shown(h.handle("P"), false);
    EXPECT_EQ(h.logged(), "P hide OUTER,C1 hide OUTER,G hide OUTER,C2 hide OUTER");
    h.set_shown(h.handle("P"), true);
    EXPECT_EQ(h.logged(), "P show OUTER,C1 show OUTER,G show OUTER,C2 show OUTER");
    // Firing the handlers must also leave event as it was.
    EXPECT_EQ(h.first("return event"), "OUTER");
}

TEST(EventsVisibility, AShownToplevelFrameIsRaisedBeforeItsOnShow) {
    VisibilityHost h;
    // The two boxes overlap: C spans 50 to 150 and T 20 to 120 on both axes. T starts lower, at
    // level 7 against 9, so "true" can only be logged if showing T changed the levels before its
    // handler ran. T is hidden before the handler is set, which leaves Show as the one call that
    // logs.
    ASSERT_EQ(h.first("function Box(level, x) local f = CreateFrame('Frame'); f:SetFrameLevel(level); "
                      "f:SetWidth(100); f:SetHeight(100); f:SetPoint('BOTTOMLEFT', nil, 'BOTTOMLEFT', x, x); return f end; "
                      "C = Box(9, 50); T = Box(7, 20); T:SetToplevel(true); T:Hide(); "
                      "T:SetScript('OnShow', function() log(tostring(T:GetFrameLevel() > C:GetFrameLevel())) end); "
                      "T:Show()"),
              "");
    EXPECT_EQ(h.logged(), "true");
}

TEST(EventsVisibility, HandlersThatShowAndHideNestAndKeepTheOuterList) {
    VisibilityHost h;
    // The second SetScript replaces the OnHide that watch installed. The new handler removes
    // itself before calling Show, so it can run only once.
    ASSERT_EQ(h.first("P = CreateFrame('Frame', 'P'); C = CreateFrame('Frame', 'C', P); watch(P, 'P'); watch(C, 'C'); "
                      "P:SetScript('OnHide', function() log('P hide ' .. event); P:SetScript('OnHide', nil); P:Show() end); "
                      "A = CreateFrame('Frame', 'A'); A:RegisterEvent('E'); A:SetScript('OnEvent', function() P:Hide() end)"),
              "");
    h.host.fire_event("E", {});
    // The nested Show runs inside P's OnHide; C's entry of the outer Hide still fires its OnHide.
    EXPECT_EQ(h.logged(), "P hide E,P show E,C show E,C hide E");
    // The nesting is expected to work without a recorded Lua error, which the log alone would not
    // reveal.
    EXPECT_TRUE(h.host.take_errors().empty());
}

TEST(EventsVisibility, TheHoverFrameLeavesBeforeItHides) {
    VisibilityHost h;
    ASSERT_EQ(h.first("A = CreateFrame('Frame', 'A'); watch(A, 'A'); event = 'OUTER'"), "");
    const FrameHandle a = h.handle("A");
    {
        // Hover and drag are written straight into the model, in place of real mouse input, and
        // both name the frame about to hide.
        auto model = h.model();
        model->hover = a;
        model->drag = std::pair{std::string("LeftButton"), a};
    }
    h.set_shown(a, false);
    // OnLeave comes first, with arg1 printing as true and event still the outer value.
    EXPECT_EQ(h.logged(), "A leave true OUTER,A hide OUTER");
    auto model = h.model();
    // A hidden frame may be neither hovered nor dragged. The rehover flag records that a new hover
    // test is due, since another frame may now lie under the cursor.
    EXPECT_FALSE(model->hover.has_value());
    EXPECT_FALSE(model->drag.has_value());
    EXPECT_TRUE(model->rehover);
}

TEST(EventsVisibility, ADisabledButtonHidesWithoutLeaving) {
    VisibilityHost h;
    ASSERT_EQ(h.first("B = CreateFrame('Button', 'B'); watch(B, 'B')"), "");
    const FrameHandle b = h.handle("B");
    {
        auto model = h.model();
        model->hover = b;
        // Being disabled is what silences OnLeave here; watch has installed that handler on B as
        // well.
        h.button(model, b).button_state = ButtonState::state_disabled;
    }
    h.set_shown(b, false);
    // No chunk in this test sets event, so it prints as nil. The hover books are still cleared as
    // for an enabled frame.
    EXPECT_EQ(h.logged(), "B hide nil");
    auto model = h.model();
    EXPECT_FALSE(model->hover.has_value());
    EXPECT_TRUE(model->rehover);
}

TEST(EventsVisibility, ShowingAsksForANewHoverTestAndHidingElsewhereDoesNot) {
    VisibilityHost h;
    ASSERT_EQ(h.first("A = CreateFrame('Frame', 'A'); O = CreateFrame('Frame', 'O'); watch(A, 'A')"), "");
    const FrameHandle a = h.handle("A"), o = h.handle("O");
    // Hover is on O, which is not part of the change, so hiding A gives no reason to test again.
    h.model()->hover = o;
    h.set_shown(a, false);
    EXPECT_FALSE(h.model()->rehover);  // the hover frame stayed
    EXPECT_TRUE(h.model()->hover.has_value());
    // With no hover frame left, the flag checked next can only come from A being shown.
    h.model()->hover.reset();
    h.set_shown(a, true);
    EXPECT_TRUE(h.model()->rehover);
    EXPECT_EQ(h.logged(), "A hide nil,A show nil");
}

TEST(EventsVisibility, APushedButtonComesBackUpUnlessLocked) {
    VisibilityHost h;
    ASSERT_EQ(h.first("B = CreateFrame('Button', 'B'); L = CreateFrame('Button', 'L')"), "");
    const FrameHandle b = h.handle("B"), l = h.handle("L");
    {
        auto model = h.model();
        h.button(model, b).button_state = ButtonState::state_pushed;
        h.button(model, l).button_state = ButtonState::state_pushed;
        // B and L differ in this flag alone, so the lock must be what keeps L pushed after both
        // are hidden.
        h.button(model, l).state_locked = true;
    }
    h.set_shown(b, false);
    h.set_shown(l, false);
    auto model = h.model();
    EXPECT_EQ(h.button(model, b).button_state, ButtonState::state_normal);
    EXPECT_EQ(h.button(model, l).button_state, ButtonState::state_pushed);
}

TEST(EventsVisibility, DestroyedFramesAreSkippedAndErrorsRecorded) {
    VisibilityHost h;
    // Level 0 keeps Lua from putting a source position before the message, which lets the recorded
    // error be compared as exactly "hidden".
    ASSERT_EQ(h.first("A = CreateFrame('Frame', 'A'); D = CreateFrame('Frame', 'D'); Z = CreateFrame('Frame', 'Z'); "
                      "watch(D, 'D'); watch(Z, 'Z'); A:SetScript('OnHide', function() error('hidden', 0) end)"),
              "");
    const FrameHandle a = h.handle("A"), d = h.handle("D"), z = h.handle("Z");
    // The handle d is now stale but still goes into the list below, as happens when a frame is
    // destroyed between the change and its handlers.
    h.model()->arena.destroy(d);
    // The change list returned here is dropped, so nothing fires until the explicit call with the
    // hand-made list.
    h.model()->arena.set_shown(z, false);
    const std::vector<FrameHandle> changed{a, d, z};
    h.model()->arena.set_shown(a, false);
    event::fire_visibility_changes(h.L(), changed);
    // Z is last in the list, so its line proves that neither the error in A's handler nor the
    // destroyed D ends the loop.
    EXPECT_EQ(h.logged(), "Z hide nil");
    EXPECT_EQ(h.host.take_errors(), (std::vector<std::string>{"hidden"}));
}

TEST(EventsVisibility, SizeChangesReachTheirHandlersOnce) {
    VisibilityHost h;
    ASSERT_EQ(h.first("A = CreateFrame('Frame', 'A'); B = CreateFrame('Frame', 'B'); watch(A, 'A'); watch(B, 'B'); "
                      "B:SetScript('OnSizeChanged', function() error('sized', 0) end)"),
              "");
    const FrameHandle fa = h.handle("A"), fb = h.handle("B");
    {
        // The handle's block closes before the handlers are fired.
        auto model = h.model();
        const ids::ScriptId a = model->frame_id(fa), b = model->frame_id(fb);
        // B, whose handler raises, comes first so that A shows the pass goes on after an error.
        // The entry with id 999 leaves neither a log line nor an error.
        model->pending_size_changes = {{b, 1, 2}, {a, 100.5f, 0.1f}, {999, 3, 4}};
    }
    event::fire_size_changes(h.L());
    // 0.1f has no exact binary form. Widened to a double and printed with Lua's 14 significant
    // digits it reads 0.10000000149012, while 100.5 is exact.
    EXPECT_EQ(h.logged(), "A size 100.5x0.10000000149012");
    EXPECT_EQ(h.host.take_errors(), (std::vector<std::string>{"sized"}));
    EXPECT_TRUE(h.model()->pending_size_changes.empty());
    // The first pass used up the pending list, so a second one has nothing to report.
    event::fire_size_changes(h.L());
    EXPECT_EQ(h.logged(), "");
}

// The game side only calls resolve before it paints: that is where a resized frame hears of it.
TEST(EventsVisibility, ResolveFiresTheSizeChangesOfItsPass) {
    VisibilityHost h;
    // The handler is in place before the size is set, yet width and height arrive together in one
    // call, because sizes are reported by the resolve and not by the setters.
    ASSERT_EQ(h.first("A = CreateFrame('Frame', 'A'); watch(A, 'A'); A:SetPoint('CENTER', nil, 'CENTER', 0, 0); "
                      "A:SetWidth(100); A:SetHeight(50)"),
              "");
    h.host.resolve();
    EXPECT_EQ(h.logged(), "A size 100x50");
    EXPECT_TRUE(h.model()->pending_size_changes.empty());
    // Nothing was resized since the last pass, so resolving again must stay silent.
    h.host.resolve();
    EXPECT_EQ(h.logged(), "");
}

}  // namespace
}  // namespace quarnel_ui::script
