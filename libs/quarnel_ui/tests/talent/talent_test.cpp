// The talent functions over a real host: tabs, talents and prerequisites, the queued learns and
// wipe confirmations, and GameTooltip:SetTalent with its rank line.
#include "quarnel_ui/script/talent/state.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "quarnel_ui/script.hpp"
#include "quarnel_ui/script/model.hpp"

#include "../tooltip_spell/spell_fixture.hpp"

namespace {

using quarnel_ui::script::talent::TalentTabView;
using quarnel_ui::script::talent::TalentUiState;
using quarnel_ui::script::talent::TalentView;
using quarnel_ui::script::testing::EvalHost;
using quarnel_ui::script::testing::plain_view;
using quarnel_ui::script::testing::SpellTipHost;
using Lines = std::vector<std::string>;

// Fire holds two talents and Frost none, so one state serves filled, empty and out-of-range
// lookups. The talents lists run parallel to tabs, and scripts count from 1 in both:
// GetTalentInfo(1, 2) reads talents[0][1], which is Impact.
TalentUiState fire_and_frost() {
    TalentUiState state;
    // The script sees these fields in another order: GetTalentTabInfo(1) answers name, nil,
    // points, then the second string, hence "Fire,nil,5,MageFire".
    state.tabs = {{"Fire", "MageFire", 5}, {"Frost", "MageFrost", 0}};
    TalentView improved;
    improved.name = "Improved Fireball";
    improved.icon = "Interface\\Icons\\Spell_Fire_FlameBolt";
    improved.tier = 1;
    improved.column = 2;
    improved.rank = 1;
    improved.max_rank = 5;
    // Both ids are keys for stored tooltip views. The tooltip test stores 11069 for the current
    // rank first and 12338 for the next rank later.
    improved.spell = 11069;
    improved.next_spell = 12338;
    improved.lines = {"Requires 5 points in Fire"};
    improved.learnable = true;
    // Icon, rank, lines, next_spell and learnable keep their defaults here. GetTalentInfo(1, 2)
    // therefore gives nil for the icon and 0 for the rank.
    TalentView impact;
    impact.name = "Impact";
    impact.tier = 3;
    impact.column = 1;
    impact.max_rank = 5;
    // Comes back as the seventh result of GetTalentInfo, 1 here against 0 for the first talent.
    impact.record_flag = 1;
    impact.spell = 11103;
    // GetTalentPrereqs returns these flattened, three results per entry: 1,2,true,2,3,false.
    impact.prereqs = {{1, 2, true}, {2, 3, false}};
    state.talents = {{improved, impact}, {}};
    state.talent_points = 7;
    state.free_professions = 2;
    return state;
}

TEST(TalentApi, PagesAnswerFromTheStoredState) {
    EvalHost h;
    // Counts results, nils included, which tells a single nil from no result at all.
    ASSERT_TRUE(h.host.run("function nargs(...) return arg.n end"));
    // With nothing stored there are no tabs, a tab lookup still gives one result, and the points
    // are two zeros.
    EXPECT_EQ(h.eval("return GetNumTalentTabs(), nargs(GetTalentTabInfo(1)), UnitCharacterPoints('player')"),
              "0,1,0,0");
    h.host.set_talents(fire_and_frost());
    struct Case {
        const char* call;
        const char* want;
    };
    // An index beyond the stored tabs or talents, 0 included, answers a default, while -1 or a
    // word raises. UnitCharacterPoints ignores which unit is named, yet refuses a missing or nil
    // one. The loops turn a fixed number of slots into text so that a nil, such as Impact's icon,
    // keeps its place in the joined answer.
    const Case cases[] = {
        {"return GetNumTalentTabs(), GetNumTalents(1), GetNumTalents(2), GetNumTalents(3), GetNumTalents(0)",
         "2,2,0,0,0"},
        {"local n, i, p, b = GetTalentTabInfo(1) return n, tostring(i), p, b", "Fire,nil,5,MageFire"},
        {"return nargs(GetTalentTabInfo(3))", "1"},
        {"local r = {GetTalentInfo(1, 1)} for i = 1, 8 do r[i] = tostring(r[i]) end return unpack(r)",
         "Improved Fireball,Interface\\Icons\\Spell_Fire_FlameBolt,1,2,1,5,0,false"},
        {"local r = {GetTalentInfo(1, 2)} for i = 1, 8 do r[i] = tostring(r[i]) end return unpack(r)",
         "Impact,nil,3,1,0,5,1,false"},
        {"return nargs(GetTalentInfo(1, 0)), nargs(GetTalentInfo(2, 1)), nargs(GetTalentInfo(9, 1))",
         "1,1,1"},
        {"local r = {GetTalentPrereqs(1, 2)} for i = 1, 6 do r[i] = tostring(r[i]) end return unpack(r)",
         "1,2,true,2,3,false"},
        {"return nargs(GetTalentPrereqs(1, 1)), nargs(GetTalentPrereqs(1, 0))", "0,0"},
        {"return UnitCharacterPoints('target')", "7,2"},
        {"return UnitCharacterPoints(5)", "7,2"},
        {"UnitCharacterPoints()", "error: runtime error: bad argument #1 (string expected, got nil)"},
        {"UnitCharacterPoints(nil)", "error: runtime error: bad argument #1 (string expected, got nil)"},
        {"GetTalentInfo(1, -1)", "error: runtime error: bad argument #2 (number out of range)"},
        {"GetNumTalents('x')", "error: runtime error: bad argument #1 (number expected, got string)"},
        {"return tostring(CheckTalentMasterDist())", "false"},
    };
    for (const Case& c : cases) EXPECT_EQ(h.eval(c.call), c.want) << c.call;
    h.host.set_talent_master_pending(true);
    EXPECT_EQ(h.eval("return tostring(CheckTalentMasterDist())"), "true");
}

TEST(TalentApi, LearnsAndWipeConfirmsQueueUnconditionally) {
    EvalHost h;
    ASSERT_TRUE(h.host.run("function nargs(...) return arg.n end"));
    // No talents are stored, so 9, 99 shows that the pair is queued without being looked up. The
    // string '2' arrives as the number 2.
    ASSERT_TRUE(h.host.run("LearnTalent(9, 99) LearnTalent(1, '2') ConfirmTalentWipe() ConfirmTalentWipe()"));
    EXPECT_EQ(h.host.take_talent_learns(), (std::vector<std::pair<uint32_t, uint32_t>>{{9, 99}, {1, 2}}));
    // Taking hands over the whole queue and leaves it empty.
    EXPECT_TRUE(h.host.take_talent_learns().empty());
    // Confirmations are counted, not merged into one flag: two calls give 2, and taking resets the
    // count to 0.
    EXPECT_EQ(h.host.take_talent_wipe_confirms(), 2u);
    EXPECT_EQ(h.host.take_talent_wipe_confirms(), 0u);
    // Starting from the largest value shows that the count saturates; an add that wrapped would
    // give 0. The borrowed model is a temporary that is let go at the end of this statement,
    // before the script runs.
    quarnel_ui::script::model::borrow_mut(h.host.lua())->talents->wipe_confirms = std::numeric_limits<uint32_t>::max();
    ASSERT_TRUE(h.host.run("ConfirmTalentWipe()"));
    EXPECT_EQ(h.host.take_talent_wipe_confirms(), std::numeric_limits<uint32_t>::max());
}

TEST(TalentApi, PrerequisitesTooLongForTheStackRaiseInsteadOfOverrunning) {
    EvalHost h;
    ASSERT_TRUE(h.host.run("function nargs(...) return arg.n end"));
    TalentUiState state = fire_and_frost();
    // At three results per entry this asks for 15000 return values, so the function has to refuse
    // before it pushes them.
    state.talents[0][0].prereqs.assign(5000, {1, 1, true});
    h.host.set_talents(std::move(state));
    const std::string out = h.eval("GetTalentPrereqs(1, 1)");
    EXPECT_NE(out.find("too many prerequisites"), std::string::npos) << out;
}

TEST(TalentTooltip, SetTalentFillsTheRankLineAndTheNextRankFromItsStoredView) {
    SpellTipHost h;
    // The tooltip builds its extra lines from these globals; 'Rank %d/%d' with rank 1 and max_rank
    // 5 becomes "Rank 1/5".
    h.run("TOOLTIP_TALENT_RANK = 'Rank %d/%d' TOOLTIP_TALENT_NEXT_RANK = 'Next rank:' "
          "TOOLTIP_TALENT_LEARN = 'Click to learn'");
    h.host.set_talents(fire_and_frost());
    // Without the next rank's view the talent still shows, with its rank line.
    h.host.set_spell_tooltip(11069, plain_view("Improved Fireball", "Reduces the casting time."));
    h.run("tip:SetTalent(1, 1)");
    EXPECT_EQ(h.lines(), (Lines{"Improved Fireball:white", "Rank 1/5:white", "Requires 5 points in Fire:red",
                                "Reduces the casting time.:gold", "Click to learn:green"}));
    h.host.set_spell_tooltip(12338, plain_view("Improved Fireball", "Reduces it more."));
    h.run("tip:SetTalent(1, 1)");
    // The second call replaces the earlier five lines instead of adding to them. The view for
    // 12338 brings the blank line, the heading and its text, placed before the learn line. In
    // "Next rank::white" the first colon belongs to the string itself.
    EXPECT_EQ(h.lines(), (Lines{"Improved Fireball:white", "Rank 1/5:white", "Requires 5 points in Fire:red",
                                "Reduces the casting time.:gold", " :gold", "Next rank::white",
                                "Reduces it more.:gold", "Click to learn:green"}));
    // Out of range: the tooltip is left as it was.
    h.run("tip:SetTalent(1, 3) tip:SetTalent(0, 1)");
    // Eight is the count from the previous fill, so neither bad index cleared the tooltip.
    EXPECT_EQ(h.lines().size(), 8u);
    // The colon call passes tip as argument 1 and the tab as 2, which makes the missing talent
    // number 3.
    EXPECT_NE(h.eval("tip:SetTalent(1)").find("bad argument #3"), std::string::npos);
}

TEST(TalentTooltip, WithoutTheRankStringThereIsNoRankLine) {
    SpellTipHost h;
    h.host.set_talents(fire_and_frost());
    h.run("tip:SetTalent(1, 2)");  // Impact: no view stored either
    // This host never sets TOOLTIP_TALENT_RANK and holds no view for spell 11103, so nothing is
    // filled in and the tooltip stays hidden.
    EXPECT_TRUE(h.lines().empty());
    EXPECT_FALSE(h.shown_of(h.tip));
}

}  // namespace
