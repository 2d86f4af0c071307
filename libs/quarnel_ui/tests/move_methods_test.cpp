// The moving and sizing methods as scripts call them, in a real state over the real arena and
// model: flag answers, resize bounds and their usage errors, who may be user-placed, and how
// StartMoving, StartSizing and StopMovingOrSizing start and end the drags.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "quarnel_ui/script/model.hpp"
#include "quarnel_ui/script/object/movable.hpp"
#include "object_fixture.hpp"

namespace quarnel_ui::script::object::movable {
namespace {

using testing::ObjectHost;

// One line of script and the text its results must join to. Errors are caught by pcall inside the
// script itself, so they arrive as ordinary results, "false," and then the message.
struct Snippet {
    const char* code;
    const char* expected;
};

// Runs the rows in their order against one host, so what a row sets is still there for the rows
// after it, and moving a row can change what later rows see. EXPECT_EQ lets the remaining rows run
// after a mismatch, and the streamed code names the row that failed.
void expect_snippets(ObjectHost& host, const std::vector<Snippet>& cases) {
    for (const Snippet& c : cases) EXPECT_EQ(host.all(c.code), c.expected) << c.code;
}

// A getter answers the number 1 or nil, not a boolean. A setter goes by Lua truth, where only nil
// and false are false: SetMovable(0) therefore turns the flag on, while false and a missing
// argument both turn it off.
TEST(MoveMethods, FlagsAnswerOneOrNilAndFollowLuaTruth) {
    ObjectHost host;
    ASSERT_EQ(host.all("P = CreateFrame('Frame', 'Panel') Q = CreateFrame('Frame')"), "");
    // The rows lean on one another. IsMovable is nil in the SetResizable row because SetMovable()
    // has just cleared it, and SetUserPlaced(true) is accepted only because P is resizable by
    // then.
    expect_snippets(host, {
        {"return P:IsMovable(), P:IsResizable(), P:IsUserPlaced()", "nil,nil,nil"},
        {"P:SetMovable(1) return P:IsMovable(), type(P:IsMovable())", "1,number"},
        {"P:SetMovable(0) return P:IsMovable()", "1"},
        {"P:SetMovable(false) return P:IsMovable()", "nil"},
        {"P:SetMovable() return P:IsMovable()", "nil"},
        {"P:SetResizable('yes') return P:IsResizable(), P:IsMovable()", "1,nil"},
        {"P:SetUserPlaced(true) return P:IsUserPlaced()", "1"},
        {"return pcall(P.IsMovable, 5)", "false,runtime error: bad argument #1 (table expected, got number)"},
        {"return pcall(P.SetMovable, {}, 1)",
         "false,runtime error: not a quarnel frame/region object (missing T[0] identity)"},
    });
}

// Bounds may be numbers or decimal text with spaces around it; hexadecimal text, an empty string,
// a double sign, a boolean and a table raise the usage error. Values are kept in single precision,
// which shows in the answers: 1/3 comes back as 0.33333334326744, 1e50 overflows to inf and -1e-50
// underflows to -0.
TEST(MoveMethods, ResizeBoundsReadDecimalTextAndRefuseEverythingElse) {
    ObjectHost host;
    ASSERT_EQ(host.all("P = CreateFrame('Frame', 'Panel') Q = CreateFrame('Frame')"), "");
    // GetMinResize is asked again after the refused calls and still answers 0,50, so a refused
    // call changes neither bound, even where one of its two arguments was good. The last two rows
    // show that the receiver is checked before the arguments, and that a frame's name does not
    // stand in for the frame.
    expect_snippets(host, {
        {"return P:GetMinResize()", "0,0"},
        {"P:SetMinResize('12 ', '  8') return P:GetMinResize()", "12,8"},
        {"P:SetMinResize(0, 50) return P:GetMinResize()", "0,50"},
        {"P:SetMaxResize('+2.5e2', 99.75, 'ignored') return P:GetMaxResize()", "250,99.75"},
        {"P:SetMaxResize(1/3, 0.1) return P:GetMaxResize()", "0.33333334326744,0.10000000149012"},
        {"P:SetMaxResize('1e50', '-1e-50') return P:GetMaxResize()", "inf,-0"},
        {"return pcall(P.SetMinResize, P, 12)", "false,runtime error: Usage: Panel:SetMinResize(minWidth, minHeight)"},
        {"return pcall(P.SetMinResize, P, '0x10', 4)", "false,runtime error: Usage: Panel:SetMinResize(minWidth, minHeight)"},
        {"return pcall(P.SetMinResize, P, 4, true)", "false,runtime error: Usage: Panel:SetMinResize(minWidth, minHeight)"},
        {"return pcall(P.SetMinResize, P, '', 4)", "false,runtime error: Usage: Panel:SetMinResize(minWidth, minHeight)"},
        {"return pcall(P.SetMinResize, P, '+-4', 4)", "false,runtime error: Usage: Panel:SetMinResize(minWidth, minHeight)"},
        {"return pcall(Q.SetMaxResize, Q, {}, 4)", "false,runtime error: Usage: <unnamed>:SetMaxResize(maxWidth, maxHeight)"},
        {"return P:GetMinResize()", "0,50"},
        {"return pcall(P.SetMinResize)", "false,runtime error: expected a frame"},
        {"return pcall(P.SetMinResize, 'Panel', 1, 2)", "false,runtime error: expected a frame"},
    });
}

// SetUserPlaced needs either of the two flags and refuses a frame without them whatever value it
// is given, false included. StartMoving and StartSizing each ask for their own flag.
TEST(MoveMethods, OnlyAMovableOrResizableFrameCanBeUserPlaced) {
    ObjectHost host;
    ASSERT_EQ(host.all("P = CreateFrame('Frame', 'Panel') Q = CreateFrame('Frame')"), "");
    // These rows need frames with neither flag set, so they have to run before P is made resizable
    // below.
    expect_snippets(host, {
        {"return pcall(P.SetUserPlaced, P, true)", "false,runtime error: Frame Panel is not movable or resizable"},
        {"return pcall(Q.SetUserPlaced, Q, false)", "false,runtime error: Frame <anonymous> is not movable or resizable"},
        {"return pcall(P.StartMoving, P)", "false,runtime error: Frame Panel is not movable"},
        {"return pcall(Q.StartSizing, Q, 'LEFT')", "false,runtime error: Frame <anonymous> is not resizable"},
    });
    // The flag is lowered by hand before a step that is to be judged by it, so a true found
    // afterwards comes from that step alone.
    host.model()->user_placed_changed = false;
    ASSERT_EQ(host.all("P:SetResizable(true) P:SetUserPlaced(true) return P:IsUserPlaced()"), "1");
    EXPECT_TRUE(host.model()->user_placed_changed);
    host.model()->user_placed_changed = false;
    ASSERT_EQ(host.all("P:SetUserPlaced(1)"), "");
    EXPECT_FALSE(host.model()->user_placed_changed) << "no change, nothing to save";
    // Going from placed to not placed is a change as well and raises the flag again.
    ASSERT_EQ(host.all("P:SetUserPlaced(nil) return P:IsUserPlaced()"), "nil");
    EXPECT_TRUE(host.model()->user_placed_changed);
}

// Edge names are matched without regard to case, and opposite edges may be combined. A missing or
// unknown name is no error: it starts a sizing that holds no edge. Only the exact word, in either
// case, turns the call into a move; ' CENTER' with its leading space is an unknown name.
TEST(MoveMethods, StartSizingReadsItsEdgesAndCenterStartsAMove) {
    struct Case {
        const char* call;
        bool move;
        // Only the edges are filled in here; the loop adds the frame and the pointer position,
        // which are the same for every row.
        model::SizeDrag edges;
    };
    const std::vector<Case> cases = {
        {"P:StartSizing('TOPLEFT')", false, {.left = true, .top = true}},
        {"P:StartSizing('bottomright')", false, {.right = true, .bottom = true}},
        {"P:StartSizing('LEFTRIGHT')", false, {.left = true, .right = true}},
        {"P:StartSizing()", false, {}},
        {"P:StartSizing('sideways')", false, {}},
        {"P:StartSizing('center')", true, {}},
        {"P:StartSizing(' CENTER')", false, {}},
    };
    // Each case gets a host of its own, because a drag still running from the case before would
    // make the next start do nothing.
    for (const Case& c : cases) {
        ObjectHost host;
        // P is resizable but not movable, so the 'center' case also shows that a move begun
        // through StartSizing does not ask for the movable flag.
        ASSERT_EQ(host.all("P = CreateFrame('Frame', 'Panel') P:SetResizable(1)"), "");
        const widget::FrameHandle frame = *host.model()->arena.lookup("Panel");
        // The pointer is set before the call, since the drag takes its starting position from the
        // model at that moment.
        host.model()->pointer = {30, 40};
        ASSERT_EQ(host.all(c.call), "") << c.call;
        model::ModelMut model = host.model();
        // Either kind of drag marks its frame as user-placed, though no script called
        // SetUserPlaced.
        EXPECT_TRUE(model->arena.frame(frame)->user_placed) << c.call;
        if (c.move) {
            EXPECT_EQ(model->move_drag, (model::MoveDrag{frame, {30, 40}, false})) << c.call;
            EXPECT_FALSE(model->size_drag) << c.call;
        } else {
            model::SizeDrag want = c.edges;
            want.frame = frame;
            want.last = {30, 40};
            EXPECT_EQ(model->size_drag, want) << c.call;
            EXPECT_FALSE(model->move_drag) << c.call;
        }
    }
}

// The model has one place for a move and one for a sizing, independent of each other. A start
// finds its own place taken and does nothing; a stop clears only the drags that hold its frame.
TEST(MoveMethods, DragsStartOnceAndStopOnlyForTheirOwnFrame) {
    ObjectHost host;
    ASSERT_EQ(host.all("A = CreateFrame('Frame', 'A') B = CreateFrame('Frame', 'B')"
                       "A:SetMovable(1) A:SetResizable(1) B:SetMovable(1) B:SetResizable(1)"),
              "");
    const widget::FrameHandle a = *host.model()->arena.lookup("A");
    const widget::FrameHandle b = *host.model()->arena.lookup("B");

    ASSERT_EQ(host.all("B:StartSizing('TOP')"), "");
    ASSERT_EQ(host.all("A:StartMoving()"), "") << "a sizing does not hold a move back";
    ASSERT_EQ(host.all("B:StartMoving() A:StartSizing('LEFT')"), "") << "drags in progress: both do nothing";
    {
        // The handle to the model lives in a block of its own and is gone before the next script
        // runs.
        model::ModelMut model = host.model();
        ASSERT_TRUE(model->move_drag && model->size_drag);
        EXPECT_EQ(model->move_drag->frame, a);
        EXPECT_EQ(model->size_drag->frame, b);
        // The top edge without the left shows that A:StartSizing('LEFT') neither replaced B's drag
        // nor added its edge to it.
        EXPECT_TRUE(model->size_drag->top && !model->size_drag->left);
    }
    ASSERT_EQ(host.all("A:StopMovingOrSizing()"), "");
    {
        model::ModelMut model = host.model();
        EXPECT_FALSE(model->move_drag);
        EXPECT_TRUE(model->size_drag) << "B's sizing goes on";
    }
    // A has no drag left, so its second stop has no effect; the call for B ends the sizing.
    ASSERT_EQ(host.all("A:StopMovingOrSizing() B:StopMovingOrSizing()"), "");
    EXPECT_FALSE(host.model()->size_drag);
}

// Follows one move from start to stop: the raise, the new anchor offsets and the rectangle laid
// out from them.
TEST(MoveMethods, ADragRaisesItsFrameAndTheLayoutPlacesItWhereThePointerTookIt) {
    ObjectHost host;
    ASSERT_EQ(host.all("A = CreateFrame('Frame', 'A') B = CreateFrame('Frame', 'B')"
                       "A:SetWidth(100) A:SetHeight(100) B:SetWidth(100) B:SetHeight(100) "
                       "A:SetPoint('BOTTOMLEFT', nil, 'BOTTOMLEFT', 10, 20) B:SetPoint('BOTTOMLEFT', nil, 'BOTTOMLEFT', 60, 70)"
                       "A:SetFrameLevel(3) B:SetFrameLevel(5) A:SetToplevel(1) A:SetMovable(1) A:SetScale(2)"),
              "");
    host.model()->pointer = {100, 100};
    // A starts below B, at level 3 against 5, and ends above it, at 2 against 1: raising the
    // toplevel frame renumbers both levels instead of putting A at 6.
    ASSERT_EQ(host.all("A:StartMoving() return A:GetFrameLevel(), B:GetFrameLevel(), A:IsUserPlaced()"), "2,1,1");
    {
        model::ModelMut model = host.model();
        // The motion is fed in directly, with the model's pointer and the arguments of
        // advance_move kept at the same position.
        model->pointer = {130, 90};
        advance_move(*model, 130, 90);
    }
    // The offsets (10, 20) plus (15, -5) give (25, 15). GetPoint reports the same pair, so the
    // drag is written into the anchor itself and is not a shift kept beside it.
    EXPECT_EQ(host.all("return A:GetLeft(), A:GetBottom(), A:GetPoint(1)"), "25,15,BOTTOMLEFT,nil,BOTTOMLEFT,25,15")
        << "the motion of (30, -10) is (15, -5) in A's own units";
    ASSERT_EQ(host.all("A:StopMovingOrSizing()"), "");
    EXPECT_FALSE(host.model()->move_drag);
}

}  // namespace
}  // namespace quarnel_ui::script::object::movable
