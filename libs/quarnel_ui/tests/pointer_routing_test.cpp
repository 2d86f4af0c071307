// Pointer routing against a handler log: hover with enter and leave, which of overlapping frames
// is hit, presses, releases, clicks and double clicks, drag and drop, title moves, the wheel, hit
// insets, hyperlink spans, disabled buttons, the pointer test after a show, and the two pointer
// functions of the scripts.
#include <gtest/gtest.h>
#include <lua.hpp>

#include <optional>
#include <string>
#include <tuple>
#include <variant>
#include <vector>

#include "quarnel_ui/layout.hpp"
#include "quarnel_ui/script/model.hpp"
#include "quarnel_ui/script/nameplate/state.hpp"
#include "quarnel_ui/script/object.hpp"
#include "quarnel_ui/widget.hpp"
#include "quarnel_ui/widget/kinds.hpp"
#include "pointer_fixture.hpp"

namespace quarnel_ui::script {
namespace {

using testing::PointerHost;
using widget::FrameHandle;
using widget::kinds::ButtonState;

// The frame of that global name, looked up in a model already held.
FrameHandle named(model::ModelMut& m, const char* global) {
    const auto found = m->arena.lookup(global);
    // EXPECT is needed here because an ASSERT returns without a value and does not compile in a
    // function with a result. A missing name therefore fails the test and yields a default handle.
    EXPECT_TRUE(found.has_value()) << global;
    return found.value_or(FrameHandle{});
}

ButtonState& button_state(model::ModelMut& m, const char* global) {
    // The reference points into the frame's own state, so a write through it changes the live
    // button. std::get throws if the named frame is not of a button kind.
    return std::get<ButtonState>(m->arena.frame_mut(named(m, global))->state);
}

TEST(PointerHover, EnterAndLeaveFollowTheFrameUnderThePointer) {
    PointerHost h;
    // The two SetScript calls replace the logging handlers set just before them, so that B's enter
    // and A's leave also record the mouse focus at that moment.
    h.setup(R"(
        local a = box("A", nil, 0, 0, 100, 100)
        local b = box("B", nil, 200, 0, 100, 100)
        logs(a, "OnEnter", "OnLeave")
        logs(b, "OnEnter", "OnLeave")
        b:SetScript("OnEnter", function() LOG = LOG .. "B OnEnter " .. tostring(arg1) .. " focus " .. GetMouseFocus():GetName() .. ";" end)
        a:SetScript("OnLeave", function() LOG = LOG .. "A OnLeave " .. tostring(arg1) .. " focus " .. GetMouseFocus():GetName() .. ";" end)
    )");
    // mouse_move returns the frame now under the pointer, the same answer hit_test gives for that
    // point.
    EXPECT_EQ(h.host.mouse_move(50, 50), h.host.hit_test(50, 50));
    EXPECT_EQ(h.take_log(), "A OnEnter true;");
    h.host.mouse_move(60, 40);
    EXPECT_EQ(h.take_log(), "") << "staying over a frame fires nothing";
    h.host.mouse_move(250, 50);
    // The focus moves before the handlers run: A's leave handler already sees B as the focus.
    // Leave comes before enter.
    EXPECT_EQ(h.take_log(), "A OnLeave true focus B;B OnEnter true focus B;");
    EXPECT_EQ(h.host.mouse_move(500, 500), std::nullopt);
    EXPECT_EQ(h.take_log(), "B OnLeave true;");
    EXPECT_EQ(h.first("return GetMouseFocus()"), "nil");
    // The cursor position follows the motion even where no frame is hit.
    EXPECT_EQ(h.all("return GetCursorPosition()"), "500,500");
}

TEST(PointerHover, ADisabledButtonGetsNeitherEnterNorLeave) {
    PointerHost h;
    h.setup(R"(
        logs(box("A", "Button", 0, 0, 100, 100), "OnEnter", "OnLeave")
    )");
    {
        // The model is held just inside this block and given up before the host routes the next
        // event. The other tests do the same and keep it to the end only when no host call
        // follows.
        auto m = h.model();
        button_state(m, "A").button_state = ButtonState::state_disabled;
    }
    h.host.mouse_move(50, 50);
    // Being disabled silences the hover handlers but does not make the button transparent: it is
    // still hit and still becomes the focus.
    EXPECT_EQ(h.first("return GetMouseFocus():GetName()"), "A") << "still the mouse focus";
    h.host.mouse_move(500, 50);
    EXPECT_EQ(h.take_log(), "");
}

TEST(PointerHover, TheFocusIsTheLastMotionsAndDiesWithItsFrame) {
    PointerHost h;
    // The handler on B writes the focus and the cursor at the time of the press, the two values
    // that differ here.
    h.setup(R"(
        box("A", nil, 0, 0, 100, 100)
        box("B", nil, 200, 0, 100, 100)
        B:SetScript("OnMouseDown", function() LOG = GetMouseFocus():GetName() .. " " .. table.concat({GetCursorPosition()}, ",") end)
    )");
    h.host.mouse_move(50, 50);
    h.host.mouse_button(250, 60, "LeftButton", true);
    EXPECT_EQ(h.take_log(), "A 250,60") << "a press moves the cursor but not the focus";
    {
        auto m = h.model();
        // The focus still refers to A when A is destroyed, so the lookup has to notice the dead
        // frame and answer nil instead of handing it to the script.
        m->arena.destroy(named(m, "A"));
    }
    EXPECT_EQ(h.first("return GetMouseFocus()"), "nil");
}

TEST(PointerHitTest, StrataThenLevelThenTheLowerSequenceWins) {
    struct Case {
        const char* setup;
        const char* expected;
    };
    // The point (50, 50) lies in both boxes, since A covers 0 to 100 and B covers 20 to 120. In
    // the last case the bottom inset of 60 leaves A the heights from 60 to 100, so B is hit.
    const std::vector<Case> cases{
        {"A:SetFrameStrata('HIGH')", "A"},
        {"B:SetFrameLevel(A:GetFrameLevel() + 1)", "B"},
        {"", "A"},  // equal strata and level: the one made first
        {"A:EnableMouse(false)", "B"},
        {"A:SetHitRectInsets(0, 0, 0, 60)", "B"},  // (50, 50) lies in A's shrunk-away bottom
    };
    for (const Case& c : cases) {
        PointerHost h;
        h.setup(std::string(R"(
            box("A", nil, 0, 0, 100, 100)
            box("B", nil, 20, 20, 100, 100)
        )") + c.setup);
        EXPECT_EQ(h.host.hit_test_name(50, 50), c.expected) << c.setup;
    }
}

TEST(PointerHitTest, HitInsetsShrinkTheRectangleAndBordersCount) {
    PointerHost h;
    // The insets are left, right, top, bottom. With y growing upward from the bottom edge, A can
    // be hit for x from 10 to 80 and y from 40 to 70, borders included.
    h.setup(R"(
        box("A", nil, 0, 0, 100, 100):SetHitRectInsets(10, 20, 30, 40)
    )");
    const std::vector<std::tuple<float, float, bool>> points{
        {10, 50, true}, {9.5f, 50, false}, {80, 50, true}, {80.5f, 50, false},
        {50, 70, true}, {50, 70.5f, false}, {50, 40, true}, {50, 39.5f, false},
    };
    // The half-unit steps are exact in a float, so the points just outside the border do not
    // depend on rounding.
    for (const auto& [x, y, hit] : points)
        EXPECT_EQ(h.host.hit_test_name(x, y).has_value(), hit) << x << "," << y;
}

TEST(PointerHitTest, AHyperlinkSpanMakesAMouseDisabledFrameHittableAndClickable) {
    PointerHost h;
    h.setup(R"(
        local a = box("A", nil, 0, 0, 100, 100)
        a:EnableMouse(false)
        logs(a, "OnHyperlinkClick", "OnMouseUp")
    )");
    // With the mouse disabled and no links yet, the frame is not hit at all.
    EXPECT_EQ(h.host.hit_test_name(15, 15), std::nullopt);
    {
        auto m = h.model();
        // The spans are written straight into the model. Both run from 10 to 20 in height, so (15,
        // 15) lies in both and (15, 25) in neither, and the overlap lets the test see which span
        // is chosen.
        m->link_spans[named(m, "A")] = {{layout::Rect{10, 10, 20, 60}, "item:1", "[Sword]"},
                                             {layout::Rect{10, 10, 20, 30}, "item:2", "[Other]"}};
    }
    EXPECT_EQ(h.host.hit_test_name(15, 15), "A");
    EXPECT_EQ(h.host.hit_test_name(15, 25), std::nullopt);
    // The link click comes after the mouse-up and passes the link, its text and the button. The
    // right button works too, without any registration.
    h.click(15, 15, "RightButton");
    EXPECT_EQ(h.take_log(), "A OnMouseUp RightButton;A OnHyperlinkClick item:1 [Sword] RightButton;")
        << "the first span in stored order";
}

// The veto passes over exactly the frames the plate pool lists as its own, and the search goes on
// to the frame below.
TEST(PointerHitTest, VetoedNameplatesAreNotHit) {
    PointerHost h;
    h.setup(R"(
        local below = box("Below", nil, 0, 0, 200, 200)
        box("A", nil, 0, 0, 100, 100, below)
        box("B", nil, 100, 100, 100, 100, below)
    )");
    {
        auto m = h.model();
        // This lists A, and not B, as a nameplate. Both are children of the same frame, so the
        // last check can tell a plate from an ordinary child.
        m->nameplates->by_frame.emplace(named(m, "A"), 0);
    }
    EXPECT_EQ(h.host.hit_test_name(50, 50), "A");
    h.host.set_nameplate_hit_test_veto(true);
    // The search does not stop at the vetoed plate but finds its parent, which covers the same
    // point.
    EXPECT_EQ(h.host.hit_test_name(50, 50), "Below");
    EXPECT_EQ(h.host.hit_test_name(150, 150), "B") << "a frame that is no plate is still hit";
}

TEST(PointerHitTest, AScrollFrameClipsItsChildForThePointer) {
    PointerHost h;
    // The mouse is disabled on S so that a hit must come from C. C is 300 high while S shows just
    // the lowest 100.
    h.setup(R"(
        local s = box("S", "ScrollFrame", 0, 0, 100, 100)
        s:EnableMouse(false)
        box("C", nil, 0, 0, 100, 300, s)
    )");
    {
        auto m = h.model();
        // The clipping belongs to the scroll child link, which is set here directly; being created
        // with S as parent is a separate matter.
        std::get<widget::kinds::ScrollFrameState>(m->arena.frame_mut(named(m, "S"))->state).scroll_child = named(m, "C");
    }
    EXPECT_EQ(h.host.hit_test_name(50, 50), "C");
    // (50, 200) is inside C's own rectangle, so without the clip by S it would be a hit.
    EXPECT_EQ(h.host.hit_test_name(50, 200), std::nullopt) << "outside the scroll frame";
}

TEST(PointerClicks, APressAndReleaseOnAButtonClickOnTheRelease) {
    PointerHost h;
    h.setup(R"(logs(box("A", "Button", 0, 0, 100, 100), "OnMouseDown", "OnMouseUp", "OnClick"))");
    h.host.mouse_button(50, 50, "LeftButton", true);
    EXPECT_EQ(h.take_log(), "A OnMouseDown LeftButton;");
    {
        auto m = h.model();
        // The button stays pushed between press and release, and the release puts it back to
        // normal.
        EXPECT_EQ(button_state(m, "A").button_state, ButtonState::state_pushed);
    }
    EXPECT_TRUE(h.host.mouse_button(50, 50, "LeftButton", false));
    EXPECT_EQ(h.take_log(), "A OnMouseUp LeftButton;A OnClick LeftButton;");
    {
        auto m = h.model();
        EXPECT_EQ(button_state(m, "A").button_state, ButtonState::state_normal);
        // After the last release neither a pressed frame nor a capture may stay behind, or the
        // next press would start from old state.
        EXPECT_TRUE(m->pressed_frames.empty());
        EXPECT_FALSE(m->capture.has_value());
    }
    // A fresh button reacts to the left button's release alone. The right button still brings down
    // and up, but no click.
    h.click(50, 50, "RightButton");
    EXPECT_EQ(h.take_log(), "A OnMouseDown RightButton;A OnMouseUp RightButton;") << "not registered";
}

TEST(PointerClicks, APressWhoseReleaseWentMissingIsLetGoAfterTheNextPress) {
    PointerHost h;
    h.setup(R"(
        box("A", "Button", 0, 0, 100, 100)
        box("B", "Button", 200, 0, 100, 100)
    )");
    h.host.mouse_button(50, 50, "LeftButton", true);
    // The second press comes without a release in between. A is pushed by it and then let go as
    // the frame of the old press, so it ends up normal although it is recorded as pressed.
    h.host.mouse_button(50, 50, "LeftButton", true);
    {
        auto m = h.model();
        EXPECT_EQ(button_state(m, "A").button_state, ButtonState::state_normal) << "pushed by the new press, then let go";
        EXPECT_EQ(m->pressed_frames.at("LeftButton"), named(m, "A"));
    }
    // With a different frame under the new press the order shows no overlap: A is let go, and B
    // stays pushed and takes over the LeftButton entry.
    h.host.mouse_button(250, 50, "LeftButton", true);
    auto m = h.model();
    EXPECT_EQ(button_state(m, "A").button_state, ButtonState::state_normal);
    EXPECT_EQ(button_state(m, "B").button_state, ButtonState::state_pushed);
    EXPECT_EQ(m->pressed_frames.at("LeftButton"), named(m, "B"));
}

TEST(PointerClicks, ClicksByRegistration) {
    struct Case {
        const char* kind;
        std::vector<std::string> clicks;
        const char* log;
    };
    // A click on the press is logged before the mouse-up, a click on the release after it, and
    // with both registered one press and release click twice. Registration names ignore case. A
    // plain frame has no registration and clicks on the release.
    const std::vector<Case> cases{
        {"Button", {"LeftButtonDown"}, "A OnClick LeftButton;A OnMouseUp LeftButton;"},
        {"Button", {"leftbuttonup", "LeftButtonDown"}, "A OnClick LeftButton;A OnMouseUp LeftButton;A OnClick LeftButton;"},
        {"Frame", {}, "A OnMouseUp LeftButton;A OnClick LeftButton;"},
    };
    for (const Case& c : cases) {
        PointerHost h;
        h.setup(std::string("logs(box('A', '") + c.kind + "', 0, 0, 100, 100), 'OnClick', 'OnMouseUp')");
        if (std::string(c.kind) == "Button") {
            auto m = h.model();
            // This replaces the button's default registration, so the first case no longer clicks
            // on the release.
            button_state(m, "A").clicks = {c.clicks.begin(), c.clicks.end()};
        }
        h.click(50, 50);
        EXPECT_EQ(h.take_log(), c.log) << c.kind << " " << (c.clicks.empty() ? "" : c.clicks.front());
    }
}

TEST(PointerClicks, ADisabledButtonTakesNoClickAndCheckButtonsFlip) {
    PointerHost h;
    h.setup(R"(
        logs(box("A", "Button", 0, 0, 100, 100), "OnClick", "OnMouseUp")
        logs(box("C", "CheckButton", 200, 0, 100, 100), "OnClick")
    )");
    {
        auto m = h.model();
        button_state(m, "A").button_state = ButtonState::state_disabled;
    }
    h.click(50, 50);
    // Only the click is held back by the disabled state; the mouse-up still fires.
    EXPECT_EQ(h.take_log(), "A OnMouseUp LeftButton;");
    {
        auto m = h.model();
        EXPECT_EQ(button_state(m, "A").button_state, ButtonState::state_disabled) << "never pushed";
    }
    h.click(250, 50);
    EXPECT_EQ(h.take_log(), "C OnClick LeftButton;");
    auto m = h.model();
    // One click turned the check button from unchecked to checked.
    EXPECT_TRUE(button_state(m, "C").checked);
}

TEST(PointerClicks, ADoubleClickWithinItsTimeThenAThirdClickIsPlainAgain) {
    PointerHost h;
    h.setup(R"(logs(box("A", "Button", 0, 0, 100, 100), "OnClick", "OnDoubleClick"))");
    // The gaps are 0.25, 0.25, 0.375 and 0.25 s. The third click is as quick as the second but
    // finds no earlier click to pair with. The slow fourth click counts as a new first one, so the
    // fifth is a double click. These times are exact in binary, so rounding plays no part.
    const std::vector<std::pair<double, const char*>> clicks{
        {8.0, "A OnClick LeftButton;"},
        {8.25, "A OnDoubleClick LeftButton;"},
        {8.5, "A OnClick LeftButton;"},  // the double click used the record up
        {8.875, "A OnClick LeftButton;"},  // 0.375 s: too slow
        {9.125, "A OnDoubleClick LeftButton;"},
    };
    for (const auto& [at, log] : clicks) {
        h.host.set_now(at);
        h.click(50, 50);
        EXPECT_EQ(h.take_log(), log) << at;
    }
}

TEST(PointerClicks, AReleaseElsewhereFiresMouseUpOnThePressedFrameAndNoClick) {
    PointerHost h;
    h.setup(R"(
        logs(box("A", "Button", 0, 0, 100, 100), "OnMouseUp", "OnClick")
        logs(box("B", "Button", 200, 0, 100, 100), "OnMouseUp", "OnClick")
    )");
    h.host.mouse_button(50, 50, "LeftButton", true);
    // The release lands on B, yet the mouse-up goes to A, where the press began. B gets nothing,
    // and A still returns to normal.
    h.host.mouse_button(250, 50, "LeftButton", false);
    EXPECT_EQ(h.take_log(), "A OnMouseUp LeftButton;");
    auto m = h.model();
    EXPECT_EQ(button_state(m, "A").button_state, ButtonState::state_normal);
}

TEST(PointerClicks, TheFirstPressCapturesUntilTheLastReleaseAndTheWorldTakesNothing) {
    PointerHost h;
    // The world frame fills the whole area and lies in the lowest strata used here, so A is still
    // hit where the two overlap.
    h.setup(R"(
        box("A", nil, 0, 0, 100, 100)
        box("W", "WorldFrame", 0, 0, 1024, 768):SetFrameStrata("BACKGROUND")
    )");
    // A false result tells the caller that the interface did not take the event, as the press went
    // to the world. The press still sets the capture.
    EXPECT_FALSE(h.host.mouse_button(500, 500, "LeftButton", true)) << "the world frame";
    EXPECT_TRUE(h.host.is_world_frame(*h.host.hit_test(500, 500)));
    // The second press is taken by A but does not move the capture, which stays with the world
    // frame as the first one pressed.
    EXPECT_TRUE(h.host.mouse_button(50, 50, "RightButton", true));
    {
        auto m = h.model();
        EXPECT_EQ(m->capture, named(m, "W"));
    }
    EXPECT_FALSE(h.host.mouse_button(500, 500, "LeftButton", false));
    {
        auto m = h.model();
        EXPECT_EQ(m->capture, named(m, "W")) << "a button is still held";
    }
    EXPECT_TRUE(h.host.mouse_button(50, 50, "RightButton", false));
    // The capture ends when no button is held any more, whichever button was pressed first.
    EXPECT_FALSE(h.model()->capture.has_value());
}

TEST(PointerDrag, TheDragStartsBeyondFourUnitsAndEndsWithStopAndReceive) {
    struct Case {
        float to_x;
        const char* after_move;
        const char* after_release;
    };
    // The distance from the press at (50, 50) must exceed 4: exactly 4 is still a click, 4.01 is a
    // drag. A drag ends with stop and receive in place of the click, and A gets both because it is
    // also the frame under the pointer.
    const std::vector<Case> cases{
        {54.0f, "", "A OnMouseUp LeftButton;A OnClick LeftButton;"},
        {54.01f, "A OnDragStart LeftButton;", "A OnMouseUp LeftButton;A OnDragStop;A OnReceiveDrag;"},
    };
    for (const Case& c : cases) {
        PointerHost h;
        // The drag button is registered in lower case, yet the handlers receive the name
        // "LeftButton".
        h.setup(R"(
            local a = box("A", nil, 0, 0, 100, 100)
            a:RegisterForDrag("leftbutton")
            logs(a, "OnDragStart", "OnDragStop", "OnReceiveDrag", "OnMouseUp", "OnClick")
        )");
        h.host.mouse_button(50, 50, "LeftButton", true);
        h.host.mouse_move(c.to_x, 50);
        EXPECT_EQ(h.take_log(), c.after_move) << c.to_x;
        if (c.to_x > 54) {
            // A second motion while dragging must not fire OnDragStart again.
            h.host.mouse_move(c.to_x, 60);
            EXPECT_EQ(h.take_log(), "") << "a started drag starts once";
        }
        h.host.mouse_button(c.to_x, 50, "LeftButton", false);
        EXPECT_EQ(h.take_log(), c.after_release) << c.to_x;
    }
}

TEST(PointerDrag, ReceiveDragGoesToTheFrameUnderThePointer) {
    PointerHost h;
    h.setup(R"(
        local a = box("A", "Button", 0, 0, 100, 100)
        a:RegisterForDrag("LeftButton")
        logs(a, "OnDragStart", "OnDragStop", "OnClick")
        logs(box("B", nil, 200, 0, 100, 100), "OnReceiveDrag", "OnClick")
    )");
    h.host.mouse_button(50, 50, "LeftButton", true);
    h.host.mouse_move(250, 50);
    {
        auto m = h.model();
        // Button A is let up as soon as the drag starts, not at the release.
        EXPECT_EQ(button_state(m, "A").button_state, ButtonState::state_normal) << "the drag lets it up";
    }
    // The drag belongs to the left button, so a release of the right one does not end it.
    h.host.mouse_button(250, 50, "RightButton", false);
    EXPECT_EQ(h.take_log(), "A OnDragStart LeftButton;") << "another button's release leaves the drag";
    h.host.mouse_button(250, 50, "LeftButton", false);
    // The stop goes to the dragged frame, the receive to the frame under the pointer. Neither A
    // nor B gets a click.
    EXPECT_EQ(h.take_log(), "A OnDragStop;B OnReceiveDrag;");
}

TEST(PointerDrag, AnotherPressEndsAStartedDragAndAnUnregisteredPressDisarms) {
    PointerHost h;
    h.setup(R"(
        local a = box("A", nil, 0, 0, 100, 100)
        a:RegisterForDrag("LeftButton")
        logs(a, "OnDragStart", "OnDragStop", "OnMouseDown")
    )");
    h.host.mouse_button(50, 50, "LeftButton", true);
    h.host.mouse_move(70, 50);
    h.host.mouse_button(70, 50, "RightButton", true);
    // The new press first fires its own OnMouseDown, and after that the running drag is stopped.
    EXPECT_EQ(h.take_log(), "A OnMouseDown LeftButton;A OnDragStart LeftButton;A OnMouseDown RightButton;A OnDragStop;");
    // The pointer is now far from both presses, so an armed drag would have started here.
    h.host.mouse_move(90, 90);
    EXPECT_EQ(h.take_log(), "") << "the right button is not registered: nothing is armed";
}

TEST(PointerDrag, ADragWhoseFrameDiedStillEndsAsADrag) {
    PointerHost h;
    h.setup(R"(
        local a = box("A", nil, 0, 0, 100, 100)
        a:RegisterForDrag("LeftButton")
        logs(a, "OnDragStart", "OnDragStop")
        logs(box("B", nil, 200, 0, 100, 100), "OnReceiveDrag", "OnClick")
    )");
    h.host.mouse_button(50, 50, "LeftButton", true);
    {
        auto m = h.model();
        // A dies after the press has armed the drag but before the motion that would start it.
        m->arena.destroy(named(m, "A"));
    }
    h.host.mouse_move(250, 50);
    h.host.mouse_button(250, 50, "LeftButton", false);
    // No handler of the dead frame runs, but the release still counts as the end of a drag: B
    // receives it and gets no click.
    EXPECT_EQ(h.take_log(), "B OnReceiveDrag;");
}

TEST(PointerDrag, LeavingTheWindowStopsAStartedDragBeforeTheHeldButtonLetsGo) {
    PointerHost h;
    // The OnDragStop handler of A writes down the state of B, which reveals whether B was still
    // held when the drag stopped.
    h.setup(R"(
        local a = box("A", nil, 0, 0, 100, 100)
        a:RegisterForDrag("LeftButton")
        local b = box("B", "Button", 200, 0, 100, 100)
        b:RegisterForClicks("RightButtonUp")
        logs(b, "OnMouseUp", "OnClick")
        a:SetScript("OnDragStop", function() LOG = LOG .. "A OnDragStop " .. b:GetButtonState() .. ";" end)
    )");
    // B is held down by the right button while A is dragged with the left.
    h.host.mouse_button(250, 50, "RightButton", true);
    h.host.mouse_button(50, 50, "LeftButton", true);
    h.host.mouse_move(70, 50);
    h.take_log();
    h.host.pointer_left_window();
    // PUSHED proves the order: the drag stops first, the held buttons are let go afterwards. B
    // gets no OnMouseUp from this.
    EXPECT_EQ(h.take_log(), "A OnDragStop PUSHED;");
    {
        auto m = h.model();
        // Leaving the window clears the drag, the capture and the pressed frames together, because
        // the releases may happen where the host does not see them.
        EXPECT_FALSE(m->drag.has_value());
        EXPECT_FALSE(m->capture.has_value());
        EXPECT_TRUE(m->pressed_frames.empty());
        EXPECT_EQ(button_state(m, "B").button_state, ButtonState::state_normal);
    }
    h.host.mouse_button(250, 50, "RightButton", false);
    EXPECT_EQ(h.take_log(), "") << "no click follows the later release";
}

TEST(PointerTitleMove, APressInTheTitleRegionMovesTheFrameAndFiresNothing) {
    PointerHost h;
    // The title region is 20 high at the top edge of A, so it covers the heights from 80 to 100.
    h.setup(R"(
        local a = box("A", nil, 0, 0, 100, 100)
        logs(a, "OnMouseDown", "OnMouseUp", "OnClick")
        local t = a:CreateTitleRegion()
        t:SetPoint("TOPLEFT", a, "TOPLEFT", 0, 0)
        t:SetWidth(100)
        t:SetHeight(20)
    )");
    // The press at height 90 lies in the title region. It is taken by the interface although no
    // handler of the frame runs.
    EXPECT_TRUE(h.host.mouse_button(50, 90, "LeftButton", true));
    EXPECT_EQ(h.take_log(), "");
    {
        auto m = h.model();
        ASSERT_TRUE(m->move_drag.has_value());
        EXPECT_TRUE(m->move_drag->by_title);
        // The frame is marked as placed by the user on the press already, before any motion.
        EXPECT_TRUE(m->arena.frame(named(m, "A"))->user_placed);
    }
    h.host.mouse_move(60, 80);
    // The move changes the frame's position, and the hit test below needs the layout worked out
    // again. A reached 100 on the right before, so (105, 50) is a hit only after the move by 60 -
    // 50 = 10.
    h.host.resolve();
    EXPECT_EQ(h.host.hit_test_name(105, 50), "A") << "moved 10 right";
    h.host.mouse_button(60, 80, "LeftButton", false);
    EXPECT_FALSE(h.model()->move_drag.has_value());
    h.host.mouse_button(50, 10, "LeftButton", true);
    EXPECT_EQ(h.take_log(), "A OnMouseDown LeftButton;") << "no release script for the title press; below it a plain press";
}

TEST(PointerWheel, TheStepReachesTheNearestAncestorWithAWheelHandler) {
    PointerHost h;
    // Handler and wheel flag are tested apart: C has the flag but no handler and passes the step
    // to P, N has the flag but no handler to reach, and M has a handler but no flag.
    h.setup(R"(
        local p = box("P", nil, 0, 0, 200, 200)
        p:EnableMouseWheel(true)
        logs(p, "OnMouseWheel")
        local c = box("C", nil, 0, 0, 50, 50, p)
        c:EnableMouseWheel(true)
        box("N", nil, 300, 0, 50, 50):EnableMouseWheel(true)
        box("M", nil, 400, 0, 50, 50)
        logs(M, "OnMouseWheel")
    )");
    h.host.mouse_wheel(10, 10, -1);
    // The direction arrives as the handler's first argument.
    EXPECT_EQ(h.take_log(), "P OnMouseWheel -1;");
    h.host.mouse_wheel(310, 10, 1);
    h.host.mouse_wheel(410, 10, 1);
    EXPECT_EQ(h.take_log(), "") << "no handler on the way up; not wheel-enabled";
}

TEST(PointerRehover, ATickAfterAShowOrHideTestsThePointerAgain) {
    PointerHost h;
    h.setup(R"(
        logs(box("B", nil, 0, 0, 100, 100), "OnEnter", "OnLeave")
        local a = box("A", nil, 0, 0, 100, 100)
        a:SetFrameStrata("HIGH")
        logs(a, "OnEnter", "OnLeave")
    )");
    h.host.mouse_move(50, 50);
    EXPECT_EQ(h.take_log(), "A OnEnter true;");
    EXPECT_EQ(h.all("A:Hide()"), "");
    // No motion takes place here; the tick tests the last pointer position again because a frame
    // was hidden.
    h.host.tick(0.01f);
    // The hidden frame still gets its leave before B is entered.
    EXPECT_EQ(h.take_log(), "A OnLeave true;B OnEnter true;");
    EXPECT_EQ(h.all("A:Show()"), "");
    // The layout is worked out before the tick, so the pointer is tested against A's place after
    // the show.
    h.host.resolve();
    h.host.tick(0.01f);
    EXPECT_EQ(h.take_log(), "B OnLeave true;A OnEnter true;");
}

TEST(PointerErrors, AFailingHandlerIsRecordedAndRoutingGoesOn) {
    PointerHost h;
    // The failing OnMouseUp runs before OnClick on the same release, so the log shows whether the
    // error cuts the rest of that release short.
    h.setup(R"(
        local a = box("A", nil, 0, 0, 100, 100)
        logs(a, "OnClick")
        a:SetScript("OnMouseUp", function() error("up failed") end)
    )");
    (void)h.host.take_errors();
    h.click(50, 50);
    EXPECT_EQ(h.take_log(), "A OnClick LeftButton;");
    const std::vector<std::string> errors = h.host.take_errors();
    // This stops the test before errors[0] is read from an empty list. It also checks that the
    // failure is recorded once.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("up failed"), std::string::npos);
}

}  // namespace
}  // namespace quarnel_ui::script
