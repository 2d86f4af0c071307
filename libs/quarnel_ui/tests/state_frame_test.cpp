// The frame state methods through a real host: visibility with its show and hide handlers, identity
// and type queries, strata, level, scale, alpha and the input and drawing flags.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "object_fixture.hpp"
#include "quarnel_ui/script/object/frame_state.hpp"

namespace quarnel_ui::script {
namespace {

using testing::ObjectHost;

// Runs Lua snippets against real frames and compares what they return, written as one comma-joined
// string, with the expected text. Each test makes its own ObjectHost and creates its frames as Lua
// globals, and the tables of cases then go through run_cases. Rows of one table share that Lua
// state, so a row starts from whatever the rows before it left behind and cannot be moved or
// dropped alone. A few tests skip the script side and read the model or call the type chain
// functions directly, for state that is checked in C++.
struct SnippetCase {
    std::string_view code;
    std::string_view expected;
};

// EXPECT rather than ASSERT lets the later rows run after a mismatch, and the snippet is streamed
// so that a failure names its row. One wrong row may make the following ones fail too, since they
// build on its state.
void run_cases(ObjectHost& host, std::span<const SnippetCase> cases) {
    for (const SnippetCase& c : cases) EXPECT_EQ(host.all(c.code), c.expected) << c.code;
}

// Handlers that append "<name>:<handler>" to the global LOG.
constexpr std::string_view log_prelude = R"(
LOG = ""
function Watch(f, name)
  f:SetScript("OnShow", function() LOG = LOG .. name .. ":show " end)
  f:SetScript("OnHide", function() LOG = LOG .. name .. ":hide " end)
end
)";

TEST(StateVisibility, ShowAndHideFireHandlersInPreOrderOnlyOnChange) {
    ObjectHost host;
    ASSERT_TRUE(host.run(log_prelude));
    // Hiding C logs "C:hide " through its own handler, so LOG is emptied last to let the cases
    // start from a clean log.
    ASSERT_TRUE(host.run(R"(
P = CreateFrame("Frame") Watch(P, "P")
A = CreateFrame("Frame", nil, P) Watch(A, "A")
A1 = CreateFrame("Frame", nil, A) Watch(A1, "A1")
B = CreateFrame("Frame", nil, P) Watch(B, "B")
C = CreateFrame("Frame", nil, P) Watch(C, "C")
C:Hide() LOG = ""
)"));
    // The rows are one story. P:Hide leaves the shown flags of A and B set, C:Show then sets C's
    // flag and B:Hide clears B's while P is still hidden. That is why the last P:Show logs P, A,
    // A1 and C but not B. An empty log gives an empty first field, hence results such as ",1,nil".
    const SnippetCase cases[] = {
        // Already shown: nothing runs.
        {"LOG = '' P:Show() return LOG", ""},
        // The hidden child gets nothing; the rest in pre-order.
        {"LOG = '' P:Hide() return LOG, P:IsShown(), P:IsVisible(), A:IsShown(), A:IsVisible()",
         "P:hide A:hide A1:hide B:hide ,nil,nil,1,nil"},
        {"LOG = '' P:Hide() return LOG", ""},
        // Shown under a hidden parent: shown but not visible, no handler.
        {"LOG = '' C:Show() return LOG, C:IsShown(), C:IsVisible()", ",1,nil"},
        // Hidden only by its parent: the flag clears, no handler.
        {"LOG = '' B:Hide() return LOG, B:IsShown()", ",nil"},
        {"LOG = '' P:Show() return LOG, C:IsVisible(), B:IsVisible()", "P:show A:show A1:show C:show ,1,nil"},
    };
    run_cases(host, cases);
}

TEST(StateVisibility, HandlerErrorsAreRecordedAndTheRestStillRun) {
    ObjectHost host;
    ASSERT_TRUE(host.run(log_prelude));
    ASSERT_TRUE(host.run(R"(
P = CreateFrame("Frame") Watch(P, "P")
K = CreateFrame("Frame", nil, P) Watch(K, "K")
P:Hide()
P:SetScript("OnShow", function() error("boom") end)
-- A handler that hides a frame further on: that frame's own change fires inside, at once.
K:SetScript("OnShow", function() LOG = LOG .. "K:show " end)
LOG = ""
)"));
    // Counted just before the show, so that the later check sees what this one call adds and not
    // what the setup may have recorded.
    const size_t errors_before = host.model()->errors.size();
    // P's handler raises first, yet the statement goes on to its return and K's handler has
    // logged: the error neither reaches the calling script nor ends the walk down the children.
    EXPECT_EQ(host.all("P:Show() return LOG, K:IsVisible()"), "K:show ,1");
    auto model = host.model();
    ASSERT_EQ(model->errors.size(), errors_before + 1);
    EXPECT_NE(model->errors.back().find("boom"), std::string::npos);
}

TEST(StateVisibility, HandlersMayChangeVisibilityWhileTheOuterChangeFires) {
    ObjectHost host;
    ASSERT_TRUE(host.run(log_prelude));
    ASSERT_TRUE(host.run(R"(
P = CreateFrame("Frame") Watch(P, "P")
K = CreateFrame("Frame", nil, P) Watch(K, "K")
O = CreateFrame("Frame") Watch(O, "O")
P:SetScript("OnHide", function() LOG = LOG .. "P:hide " O:Hide() end)
LOG = ""
)"));
    // P's handler logs and then calls O:Hide, whose handler runs to its end before the outer walk
    // reaches K. If nested changes were queued until the outer one finished, O:hide would come
    // after K:hide.
    EXPECT_EQ(host.all("P:Hide() return LOG, O:IsShown()"), "P:hide O:hide K:hide ,nil");
}

TEST(StateIdentity, NamesIdsAndTypeChains) {
    ObjectHost host;
    ASSERT_TRUE(host.run(R"(
B = CreateFrame("Button")
N = CreateFrame("Frame", "NamedThing")
W = CreateFrame("WorldFrame")
D = CreateFrame("DressUpModel")
)"));
    // SetID accepts numeric strings and cuts toward zero, so '12.9' gives 12 and -3.7 gives -3,
    // not -4. A WorldFrame reports itself as a plain Frame and denies its own type name. Type
    // names must match whole, so 'Butto' fails. The number 12 passes as a string that matches
    // nothing, while a table or a missing argument is a usage error. The doubled backslash reaches
    // Lua as the escape for a single byte 255, which is not valid UTF-8.
    const SnippetCase cases[] = {
        {"return B:GetName(), N:GetName()", "nil,NamedThing"},
        {"return N:GetID()", "0"},
        {"N:SetID(7) return N:GetID()", "7"},
        {"N:SetID('12.9') return N:GetID()", "12"},
        {"N:SetID(-3.7) return N:GetID()", "-3"},
        {"return pcall(N.SetID, N, 'x')", "false,runtime error: bad argument #2 (number expected, got string)"},
        {"return B:GetObjectType(), B:GetFrameType(), W:GetObjectType(), D:GetFrameType()",
         "Button,Button,Frame,DressUpModel"},
        {"return B:IsObjectType('button'), B:IsObjectType('Frame'), B:IsObjectType('REGION')", "1,1,1"},
        {"return B:IsObjectType('Texture'), B:IsObjectType(12), B:IsFrameType('Butto')", "nil,nil,nil"},
        {"return D:IsFrameType('playermodel'), D:IsObjectType('Model'), W:IsObjectType('WorldFrame')", "1,1,nil"},
        {"return pcall(B.IsObjectType, B)", "false,runtime error: Usage: <unnamed>:IsObjectType(\"TYPE\")"},
        {"return pcall(N.IsFrameType, N, {})", "false,runtime error: Usage: NamedThing:IsFrameType(\"TYPE\")"},
        {"return pcall(B.IsObjectType, B, '\\255')", "false,runtime error: bad argument #2 (invalid UTF-8 string)"},
        // The receiver is resolved before the argument is looked at.
        {"return pcall(B.IsObjectType, {})",
         "false,runtime error: not a quarnel frame/region object (missing T[0] identity)"},
        {"return pcall(B.IsShown, 5)", "false,runtime error: bad argument #1 (table expected, got number)"},
    };
    run_cases(host, cases);
}

TEST(StateIdentity, TypeChainsMatchWithoutRegardToAsciiCase) {
    using object::frame_state::chain_contains;
    using object::frame_state::type_chain;
    // The chain starts with the kind's own name and goes on to the types it derives from, which is
    // why a loot button also answers to "button".
    const auto chain = type_chain(widget::FrameKind::LootButton);
    // ASSERT, because front() on an empty chain would be undefined behaviour.
    ASSERT_EQ(chain.size(), 4u);
    EXPECT_EQ(chain.front(), "LootButton");
    EXPECT_TRUE(chain_contains(chain, "lOOTbUTTON"));
    EXPECT_TRUE(chain_contains(chain, "button"));
    EXPECT_FALSE(chain_contains(chain, "Buttons"));
    EXPECT_FALSE(chain_contains(chain, ""));
    // With no kind given the chain still begins with "Frame", so it is not empty.
    EXPECT_EQ(type_chain(std::nullopt).front(), "Frame");
}

TEST(StateLevels, StrataLevelScaleAndAlpha) {
    ObjectHost host;
    // The order of the two calls matters: setting C to HIGH may carry G along, so G is put back to
    // MEDIUM afterwards. The first strata case needs that difference between C and G.
    ASSERT_TRUE(host.run(R"(
P = CreateFrame("Frame", "Panel")
C = CreateFrame("Frame", nil, P)
G = CreateFrame("Frame", nil, C)
C:SetFrameStrata("HIGH") G:SetFrameStrata("MEDIUM")
W = CreateFrame("WorldFrame")
)"));
    // Strata names are trimmed and matched without case, but WORLD is refused even though a
    // WorldFrame reports it. Levels are clamped to 0 … 65535 and cut to whole numbers, and setting
    // P's level leaves C at 1. Effective scale multiplies down the parents: 0.5 for C times 2 for
    // P gives 1, and G, with its own scale of 1, gets 1 as well. Alpha is kept in single
    // precision, so 0.3 reads back as 0.30000001192093. Setting P's alpha to 0.5 overwrites the
    // 0.2 stored on C, and NaN ends up as 1.
    const SnippetCase cases[] = {
        {"return P:GetFrameStrata(), W:GetFrameStrata()", "MEDIUM,WORLD"},
        // The walk stops at a child already on the strata, so the grandchild keeps its own.
        {"P:SetFrameStrata('HIGH') return P:GetFrameStrata(), C:GetFrameStrata(), G:GetFrameStrata()",
         "HIGH,HIGH,MEDIUM"},
        {"P:SetFrameStrata(' dialog ') return P:GetFrameStrata()", "DIALOG"},
        {"return pcall(P.SetFrameStrata, P, 'WORLD')",
         "false,runtime error: Panel:SetFrameStrata(): Unknown frame strata: WORLD"},
        {"return pcall(P.SetFrameStrata, P, ' parent')",
         "false,runtime error: Panel:SetFrameStrata(): Unknown frame strata:  parent"},
        {"return P:GetFrameStrata(), G:GetFrameStrata()", "DIALOG,DIALOG"},
        {"return P:GetFrameLevel(), C:GetFrameLevel(), G:GetFrameLevel()", "0,1,2"},
        {"P:SetFrameLevel(70000) return P:GetFrameLevel(), C:GetFrameLevel()", "65535,1"},
        {"P:SetFrameLevel(-5) return P:GetFrameLevel()", "0"},
        {"P:SetFrameLevel('4.8') return P:GetFrameLevel()", "4"},
        {"return pcall(P.SetFrameLevel, P)", "false,runtime error: bad argument #2 (number expected, got no value)"},
        {"C:SetScale(0.5) P:SetScale(2) return C:GetScale(), C:GetEffectiveScale(), G:GetEffectiveScale()",
         "0.5,1,1"},
        {"P:SetScale(0) return P:GetScale()", "0"},
        {"P:SetScale(-1) P:SetScale(1) return P:GetScale()", "1"},
        {"P:SetAlpha(0.3) return P:GetAlpha()", "0.30000001192093"},
        {"P:SetAlpha(1.5) return P:GetAlpha()", "1"},
        {"P:SetAlpha(-1) return P:GetAlpha()", "0"},
        {"C:SetAlpha(0.2) P:SetAlpha(0.5) return C:GetAlpha(), G:GetAlpha()", "0.5,0.5"},
        {"P:SetAlpha(0/0) return P:GetAlpha()", "1"},
        {"N = CreateFrame('Frame', nil, P) return N:GetAlpha()", "1"},
    };
    run_cases(host, cases);
}

TEST(StateLevels, ScaleInvalidatesTheLayoutOnlyWhenItChanges) {
    ObjectHost host;
    // The scale is already 2 before the first reading, so the next SetScale(2) is a call that
    // changes nothing.
    ASSERT_TRUE(host.run("F = CreateFrame('Frame') F:SetScale(2)"));
    const auto epoch = [&] { return host.model()->layout_epoch; };
    const uint64_t before = epoch();
    ASSERT_TRUE(host.run("F:SetScale(2)"));
    EXPECT_EQ(epoch(), before);
    ASSERT_TRUE(host.run("F:SetScale(3)"));
    // Growth is all that is asked for; how far the epoch moves for one change is left open.
    EXPECT_GT(epoch(), before);
    const uint64_t clamped = epoch();
    ASSERT_TRUE(host.run("F:SetClampedToScreen(1)"));
    EXPECT_GT(epoch(), clamped);
    const uint64_t again = epoch();
    // Here true repeats the flag that 1 set before, and alpha and level do not affect rectangles,
    // so none of the three calls may move the epoch.
    ASSERT_TRUE(host.run("F:SetClampedToScreen(true) F:SetAlpha(0.5) F:SetFrameLevel(3)"));
    EXPECT_EQ(epoch(), again);
}

TEST(StateFlags, InputFlagsInsetsAndDrawLayers) {
    ObjectHost host;
    ASSERT_TRUE(host.run(R"(
F = CreateFrame("Frame") B = CreateFrame("Button") T = CreateFrame("GameTooltip")
S = CreateFrame("ScrollFrame")
)"));
    // The enable methods follow Lua truth: a missing argument or false turns the flag off, while 0
    // and the empty string turn it on. SetHitRectInsets reads its four numbers before it stores
    // them, so the call that lacks the third inset, argument 4 counting the receiver, leaves -1,
    // 2.5, 3, 4 in place. For draw layers the word is looked at before the receiver: an empty
    // table passes with 'x' but raises an error with 'ARTWORK'.
    const SnippetCase cases[] = {
        {"return B:IsMouseEnabled(), F:IsMouseEnabled(), T:IsClampedToScreen(), F:IsClampedToScreen()",
         "1,nil,1,nil"},
        {"return S:IsMouseWheelEnabled(), F:IsMouseWheelEnabled(), B:IsKeyboardEnabled()", "1,nil,nil"},
        {"B:EnableMouse() return B:IsMouseEnabled()", "nil"},
        {"B:EnableMouse(0) return B:IsMouseEnabled()", "1"},
        {"F:EnableKeyboard('') F:EnableMouseWheel(false) return F:IsKeyboardEnabled(), F:IsMouseWheelEnabled()",
         "1,nil"},
        {"return F:GetHitRectInsets()", "0,0,0,0"},
        {"F:SetHitRectInsets(-1, 2.5, '3', 4) return F:GetHitRectInsets()", "-1,2.5,3,4"},
        {"return pcall(F.SetHitRectInsets, F, 1, 2)",
         "false,runtime error: bad argument #4 (number expected, got no value)"},
        {"return F:GetHitRectInsets()", "-1,2.5,3,4"},
        // Words that name no layer, and non-strings, do nothing, whatever the receiver is.
        {"F:DisableDrawLayer('nothing') F:DisableDrawLayer(3) F:DisableDrawLayer() "
         "F.DisableDrawLayer({}, 'x') F.EnableDrawLayer(7, 3) return 'ok'",
         "ok"},
        {"return pcall(F.DisableDrawLayer, {}, 'ARTWORK')",
         "false,runtime error: not a quarnel frame/region object (missing T[0] identity)"},
    };
    run_cases(host, cases);
    // Reads the mask from the model and not through a script method. It takes the first frame of
    // plain kind Frame, which works because the script creates just F with that kind; another one
    // added to the setup could be picked instead.
    const auto layers = [&] {
        auto model = host.model();
        for (auto [handle, frame] : model->arena.iter_frames()) {
            if (frame.kind == widget::FrameKind::Frame) return int(frame.disabled_layers);
        }
        // No combination of layer bits tested here equals -1, so a missing frame cannot pass as an
        // empty mask.
        return -1;
    };
    EXPECT_EQ(layers(), 0);
    ASSERT_TRUE(host.run("F:DisableDrawLayer(' artwork ') F:DisableDrawLayer('HIGHLIGHT')"));
    // A set bit means a disabled layer: ARTWORK is bit 2 and HIGHLIGHT bit 4, giving 4 + 16 = 20.
    // Spaces and case in the name do not matter.
    EXPECT_EQ(layers(), (1 << 2) | (1 << 4));
    ASSERT_TRUE(host.run("F:EnableDrawLayer('Artwork') F:EnableDrawLayer('BORDER')"));
    // Enabling ARTWORK clears bit 2 and leaves 16. BORDER was never disabled, and enabling it must
    // not flip its bit on.
    EXPECT_EQ(layers(), 1 << 4);
}

}  // namespace
}  // namespace quarnel_ui::script
