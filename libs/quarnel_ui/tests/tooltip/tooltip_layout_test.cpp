// The tooltip's layout step (size around measured lines, right column, pointer anchor), showing
// and hiding by content, and the fade-out.
#include <gtest/gtest.h>
#include <lua.hpp>

#include <bit>
#include <cstdint>
#include <string>

#include "quarnel_ui/script/tooltip/tooltip.hpp"

#include "tooltip_fixture.hpp"

namespace quarnel_ui::script::testing {
namespace {

// The size is the measured content plus 10 on each side: 100 by 12 gives 120 by 32. The minimum
// applies to the content before those margins, so 250 gives 270 and 50 changes nothing. Padding
// adds to the width alone, 125 by 32.
TEST(TooltipLayout, SizesFromMeasuredCells) {
    const struct {
        const char* setup;
        float width;
        float height;
    } rows[] = {
        {"", 120, 32},
        {"tip:SetMinimumWidth(250)", 270, 32},
        {"tip:SetPadding(5)", 125, 32},
        {"tip:SetMinimumWidth(50)", 120, 32},
    };
    for (const auto& row : rows) {
        TooltipHost h;
        h.run(std::string("tip:AddLine('one') ") + row.setup);
        // The cell exists only once AddLine has run, and it needs its measurement before the
        // layout step reads it.
        h.measure(h.state().left_cells[0], 100, 12);
        h.layout();
        EXPECT_EQ(h.input().width, row.width) << row.setup;
        EXPECT_EQ(h.input().height, row.height) << row.setup;
    }
}

// The width is 10 + 100 + 40 + 30 + 10 = 190: the wider left cell, a gap of 40 and the right cell
// between the margins. The height is 20 + 14 + 2 + 12 = 48, where the first line takes its taller
// right cell and 2 separates the lines.
TEST(TooltipLayout, TwoLinesWithARightCellPlaceTheRightColumn) {
    TooltipHost h;
    h.run("tip:AddDoubleLine('left', 'right') tip:AddLine('second')");
    const auto state = h.state();
    h.measure(state.left_cells[0], 100, 12);
    h.measure(state.right_cells[0], 30, 14);
    h.measure(state.left_cells[1], 80, 12);
    h.layout();
    EXPECT_EQ(h.input().width, 190);
    EXPECT_EQ(h.input().height, 48);
    ASSERT_EQ(h.data(state.right_cells[0]).anchors.size(), 1u);
    // Right cells are anchored by their right edge to the left cell's right edge, so 70 is the gap
    // of 40 plus the cell's own width of 30.
    EXPECT_EQ(h.data(state.right_cells[0]).anchors[0].x, 70);
    // The second line's right cell has no text and keeps its anchor at 0.
    EXPECT_EQ(h.data(state.right_cells[1]).anchors[0].x, 0);
}

// An empty string needs no measuring: it counts as 1 by 1, which with the margins gives 21 by 21.
// A text still waiting for its measurement must leave the earlier size alone, or the tooltip would
// collapse for a moment.
TEST(TooltipLayout, EmptyTextCountsOneByOneAndUnmeasuredLinesKeepTheSize) {
    TooltipHost h;
    h.run("tip:AddLine('')");
    h.layout();
    EXPECT_EQ(h.input().width, 21);
    EXPECT_EQ(h.input().height, 21);

    TooltipHost fresh;
    fresh.run("tip:SetWidth(33) tip:SetHeight(44) tip:AddLine('not measured yet')");
    // The whole input is kept, so the comparison would also notice a changed anchor or height.
    const layout::LayoutInput before = fresh.input();
    fresh.layout();
    EXPECT_EQ(fresh.input(), before);
    EXPECT_EQ(fresh.input().width, 33);
}

// Offsets are in the tooltip's own scaled units, so a pointer at 400, 300 with scale 0.5 becomes
// 800, 600. The target is 0 here, not the owner's id.
TEST(TooltipLayout, CursorAnchorFollowsThePointerAtItsScale) {
    TooltipHost h;
    h.run("tip:SetScale(0.5) tip:SetOwner(owner, 'ANCHOR_CURSOR') tip:AddLine('x') tip:Show()");
    {
        // The block ends this borrow before layout() takes its own.
        auto model = model::borrow_mut(h.host.lua());
        model->pointer = {400, 300};
    }
    h.layout();
    ASSERT_EQ(h.input().anchors.size(), 1u);
    EXPECT_EQ(h.input().anchors[0], (layout::Anchor{0, 800, 600, layout::point::Bottom, layout::point::BottomLeft}));
    // A second pass with the pointer at rest must not raise the epoch.
    const uint64_t epoch = model::borrow(h.host.lua())->layout_epoch;
    h.layout();
    EXPECT_EQ(model::borrow(h.host.lua())->layout_epoch, epoch);

    // Hidden, it keeps its anchors while the pointer moves, and is still sized.
    h.measure(h.state().left_cells[0], 10, 10);
    {
        auto model = model::borrow_mut(h.host.lua());
        (void)model->arena.set_shown(h.tip, false);
        model->pointer = {10, 10};
    }
    h.layout();
    // Following the pointer would have given 10 / 0.5 = 20. The width still changes, to 10 + 20 =
    // 30.
    EXPECT_EQ(h.input().anchors[0].x, 800);
    EXPECT_EQ(h.input().width, 30);
}

// Uses the host's own mouse, tick and layout calls instead of writing the pointer into the model.
// At the default scale the offsets equal the pointer position.
TEST(TooltipLayout, CursorTooltipFollowsThePointerThroughTheTick) {
    TooltipHost h;
    h.run("tip:SetOwner(owner, 'ANCHOR_CURSOR') tip:AddLine('x') tip:Show()");
    (void)h.host.mouse_move(100, 50);
    h.host.resolve_layout();
    ASSERT_EQ(h.input().anchors.size(), 1u);
    EXPECT_EQ(h.input().anchors[0].x, 100);
    (void)h.host.mouse_move(300, 200);
    h.host.tick(0.0f);
    h.host.resolve_layout();
    EXPECT_EQ(h.input().anchors[0], (layout::Anchor{0, 300, 200, layout::point::Bottom, layout::point::BottomLeft}));
    // Still on the pointer: the tick names nothing, so the next pass stays quiet.
    h.host.tick(0.0f);
    // The epoch is read after one tick with the pointer at rest, so the next tick is compared with
    // a settled state.
    const uint64_t epoch = model::borrow(h.host.lua())->layout_epoch;
    h.host.tick(0.0f);
    EXPECT_EQ(model::borrow(h.host.lua())->layout_epoch, epoch);
}

// The alpha is 1 minus twice the seconds since the start: 0.5 after 0.25 s, and the tooltip hides
// at 0.5 s. Had the second FadeOut at 10.1 restarted the fade, the alpha at 10.25 would be 0.7.
TEST(TooltipFade, FadesToHalfThenHidesAndClears) {
    TooltipHost h;
    h.run("tip:SetScript('OnHide', function() note('hide') end) "
          "tip:SetScript('OnTooltipCleared', function() note('cleared') end) "
          "tip:SetOwner(owner) tip:AddLine('x') tip:Show() logged()");
    h.set_now(10);
    h.run("tip:FadeOut()");
    h.set_now(10.1);
    h.run("tip:FadeOut()");  // a running fade keeps its start
    EXPECT_EQ(h.state().fade_started, std::optional<double>(10));
    h.set_now(10.25);
    tooltip::tick_fades(h.host.lua());
    EXPECT_EQ(std::bit_cast<uint32_t>(h.alpha()), std::bit_cast<uint32_t>(0.5f));
    EXPECT_TRUE(h.shown());
    // The tick's own step: 0.2 s later the alpha is 1 − f32(2 × 0.45) and the tooltip still shows.
    h.host.tick(0.2f);
    // The tick takes a float, so the expected clock adds the float 0.2 widened to double, not the
    // double 0.2. The next line doubles the time in double and rounds once before subtracting;
    // another order could differ in the last bit.
    const double now = 10.25 + double(0.2f);
    EXPECT_EQ(std::bit_cast<uint32_t>(h.alpha()), std::bit_cast<uint32_t>(1.0f - float(2.0 * (now - 10.0))));
    EXPECT_TRUE(h.shown());
    // Both float steps lie slightly above their decimal values, so the elapsed time reaches the
    // half second and does not stop just short of it.
    h.host.tick(0.05f);
    EXPECT_FALSE(h.shown());
    EXPECT_EQ(h.alpha(), 1.0f);
    EXPECT_FALSE(h.state().fade_started.has_value());
    EXPECT_EQ(h.state().line_count, 0u);
    // OnHide runs before OnTooltipCleared, and the owner is forgotten.
    EXPECT_EQ(h.eval("return all(logged(), tip:IsOwned(owner))"), "hide cleared,false");
}

// Stopping a fade also forgets its start. The second FadeOut begins at 1.25, so at 1.5 the alpha
// is 0.5 again; counted from the old start at 1 the tooltip would already be hidden. Show keeps
// both lines.
TEST(TooltipFade, AppendingOrShowingStopsTheFade) {
    TooltipHost h;
    h.run("tip:SetOwner(owner) tip:AddLine('x') tip:Show()");
    h.set_now(1);
    h.run("tip:FadeOut()");
    h.set_now(1.25);
    tooltip::tick_fades(h.host.lua());
    EXPECT_EQ(h.alpha(), 0.5f);
    h.run("tip:AddLine('y')");
    EXPECT_EQ(h.alpha(), 1.0f);
    EXPECT_FALSE(h.state().fade_started.has_value());

    h.run("tip:FadeOut()");
    h.set_now(1.5);
    tooltip::tick_fades(h.host.lua());
    EXPECT_EQ(h.alpha(), 0.5f);
    h.run("tip:Show()");
    EXPECT_EQ(h.alpha(), 1.0f);
    EXPECT_TRUE(h.shown());
    EXPECT_EQ(h.state().line_count, 2u);
}

// The clock does not move after FadeOut, so it is the hidden state, not elapsed time, that ends
// the fade.
TEST(TooltipFade, HiddenMeanwhileEndsAtTheNextTick) {
    TooltipHost h;
    h.run("tip:SetScript('OnTooltipCleared', function() note('cleared') end) tip:SetOwner(owner) "
          "tip:AddLine('x') tip:Show() logged()");
    h.run("tip:FadeOut()");
    {
        // Hiding in the arena leaves lines and fade as they are, unlike hide_tooltip, so the tick
        // has something to clean up.
        auto model = model::borrow_mut(h.host.lua());
        (void)model->arena.set_shown(h.tip, false);
    }
    tooltip::tick_fades(h.host.lua());
    EXPECT_EQ(h.state().line_count, 0u);
    EXPECT_FALSE(h.state().fade_started.has_value());
    EXPECT_EQ(h.eval("return logged()"), "cleared");
}

// The handlers record what a script can see at each moment. By OnHide the alpha is back to 1, the
// owner gone and the lines cleared; OnTooltipCleared then finds it hidden. Hiding again sends just
// the cleared event. Padding and anchor mode outlive a hide.
TEST(TooltipVisibility, HideOrderAndRepeat) {
    TooltipHost h;
    h.run("tip:SetScript('OnHide', function() note('hide:' .. this:GetAlpha() .. ':' .. tostring(this:IsOwned(owner)) "
          ".. ':' .. this:NumLines()) end) "
          "tip:SetScript('OnTooltipCleared', function() note('cleared:' .. tostring(this:IsShown())) end) "
          "tip:SetOwner(owner, 'ANCHOR_RIGHT') tip:SetPadding(3) tip:AddLine('x') tip:Show() tip:FadeOut() logged()");
    // The time is taken from the recorded start, whatever the clock showed. The alpha must be at
    // 0.5 before hiding, or the 1 seen in OnHide would prove nothing.
    h.set_now(h.state().fade_started.value_or(0) + 0.25);
    tooltip::tick_fades(h.host.lua());
    ASSERT_EQ(h.alpha(), 0.5f);
    ASSERT_TRUE(tooltip::hide_tooltip(h.host.lua(), h.tip).has_value());
    EXPECT_EQ(h.eval("return logged()"), "hide:1:false:0 cleared:nil");
    EXPECT_EQ(h.state().padding, 3.0f);
    EXPECT_EQ(h.state().anchor, tooltip::TooltipAnchor::Right);
    ASSERT_TRUE(tooltip::hide_tooltip(h.host.lua(), h.tip).has_value());
    EXPECT_EQ(h.eval("return logged()"), "cleared:nil");
}

// No owner is set here: show_or_hide_empty goes by the lines alone, while the Show method also
// needs an owner. The second call on an empty, hidden tooltip sends no further OnHide.
TEST(TooltipVisibility, ShowOrHideByContent) {
    TooltipHost h;
    h.run("tip:SetScript('OnShow', function() note('show') end) tip:SetScript('OnHide', function() note('hide') end) "
          "tip:AddLine('x')");
    {
        auto model = model::borrow_mut(h.host.lua());
        (void)model->arena.set_shown(h.tip, false);
    }
    lua_State* L = h.host.lua();
    ASSERT_TRUE(tooltip::show_or_hide_empty(L, h.tip).has_value());
    EXPECT_EQ(h.eval("return logged()"), "show");
    h.run("tip:ClearLines()");
    ASSERT_TRUE(tooltip::show_or_hide_empty(L, h.tip).has_value());
    ASSERT_TRUE(tooltip::show_or_hide_empty(L, h.tip).has_value());
    EXPECT_EQ(h.eval("return logged()"), "hide");
    EXPECT_FALSE(h.shown());

    // A frame of another kind counts as empty: hidden; full_alpha still restores its alpha.
    h.run("owner:SetAlpha(0.25)");
    widget::FrameHandle owner{};
    {
        auto model = model::borrow_mut(h.host.lua());
        owner = *model->arena.lookup("Owner");
        // With no fade running, cancel_fade leaves an alpha the script has set, here 0.25.
        // full_alpha sets 1 regardless.
        tooltip::cancel_fade(*model, owner);
        EXPECT_EQ(model->arena.frame(owner)->alpha, 0.25f);
        tooltip::full_alpha(*model, owner);
        EXPECT_EQ(model->arena.frame(owner)->alpha, 1.0f);
    }
    ASSERT_TRUE(tooltip::show_or_hide_empty(L, owner).has_value());
    EXPECT_EQ(h.eval("return all(owner:IsShown())"), "nil");
}

}  // namespace
}  // namespace quarnel_ui::script::testing
