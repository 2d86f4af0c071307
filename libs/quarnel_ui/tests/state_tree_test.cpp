// Parents, children and regions of frames, and top-level raising, through a real host.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "object_fixture.hpp"
#include "quarnel_ui/script/object/toplevel.hpp"

namespace quarnel_ui::script {
namespace {

using testing::ObjectHost;

// Checks how the frame tree behaves when scripts change it: the order of children, what a frame
// takes over from a new parent, which parent arguments are refused, and how raising rewrites
// levels within a strata. Tests create named or global frames in a new ObjectHost, then feed rows
// of Lua to run_tree_cases, which compares the comma-joined results. Rows of a table run in order
// on the same tree, so later rows depend on earlier moves. Handlers installed by the prelude write
// to a global LOG, which shows the order of hide and show calls.
struct TreeCase {
    std::string_view code;
    std::string_view expected;
};

// A mismatch is reported with its snippet and the loop goes on. Errors caught by pcall are part of
// the compared text, so their exact wording is checked as well.
void run_tree_cases(ObjectHost& host, std::span<const TreeCase> cases) {
    for (const TreeCase& c : cases) EXPECT_EQ(host.all(c.code), c.expected) << c.code;
}

// Count and Tags use the arg table that Lua 5.0 fills for a variadic function. arg.n is the number
// of values really passed, so Count tells no result at all from a single nil. The tag is a plain
// field on the frame's table, and Tags prints "?" for a frame that was not given one.
constexpr std::string_view tree_prelude = R"(
LOG = ""
function Watch(f, name)
  f.tag = name
  f:SetScript("OnShow", function() LOG = LOG .. name .. ":show " end)
  f:SetScript("OnHide", function() LOG = LOG .. name .. ":hide " end)
end
function Count(...) return arg.n end
function Tags(...)
  local out = ""
  for i = 1, arg.n do out = out .. (arg[i].tag or "?") end
  return out
end
)";

TEST(StateParents, ChildrenKeepTheOrderTheyBecameChildren) {
    ObjectHost host;
    ASSERT_TRUE(host.run(tree_prelude));
    ASSERT_TRUE(host.run(R"(
U = CreateFrame("Frame", "UIRoot") Watch(U, "U")
F = CreateFrame("Frame", "Holder") Watch(F, "F")
A = CreateFrame("Frame", nil, F) Watch(A, "A")
B = CreateFrame("Frame", nil, F) Watch(B, "B")
C = CreateFrame("Frame", nil, F) Watch(C, "C")
)"));
    // Coming back to a parent appends at the end. C was last already, so ABC stays ABC, while B
    // goes from the middle to the end and gives ACB. The parent may be given as a frame or as the
    // name of one. Hidden children still count, and F has no parent because a frame created
    // without one does not get a default.
    const TreeCase cases[] = {
        {"return Tags(F:GetChildren()), F:GetNumChildren(), U:GetNumChildren()", "ABC,3,0"},
        {"C:SetParent(UIRoot) C:SetParent(F) return Tags(F:GetChildren())", "ABC"},
        {"B:SetParent('UIRoot') B:SetParent(F) return Tags(F:GetChildren())", "ACB"},
        {"return A:GetParent() == F, F:GetParent()", "true,nil"},
        {"B:Hide() return F:GetNumChildren()", "3"},
        {"return Count(U:GetChildren())", "0"},
    };
    run_tree_cases(host, cases);
}

TEST(StateParents, ReparentCarriesStrataLevelScaleAndVisibility) {
    ObjectHost host;
    ASSERT_TRUE(host.run(tree_prelude));
    // M is set to level 10 before K is created, so K starts at 11, one above its parent. Dark and
    // Hid are hidden before Watch gives them handlers, so their setup logs nothing.
    ASSERT_TRUE(host.run(R"(
Low = CreateFrame("Frame") Low:SetFrameLevel(3) Low:SetFrameStrata("LOW") Low:SetScale(2)
High = CreateFrame("Frame") High:SetFrameLevel(20)
Dark = CreateFrame("Frame") Dark:Hide() Watch(Dark, "D")
M = CreateFrame("Frame", "Mover", Low) Watch(M, "M") M:SetFrameLevel(10) M:SetScale(0.5)
K = CreateFrame("Frame", nil, M) Watch(K, "K")
Hid = CreateFrame("Frame", nil, K) Hid:Hide() Watch(Hid, "H")
LOG = ""
)"));
    // A move puts the frame one level above its new parent, 20 + 1 = 21 under High, but K keeps
    // its 11. The strata goes down to K as well. M's own scale of 0.5 stays and the parent's
    // factor is replaced: 2 × 0.5 = 1 under Low, 1 × 0.5 = 0.5 under High. Under Dark the shown
    // flag survives, which is what lets M reappear on the way back with show calls and no hide. An
    // explicit nil detaches M, at level 0 and strata MEDIUM.
    const TreeCase cases[] = {
        {"return M:GetFrameStrata(), M:GetEffectiveScale(), K:GetFrameLevel()", "LOW,1,11"},
        // Visible to visible: hide then show, each in pre-order; the hidden grandchild gets nothing.
        {"LOG = '' M:SetParent(High) return LOG", "M:hide K:hide M:show K:show "},
        {"return M:GetFrameLevel(), K:GetFrameLevel(), M:GetFrameStrata(), K:GetFrameStrata(), "
         "M:GetEffectiveScale(), K:GetEffectiveScale()",
         "21,11,MEDIUM,MEDIUM,0.5,0.5"},
        // The current parent again: nothing at all, the level is not reset.
        {"M:SetFrameLevel(40) LOG = '' M:SetParent(High) return LOG, M:GetFrameLevel()", ",40"},
        // Under a hidden parent: hidden with its visible descendants, and stays so.
        {"LOG = '' M:SetParent(Dark) return LOG, M:IsShown(), M:IsVisible()", "M:hide K:hide ,1,nil"},
        // Moved back under a visible parent it shows again.
        {"LOG = '' M:SetParent(High) return LOG, M:IsVisible(), Hid:IsVisible()", "M:show K:show ,1,nil"},
        {"LOG = '' M:SetParent(nil) return LOG, M:GetParent(), M:GetFrameStrata(), M:GetFrameLevel(), "
         "M:GetEffectiveScale()",
         "M:hide K:hide M:show K:show ,nil,MEDIUM,0,0.5"},
        {"LOG = '' M:SetParent(nil) return LOG", ""},
    };
    run_tree_cases(host, cases);
}

TEST(StateParents, SetParentArgumentErrorsChangeNothing) {
    ObjectHost host;
    // F, C and G form a chain of three for the loop checks. The two globals at the end are names
    // that do exist but do not stand for a frame: a number and a texture.
    ASSERT_TRUE(host.run(R"(
F = CreateFrame("Frame", "Top")
C = CreateFrame("Frame", "Kid", F)
G = CreateFrame("Frame", "Grand", C)
Anon = CreateFrame("Frame")
Tex = F:CreateTexture()
NUMBERED = 5
TEXGLOBAL = Tex
)"));
    // The loop check covers the frame itself and its descendants, whether given as a frame or by
    // name. An argument that is neither a frame nor a string is reported with an empty name, and
    // so is a missing one, unlike the explicit nil that detaches. The row that reads all the
    // parents proves that none of the failed calls moved anything. The last row is a valid move,
    // and its level counts down the chain: Top 0, Kid 1, Grand 2, so Anon gets 3.
    const TreeCase cases[] = {
        {"return pcall(F.SetParent, F, F)", "false,runtime error: Top:SetParent(): Would create a loop parenting to Top"},
        {"return pcall(F.SetParent, F, G)",
         "false,runtime error: Top:SetParent(): Would create a loop parenting to Grand"},
        {"return pcall(F.SetParent, F, 'Grand')",
         "false,runtime error: Top:SetParent(): Would create a loop parenting to Grand"},
        {"return pcall(F.SetParent, F, 'NoSuchGlobal')",
         "false,runtime error: Top:SetParent(): Couldn't find region named 'NoSuchGlobal'"},
        {"return pcall(F.SetParent, F, 'NUMBERED')",
         "false,runtime error: Top:SetParent(): Couldn't find region named 'NUMBERED'"},
        {"return pcall(F.SetParent, F, 'TEXGLOBAL')",
         "false,runtime error: Top:SetParent(): Couldn't find region named 'TEXGLOBAL'"},
        {"return pcall(Anon.SetParent, Anon, Tex)",
         "false,runtime error: <unnamed>:SetParent(): Couldn't find region named ''"},
        {"return pcall(Anon.SetParent, Anon)", "false,runtime error: <unnamed>:SetParent(): Couldn't find region named ''"},
        {"return pcall(Anon.SetParent, Anon, 3)", "false,runtime error: <unnamed>:SetParent(): Couldn't find region named ''"},
        {"return pcall(Anon.SetParent, Anon, {})", "false,runtime error: <unnamed>:SetParent(): Couldn't find region named ''"},
        {"return pcall(Anon.SetParent, Anon, '\\255')",
         "false,runtime error: <unnamed>:SetParent(): Couldn't find region named '<non-utf8>'"},
        {"return F:GetParent(), C:GetParent() == F, G:GetParent() == C, Anon:GetParent()", "nil,true,true,nil"},
        {"Anon:SetParent('Grand') return Anon:GetParent() == G, Anon:GetFrameLevel()", "true,3"},
    };
    run_tree_cases(host, cases);
}

TEST(StateParents, HideHandlersThatCloseALoopLeaveTheFrameWhereItWas) {
    ObjectHost host;
    ASSERT_TRUE(host.run(tree_prelude));
    ASSERT_TRUE(host.run(R"(
A = CreateFrame("Frame", "Alpha") Watch(A, "A")
B = CreateFrame("Frame", "Beta")
-- While A leaves for B, its hide handler hangs B under A.
A:SetScript("OnHide", function() LOG = LOG .. "A:hide " B:SetParent(A) end)
LOG = ""
)"));
    // When the call starts, B is no descendant of A, so nothing stands against the move until A's
    // hide handler runs. By then B hangs under A, and linking A to B would close a ring. The error
    // must therefore come after the hide, and A is shown again where it was, which gives the log
    // "A:hide A:show ". The handler's own change stays: B remains a child of A.
    EXPECT_EQ(host.all("local ok, err = pcall(A.SetParent, A, B) return ok, err, LOG, A:GetParent(), A:IsVisible(), "
                       "B:GetParent() == A"),
              "false,runtime error: Alpha:SetParent(): Would create a loop parenting to Beta,A:hide A:show ,nil,1,true");
}

TEST(StateParents, RegionsLeaveOutTheTitleRegionAndDetachedOnes) {
    ObjectHost host;
    ASSERT_TRUE(host.run(R"(
F = CreateFrame("Frame")
T1 = F:CreateTexture() T2 = F:CreateFontString() T3 = F:CreateTexture()
Title = F:CreateTitleRegion()
T2:SetParent(nil)
)"));
    // Four regions were made, and the title region and the detached T2 drop out, which leaves T1
    // and T3 in the order of their creation. Hiding T3 does not remove it. For a frame without
    // regions GetRegions returns no values, so the table built from them has length 0.
    const TreeCase cases[] = {
        {"return F:GetNumRegions()", "2"},
        {"local a, b, c = F:GetRegions() return a == T1, b == T3, c", "true,true,nil"},
        {"T3:Hide() return F:GetNumRegions()", "2"},
        {"return CreateFrame('Frame'):GetNumRegions(), table.getn({CreateFrame('Frame'):GetRegions()})", "0,0"},
    };
    run_tree_cases(host, cases);
}

TEST(StateParents, MoreChildrenThanTheStackHoldsIsAClearError) {
    ObjectHost host;
    ASSERT_TRUE(host.run("P = CreateFrame('Frame') for i = 1, 9000 do CreateFrame('Frame', nil, P) end"));
    // The count is a single number, so it works at a size where returning the children themselves
    // does not.
    EXPECT_EQ(host.all("return P:GetNumChildren()"), "9000");
    EXPECT_EQ(host.all("return pcall(P.GetChildren, P)"), "false,runtime error: too many results (9000)");
    // The same failure without pcall: it ends the snippet before its return, and host.all reports
    // it with the prefix "error: ".
    EXPECT_EQ(host.all("local a = {P:GetChildren()} return 1"), "error: runtime error: too many results (9000)");
}

// Raising: rectangles come from anchors and sizes through the settle.
constexpr std::string_view raise_prelude = R"(
function Box(level, left, bottom, parent)
  local f = CreateFrame("Frame", nil, parent)
  f:SetFrameLevel(level)
  f:SetWidth(100) f:SetHeight(100)
  f:SetPoint("BOTTOMLEFT", nil, "BOTTOMLEFT", left, bottom)
  return f
end
)";

TEST(StateToplevel, FlagFollowsItsOwnArgumentRule) {
    ObjectHost host;
    ASSERT_TRUE(host.run("F = CreateFrame('Frame') Dead = {}"));
    // SetToplevel clears the flag for an explicit false, while nil, 0 and no argument set it, so
    // it differs from the enable methods, where a missing argument means off. Lower accepts a
    // table that is no frame and refuses a number; Raise also needs the table to carry a frame
    // identity.
    const TreeCase cases[] = {
        {"return F:IsToplevel()", "nil"},
        {"F:SetToplevel() return F:IsToplevel()", "1"},
        {"F:SetToplevel(false) return F:IsToplevel()", "nil"},
        {"F:SetToplevel(nil) return F:IsToplevel()", "1"},
        {"F:SetToplevel(false) F:SetToplevel(0) return F:IsToplevel()", "1"},
        {"return pcall(F.Lower, Dead)", "true"},
        {"return pcall(F.Lower, 3)", "false,runtime error: bad argument #1 (table expected, got number)"},
        {"return pcall(F.Raise, Dead)", "false,runtime error: not a quarnel frame/region object (missing T[0] identity)"},
    };
    run_tree_cases(host, cases);
}

TEST(StateToplevel, RaiseCompactsTheStrataAndGoesAboveWhatCoversIt) {
    ObjectHost host;
    ASSERT_TRUE(host.run(raise_prelude));
    // Boxes are 100 by 100, so T covers 20 to 120 on both axes and overlaps A and C, while B is
    // far away. Of the two that overlap, C at 9 is above T at 7.
    ASSERT_TRUE(host.run(R"(
A = Box(2, 0, 0) B = Box(2, 500, 500) C = Box(9, 50, 50)
T = Box(7, 20, 20) T:SetToplevel(true)
)"));
    // Levels 2, 7 and 9 are first compacted to 0, 1 and 2, then T goes one above the highest, to
    // 3. In the last row C at 3 ties with T. Levels 0, 3 and 8 become 0, 1 and 2, the highest
    // being Kid's, so T goes from 1 to 3 and Kid moves by the same 2 steps, from 2 to 4. When
    // nothing covers T, the compaction is skipped too, which is why the unused level 1 may stay.
    const TreeCase cases[] = {
        {"T:Raise() return T:GetFrameLevel(), A:GetFrameLevel(), B:GetFrameLevel(), C:GetFrameLevel()", "3,0,0,2"},
        // Nothing covers it now: another raise keeps every level.
        {"T:Raise() return T:GetFrameLevel(), C:GetFrameLevel()", "3,2"},
        {"T:Lower() return T:GetFrameLevel()", "3"},
        // A child that overlaps does not make it rise, and moves up with it when it does.
        {"Kid = Box(8, 30, 30, T) T:Raise() return T:GetFrameLevel(), Kid:GetFrameLevel()", "3,8"},
        {"C:SetFrameLevel(3) T:Raise() return T:GetFrameLevel(), Kid:GetFrameLevel(), C:GetFrameLevel()", "3,4,1"},
    };
    run_tree_cases(host, cases);
}

TEST(StateToplevel, OnlyVisibleOverlappingFramesAtItsLevelOrAboveCount) {
    ObjectHost host;
    ASSERT_TRUE(host.run(raise_prelude));
    // Each neighbour fails one condition for covering T: Under is below it, Ghost is hidden, Edge
    // begins at 100 where T ends and so merely touches it, and Other is in another strata.
    ASSERT_TRUE(host.run(R"(
T = Box(3, 0, 0) T:SetToplevel(true)
Under = Box(2, 10, 10)
Ghost = Box(5, 10, 10) Ghost:Hide()
Edge = Box(6, 100, 0)
Other = Box(7, 10, 10) Other:SetFrameStrata("HIGH")
Plain = Box(0, 0, 0)
Inner = Box(1, 0, 0, Plain)
)"));
    // Same, at T's level, sets off the raise. Levels 0, 1, 2, 3, 5 and 6 become 0 to 5, with the
    // hidden Ghost holding 4, so Edge lands on 5 and T on 6, above the whole strata and not just
    // above Same. Raising Tk then acts on T, which nothing covers any more, so both levels stay.
    const TreeCase cases[] = {
        {"T:Raise() return T:GetFrameLevel(), Edge:GetFrameLevel()", "3,6"},
        // A frame that is not top-level raises its nearest top-level ancestor; none: nothing happens.
        {"Inner:Raise() return Inner:GetFrameLevel(), Plain:GetFrameLevel()", "1,0"},
        // Equal levels count as covering; every level of the strata is compacted on the way.
        {"Same = Box(3, 50, 50) T:Raise() return T:GetFrameLevel(), Same:GetFrameLevel(), Edge:GetFrameLevel()",
         "6,3,5"},
        {"Tk = Box(1, 60, 60, T) Tk:Raise() return T:GetFrameLevel(), Tk:GetFrameLevel()", "6,1"},
    };
    run_tree_cases(host, cases);
}

TEST(StateToplevel, RaiseReportsWhetherATopLevelFrameWasFound) {
    ObjectHost host;
    ASSERT_TRUE(host.run(raise_prelude));
    ASSERT_TRUE(host.run("T = Box(3, 0, 0) T:SetToplevel() K = Box(0, 0, 0, T) Loose = Box(0, 0, 0)"));
    auto model = host.model();
    std::optional<widget::FrameHandle> kid, loose;
    // The handles are told apart by their state: K has a parent, Loose has neither a parent nor
    // the flag, and T matches neither branch.
    for (auto [handle, frame] : model->arena.iter_frames()) {
        if (frame.parent) kid = handle;
        else if (!frame.toplevel) loose = handle;
    }
    ASSERT_TRUE(kid && loose);
    // True means that a top-level frame was found on the way up, not that a level changed: T at 3
    // is already above Loose at 0.
    EXPECT_TRUE(object::toplevel::raise(*model, *kid));
    EXPECT_FALSE(object::toplevel::raise(*model, *loose));
    // A handle that names no frame in the arena gives false instead of a failure.
    EXPECT_FALSE(object::toplevel::raise(*model, widget::FrameHandle{9999, 0}));
}

}  // namespace
}  // namespace quarnel_ui::script
