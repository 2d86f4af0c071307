// The world mouse-over's tooltip: the unit, game-object and minimap builders on GameTooltip, its
// cursor anchor, its fade and the queries the hover driver makes.
#include "quarnel_ui/script/tooltip_unit/tooltip_unit.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "quarnel_ui/layout.hpp"
#include "quarnel_ui/script.hpp"
#include "quarnel_ui/script/model.hpp"
#include "quarnel_ui/script/tooltip_unit/tint.hpp"
#include "quarnel_ui/script/unit/state.hpp"

#include "tooltip_unit_fixture.hpp"

namespace {

using quarnel_ui::layout::Anchor;
using quarnel_ui::script::testing::TooltipUnitHost;
using quarnel_ui::script::testing::creature;
using quarnel_ui::script::tooltip_unit::TooltipTint;
using quarnel_ui::script::tooltip_unit::tint_color;

constexpr std::array<float, 4> gold{1.0f, 0.8235294f, 0.0f, 1.0f};

// Adds readers for the layout side, which tell where the tooltip was pinned and whether a call
// changed the layout at all.
struct WorldHost : TooltipUnitHost {
    std::vector<Anchor> anchors() {
        const auto handle = frame("GameTooltip");
        // A tooltip that has not been placed reads as an empty list, which the move test relies
        // on.
        return host.model_mut()->layout_inputs[handle].anchors;
    }
    // Tests compare this number before and after a call: a higher value means that the layout was
    // touched.
    uint64_t epoch() { return host.model_mut()->layout_epoch; }
    // Anchors name their target by frame id and not by handle, so expected anchors need this
    // conversion.
    uint32_t parent_id() {
        const auto handle = frame("UIParent");
        return host.model_mut()->frame_id(handle);
    }
};

TEST(WorldTooltip, TheMouseOverUnitRunsTheAnchorHandlerAndTheEvent) {
    WorldHost h;
    ASSERT_TRUE(h.host.run("log = '' "
                           "GameTooltip:SetScript('OnTooltipSetDefaultAnchor', function() log = log .. 'anchor ' end) "
                           "local f = CreateFrame('Frame') f:RegisterEvent('UPDATE_MOUSEOVER_UNIT') "
                           "f:SetScript('OnEvent', function() log = log .. event .. ' ' .. GameTooltip:NumLines() end)"));
    // The anchor handler runs before it is known whether a unit is there, so the log holds "anchor
    // " even though the build fails and no event fires.
    EXPECT_FALSE(h.host.world_tooltip_unit("mouseover"));  // nobody under the cursor
    EXPECT_EQ(h.eval("return log"), "anchor ");
    EXPECT_FALSE(h.host.world_tooltip_up());

    h.host.set_unit("mouseover", creature(5, 5));
    ASSERT_TRUE(h.host.run("log = ''"));
    EXPECT_TRUE(h.host.world_tooltip_unit("mouseover"));
    // The handler logs NumLines as 2, so both lines are already in place when the event fires, and
    // the anchor handler came before it.
    EXPECT_EQ(h.eval("return log"), "anchor UPDATE_MOUSEOVER_UNIT 2");
    EXPECT_TRUE(h.tip().world_owned);
    EXPECT_TRUE(h.host.world_tooltip_up());
    EXPECT_EQ(h.texts(), (std::vector<std::string>{"Grizzled Bear", "Level 5"}));

    // A script's own content ends the world ownership.
    ASSERT_TRUE(h.host.run("GameTooltip:SetUnit('player')"));
    EXPECT_FALSE(h.host.world_tooltip_up());
}

TEST(WorldTooltip, AnAnchorHandlerErrorIsReportedAndTheBuildGoesOn) {
    WorldHost h;
    ASSERT_TRUE(h.host.run("GameTooltip:SetScript('OnTooltipSetDefaultAnchor', function() error('no anchor') end)"));
    // Clears earlier errors, so exactly one is expected from the failing anchor handler.
    h.host.take_errors();
    h.host.set_unit("mouseover", creature(5, 5));
    EXPECT_TRUE(h.host.world_tooltip_unit("mouseover"));
    const std::vector<std::string> errors = h.host.take_errors();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors.front().find("no anchor"), std::string::npos);
    // A bad token is an error of the build: reported, and the answer is false.
    EXPECT_FALSE(h.host.world_tooltip_unit("nobody at all"));
}

TEST(WorldTooltip, GameObjectLinesTakeTheirTints) {
    WorldHost h;
    ASSERT_TRUE(h.host.run("anchored = 0 GameTooltip:SetScript('OnTooltipSetDefaultAnchor', function() anchored = anchored + 1 end)"));
    // The value 9 has no named tint here; it checks that such a number still gives a usable
    // colour, the same as Green.
    const std::vector<std::pair<std::string, TooltipTint>> lines = {
        {"Requires Lockpicking (75)", TooltipTint::Red},
        {"Mining", TooltipTint::White},
        {"Herb", static_cast<TooltipTint>(9)},
    };
    // Without a cursor position the anchor handler decides the place, so the counter rises to 1.
    EXPECT_TRUE(h.host.world_tooltip_gameobject("Iron Deposit", lines, std::nullopt));
    EXPECT_EQ(h.eval("return anchored"), "1");
    const std::vector<TooltipUnitHost::Line> want = {
        {"Iron Deposit", gold},
        {"Requires Lockpicking (75)", {1.0f, 0.1254902f, 0.1254902f, 1.0f}},
        {"Mining", {1.0f, 1.0f, 1.0f, 1.0f}},
        {"Herb", {0.2509804f, 0.7529412f, 0.2509804f, 1.0f}},
    };
    EXPECT_EQ(h.lines(), want);
    EXPECT_EQ(tint_color(TooltipTint::Green), tint_color(static_cast<TooltipTint>(9)));
    EXPECT_TRUE(h.host.world_tooltip_up());

    // At the cursor: owned by UIParent, pinned there, no anchor handler.
    EXPECT_TRUE(h.host.world_tooltip_gameobject("Mailbox", {}, std::pair{120.5f, 300.0f}));
    EXPECT_EQ(h.eval("return anchored"), "1");
    EXPECT_EQ(h.tip().owner, h.frame("UIParent"));
    EXPECT_EQ(h.anchors(), (std::vector<Anchor>{{h.parent_id(), 120.5f, 300.0f, 7, 6}}));
    EXPECT_EQ(h.texts(), (std::vector<std::string>{"Mailbox"}));
}

TEST(WorldTooltip, MinimapBlipsAreGoldOrDimGold) {
    WorldHost h;
    ASSERT_TRUE(h.host.run("anchored = 0 GameTooltip:SetScript('OnTooltipSetDefaultAnchor', function() anchored = 1 end)"));
    EXPECT_TRUE(h.host.minimap_tooltip("Goldshire", 10.0f, 20.0f, false));
    EXPECT_EQ(h.lines(), (std::vector<TooltipUnitHost::Line>{{"Goldshire", gold}}));
    EXPECT_TRUE(h.host.minimap_tooltip("Party member", 10.0f, 20.0f, true));
    // The dim colour is gold with each colour channel multiplied by 0.6901961, for example
    // 0.8235294 * 0.6901961 = 0.5683968; alpha stays 1.
    EXPECT_EQ(h.lines(), (std::vector<TooltipUnitHost::Line>{{"Party member", {0.6901961f, 0.5683968f, 0.0f, 1.0f}}}));
    EXPECT_EQ(h.eval("return anchored"), "0");
    // A blip leaves the tooltip without an owner, while a game object at the cursor is owned by
    // UIParent. Both are anchored to UIParent in the same way.
    EXPECT_EQ(h.tip().owner, std::nullopt);
    // There is one anchor after two builds, so the second replaced the first instead of adding to
    // it.
    EXPECT_EQ(h.anchors(), (std::vector<Anchor>{{h.parent_id(), 10.0f, 20.0f, 7, 6}}));
}

TEST(WorldTooltip, MovingToTheSamePlaceChangesTheAnchorsOnce) {
    WorldHost h;
    h.host.world_tooltip_move(5.0f, 5.0f);  // not world-owned yet: nothing
    EXPECT_TRUE(h.anchors().empty());
    // The build makes the tooltip world-owned, and from here on moves take effect.
    ASSERT_TRUE(h.host.minimap_tooltip("Blip", 1.0f, 2.0f, false));
    const uint64_t before = h.epoch();
    h.host.world_tooltip_move(40.0f, -0.0f);
    const uint64_t after_first = h.epoch();
    EXPECT_GT(after_first, before);
    // The same offsets again leave the epoch alone, so a cursor at rest costs no new layout.
    h.host.world_tooltip_move(40.0f, -0.0f);
    EXPECT_EQ(h.epoch(), after_first);
    h.host.world_tooltip_move(40.0f, 0.0f);  // offsets compare bit for bit
    // An ordinary float comparison treats -0.0 and 0.0 as equal and would skip this move;
    // comparing bits sees a change and the epoch rises.
    EXPECT_GT(h.epoch(), after_first);
    EXPECT_EQ(h.anchors(), (std::vector<Anchor>{{h.parent_id(), 40.0f, 0.0f, 7, 6}}));
}

TEST(WorldTooltip, FadeStartsOnceOnAShownWorldTooltip) {
    WorldHost h;
    // No world tooltip has been built yet, so the request is ignored and does not wait for a later
    // one.
    h.host.world_tooltip_fade();
    EXPECT_EQ(h.tip().fade_started, std::nullopt);
    ASSERT_TRUE(h.host.minimap_tooltip("Blip", 1.0f, 2.0f, false));
    // The fade takes its start time from the model's clock, which the test sets by hand.
    h.host.model_mut()->now = 12.5;
    h.host.world_tooltip_fade();
    EXPECT_EQ(h.tip().fade_started, 12.5);
    h.host.model_mut()->now = 13.0;
    h.host.world_tooltip_fade();
    // A repeated request keeps the first start time; taking 13.0 would restart the fade with each
    // call.
    EXPECT_EQ(h.tip().fade_started, 12.5);
    // A new world build stops the fade.
    ASSERT_TRUE(h.host.minimap_tooltip("Blip", 1.0f, 2.0f, false));
    EXPECT_EQ(h.tip().fade_started, std::nullopt);
}

TEST(WorldTooltip, WithoutTheFramesNothingHappens) {
    TooltipUnitHost h;
    ASSERT_TRUE(h.host.run("UIParent = nil"));
    {
        // The builders look frames up by name in the arena, so clearing the Lua global alone would
        // not hide UIParent from them. The inner block ends the model access before the host is
        // called again.
        auto model = h.host.model_mut();
        model->arena.names.erase("UIParent");
    }
    EXPECT_FALSE(h.host.minimap_tooltip("Blip", 1.0f, 2.0f, false));
    EXPECT_FALSE(h.host.world_tooltip_gameobject("Box", {}, std::nullopt));
    EXPECT_TRUE(h.texts().empty());
    h.host.set_unit("mouseover", creature(5, 5));
    EXPECT_TRUE(h.host.world_tooltip_unit("mouseover"));  // the unit tooltip needs no UIParent
    {
        auto model = h.host.model_mut();
        model->arena.names.erase("GameTooltip");
    }
    // A missing GameTooltip gives a plain false even though a mouse-over unit is stored.
    EXPECT_FALSE(h.host.world_tooltip_unit("mouseover"));
    EXPECT_FALSE(h.host.world_tooltip_up());
    // Missing frames count as nothing to do, so the failed builds above leave no error behind.
    EXPECT_TRUE(h.host.take_errors().empty());
}

}  // namespace
