// The trade-skill functions over a real host: the closed window's answers, the rows and recipes of
// an open one, links, collapsing headers, the selection, DoTradeSkill's counts and the two filters.
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "quarnel_ui/script.hpp"
#include "quarnel_ui/script/model.hpp"
#include "quarnel_ui/script/tradeskill/state.hpp"
#include "quarnel_ui/tests/tradeskill/tradeskill_fixture.hpp"

namespace quarnel_ui::script::testing {
namespace {

using tradeskill::TradeSkillDo;

// Runs the script functions as Lua snippets on a TradeSkillHost and compares the answers as text.
// A snapshot goes in through set_trade_skill, the functions read rows built from it, and the tests
// look at three places: the answer strings, the view fields in the model, and the requests handed
// over by the take calls. A take also clears what it returns, so the order of takes within a test
// is part of what is checked. Tests that start from smithy() use this listing as the unfiltered,
// uncollapsed view, with headers in brackets and an empty pair for the unknown group.
constexpr const char* kAllRecipeRows =
    "[Bag];Small Bag;[One-Handed Swords];Copper Shortsword;[Mail];Copper Bracers;Copper Chain Vest;"
    "[Trade Goods];Rough Sharpening Stone;[];Mystery Blade";

// An answer of "nil" and an empty answer are different results here, so the table pins which
// functions give a nil and which give an empty text when there is no window.
TEST(TradeSkillApi, ClosedWindowAnswersTheDefaults) {
    TradeSkillHost t;
    const AnswerCase cases[] = {
        {"GetTradeSkillLine()", "UNKNOWN,0,0"},
        {"GetNumTradeSkills()", "0"},
        {"GetFirstTradeSkill()", "0"},
        {"GetTradeSkillSelectionIndex()", "0"},
        {"GetTradeskillRepeatCount()", "0"},
        {"GetTradeSkillInfo(1)", "nil"},
        {"GetTradeSkillSubClasses()", ""},
        {"GetTradeSkillInvSlots()", ""},
        {"GetTradeSkillSubClassFilter(0)", "nil"},
        {"GetTradeSkillInvSlotFilter(0)", "nil"},
        {"GetTradeSkillItemLink(1)", ""},
        {"GetTradeSkillReagentItemLink(1, 1)", "nil"},
        {"GetTradeSkillReagentInfo(1, 1)", "nil"},
        {"GetTradeSkillNumMade(1)", "0,0"},
        {"GetTradeSkillTools(1)", ""},
        {"GetTradeSkillIcon(1)", "nil"},
    };
    for (const AnswerCase& c : cases) EXPECT_EQ(t.answer(c.call), c.want) << c.call;

    // The verbs queue nothing and change no filter without a window; the header verbs still
    // report a changed view, the filter setters do not.
    EXPECT_EQ(t.answer("DoTradeSkill(1)"), "");
    EXPECT_TRUE(t.host.take_trade_skill_dos().empty());
    // The mask starts at a value that is not the show-all one. With a window, row 0 would show
    // everything and overwrite it, so finding 0x10 again below proves that the setter did nothing.
    t.host.model_mut()->trade_skill_slot_filter = 0x10;
    EXPECT_EQ(t.answer("SetTradeSkillInvSlotFilter(0)"), "");
    EXPECT_EQ(t.answer("SetTradeSkillSubClassFilter(0)"), "");
    EXPECT_EQ(t.host.model_mut()->trade_skill_slot_filter, 0x10u);
    // This has to be read before the header verbs run, because they raise the same flag.
    EXPECT_FALSE(t.host.take_trade_skill_touched());
    // The key is written straight into the model, since without a snapshot there are no groups to
    // collapse. Collapse-all must leave this one entry as it is, and expand-all must remove it.
    t.host.model_mut()->trade_skill_collapsed = {tradeskill::GroupKey{4, 3}};
    EXPECT_EQ(t.answer("CollapseTradeSkillSubClass(0)"), "");
    EXPECT_EQ(t.host.model_mut()->trade_skill_collapsed.size(), 1u);
    // Taking the flag here also lowers it, so the check after the expand call shows that expanding
    // raised it by itself.
    EXPECT_TRUE(t.host.take_trade_skill_touched());
    EXPECT_EQ(t.answer("ExpandTradeSkillSubClass(0)"), "");  // expanding all needs no window
    EXPECT_TRUE(t.host.model_mut()->trade_skill_collapsed.empty());
    EXPECT_TRUE(t.host.take_trade_skill_touched());
    EXPECT_EQ(t.answer("CloseTradeSkill()"), "");
    EXPECT_TRUE(t.host.take_trade_skill_close());
    // The second take comes back false because the first one consumed the request.
    EXPECT_FALSE(t.host.take_trade_skill_close());
}

TEST(TradeSkillApi, RowsAndRecipesOfAnOpenWindow) {
    TradeSkillHost t;
    // The snapshot is a copy, so the repeat count has to be set before it is handed to the host.
    tradeskill::TradeSkillState state = smithy();
    state.repeat_count = 4;
    t.host.set_trade_skill(state);
    // Templates are supplied for the bracers and the bar alone. That is why rows 7 and 11 have no
    // item link, while the bar in row 7 still has a reagent link. The two qualities, 1 and 2, show
    // up as the two link colours.
    t.item_template(2853, "Copper Bracers", 1);
    t.item_template(2840, "Copper Bar", 2);
    EXPECT_EQ(t.rows(), kAllRecipeRows);
    // The 11 rows are five headers and six recipes, and the first recipe is row 2 because row 1 is
    // a header. The last value of GetTradeSkillInfo is 1 for an expanded header and nil for a
    // recipe. For the loose link numbers, 4294967302 is 2^32 + 6, so its low 32 bits name row 6
    // again.
    const AnswerCase cases[] = {
        {"GetTradeSkillLine()", "Blacksmithing,120,150"},
        {"GetNumTradeSkills()", "11"},
        {"GetFirstTradeSkill()", "2"},
        {"GetTradeskillRepeatCount()", "4"},
        {"GetTradeSkillSubClasses()", "Bag,One-Handed Swords,Mail,Trade Goods,"},
        {"GetTradeSkillInfo(5)", "Mail,header,0,1"},
        {"GetTradeSkillInfo(10)", ",header,0,1"},
        {"GetTradeSkillInfo(6)", "Copper Bracers,optimal,3,nil"},
        {"GetTradeSkillInfo(7)", "Copper Chain Vest,medium,1,nil"},
        {"GetTradeSkillInfo(9)", "Rough Sharpening Stone,easy,12,nil"},
        {"GetTradeSkillInfo(11)", "Mystery Blade,trivial,0,nil"},
        {"GetTradeSkillInfo(0)", "nil"},
        {"GetTradeSkillInfo(12)", "nil"},
        {"GetTradeSkillIcon(6)", "Icons\\Bracer"},
        {"GetTradeSkillIcon(4)", "nil"},  // no icon
        {"GetTradeSkillIcon(5)", "nil"},  // a header
        {"GetTradeSkillNumMade(9)", "1,3"},
        {"GetTradeSkillNumMade(8)", "0,0"},
        {"GetTradeSkillCooldown(9)", "125"},
        {"GetTradeSkillCooldown(6)", "nil"},
        {"GetTradeSkillNumReagents(6)", "1"},
        {"GetTradeSkillNumReagents(5)", "0"},
        {"GetTradeSkillReagentInfo(6, 1)", "Copper Bar,Icons\\Bar,2,9"},
        {"GetTradeSkillReagentInfo(4, 1)", "nil,nil,1,0"},  // the reagent's template is unknown
        {"GetTradeSkillReagentInfo(6, 2)", "nil"},
        {"GetTradeSkillReagentInfo(6, 0)", "nil"},
        {"GetTradeSkillReagentInfo(5, 1)", "nil"},
        {"GetTradeSkillTools(6)", "Blacksmith Hammer,1,Anvil,nil"},
        {"GetTradeSkillTools(4)", ""},
        {"GetTradeSkillTools(5)", ""},
        // Links read their numbers loosely: numeric strings, fractions cut, the low 32 bits.
        {"GetTradeSkillItemLink(6)", "|cffffffff|Hitem:2853:0:0:0|h[Copper Bracers]|h|r"},
        {"GetTradeSkillItemLink('6')", "|cffffffff|Hitem:2853:0:0:0|h[Copper Bracers]|h|r"},
        {"GetTradeSkillItemLink(6.9)", "|cffffffff|Hitem:2853:0:0:0|h[Copper Bracers]|h|r"},
        {"GetTradeSkillItemLink(4294967302)", "|cffffffff|Hitem:2853:0:0:0|h[Copper Bracers]|h|r"},
        {"GetTradeSkillItemLink(7)", ""},   // the made item's template has not arrived
        {"GetTradeSkillItemLink(11)", ""},  // nor here
        {"GetTradeSkillItemLink(5)", ""},   // a header
        {"GetTradeSkillItemLink(-1)", ""},
        {"GetTradeSkillItemLink()", "error: runtime error: Usage: GetTradeSkillItemLink(index)"},
        {"GetTradeSkillItemLink('six')", "error: runtime error: Usage: GetTradeSkillItemLink(index)"},
        {"GetTradeSkillReagentItemLink(6, 1)", "|cff1eff00|Hitem:2840:0:0:0|h[Copper Bar]|h|r"},
        {"GetTradeSkillReagentItemLink('7', 1.5)", "|cff1eff00|Hitem:2840:0:0:0|h[Copper Bar]|h|r"},
        {"GetTradeSkillReagentItemLink(6, 0)", "nil"},
        {"GetTradeSkillReagentItemLink(6, 2)", "nil"},
        {"GetTradeSkillReagentItemLink(4, 1)", "nil"},
        {"GetTradeSkillReagentItemLink(5, 1)", "nil"},
        {"GetTradeSkillReagentItemLink(6)", "error: runtime error: Usage: GetTradeReagentSkillItemLink(index, reagentIndex)"},
        {"GetTradeSkillReagentItemLink(nil, 1)", "error: runtime error: Usage: GetTradeReagentSkillItemLink(index, reagentIndex)"},
    };
    for (const AnswerCase& c : cases) EXPECT_EQ(t.answer(c.call), c.want) << c.call;
}

// These functions are stricter than the link functions: a fraction, a negative row or a row of
// 2^32 raises an error instead of being cut to fit.
TEST(TradeSkillApi, BadArgumentsRaiseAndChangeNothing) {
    TradeSkillHost t;
    t.host.set_trade_skill(smithy());
    // A selection is made first so that the failing SelectTradeSkill calls below have something
    // they could wrongly clear.
    ASSERT_EQ(t.answer("SelectTradeSkill(6)"), "");
    // Some calls have good leading arguments and a bad last one, such as
    // SetTradeSkillInvSlotFilter(1, 1, true). They show that all arguments are checked before any
    // state is written.
    for (const char* call : {"GetTradeSkillInfo()", "GetTradeSkillInfo('row')", "GetTradeSkillInfo(-1)",
                             "GetTradeSkillInfo(1.5)", "SelectTradeSkill(-1)", "SelectTradeSkill(4294967296)",
                             "DoTradeSkill(6, 'many')", "DoTradeSkill(6, 1.5)", "DoTradeSkill(6, {})",
                             "CollapseTradeSkillSubClass('all')", "SetTradeSkillSubClassFilter(2, 'off')",
                             "SetTradeSkillInvSlotFilter(1, 1, true)", "GetTradeSkillReagentInfo(6)"})
        EXPECT_NE(t.answer(call).find("bad argument #"), std::string::npos) << call;
    EXPECT_EQ(t.answer("GetTradeSkillSelectionIndex()"), "6");
    EXPECT_TRUE(t.host.take_trade_skill_dos().empty());
    // The successful selection above ran without a take in between, so this also shows that
    // selecting a recipe does not mark the view as touched.
    EXPECT_FALSE(t.host.take_trade_skill_touched());
    EXPECT_EQ(t.rows(), kAllRecipeRows);
    // Numeric strings are numbers to the binding too.
    EXPECT_EQ(t.answer("GetTradeSkillInfo('6')"), "Copper Bracers,optimal,3,nil");
}

TEST(TradeSkillApi, DoTradeSkillQueuesTheSpellWithItsCount) {
    TradeSkillHost t;
    t.host.set_trade_skill(smithy());
    // Row 6 makes bracers (reagents for 3); row 4 the sword (reagents for none).
    const struct {
        const char* call;
        // Pairs of spell id and count. The count is held between 1 and the number available: with
        // 3 available, 5 becomes 3 and -4 becomes 1. With none available the upper end is still 1,
        // so asking for 5 swords queues one. An empty list means that nothing may be queued.
        std::vector<TradeSkillDo> queued;
    } cases[] = {
        {"DoTradeSkill(6)", {{2663, 1}}},
        {"DoTradeSkill(6, nil)", {{2663, 1}}},
        {"DoTradeSkill(6, 2)", {{2663, 2}}},
        {"DoTradeSkill(6, 5)", {{2663, 3}}},
        {"DoTradeSkill('6', '2')", {{2663, 2}}},
        {"DoTradeSkill(6, 1)", {{2663, 1}}},
        {"DoTradeSkill(6, 0)", {{2663, 1}}},
        {"DoTradeSkill(6, -4)", {{2663, 1}}},
        {"DoTradeSkill(6, 4294967296)", {{2663, 3}}},  // a huge repeat is no wrapped zero
        {"DoTradeSkill(4, 5)", {{2739, 1}}},           // none available counts as one
        {"DoTradeSkill(5, 2)", {}},                    // a header
        {"DoTradeSkill(0)", {}},
        {"DoTradeSkill(12)", {}},
        {"DoTradeSkill(6); DoTradeSkill(9, 20)", {{2663, 1}, {2660, 12}}},
    };
    // All cases share one host. The take in each pass empties the queue, so a case sees just its
    // own entries, in the order they were queued.
    for (const auto& c : cases) {
        EXPECT_EQ(t.eval(c.call), "") << c.call;
        EXPECT_EQ(t.host.take_trade_skill_dos(), c.queued) << c.call;
    }
    // Queuing selects nothing and reports no changed view.
    EXPECT_EQ(t.answer("GetTradeSkillSelectionIndex()"), "0");
    EXPECT_FALSE(t.host.take_trade_skill_touched());
    // The queue outlives the window and is only emptied by its take.
    EXPECT_EQ(t.eval("DoTradeSkill(6)"), "");
    // Closing the window comes between the queuing and the take on purpose, to show that dropping
    // the snapshot does not drop the request.
    t.host.set_trade_skill(std::nullopt);
    EXPECT_EQ(t.host.take_trade_skill_dos(), (std::vector<TradeSkillDo>{{2663, 1}}));
}

TEST(TradeSkillApi, CollapsedHeadersAndTheSelection) {
    TradeSkillHost t;
    t.host.set_trade_skill(smithy());
    EXPECT_EQ(t.answer("SelectTradeSkill(6)"), "");
    EXPECT_EQ(t.answer("GetTradeSkillSelectionIndex()"), "6");
    // The model stores the recipe's snapshot index plus one, leaving 0 to mean no selection. It is
    // not the row number: row 6 is snapshot index 4, stored as 5.
    EXPECT_EQ(t.host.model_mut()->trade_skill_selection, 5u);  // recipe index 4
    // The spell is kept next to the index because a later snapshot may move the recipe, and the
    // spell is what finds it again.
    EXPECT_EQ(t.host.model_mut()->trade_skill_selected_spell, 2663u);
    EXPECT_EQ(t.answer("SelectTradeSkill(5)"), "");  // a header keeps the selection
    EXPECT_EQ(t.answer("GetTradeSkillSelectionIndex()"), "6");

    // Collapsing the selected recipe's header hides it and its row count.
    EXPECT_EQ(t.answer("CollapseTradeSkillSubClass(5)"), "");
    EXPECT_TRUE(t.host.take_trade_skill_touched());
    EXPECT_EQ(t.answer("GetTradeSkillInfo(5)"), "Mail,header,0,nil");
    EXPECT_EQ(t.answer("GetNumTradeSkills()"), "9");
    // The answer is a visible row, so a hidden recipe gives 0. The model keeps the selection, and
    // row 6 is reported again after the expand without a new select call.
    EXPECT_EQ(t.answer("GetTradeSkillSelectionIndex()"), "0");
    EXPECT_EQ(t.answer("GetTradeSkillInfo(6)"), "Trade Goods,header,0,1");
    EXPECT_EQ(t.answer("ExpandTradeSkillSubClass(5)"), "");
    EXPECT_EQ(t.answer("GetTradeSkillSelectionIndex()"), "6");

    // A recipe row is no header: nothing collapses, but the view still counts as touched.
    (void)t.host.take_trade_skill_touched();
    EXPECT_EQ(t.answer("CollapseTradeSkillSubClass(6)"), "");
    EXPECT_EQ(t.answer("CollapseTradeSkillSubClass(99)"), "");
    EXPECT_EQ(t.rows(), kAllRecipeRows);
    EXPECT_TRUE(t.host.take_trade_skill_touched());

    // Collapsing all records every group, the ones hidden by a filter included.
    EXPECT_EQ(t.answer("SetTradeSkillSubClassFilter(1, 0)"), "");
    EXPECT_EQ(t.answer("CollapseTradeSkillSubClass(0)"), "");
    EXPECT_EQ(t.rows(), "[One-Handed Swords];[Mail];[Trade Goods];[]");
    // Five keys are recorded while four headers show: the extra one is Bag.
    EXPECT_EQ(t.host.model_mut()->trade_skill_collapsed.size(), 5u);
    // With every visible group collapsed there is no recipe row left to point to.
    EXPECT_EQ(t.answer("GetFirstTradeSkill()"), "0");
    EXPECT_EQ(t.answer("ExpandTradeSkillSubClass(0)"), "");
    // Lifting the filter after the expand shows that Bag's collapsed key was cleared too. Had it
    // stayed, Small Bag would be missing from the rows.
    EXPECT_EQ(t.answer("SetTradeSkillSubClassFilter(0)"), "");
    EXPECT_EQ(t.rows(), kAllRecipeRows);

    // Row 0 and rows past the list clear the selection.
    EXPECT_EQ(t.answer("SelectTradeSkill(0)"), "");
    EXPECT_EQ(t.answer("GetTradeSkillSelectionIndex()"), "0");
    EXPECT_EQ(t.host.model_mut()->trade_skill_selected_spell, 0u);
    // Row 9 is selected first so that row 12, one past the end, has something to clear.
    EXPECT_EQ(t.eval("SelectTradeSkill(9); SelectTradeSkill(12)"), "");
    EXPECT_EQ(t.host.model_mut()->trade_skill_selection, 0u);
}

// The first argument of the filter functions is a group number, not a row: 1 Bag, 2 One-Handed
// Swords, 3 Mail, 4 Trade Goods and 5 the unknown group. The second argument shows or hides the
// group, and the third, when it is 1, makes it the sole group shown.
TEST(TradeSkillApi, SubClassFilter) {
    TradeSkillHost t;
    t.host.set_trade_skill(smithy());
    const struct {
        const char* call;  // run, then the rows and the filter answers for all, group 2 and group 1
        const char* rows;
        // The answer for 0 is 1 while no group is hidden. Hiding Mail alone therefore gives nil
        // for all and 1 for groups 2 and 1.
        const char* filters;
        // False for the empty first step, which checks the starting state, and for a group number
        // past the end, which is ignored.
        bool touched;
    } steps[] = {
        {"", kAllRecipeRows, "1,1,1", false},
        {"SetTradeSkillSubClassFilter(2, 1, 1)", "[One-Handed Swords];Copper Shortsword", "nil,1,nil", true},
        {"SetTradeSkillSubClassFilter(0, 0, 1)", kAllRecipeRows, "1,1,1", true},  // 0 shows all, whatever else
        {"SetTradeSkillSubClassFilter(3, 0)",
         "[Bag];Small Bag;[One-Handed Swords];Copper Shortsword;[Trade Goods];Rough Sharpening Stone;[];Mystery Blade",
         "nil,1,1", true},
        {"SetTradeSkillSubClassFilter(1, 0)",
         "[One-Handed Swords];Copper Shortsword;[Trade Goods];Rough Sharpening Stone;[];Mystery Blade", "nil,1,nil",
         true},
        {"SetTradeSkillSubClassFilter(3)",  // on-off nil shows the group again
         "[One-Handed Swords];Copper Shortsword;[Mail];Copper Bracers;Copper Chain Vest;[Trade Goods];"
         "Rough Sharpening Stone;[];Mystery Blade",
         "nil,1,nil", true},
        {"SetTradeSkillSubClassFilter(1, 1, 0)", kAllRecipeRows, "1,1,1", true},  // exclusive 0 only shows it
        {"SetTradeSkillSubClassFilter(6, 0)", kAllRecipeRows, "1,1,1", false},   // past the groups
    };
    // The steps build on each other and must stay in order. Showing Mail again, for example,
    // leaves Bag hidden by the step before it.
    for (const auto& s : steps) {
        EXPECT_EQ(t.eval(s.call), "") << s.call;
        EXPECT_EQ(t.rows(), s.rows) << s.call;
        EXPECT_EQ(t.answer("GetTradeSkillSubClassFilter(0), GetTradeSkillSubClassFilter(2), "
                           "GetTradeSkillSubClassFilter(1)"),
                  s.filters)
            << s.call;
        EXPECT_EQ(t.host.take_trade_skill_touched(), s.touched) << s.call;
    }
    EXPECT_EQ(t.answer("GetTradeSkillSubClassFilter(6)"), "nil");
    // The group list ignores the filter.
    EXPECT_EQ(t.eval("SetTradeSkillSubClassFilter(2, 1, 1)"), "");
    EXPECT_EQ(t.answer("GetTradeSkillSubClasses()"), "Bag,One-Handed Swords,Mail,Trade Goods,");
}

TEST(TradeSkillApi, InventorySlotFilter) {
    TradeSkillHost t;
    t.host.set_trade_skill(smithy());
    // The slot texts are the interface's global strings; a missing or empty one reads as "".
    EXPECT_EQ(t.eval("CHESTSLOT = 'Chest'; WRISTSLOT = 'Wrist'; MAINHANDSLOT = 'Main Hand'; "
                     "SECONDARYHANDSLOT = 'Off Hand'; BAGSLOT = 'Bag'; NONEQUIPSLOT = ''"),
              "");
    // The list comes from the recipes in the snapshot. Six recipes give six slots, but not one to
    // one: the one-hand sword counts for both hands, and the stone and the blade share the
    // not-equippable slot, whose empty text leaves the trailing comma.
    EXPECT_EQ(t.answer("GetTradeSkillInvSlots()"), "Chest,Wrist,Main Hand,Off Hand,Bag,");
    // Slots: 1 chest, 2 wrist, 3 main hand, 4 off hand, 5 bag, 6 not equippable.
    const struct {
        const char* call;  // run, then the rows and the filter answers for all, slot 1 and slot 3
        const char* rows;
        // These answers describe the slots, not the rows. With slot 4 alone switched on the sword
        // is listed, yet slot 3 still answers nil.
        const char* filters;
        bool touched;
    } steps[] = {
        {"SetTradeSkillInvSlotFilter(1, 1, 1)", "[Mail];Copper Chain Vest", "nil,1,nil", true},
        // A one-hand weapon passes with either hand's slot.
        {"SetTradeSkillInvSlotFilter(3, 1, 1)", "[One-Handed Swords];Copper Shortsword", "nil,nil,1", true},
        {"SetTradeSkillInvSlotFilter(4, 1, 1)", "[One-Handed Swords];Copper Shortsword", "nil,nil,nil", true},
        {"SetTradeSkillInvSlotFilter(6, 1, 1)", "[Trade Goods];Rough Sharpening Stone;[];Mystery Blade", "nil,nil,nil",
         true},
        {"SetTradeSkillInvSlotFilter(1)", "[Mail];Copper Chain Vest;[Trade Goods];Rough Sharpening Stone;[];Mystery Blade",
         "nil,1,nil", true},
        {"SetTradeSkillInvSlotFilter(0, 0)", kAllRecipeRows, "1,1,1", true},
        {"SetTradeSkillInvSlotFilter(2, 0)",
         "[Bag];Small Bag;[One-Handed Swords];Copper Shortsword;[Mail];Copper Chain Vest;[Trade Goods];"
         "Rough Sharpening Stone;[];Mystery Blade",
         "nil,1,1", true},
        {"SetTradeSkillInvSlotFilter(2, 1, 0)", kAllRecipeRows, "1,1,1", true},
        {"SetTradeSkillInvSlotFilter(7, 0)", kAllRecipeRows, "1,1,1", false},  // past the slots
    };
    // The filter carries over from step to step. After slot 6 was shown alone, switching slot 1 on
    // adds the chest piece to the two recipes already visible. Hiding slot 2 later removes the
    // bracers, but the Mail header stays because the vest still passes.
    for (const auto& s : steps) {
        EXPECT_EQ(t.eval(s.call), "") << s.call;
        EXPECT_EQ(t.rows(), s.rows) << s.call;
        EXPECT_EQ(t.answer("GetTradeSkillInvSlotFilter(0), GetTradeSkillInvSlotFilter(1), "
                           "GetTradeSkillInvSlotFilter(3)"),
                  s.filters)
            << s.call;
        EXPECT_EQ(t.host.take_trade_skill_touched(), s.touched) << s.call;
    }
    EXPECT_EQ(t.answer("GetTradeSkillInvSlotFilter(7)"), "nil");
}

TEST(TradeSkillApi, RecipeAndGroupOrderWithCollationTies) {
    using D = TradeSkillDifficulty;
    // Puts recipes under one shared header, so that their order depends on the recipe keys alone.
    const auto potions = [] { return made_group(0, 0, "Potions"); };
    const struct {
        const char* what;
        // The inputs are arranged so that a lower key would give a different order. Able has item
        // level 30 against 5 but comes first by difficulty, and Omega comes before Alpha because
        // level 10 is below 12.
        std::vector<tradeskill::TradeSkillRecipe> recipes;
        // In the name case, Bolt and bolt are equal in lower case, so the bytes decide and the
        // capital, 0x42 against 0x62, goes first. The two accented names tie in the same way and
        // are split by 0x81 against 0xA1. In the group case bandages precedes Cloth despite its
        // higher sub-class, because the name is compared first.
        const char* rows;
    } cases[] = {
        {"difficulty before item level",
         {recipe("Zest", 1, D::Medium, 5, potions()), recipe("Able", 2, D::Optimal, 30, potions())},
         "[Potions];Able;Zest"},
        {"item level before name",
         {recipe("Alpha", 1, D::Easy, 12, potions()), recipe("Omega", 2, D::Easy, 10, potions())},
         "[Potions];Omega;Alpha"},
        {"names: lower case first, then the stored bytes, a prefix first, non-ASCII folded",
         {recipe("bolt", 1, D::Easy, 1, potions()), recipe("\xC3\x81sh", 2, D::Easy, 1, potions()),
          recipe("Bolts", 3, D::Easy, 1, potions()), recipe("Bolt", 4, D::Easy, 1, potions()),
          recipe("anvil", 5, D::Easy, 1, potions()), recipe("\xC3\xA1sh", 6, D::Easy, 1, potions())},
         "[Potions];anvil;Bolt;bolt;Bolts;\xC3\x81sh;\xC3\xA1sh"},
        {"groups by class, then name; equal names by sub-class; unknown items last",
         {recipe("m5", 1, D::Easy, 1, made_group(4, 5, "Mail")), recipe("x", 2, D::Easy, 1, std::nullopt),
          recipe("m9", 3, D::Easy, 1, made_group(4, 9, "mail")), recipe("c", 4, D::Easy, 1, made_group(0, 1, "Cloth")),
          recipe("a", 5, D::Easy, 1, made_group(2, 0, "Axes")), recipe("m3", 6, D::Easy, 1, made_group(4, 3, "Mail")),
          recipe("b", 7, D::Easy, 1, made_group(0, 2, "bandages"))},
         "[bandages];b;[Cloth];c;[Axes];a;[Mail];m3;[Mail];m5;[mail];m9;[];x"},
        {"a group is named after its first recipe in snapshot order",
         {recipe("r1", 1, D::Trivial, 1, made_group(4, 2, "Leather")), recipe("r2", 2, D::Optimal, 1, made_group(4, 2, "Hide"))},
         "[Leather];r2;r1"},
    };
    for (const auto& c : cases) {
        // A fresh host for each case, so no collapsed header, filter or selection carries over
        // from the one before.
        TradeSkillHost t;
        tradeskill::TradeSkillState state;
        state.recipes = c.recipes;
        t.host.set_trade_skill(state);
        EXPECT_EQ(t.rows(), c.rows) << c.what;
    }

    // Recipes equal in all three keys keep their snapshot order (told apart by their spells).
    TradeSkillHost t;
    tradeskill::TradeSkillState state;
    // Spell 30 stands before 20 for the two equal recipes. An order that fell back on the spell id
    // would swap them, so the expected 10, 30, 20 proves that the tie is left alone.
    state.recipes = {recipe("Same", 30, D::Easy, 1, potions()), recipe("Other", 10, D::Optimal, 1, potions()),
                     recipe("Same", 20, D::Easy, 1, potions())};
    t.host.set_trade_skill(state);
    // The loop starts at 2 because row 1 is the header. Names cannot tell the two equal rows
    // apart, so the queued spells reveal the row order; with no count given, each is queued once.
    EXPECT_EQ(t.eval("for i = 2, 4 do DoTradeSkill(i) end"), "");
    EXPECT_EQ(t.host.take_trade_skill_dos(), (std::vector<TradeSkillDo>{{10, 1}, {30, 1}, {20, 1}}));
}

}  // namespace
}  // namespace quarnel_ui::script::testing
