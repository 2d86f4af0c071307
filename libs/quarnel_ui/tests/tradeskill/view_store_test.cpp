// The trade-skill view and its store: the groups of a snapshot, what a new snapshot keeps of the
// filters, collapsed headers and selection, the slot masks behind the slot filter, and the
// requests the game side takes.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "quarnel_ui/script.hpp"
#include "quarnel_ui/script/model.hpp"
#include "quarnel_ui/script/tradeskill/state.hpp"
#include "quarnel_ui/script/tradeskill/view.hpp"
#include "quarnel_ui/tests/tradeskill/tradeskill_fixture.hpp"

namespace quarnel_ui::script::testing {
namespace {

using tradeskill::GroupKey;
using tradeskill::TradeSkillRecipe;
using tradeskill::TradeSkillState;
namespace view = tradeskill::view;

TradeSkillRecipe keyed(uint32_t spell, std::optional<GroupKey> key, std::string group = {}) {
    std::optional<tradeskill::TradeSkillSubclass> made;
    if (key) made = made_group(key->first, key->second, std::move(group));
    return recipe("Recipe " + std::to_string(spell), spell, TradeSkillDifficulty::Easy, 1, std::move(made));
}

TEST(TradeSkillView, RecipesAreGroupedByTheClassOfWhatTheyMake) {
    const std::vector<TradeSkillRecipe> recipes{keyed(1, GroupKey{4, 2}, "Leather"), keyed(2, std::nullopt),
                                                keyed(3, GroupKey{0, 5}, "Potion"), keyed(4, GroupKey{4, 2}, "Other"),
                                                keyed(5, std::nullopt)};
    const std::vector<view::TradeSkillGroup> expected{
        {"Potion", {2}, 0, 5}, {"Leather", {0, 3}, 4, 2}, {"", {1, 4}, 0xFFFF'FFFFu, 0xFFFF'FFFFu}};
    EXPECT_EQ(view::build_groups(recipes), expected);
    EXPECT_TRUE(view::build_groups({}).empty());
}

TEST(TradeSkillView, ClosedWindowHasNoRows) {
    TradeSkillHost t;
    auto m = t.host.model_mut();
    m->trade_skill_collapsed = {GroupKey{1, 1}};
    EXPECT_TRUE(view::rows(*m).empty());
    EXPECT_EQ(view::num_rows(*m), 0u);
    EXPECT_EQ(view::first_recipe_index(*m), 0u);
    m->trade_skill_selection = 1;
    EXPECT_EQ(view::selected_visible_index(*m), 0u);
    EXPECT_TRUE(view::present_inv_slots(*m).empty());
    EXPECT_EQ(view::recipe_at(*m, 1), nullptr);
    view::set_collapsed(*m, 0, true);  // nothing to collapse
    EXPECT_EQ(m->trade_skill_collapsed.size(), 1u);
    view::set_collapsed(*m, 0, false);
    EXPECT_TRUE(m->trade_skill_collapsed.empty());
    view::select(*m, 1);
    EXPECT_EQ(m->trade_skill_selection, 0u);
}

TEST(TradeSkillView, SlotMasksDecideTheSlotFilter) {
    TradeSkillHost t;
    auto m = t.host.model_mut();
    const struct {
        uint32_t inventory_type;
        std::set<uint32_t> passing_bits;  // the single filter bits that let the recipe through
    } cases[] = {
        {1, {0}},        {11, {10}},      {12, {12}},      {13, {15, 16}},  {14, {16}},      {16, {14}},
        {17, {15}},      {18, {19}},      {19, {18}},      {20, {4}},       {21, {15}},      {23, {16}},
        {24, {23}},      {26, {17}},      {27, {23}},      {28, {17}},      {0, {23}},       {29, {23}},
        {0xFFFF'FFFFu, {23}},
    };
    for (const auto& c : cases) {
        TradeSkillRecipe made = keyed(1, GroupKey{4, 0});
        made.product_inventory_type = c.inventory_type;
        std::set<uint32_t> passing;
        for (uint32_t bit = 0; bit < 32; ++bit) {
            m->trade_skill_slot_filter = 1u << bit;
            if (view::passes_filters(*m, made)) passing.insert(bit);
        }
        EXPECT_EQ(passing, c.passing_bits) << c.inventory_type;
        // The sub-class filter hides it whatever its slot.
        m->trade_skill_slot_filter = 0xFFFF'FFFFu;
        m->trade_skill_hidden_subclasses = {GroupKey{4, 0}};
        EXPECT_FALSE(view::passes_filters(*m, made)) << c.inventory_type;
        m->trade_skill_hidden_subclasses.clear();
    }
}

TEST(TradeSkillView, PresentSlotsIgnoreTheFilters) {
    TradeSkillHost t;
    TradeSkillState state;
    state.recipes = {keyed(1, GroupKey{1, 0}, "Bag"), keyed(2, GroupKey{0, 1}, "Potion")};
    state.recipes[0].product_inventory_type = 18;
    t.host.set_trade_skill(state);
    auto m = t.host.model_mut();
    m->trade_skill_slot_filter = 0;
    m->trade_skill_hidden_subclasses = {GroupKey{1, 0}};
    EXPECT_EQ(view::present_inv_slots(*m), (std::vector<uint32_t>{19, 23}));
    // No recipe passes, so no header shows either.
    EXPECT_TRUE(view::rows(*m).empty());
}

// Every read builds the rows from the snapshot and view fields as they stand: a new snapshot, even
// of the same size, another window, the collapsed headers, the filters and a snapshot changed where
// it is stored all show at the next read.
TEST(TradeSkillView, RowsFollowTheSnapshotAsItStandsAtEachRead) {
    TradeSkillHost t, other;
    const GroupKey leather{4, 2}, potion{0, 5}, cloth{4, 1};
    const auto count = [](TradeSkillHost& h) { return view::rows(*h.host.model_mut()).size(); };
    TradeSkillState first;
    first.recipes = {keyed(10, leather), keyed(11, potion), keyed(12, cloth)};
    t.host.set_trade_skill(first);
    EXPECT_EQ(count(t), 6u) << "first";
    TradeSkillState swapped = first;
    swapped.recipes = {keyed(10, potion), keyed(11, potion), keyed(12, potion)};
    t.host.set_trade_skill(swapped);
    EXPECT_EQ(count(t), 4u) << "a snapshot of the same size";
    other.host.set_trade_skill(first);
    EXPECT_EQ(count(other), 6u) << "another window";
    EXPECT_EQ(count(t), 4u) << "back to the first window";

    // The stored snapshot changed in place, with no new store: one recipe now makes leather.
    t.host.model_mut()->trade_skill->recipes[2].subclass = made_group(leather.first, leather.second, "Leather");
    {
        auto m = t.host.model_mut();
        const std::vector<view::Row> now = view::rows(*m);
        ASSERT_EQ(now.size(), 5u) << "changed in place";
        ASSERT_NE(now[3].header(), nullptr);
        EXPECT_EQ(now[3].header()->key(), leather);
        EXPECT_EQ(view::recipe_at(*m, 5), &m->trade_skill->recipes[2]);
    }

    view::set_collapsed(*t.host.model_mut(), 1, true);
    EXPECT_EQ(count(t), 3u) << "collapsed";
    t.host.model_mut()->trade_skill_collapsed.clear();
    t.host.model_mut()->trade_skill_hidden_subclasses = {potion};
    EXPECT_EQ(count(t), 2u) << "hidden";
    t.host.model_mut()->trade_skill_hidden_subclasses.clear();
    t.host.model_mut()->trade_skill_slot_filter = 0;
    EXPECT_EQ(count(t), 0u) << "slot filter";
    t.host.set_trade_skill(std::nullopt);
    EXPECT_EQ(count(t), 0u) << "closed";
}

TEST(TradeSkillStore, ViewFieldsFollowTheSkillLine) {
    TradeSkillHost t;
    const GroupKey leather{4, 2}, potion{0, 5}, cloth{4, 1};
    TradeSkillState first;
    first.skill_line_id = 165;
    first.recipes = {keyed(10, leather), keyed(11, potion), keyed(12, cloth)};
    t.host.set_trade_skill(first);
    {
        auto m = t.host.model_mut();
        EXPECT_EQ(m->trade_skill_line, 165u);
        // A script selected the second recipe, collapsed two headers and hid a sub-class.
        m->trade_skill_selection = 2;
        m->trade_skill_selected_spell = 11;
        m->trade_skill_collapsed = {leather, cloth};
        m->trade_skill_hidden_subclasses = {potion};
        m->trade_skill_slot_filter = 0x4;
    }
    // The same profession again: the selection follows the spell to its new place; keys of groups
    // that are gone are dropped, the filter stays.
    TradeSkillState again = first;
    again.recipes = {keyed(12, cloth), keyed(13, potion), keyed(11, potion)};
    t.host.set_trade_skill(again);
    {
        auto m = t.host.model_mut();
        EXPECT_EQ(m->trade_skill_selection, 3u);
        EXPECT_EQ(m->trade_skill_collapsed, (std::set<GroupKey>{cloth}));
        EXPECT_EQ(m->trade_skill_hidden_subclasses, (std::set<GroupKey>{potion}));
        EXPECT_EQ(m->trade_skill_slot_filter, 0x4u);
        EXPECT_EQ(m->trade_skill, again);
    }
    // The selected spell left the list: nothing is selected, but the spell is remembered, and it is
    // selected again when it returns.
    TradeSkillState without = again;
    without.recipes.pop_back();
    t.host.set_trade_skill(without);
    EXPECT_EQ(t.host.model_mut()->trade_skill_selection, 0u);
    EXPECT_EQ(t.host.model_mut()->trade_skill_selected_spell, 11u);
    t.host.set_trade_skill(again);
    EXPECT_EQ(t.host.model_mut()->trade_skill_selection, 3u);
    // Closing keeps the view fields for the same profession's next window.
    t.host.set_trade_skill(std::nullopt);
    {
        auto m = t.host.model_mut();
        EXPECT_FALSE(m->trade_skill);
        EXPECT_EQ(m->trade_skill_selection, 0u);
        EXPECT_EQ(m->trade_skill_line, 165u);
        EXPECT_EQ(m->trade_skill_collapsed.size(), 1u);
        m->trade_skill_selection = 1;
    }
    // Another profession resets them all.
    TradeSkillState other;
    other.skill_line_id = 171;
    other.recipes = {keyed(11, potion), keyed(20, cloth)};
    t.host.set_trade_skill(other);
    auto m = t.host.model_mut();
    EXPECT_EQ(m->trade_skill_line, 171u);
    EXPECT_EQ(m->trade_skill_selection, 0u);
    EXPECT_EQ(m->trade_skill_selected_spell, 0u);
    EXPECT_TRUE(m->trade_skill_collapsed.empty());
    EXPECT_TRUE(m->trade_skill_hidden_subclasses.empty());
    EXPECT_EQ(m->trade_skill_slot_filter, 0xFFFF'FFFFu);
}

TEST(TradeSkillStore, SelectionSurvivesAReorderedSnapshotThroughLua) {
    TradeSkillHost t;
    t.host.set_trade_skill(smithy());
    ASSERT_EQ(t.answer("SelectTradeSkill(7)"), "");  // the chain vest
    // The vest becomes optimal and moves ahead of the bracers.
    TradeSkillState next = smithy();
    next.recipes[0].difficulty = TradeSkillDifficulty::Optimal;
    next.recipes[0].product_item_level = 1;
    t.host.set_trade_skill(next);
    EXPECT_EQ(t.answer("GetTradeSkillSelectionIndex()"), "6");
    EXPECT_EQ(t.answer("GetTradeSkillInfo(6)"), "Copper Chain Vest,optimal,1,nil");
}

TEST(TradeSkillStore, RequestsAreTakenOnce) {
    TradeSkillHost t;
    {
        auto m = t.host.model_mut();
        m->trade_skill_dos = {{3, 1}, {1, 5}};
        m->trade_skill_close = true;
        m->trade_skill_touched = true;
    }
    // Feeding a snapshot leaves the requests alone.
    t.host.set_trade_skill(TradeSkillState{});
    EXPECT_EQ(t.host.take_trade_skill_dos(), (std::vector<tradeskill::TradeSkillDo>{{3, 1}, {1, 5}}));
    EXPECT_TRUE(t.host.take_trade_skill_dos().empty());
    EXPECT_TRUE(t.host.take_trade_skill_close());
    EXPECT_FALSE(t.host.take_trade_skill_close());
    EXPECT_TRUE(t.host.take_trade_skill_touched());
    EXPECT_FALSE(t.host.take_trade_skill_touched());
}

}  // namespace
}  // namespace quarnel_ui::script::testing
