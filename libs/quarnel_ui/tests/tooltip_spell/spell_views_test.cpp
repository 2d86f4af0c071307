// Spell tooltip views: the asks for missing views, the waits and their refill, and the lines a view
// becomes (the full, aura and talent bodies).
#include <gtest/gtest.h>

#include <lua.hpp>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "quarnel_ui/script/action/state.hpp"
#include "quarnel_ui/script/aura/state.hpp"
#include "quarnel_ui/script/craft/state.hpp"
#include "quarnel_ui/script/pet/state.hpp"
#include "quarnel_ui/script/quest/state.hpp"
#include "quarnel_ui/script/spellbook/state.hpp"
#include "spell_fixture.hpp"

namespace quarnel_ui::script::testing {
namespace {

using tooltip_spell::RenderFlags;
using tooltip_spell::TalentLines;
using Lines = std::vector<std::string>;

// Takes its argument by value, so the caller's list keeps its order. It serves checks where the
// order of the asks does not matter.
std::vector<uint32_t> sorted(std::vector<uint32_t> ids) {
    std::sort(ids.begin(), ids.end());
    return ids;
}

// Runs a by-id entry point on the global tooltip `tip`.
template <class F>
Step on_tip(SpellTipHost& h, F&& entry) {
    // The entry gets the tooltip's absolute stack index and must leave the stack balanced, because
    // the single pop is meant to remove the tooltip. The pop runs for a failed Step as well.
    lua_State* L = h.host.lua();
    lua_getglobal(L, "tip");
    const Step step = entry(L, lua_gettop(L));
    lua_pop(L, 1);
    return step;
}

// Both books use the number 116 here, so the asks can be told apart only by the book they were
// made for.
TEST(SpellTooltipAsks, ZeroIsNeverAskedAndEachIdIsHeldOnce) {
    SpellTipHost h;
    {
        auto model = model::borrow_mut(h.host.lua());
        model->spellbook->slots = {{"Nothing", 0}, {"Frostbolt", 116}, {"Frostbolt", 116}};
        model->pet_book->slots = {{"Bite", 116}};
        // An action slot supplies no name to fall back on, so spell 0 in it leaves nothing to
        // show.
        model->action_slots[1] = action::ActionSlot{std::nullopt, 0, 0, false, 0};
    }
    // Spell 0 with its slot's name: the name alone, no wait; without a placeholder: hidden.
    h.run("tip:SetSpell(1, 'spell')");
    EXPECT_EQ(h.lines(), (Lines{"Nothing:white"}));
    EXPECT_EQ(h.waits(), 0u);
    h.run("tip:SetAction(1)");
    EXPECT_EQ(h.lines(), Lines{});
    EXPECT_FALSE(h.shown());
    EXPECT_EQ(h.waits(), 0u);

    // Two player slots with the same spell give one ask, and the pet slot adds one to the pet's
    // own list. Taking the asks empties the list, so a second take returns nothing.
    h.run("tip:SetSpell(2, 'spell') tip:SetSpell(3, 'spell') tip:SetSpell(1, 'pet')");
    EXPECT_EQ(h.host.take_spell_tooltip_asks(), std::vector<uint32_t>{116});
    EXPECT_EQ(h.host.take_spell_tooltip_asks(), std::vector<uint32_t>{});
    EXPECT_EQ(h.host.take_pet_spell_tooltip_asks(), std::vector<uint32_t>{116});

    // A stored view leaves its book's asks; the other book's stay.
    h.run("tip:SetSpell(2, 'spell') tip:SetSpell(1, 'PET')");
    // The asks were taken above, but the views were still missing, so the two calls just made
    // asked again. Storing the player's view must withdraw that new ask before anyone takes it.
    h.host.set_spell_tooltip(116, plain_view("Frostbolt"));
    EXPECT_EQ(h.host.take_spell_tooltip_asks(), std::vector<uint32_t>{});
    EXPECT_EQ(h.host.take_pet_spell_tooltip_asks(), std::vector<uint32_t>{116});
}

// Six tooltips cover the ways a wait can end: tip and Tip2 are refilled, Tip3 waits for the other
// book, Tip4 has gained a line, Tip5 was cleared, and Tip6 is fading.
TEST(SpellTooltipWaits, AStoredViewRefillsOnlyUnchangedTooltipsOfItsBook) {
    SpellTipHost h;
    {
        auto model = model::borrow_mut(h.host.lua());
        model->spellbook->slots = {{"Fireball", 133}};
        model->pet_book->slots = {{"Fireball", 133}};
    }
    // Tip4's extra line does not end its wait at once; the change is noticed when the view
    // arrives. n is zeroed at the end because these calls clear tooltips themselves.
    h.run("n = 0 tip:SetScript('OnTooltipCleared', function() n = n + 1 end) "
          "for i = 2, 6 do CreateFrame('GameTooltip', 'Tip' .. i) end "
          "tip:SetSpell(1, 'spell') Tip2:SetSpell(1, 'spell') Tip3:SetSpell(1, 'pet') "
          "Tip4:SetSpell(1, 'spell') Tip4:AddLine('other') Tip5:SetSpell(1, 'spell') Tip5:ClearLines() "
          "Tip6:SetSpell(1, 'spell') n = 0");
    EXPECT_EQ(h.waits(), 5u);  // the cleared Tip5 waits no more
    const widget::FrameHandle tip2 = h.frame_named("Tip2"), tip3 = h.frame_named("Tip3"),
                              tip4 = h.frame_named("Tip4"), tip6 = h.frame_named("Tip6");
    {
        auto model = model::borrow_mut(h.host.lua());
        // Setting the fade start directly puts Tip6 into its fading state without running the
        // clock.
        std::get<widget::kinds::TooltipState>(model->arena.frame_mut(tip6)->state).fade_started = 1.0;
    }
    const Lines waiting{"Fireball:white"};
    const Lines filled{"Fireball:white", "Does things.:gold"};

    // This answers the four waits on the player's book: two are refilled, and those of Tip4 and
    // Tip6 are dropped with their lines left alone. Of the five waits, 5 - 4 = 1 remains, Tip3's.
    h.host.set_spell_tooltip(133, plain_view("Fireball"));
    EXPECT_EQ(h.lines(), filled);
    EXPECT_EQ(h.lines_of(tip2), filled);
    EXPECT_EQ(h.lines_of(tip3), waiting);  // waits for the pet's view
    EXPECT_EQ(h.lines_of(tip4), (Lines{"Fireball:white", "other:gold"}));
    EXPECT_EQ(h.lines_of(tip6), waiting);  // fading: dropped, not refilled
    EXPECT_TRUE(h.shown() && h.shown_of(tip2));
    // The script is set on tip alone, so n speaks for that tooltip and not for Tip2.
    EXPECT_EQ(h.eval("return n"), "0");  // the refill runs no OnTooltipCleared
    EXPECT_EQ(h.waits(), 1u);

    // The number is the same 133, but only the wait made through the pet book matches now.
    h.host.set_pet_spell_tooltip(133, plain_view("Fireball", "Pet fire."));
    EXPECT_EQ(h.lines_of(tip3), (Lines{"Fireball:white", "Pet fire.:gold"}));
    EXPECT_EQ(h.lines(), filled);  // the player's tooltips are not touched by the pet's view
    EXPECT_EQ(h.waits(), 0u);
    EXPECT_TRUE(h.host.errors().empty());
}

TEST(SpellTooltipWaits, AFailedRefillIsRecordedAndTheOthersAreStillAnswered) {
    SpellTipHost h;
    model::borrow_mut(h.host.lua())->spellbook->slots = {{"Fireball", 133}};
    h.run("tip:SetSpell(1, 'spell')");
    {
        // A wait whose frame is no tooltip (as for a frame that stopped being one).
        auto model = model::borrow_mut(h.host.lua());
        // The stray wait has the same spell as tip's, so one stored view has to answer both. Its
        // frame is the plain Owner frame, on which the refill fails.
        tooltip_spell::SpellWait stray;
        stray.spell_id = 133;
        model->spell_tooltips->waits[*model->arena.lookup("Owner")] = stray;
    }
    // Whichever wait is handled first, the failure must not stop the loop: tip still gets its
    // lines, and the error goes to the host's list.
    h.host.set_spell_tooltip(133, plain_view("Fireball"));
    EXPECT_EQ(h.lines(), (Lines{"Fireball:white", "Does things.:gold"}));
    const std::vector<std::string> errors = h.host.errors();
    // The size check must stop the test when it fails, since errors[0] is read next.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("not a GameTooltip"), std::string::npos) << errors[0];
    EXPECT_EQ(h.waits(), 1u);  // the failed one stays
}

// Unlike spell 0, spell 99 can still get a view, so the tooltip is hidden but its wait is kept.
// The refill then has to show the tooltip as well as write its lines.
TEST(SpellTooltipWaits, AWaitingTooltipWithoutPlaceholderIsShownWhenItsViewArrives) {
    SpellTipHost h;
    model::borrow_mut(h.host.lua())->action_slots[4] = action::ActionSlot{std::nullopt, 99, 0, false, 0};
    h.run("tip:AddLine('old') tip:Show() tip:SetAction(4)");
    EXPECT_FALSE(h.shown());
    SpellTooltipView view = plain_view("Blink");
    view.rank = "Rank 2";
    h.host.set_spell_tooltip(99, view);
    // The rank cell appears because the wait keeps the way SetAction renders, which includes the
    // rank.
    EXPECT_EQ(h.lines(), (Lines{"Blink:white | Rank 2:grey", "Does things.:gold"}));
    EXPECT_TRUE(h.shown());
}

TEST(SpellTooltipRender, LinesOfTheFullAndAuraBodies) {
    SpellTooltipView full = plain_view("Fireball", "Hurls fire.");
    full.rank = "Rank 3";
    full.cost = "10 Mana";
    full.range = "30 yd range";
    full.cast_time = "Instant";
    full.cooldown = "8 sec cooldown";
    full.equipped_item = "Requires Wands";
    // A met item requirement is written in white. The form requirement below has no met flag set
    // and comes out red.
    full.equipped_item_met = true;
    full.required_form = "Requires Cat Form";
    full.reagents = "Reagents: Rune";
    full.statistic = "Dodge 5%";
    // Range and cooldown normally sit in the right cell beside cost and cast time. With those left
    // texts missing, each moves to the left cell of its own line instead of leaving an empty one.
    SpellTooltipView range_only = plain_view("Shoot", "");
    range_only.range = "30 yd range";
    range_only.cooldown = "1 sec cooldown";
    // The aura body swaps the colours, with the name in gold and the text in white, and puts the
    // dispel type on the right. The cost must not show up in it.
    SpellTooltipView aura = plain_view("Armor", "Spell text.");
    aura.aura_description = "Armor up.";
    aura.dispel_type = "Magic";
    aura.cost = "5 Mana";
    // Without an aura text the aura body falls back to the description, still in white. The next
    // view has neither, so its name is followed directly by the trailing line.
    const SpellTooltipView aura_no_text = plain_view("Armor", "Spell text.");
    const SpellTooltipView aura_bare = plain_view("Armor", "");

    // In the rows, the first flag picks the aura body. The pet book row gains the rank cell and
    // loses the reagents line. A trailing text is written last, in gold, in both bodies.
    const struct {
        const char* what;
        SpellTooltipView view;
        RenderFlags flags;
        std::optional<std::string> trailing;
        Lines lines;
    } rows[] = {
        {"full", full, {}, std::nullopt,
         {"Fireball:white", "10 Mana:white | 30 yd range:white", "Instant:white | 8 sec cooldown:white",
          "Requires Wands:white", "Requires Cat Form:red", "Reagents: Rune:white", "Dodge 5%:white",
          "Hurls fire.:gold"}},
        {"pet book", full, {false, true, true}, "tail",
         {"Fireball:white | Rank 3:grey", "10 Mana:white | 30 yd range:white", "Instant:white | 8 sec cooldown:white",
          "Requires Wands:white", "Requires Cat Form:red", "Dodge 5%:white", "Hurls fire.:gold", "tail:gold"}},
        {"lone right texts", range_only, {false, true, false}, std::nullopt,
         {"Shoot:white", "30 yd range:white", "1 sec cooldown:white"}},
        {"aura", aura, {true, false, false}, "30 sec remaining",
         {"Armor:gold | Magic:gold", "Armor up.:white", "30 sec remaining:gold"}},
        {"aura without its text", aura_no_text, {true, true, false}, std::nullopt, {"Armor:gold", "Spell text.:white"}},
        {"aura without texts", aura_bare, {true, false, false}, "tail", {"Armor:gold", "tail:gold"}},
    };
    for (const auto& row : rows) {
        // A new host per row is needed because all rows store their view under spell 1; a shared
        // one would let earlier views and lines leak in.
        SpellTipHost h;
        if (row.flags.pet_book)
            h.host.set_pet_spell_tooltip(1, row.view);
        else
            h.host.set_spell_tooltip(1, row.view);
        const Step shown = on_tip(h, [&](lua_State* L, int tip) {
            // The view is already stored, so the text "placeholder" must not turn up in the lines.
            return tooltip_spell::set_spell_by_id(L, tip, 1, std::string("placeholder"), row.flags, row.trailing);
        });
        ASSERT_TRUE(shown.has_value()) << row.what << ": " << shown.error().message;
        EXPECT_EQ(h.lines(), row.lines) << row.what;
        EXPECT_TRUE(h.shown()) << row.what;
    }
}

TEST(SpellTooltipRender, TalentLines) {
    SpellTooltipView full = plain_view("Improved Fireball", "Reduces the casting time.");
    // The cost tells the two talent bodies apart: the short one leaves it out, the exceptional one
    // prints it after the requirements.
    full.cost = "10 Mana";
    const TalentLines base{{"Requires 5 points in Fire"}, "Rank 1/5", "Reduces it more.", 0, false, true};
    // An empty next-rank text drops the spacer and the heading in the short body. Clearing
    // learnable removes the closing learn line.
    TalentLines no_next = base;
    no_next.next_rank_text = "";
    no_next.learnable = false;
    // The exceptional body treats the same empty text differently: it keeps the heading and writes
    // an empty gold line under it, seen as ":gold".
    TalentLines exceptional = no_next;
    exceptional.exceptional = true;
    const struct {
        const char* what;
        TalentLines talent;
        Lines lines;
    } rows[] = {
        {"short", base,
         {"Improved Fireball:white", "Rank 1/5:white", "Requires 5 points in Fire:red", "Reduces the casting time.:gold",
          " :gold", "Next rank::white", "Reduces it more.:gold", "Click to learn:green"}},
        {"short, empty next rank", no_next,
         {"Improved Fireball:white", "Rank 1/5:white", "Requires 5 points in Fire:red",
          "Reduces the casting time.:gold"}},
        {"exceptional, empty next rank", exceptional,
         {"Improved Fireball:white", "Rank 1/5:white", "Requires 5 points in Fire:red", "10 Mana:white",
          "Reduces the casting time.:gold", "Next rank::white", ":gold"}},
    };
    for (const auto& row : rows) {
        SpellTipHost h;
        // The heading and the learn line come from these globals. The heading ends in a colon
        // itself, which is why the expected line reads "Next rank::white" once the fixture adds
        // its own separator.
        h.run("TOOLTIP_TALENT_NEXT_RANK = 'Next rank:' TOOLTIP_TALENT_LEARN = 'Click to learn'");
        h.host.set_spell_tooltip(11069, full);
        const Step shown = on_tip(h, [&](lua_State* L, int tip) {
            return tooltip_spell::set_spell_with_talent(L, tip, 11069, row.talent);
        });
        ASSERT_TRUE(shown.has_value()) << row.what << ": " << shown.error().message;
        EXPECT_EQ(h.lines(), row.lines) << row.what;
    }
}

TEST(SpellTooltipRender, TalentWithoutViewShowsItsRankLineAndNeverWaits) {
    SpellTipHost h;
    h.run("n = 0 tip:SetScript('OnTooltipCleared', function() n = n + 1 end)");
    // Here the next-rank text is nullopt, not empty: it is still missing, so the next rank's spell
    // 12338 is asked for along with 11069.
    const TalentLines talent{{"Requires 5 points in Fire"}, "Rank 1/5", std::nullopt, 12338, false, true};
    const auto set_talent = [&](lua_State* L, int tip) {
        return tooltip_spell::set_spell_with_talent(L, tip, 11069, talent);
    };
    // Without a view the requirement and learn lines are left out too, although the talent carries
    // both.
    ASSERT_TRUE(on_tip(h, set_talent).has_value());
    EXPECT_EQ(h.lines(), (Lines{"Rank 1/5:white"}));
    EXPECT_EQ(h.eval("return n"), "1");
    EXPECT_EQ(sorted(h.host.take_spell_tooltip_asks()), (std::vector<uint32_t>{11069, 12338}));
    h.host.set_spell_tooltip(11069, plain_view("Improved Fireball"));
    EXPECT_EQ(h.lines(), (Lines{"Rank 1/5:white"}));  // stays until the next SetTalent
    // The same call is made again with the same talent; now it finds the stored view, so the name
    // leads the lines.
    ASSERT_TRUE(on_tip(h, set_talent).has_value());
    EXPECT_EQ(h.lines().front(), "Improved Fireball:white");
}

// Builds a model with one usable spell per source and mixes in entries that must be skipped, such
// as spell 0, tokens and items.
TEST(SpellTooltipSubjects, PlayerAndPetLists) {
    SpellTipHost h;
    {
        auto model = model::borrow_mut(h.host.lua());
        model->quest = quest::QuestState{};
        model->quest->reward_spell = quest::QuestRewardSpell{.name = "Reward", .spell_id = 5};
        // The first log entry keeps no detail and must be passed over without being read. The
        // second entry's reward has a spell number but no name, and it still counts.
        model->quest_log->entries.resize(2);
        model->quest_log->entries[1].detail = quest::QuestLogDetail{};
        model->quest_log->entries[1].detail->reward_spell = quest::QuestRewardSpell{.spell_id = 6};
        model->craft = craft::CraftState{};
        // Only recipes whose product is a spell count, so 44 must not appear in the list.
        model->craft->recipes = {craft::CraftRecipe{.name = "Enchant", .product_is_spell = true, .product_id = 7},
                                 craft::CraftRecipe{.name = "Item", .product_id = 44}};
        // The one aura object is changed and copied into each list. Units 1 and 2 both get spell
        // 11, which must then be listed twice: repeats are not removed. Unit 3 has spell 0 and
        // adds nothing.
        aura::AuraState a;
        a.spell_id = 168;
        model->player_auras = {a};
        a.spell_id = 11;
        model->unit_auras[1] = {a};
        model->unit_auras[2] = {a};
        a.spell_id = 0;
        model->unit_auras[3] = {a};
        model->tracking = aura::TrackingState{};
        model->tracking->spell_id = 2383;
        pet::StoredPetAction claw;
        claw.view.name = "Claw";
        claw.view.spell = 16827;
        pet::StoredPetAction attack;
        attack.view.name = "PET_ACTION_ATTACK";
        attack.view.is_token = true;
        attack.view.spell = 1;
        // The token is skipped despite its spell number, as is the empty action; Claw alone
        // remains from the bar.
        model->pet_bar->actions = {attack, claw, pet::StoredPetAction{}};
        model->pet_book->slots = {{"Bite", 17253}, {"Nothing", 0}};
    }
    const std::vector<uint32_t> player = h.host.spell_tooltip_subjects();
    // Quest, quest log, craft and the player's auras lead in order; the other units' follow in
    // map order; tracking ends the list.
    ASSERT_EQ(player.size(), 7u);
    // The seven entries split into 4 + 2 + 1. Braces around two iterators still build the vector
    // from the range, because iterators do not convert to uint32_t elements.
    EXPECT_EQ((std::vector<uint32_t>{player.begin(), player.begin() + 4}), (std::vector<uint32_t>{5, 6, 7, 168}));
    EXPECT_EQ((std::vector<uint32_t>{player.begin() + 4, player.end() - 1}), (std::vector<uint32_t>{11, 11}));
    EXPECT_EQ(player.back(), 2383u);
    // Pet bar spells come before those of the pet book, and the book's slot with spell 0 is left
    // out.
    EXPECT_EQ(h.host.pet_spell_tooltip_subjects(), (std::vector<uint32_t>{16827, 17253}));
}

}  // namespace
}  // namespace quarnel_ui::script::testing
