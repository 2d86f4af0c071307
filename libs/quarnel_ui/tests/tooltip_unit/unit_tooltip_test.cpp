// The unit tooltip: its level line, its lines and colours, SetUnit, the health bar and its
// refresh when a new snapshot of the shown unit is stored.
#include "quarnel_ui/script/tooltip_unit/tooltip_unit.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "quarnel_ui/script.hpp"
#include "quarnel_ui/script/model.hpp"
#include "quarnel_ui/script/unit/state.hpp"
#include "quarnel_ui/widget.hpp"
#include "quarnel_ui/widget/kinds.hpp"

#include "tooltip_unit_fixture.hpp"

namespace {

using quarnel_ui::script::tooltip_unit::gray_level;
using quarnel_ui::script::tooltip_unit::level_line;
using quarnel_ui::script::unit::UnitState;
using quarnel_ui::script::testing::TooltipUnitHost;
using quarnel_ui::script::testing::creature;
using quarnel_ui::script::testing::player_unit;

// The pairs 9 and 10, 44 and 45, 59 and 60 sit on both sides of a step. The result stays at 12
// from level 60 on, and the largest 32-bit level shows that the arithmetic does not wrap.
TEST(UnitTooltipLevel, GrayLevelFollowsThePlayersLevel) {
    const std::pair<uint32_t, uint32_t> cases[] = {{0, 4},   {9, 4},   {10, 5},  {29, 6},  {39, 7},  {44, 8},
                                                   {45, 9},  {50, 10}, {59, 11}, {60, 12}, {99, 12}, {100, 12},
                                                   {4294967295u, 12}};
    for (const auto& [level, want] : cases) EXPECT_EQ(gray_level(level), want) << level;
}

TEST(UnitTooltipLevel, LevelKindAndRankPickTheTemplate) {
    TooltipUnitHost h;
    // The unit is taken by value, so a change made for one case does not leak into the shared
    // beast.
    auto with = [](UnitState u, auto&& change) {
        change(u);
        return u;
    };
    const UnitState beast = creature(25, 2);
    struct Case {
        const char* what;
        UnitState unit;
        uint32_t player_level;
        std::optional<std::string> want;
    };
    const Case cases[] = {
        {"hostile, 13 above", beast, 12, "Level ?? Beast"},
        {"friendly", with(beast, [](UnitState& u) { u.reaction = 5; }), 12, "Level 25"},
        {"neutral shows its type", with(beast, [](UnitState& u) { u.reaction = 4; }), 12, "Level 25 Beast"},
        {"hostile, 9 above", with(beast, [](UnitState& u) { u.level = 21; }), 12, "Level 21 Beast"},
        {"hostile, 10 above", with(beast, [](UnitState& u) { u.level = 22; }), 12, "Level ?? Beast"},
        {"the bound saturates", with(beast, [](UnitState& u) { u.level = 100; }), 4294967290u, "Level 100 Beast"},
        {"level unknown", with(beast, [](UnitState& u) { u.level = 0; u.reaction = 5; }), 12, "Level ??"},
        {"world boss", with(beast, [](UnitState& u) { u.classification = 3; u.level = 10; }), 60,
         "Level ?? Beast (Boss)"},
        {"rare elite", with(beast, [](UnitState& u) { u.classification = 2; u.level = 10; }), 60,
         "Level 10 Beast (Elite)"},
        {"elite, no type", with(beast, [](UnitState& u) { u.classification = 1; u.creature_type.reset(); u.level = 10; }),
         60, "Level 10 (Elite)"},
        {"rare", with(beast, [](UnitState& u) { u.classification = 4; u.level = 10; }), 60, "Level 10 Beast"},
        {"dead creature", with(beast, [](UnitState& u) { u.dead = true; u.level = 10; }), 60, "Level 10 Corpse"},
        {"dead player", with(player_unit(40), [](UnitState& u) { u.dead = true; }), 10, "Level 40 Corpse (Player)"},
        {"player", player_unit(70), 10, "Level 70 Night Elf Druid (Player)"},
        {"player, class only", with(player_unit(40), [](UnitState& u) { u.race.reset(); }), 10,
         "Level 40 Druid (Player)"},
        {"player, race only", with(player_unit(40), [](UnitState& u) { u.klass.reset(); }), 10,
         "Level 40 Night Elf (Player)"},
    };
    // The player's level is passed in here, so the host's own level of 12 plays no part; only the
    // templates come from the Lua state.
    for (const Case& c : cases) EXPECT_EQ(level_line(h.L(), c.unit, c.player_level), c.want) << c.what;

    // A missing template (or a rank word without text) changes the choice or drops the line.
    ASSERT_TRUE(h.host.run("BOSS = '' TOOLTIP_UNIT_LEVEL_CLASS = nil"));
    const UnitState boss = with(beast, [](UnitState& u) { u.classification = 3; });
    // With BOSS empty there is no rank word, so the type alone selects TOOLTIP_UNIT_LEVEL_CLASS.
    // That global is now nil, and the result is no line at all instead of a fall back to a shorter
    // template.
    EXPECT_EQ(level_line(h.L(), boss, 60), std::nullopt);
    EXPECT_EQ(level_line(h.L(), with(boss, [](UnitState& u) { u.creature_type.reset(); }), 60), "Level ??");
}

TEST(UnitTooltip, LinesInOrderWithTheirColours) {
    TooltipUnitHost h;
    // Level 60 puts the creature of 40 in the grey range: 60 - 40 = 20, more than gray_level(60) =
    // 12. The Civilian line depends on this.
    h.set_player_level(60);
    UnitState unit = creature(40, 2);
    unit.name = "Farmer Ray";
    unit.subname = "Reagent Vendor";
    unit.faction_name = "Defias";
    unit.pvp = true;
    unit.skinnable = true;
    unit.civilian = true;
    unit.group_leader = true;
    h.host.set_unit("target", unit);
    EXPECT_EQ(h.eval("return GameTooltip:SetUnit('target')"), "1");
    // The middle channel is 210/255 as a float; the name takes this colour even though the unit is
    // hostile.
    const std::array<float, 4> gold{1.0f, 0.8235294f, 0.0f, 1.0f};
    const std::array<float, 4> white{1.0f, 1.0f, 1.0f, 1.0f};
    const std::vector<TooltipUnitHost::Line> want = {
        {"Farmer Ray", gold},
        {"Reagent Vendor", white},
        {"Level 40 Beast", white},
        {"Defias", white},
        {"PvP", white},
        {"Skinnable", {1.0f, 0.1254902f, 0.1254902f, 1.0f}},
        {"Civilian", {0.0f, 1.0f, 0.0f, 1.0f}},
        {"Leader", white},
    };
    // Compares order, text and colour together, so a line that is added, moved or recoloured fails
    // here.
    EXPECT_EQ(h.lines(), want);
    EXPECT_TRUE(h.shown());
    // The tooltip remembers the unit by GUID, and later snapshots are matched to it that way.
    EXPECT_EQ(h.tip().subject, unit.guid);

    // Civilian by the grey range: 60 - 50 = 10 is not more than 12; without PvP no civilian, no leader.
    unit.level = 50;
    h.host.set_unit("target", unit);
    // SetUnit has to run again, because storing a snapshot refreshes the bar and leaves the lines
    // as they were.
    ASSERT_EQ(h.eval("return GameTooltip:SetUnit('target')"), "1");
    EXPECT_EQ(h.texts(), (std::vector<std::string>{"Farmer Ray", "Reagent Vendor", "Level 50 Beast", "Defias", "PvP",
                                                    "Skinnable", "Leader"}));
    // Going back to level 40 restores the grey range, so the missing PvP flag is the only reason
    // that Civilian is gone below.
    unit.level = 40;
    unit.pvp = false;
    h.host.set_unit("target", unit);
    ASSERT_EQ(h.eval("return GameTooltip:SetUnit('target')"), "1");
    EXPECT_EQ(h.texts(), (std::vector<std::string>{"Farmer Ray", "Reagent Vendor", "Level 40 Beast", "Defias", "Skinnable"}));
}

TEST(UnitTooltip, ANamelessUnitIsTheUnknownObject) {
    TooltipUnitHost h;
    UnitState unit = creature(5, 5);
    unit.name.reset();
    h.host.set_unit("target", unit);
    // The global is read while the tooltip is built, so changing it between two SetUnit calls
    // changes the first line.
    ASSERT_TRUE(h.host.run("UNKNOWNOBJECT = 'Someone'"));
    ASSERT_EQ(h.eval("return GameTooltip:SetUnit('target')"), "1");
    EXPECT_EQ(h.texts(), (std::vector<std::string>{"Someone", "Level 5"}));
    ASSERT_TRUE(h.host.run("UNKNOWNOBJECT = nil"));
    ASSERT_EQ(h.eval("return GameTooltip:SetUnit('target')"), "1");
    // With the global gone the name falls back to built-in text, and the tooltip still has a first
    // line.
    EXPECT_EQ(h.texts().front(), "Unknown Being");
}

TEST(UnitTooltip, NoUnitClearsRunsTheHandlerAndHides) {
    TooltipUnitHost h;
    h.host.set_unit("target", creature(5, 5));
    // Fills the tooltip first, so that there are lines, a subject and a shown frame for the
    // failing call to clear.
    ASSERT_EQ(h.eval("return GameTooltip:SetUnit('target')"), "1");
    // Installed after the first SetUnit, so the count of 1 below belongs to the call that finds no
    // unit.
    ASSERT_TRUE(h.host.run("cleared = 0 GameTooltip:SetScript('OnTooltipCleared', function() cleared = cleared + 1 end)"));
    h.host.set_unit("target", std::nullopt);
    // A valid token with no unit behind it answers nil and raises no error, unlike the unknown
    // token in SetUnitArgumentErrors.
    EXPECT_EQ(h.eval("return tostring(GameTooltip:SetUnit('target'))"), "nil");
    EXPECT_EQ(h.eval("return cleared"), "1");
    EXPECT_TRUE(h.texts().empty());
    EXPECT_FALSE(h.shown());
    EXPECT_EQ(h.tip().subject, std::nullopt);
    // A snapshot that says the unit does not exist counts as none.
    UnitState gone = creature(5, 5);
    gone.exists = false;
    h.host.set_unit("target", gone);
    EXPECT_EQ(h.eval("return tostring(GameTooltip:SetUnit('target'))"), "nil");
}

// With the colon call the tooltip is argument 1 and the token argument 2, hence the numbers in the
// messages. A plain table passes as a table but lacks the identity that a frame keeps at index 0,
// so it gets a message of its own.
TEST(UnitTooltip, SetUnitArgumentErrors) {
    TooltipUnitHost h;
    const std::pair<const char*, const char*> cases[] = {
        {"GameTooltip:SetUnit('nobody')", "Unknown unit name: nobody"},
        {"GameTooltip:SetUnit()", "bad argument #2"},
        {"GameTooltip:SetUnit({})", "bad argument #2"},
        {"GameTooltip.SetUnit(5, 'target')", "bad argument #1"},
        {"GameTooltip.SetUnit({}, 'target')", "missing T[0] identity"},
    };
    for (const auto& [call, want] : cases) {
        const std::string got = h.eval(call);
        // Searches for a part of the message, since the error text carries more around it.
        EXPECT_NE(got.find(want), std::string::npos) << call << " -> " << got;
    }
}

TEST(UnitTooltipBar, FullAboveTheMaximumAndAZeroMaximumCountsAsOne) {
    TooltipUnitHost h;
    struct Case {
        uint32_t health, max;
        float want_value, want_max;
    };
    // For 150/100 the value is cut to 100. For 7/0 the maximum becomes 1 first and the value is
    // then cut to it, giving 1/1; for 0/0 the value stays 0 and only the maximum changes.
    const Case cases[] = {{50, 100, 50.0f, 100.0f}, {150, 100, 100.0f, 100.0f}, {7, 0, 1.0f, 1.0f}, {0, 0, 0.0f, 1.0f}};
    for (const Case& c : cases) {
        UnitState unit = creature(5, 5);
        unit.health = c.health;
        unit.max_health = c.max;
        h.host.set_unit("target", unit);
        ASSERT_EQ(h.eval("return GameTooltip:SetUnit('target')"), "1");
        const auto bar = h.bar();
        EXPECT_EQ(bar.min, 0.0f);
        EXPECT_EQ(bar.max, c.want_max) << c.health << "/" << c.max;
        EXPECT_EQ(bar.value, c.want_value) << c.health << "/" << c.max;
        // The bar is shown in each case, including the one with zero health.
        EXPECT_TRUE(h.bar_shown());
    }
}

TEST(UnitTooltipBar, AStoredSnapshotMovesOnlyTheBarAndFiresOnlyOnAMove) {
    TooltipUnitHost h;
    UnitState unit = creature(5, 5);
    // 16777216 is 2^24, the point after which a 32-bit float can no longer hold every whole
    // number. The maximum lies higher, so the value is not cut.
    unit.health = 16777216;
    unit.max_health = 20000000;
    h.host.set_unit("mouseover", unit);
    ASSERT_EQ(h.eval("return GameTooltip:SetUnit('mouseover')"), "1");
    // The handler is set after SetUnit, so the first filling of the bar is not among the recorded
    // moves.
    ASSERT_TRUE(h.host.run("moves = {} GameTooltipStatusBar:SetScript('OnValueChanged', "
                           "function() table.insert(moves, arg1) end)"));
    const std::vector<std::string> before = h.texts();

    // The new name is there to prove that a stored snapshot does not rebuild the lines; the texts
    // are compared with the earlier ones below.
    unit.name = "Renamed";
    unit.health = 16777217;  // the same 32-bit float: no move
    h.host.set_unit("mouseover", unit);
    EXPECT_EQ(h.eval("return table.getn(moves)"), "0");
    unit.health = 1000;
    h.host.set_unit("mouseover", unit);
    // One entry with the value 1000 shows that the handler ran once and received the new value in
    // arg1.
    EXPECT_EQ(h.eval("return table.getn(moves), moves[1]"), "1,1000");
    EXPECT_EQ(h.bar().value, 1000.0f);
    // Storing an unchanged snapshot gives the bar the value it already has, so no second event
    // fires.
    h.host.set_unit("mouseover", unit);
    EXPECT_EQ(h.eval("return table.getn(moves)"), "1");
    EXPECT_EQ(h.texts(), before);  // the lines are not rebuilt

    // Another unit, or a snapshot without a GUID, leaves the bar alone.
    UnitState other = creature(5, 5);
    // creature() hands out the same GUID each time; without this change the unit would count as
    // the shown one and its health of 3 would reach the bar.
    other.guid = unit.guid + 1;
    other.health = 3;
    h.host.set_unit("target", other);
    // The token is still the one the tooltip was built from, so only the GUID can keep the health
    // of 5 from the bar.
    unit.guid = 0;
    unit.health = 5;
    h.host.set_unit("mouseover", unit);
    EXPECT_EQ(h.bar().value, 1000.0f);
}

TEST(UnitTooltipBar, EveryTooltipShowingThePushedUnitIsRefreshed) {
    TooltipUnitHost h;
    // Each tooltip's bar is found by the tooltip's name followed by "StatusBar", so the second
    // pair has to follow the same naming.
    ASSERT_TRUE(h.host.run("CreateFrame('GameTooltip', 'ShoppingTip', UIParent) "
                           "CreateFrame('StatusBar', 'ShoppingTipStatusBar', ShoppingTip)"));
    UnitState unit = creature(5, 5);
    unit.health = 10;
    h.host.set_unit("target", unit);
    ASSERT_EQ(h.eval("return GameTooltip:SetUnit('target'), ShoppingTip:SetUnit('target')"), "1,1");
    ASSERT_TRUE(h.host.run("n = 0 local f = function() n = n + 1 end "
                           "GameTooltipStatusBar:SetScript('OnValueChanged', f) "
                           "ShoppingTipStatusBar:SetScript('OnValueChanged', f)"));
    unit.health = 20;
    h.host.set_unit("target", unit);
    // Both bars share one handler, so a single stored snapshot that moves each of them from 10 to
    // 20 gives 2.
    EXPECT_EQ(h.eval("return n"), "2");
    EXPECT_EQ(h.bar("ShoppingTipStatusBar").value, 20.0f);
}

TEST(UnitTooltipBar, AHandlerErrorIsRecordedAndTheBarKeepsItsValue) {
    TooltipUnitHost h;
    UnitState unit = creature(5, 5);
    unit.health = 10;
    h.host.set_unit("target", unit);
    ASSERT_EQ(h.eval("return GameTooltip:SetUnit('target')"), "1");
    ASSERT_TRUE(h.host.run("GameTooltipStatusBar:SetScript('OnValueChanged', function() error('bar broke') end)"));
    // Empties the error list, so that the count below covers only the handler's failure.
    h.host.take_errors();
    unit.health = 30;
    h.host.set_unit("target", unit);
    // The new value stays in place although the handler raised an error, and the error does not
    // come back through set_unit.
    EXPECT_EQ(h.bar().value, 30.0f);
    const std::vector<std::string> errors = h.host.take_errors();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors.front().find("bar broke"), std::string::npos);
}

TEST(UnitTooltipBar, AFrameThatIsNoStatusBarIsHidden) {
    TooltipUnitHost h(false);
    // The name matches what the tooltip looks for, but the frame has no bar state to fill. SetUnit
    // still succeeds and hides the frame, which IsShown reports as nil.
    ASSERT_TRUE(h.host.run("CreateFrame('Frame', 'GameTooltipStatusBar', GameTooltip)"));
    h.host.set_unit("target", creature(5, 5));
    ASSERT_EQ(h.eval("return GameTooltip:SetUnit('target'), tostring(GameTooltipStatusBar:IsShown())"), "1,nil");
}

}  // namespace
