// The craft functions over a real host: the closed window's answers, the crafts in their stored
// order (difficulty, name with its case ties, rank key for craft type 1, spell id), the selection
// carried across refreshes by spell id, enchant and reagent links, and the requests.
#include "quarnel_ui/script/craft/craft.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "quarnel_ui/script.hpp"
#include "quarnel_ui/script/craft/state.hpp"
#include "quarnel_ui/script/model.hpp"
#include "quarnel_ui/tests/tradeskill/tradeskill_fixture.hpp"

namespace quarnel_ui::script::testing {
namespace {

using craft::CraftDifficulty;
using craft::CraftRecipe;
using craft::CraftState;

CraftRecipe craft_of(std::string name, uint32_t spell, CraftDifficulty difficulty, uint32_t rank_key = 0) {
    CraftRecipe r;
    r.name = std::move(name);
    r.spell_id = spell;
    r.difficulty = difficulty;
    r.rank_key = rank_key;
    return r;
}

// Stored in this order; sorted: 1 enchant boots, 2 Enchant Chest - Minor Health, 3 Runed Copper
// Rod, 4 Enchant Bracer - Minor Health.
CraftState enchanting() {
    using D = CraftDifficulty;
    CraftState s;
    s.name = "Enchanting";
    s.rank = 50;
    s.max_rank = 75;
    s.craft_type = 3;
    s.recipes = {craft_of("Enchant Bracer - Minor Health", 7418, D::Trivial),
                 craft_of("Enchant Chest - Minor Health", 7420, D::Optimal),
                 craft_of("Runed Copper Rod", 7421, D::Medium), craft_of("enchant boots", 7863, D::Optimal)};
    CraftRecipe& bracer = s.recipes[0];
    bracer.num_available = 4;
    bracer.icon = "Icons\\Enchant";
    bracer.description = "Permanently enchant bracers to increase health by 5.";
    bracer.reagents = {{.name = "Strange Dust", .icon = "Icons\\Dust", .item_id = 10940, .count = 1, .player_count = 4}};
    bracer.tools = {{"Runed Copper Rod", true}, {"Enchanting Altar", false}};
    CraftRecipe& chest = s.recipes[1];
    chest.subtext = "Rank 1";
    chest.num_available = 2;
    chest.reagents = {{.item_id = 10938, .count = 1, .player_count = 0}};
    return s;
}

// The spell ids in list order, as a script walking the list with DoCraft queues them.
std::vector<uint32_t> spells_in_order(TradeSkillHost& t) {
    EXPECT_EQ(t.eval("for i = 1, GetNumCrafts() do DoCraft(i) end"), "");
    return t.host.take_craft_dos();
}

TEST(CraftApi, ClosedWindowAnswersTheDefaults) {
    TradeSkillHost t;
    const AnswerCase cases[] = {
        {"GetCraftName()", "UNKNOWN"},
        {"GetCraftDisplaySkillLine()", "nil,0,0"},
        {"GetNumCrafts()", "0"},
        {"GetCraftInfo(1)", "nil"},
        {"GetCraftSelectionIndex()", "0"},
        {"GetCraftItemLink(1)", ""},
        {"GetCraftReagentItemLink(1, 1)", "nil"},
        {"GetCraftSpellFocus(1)", ""},
        {"GetCraftButtonToken()", "CREATE"},
        {"DoCraft(1)", ""},
        {"CloseCraft()", ""},
    };
    for (const AnswerCase& c : cases) EXPECT_EQ(t.answer(c.call), c.want) << c.call;
    EXPECT_TRUE(t.host.take_craft_dos().empty());
    EXPECT_TRUE(t.host.take_craft_close());
    EXPECT_FALSE(t.host.take_craft_close());
}

TEST(CraftApi, CraftsOfAnOpenWindow) {
    TradeSkillHost t;
    t.host.set_craft(enchanting());
    const AnswerCase cases[] = {
        {"GetCraftName()", "Enchanting"},
        {"GetCraftDisplaySkillLine()", "Enchanting,50,75"},
        {"GetNumCrafts()", "4"},
        {"GetCraftInfo(1)", "enchant boots,,optimal,0,nil,0,0"},
        {"GetCraftInfo(2)", "Enchant Chest - Minor Health,Rank 1,optimal,2,nil,0,0"},
        {"GetCraftInfo(4)", "Enchant Bracer - Minor Health,,trivial,4,nil,0,0"},
        {"GetCraftInfo(0)", "nil"},
        {"GetCraftInfo(5)", "nil"},
        {"GetCraftIcon(4)", "Icons\\Enchant"},
        {"GetCraftIcon(1)", "nil"},
        {"GetCraftDescription(4)", "Permanently enchant bracers to increase health by 5."},
        {"GetCraftDescription(2)", "nil"},
        {"GetCraftNumReagents(4)", "1"},
        {"GetCraftNumReagents(5)", "0"},
        {"GetCraftReagentInfo(4, 1)", "Strange Dust,Icons\\Dust,1,4"},
        {"GetCraftReagentInfo(2, 1)", "nil,nil,1,0"},
        {"GetCraftReagentInfo(4, 0)", "nil"},
        {"GetCraftReagentInfo(4, 2)", "nil"},
        {"GetCraftSpellFocus(4)", "Runed Copper Rod,1,Enchanting Altar,nil"},
        {"GetCraftSpellFocus(1)", ""},
        {"GetCraftSpellFocus(9)", ""},
        // Enchant links; the index is read loosely, like the trade-skill links.
        {"GetCraftItemLink(2)", "|cffffffff|Henchant:7420|h[Enchant Chest - Minor Health]|h|r"},
        {"GetCraftItemLink('2')", "|cffffffff|Henchant:7420|h[Enchant Chest - Minor Health]|h|r"},
        {"GetCraftItemLink(1.9)", "|cffffffff|Henchant:7863|h[enchant boots]|h|r"},
        {"GetCraftItemLink(0)", ""},
        {"GetCraftItemLink(5)", ""},
        {"GetCraftItemLink()", "error: runtime error: Usage: GetCraftItemLink(index)"},
        {"GetCraftItemLink({})", "error: runtime error: Usage: GetCraftItemLink(index)"},
        {"GetCraftReagentItemLink(4)", "error: runtime error: Usage: GetCraftReagentItemLink(index, reagentIndex)"},
        // The header verbs take anything and do nothing; they are one function.
        {"ExpandCraftSkillLine(3)", ""},
        {"CollapseCraftSkillLine('all')", ""},
        {"rawequal(ExpandCraftSkillLine, CollapseCraftSkillLine)", "true"},
        {"GetNumCrafts()", "4"},
    };
    for (const AnswerCase& c : cases) EXPECT_EQ(t.answer(c.call), c.want) << c.call;

    // A reagent link waits for the item's template.
    EXPECT_EQ(t.answer("GetCraftReagentItemLink(4, 1)"), "nil");
    t.item_template(10940, "Strange Dust", 1);
    EXPECT_EQ(t.answer("GetCraftReagentItemLink(4, 1)"), "|cffffffff|Hitem:10940:0:0:0|h[Strange Dust]|h|r");
    EXPECT_EQ(t.answer("GetCraftReagentItemLink('4', 2)"), "nil");

    // Links exist only for enchant windows.
    CraftState other = enchanting();
    other.craft_type = 1;
    t.host.set_craft(other);
    EXPECT_EQ(t.answer("GetCraftItemLink(2)"), "");
    EXPECT_EQ(t.answer("GetCraftReagentItemLink(4, 1)"), "|cffffffff|Hitem:10940:0:0:0|h[Strange Dust]|h|r");
}

TEST(CraftApi, StoredOrderOfTheCrafts) {
    using D = CraftDifficulty;
    const struct {
        const char* what;
        uint32_t craft_type;
        std::vector<CraftRecipe> recipes;
        std::vector<uint32_t> spells;  // in the stored order
    } cases[] = {
        {"difficulty first", 0, {craft_of("Aura", 1, D::Trivial), craft_of("Zeal", 2, D::Optimal)}, {2, 1}},
        {"names differing in case: the capital first",
         0,
         {craft_of("wand", 1, D::Easy), craft_of("Wands", 2, D::Easy), craft_of("Wand", 3, D::Easy)},
         {3, 1, 2}},
        {"one name: rank key for craft type 1",
         1,
         {craft_of("Rod", 9, D::Easy, 2), craft_of("Rod", 8, D::Easy, 3), craft_of("Rod", 7, D::Easy, 1)},
         {7, 9, 8}},
        {"one name: spell id for the other types",
         3,
         {craft_of("Rod", 9, D::Easy, 2), craft_of("Rod", 8, D::Easy, 3), craft_of("Rod", 7, D::Easy, 1)},
         {7, 8, 9}},
    };
    for (const auto& c : cases) {
        TradeSkillHost t;
        t.host.set_craft(CraftState{.recipes = c.recipes, .craft_type = c.craft_type});
        EXPECT_EQ(spells_in_order(t), c.spells) << c.what;
    }
}

TEST(CraftApi, SelectionFollowsTheCraftAcrossRefreshes) {
    TradeSkillHost t;
    t.host.set_craft(enchanting());
    const auto selected = [&] { return t.answer("GetCraftSelectionIndex()"); };
    EXPECT_EQ(t.answer("SelectCraft(2)"), "");
    EXPECT_EQ(selected(), "2");

    // A craft sorting first moves the selected one down a place.
    CraftState more = enchanting();
    more.recipes.push_back(craft_of("Enchant Boots - Agility", 7867, CraftDifficulty::Optimal));
    t.host.set_craft(more);
    EXPECT_EQ(selected(), "3");
    EXPECT_EQ(t.answer("GetCraftInfo(3)"), "Enchant Chest - Minor Health,Rank 1,optimal,2,nil,0,0");

    // The selected craft gone: nothing is selected, and it stays so when it returns.
    CraftState fewer = enchanting();
    fewer.recipes.erase(fewer.recipes.begin() + 1);
    t.host.set_craft(fewer);
    EXPECT_EQ(selected(), "0");
    t.host.set_craft(enchanting());
    EXPECT_EQ(selected(), "0");

    // A selection past the old list, or one stored while no window was open, is dropped.
    t.host.model_mut()->craft_selection = 9;
    t.host.set_craft(enchanting());
    EXPECT_EQ(t.host.model_mut()->craft_selection, 0u);
    t.host.set_craft(std::nullopt);
    t.host.model_mut()->craft_selection = 1;
    t.host.set_craft(enchanting());
    EXPECT_EQ(t.host.model_mut()->craft_selection, 0u);

    // SelectCraft outside the list clears the selection; closing the window does too.
    EXPECT_EQ(t.answer("SelectCraft(4)"), "");
    EXPECT_EQ(selected(), "4");
    EXPECT_EQ(t.answer("SelectCraft(5)"), "");
    EXPECT_EQ(selected(), "0");
    EXPECT_EQ(t.answer("SelectCraft(1)"), "");
    EXPECT_EQ(t.answer("SelectCraft(0)"), "");
    EXPECT_EQ(selected(), "0");
    EXPECT_EQ(t.answer("SelectCraft(1)"), "");
    t.host.set_craft(std::nullopt);
    EXPECT_EQ(t.host.model_mut()->craft_selection, 0u);

    // A stored selection that the new list is too short for reads as none without being changed.
    t.host.set_craft(enchanting());
    t.host.model_mut()->craft_selection = 7;
    EXPECT_EQ(selected(), "0");
}

TEST(CraftApi, VerbsAndBadArguments) {
    TradeSkillHost t;
    t.host.set_craft(enchanting());
    EXPECT_EQ(t.eval("DoCraft(1); DoCraft('4'); DoCraft(0); DoCraft(5)"), "");
    EXPECT_EQ(t.host.take_craft_dos(), (std::vector<uint32_t>{7863, 7418}));
    EXPECT_TRUE(t.host.take_craft_dos().empty());
    ASSERT_EQ(t.answer("SelectCraft(3)"), "");
    for (const char* call : {"GetCraftInfo(-1)", "GetCraftInfo('x')", "GetCraftIcon()", "GetCraftReagentInfo(4)",
                             "SelectCraft(4294967296)", "SelectCraft(-1)", "DoCraft(nil)", "DoCraft(1.5)"})
        EXPECT_NE(t.answer(call).find("bad argument #"), std::string::npos) << call;
    EXPECT_EQ(t.answer("GetCraftSelectionIndex()"), "3");
    EXPECT_TRUE(t.host.take_craft_dos().empty());
    // The queue and the flag outlive the window.
    EXPECT_EQ(t.eval("DoCraft(2); CloseCraft()"), "");
    t.host.set_craft(std::nullopt);
    EXPECT_EQ(t.host.take_craft_dos(), (std::vector<uint32_t>{7420}));
    EXPECT_TRUE(t.host.take_craft_close());
}

}  // namespace
}  // namespace quarnel_ui::script::testing
