// The spell methods of GameTooltip: their order in the method table, what each looks up, and what
// the tooltip shows when nothing is found.
#include <gtest/gtest.h>

#include <lua.hpp>

#include <optional>
#include <string>
#include <vector>

#include "quarnel_ui/script/action/state.hpp"
#include "quarnel_ui/script/aura/state.hpp"
#include "quarnel_ui/script/macros/state.hpp"
#include "quarnel_ui/script/pet/state.hpp"
#include "quarnel_ui/script/quest/state.hpp"
#include "quarnel_ui/script/shapeshift/state.hpp"
#include "quarnel_ui/script/spellbook/state.hpp"
#include "quarnel_ui/script/tooltip_spell/methods.hpp"
#include "quarnel_ui/script/unit/state.hpp"

#include "spell_fixture.hpp"

namespace quarnel_ui::script::testing {
namespace {

using Lines = std::vector<std::string>;

// The proxy's __newindex logs a key on its first assignment and then stores it with rawset, so the
// methods can be read back from proxy below. This works as long as install_methods assigns through
// the metatable; a raw set would leave the order list empty.
TEST(SpellTooltipMethods, InstalledInTheirOrderWithTwoAuraBodies) {
    SpellTipHost h;
    h.run("order = {} proxy = setmetatable({}, {__newindex = function(t, k, v) "
          "table.insert(order, k) rawset(t, k, v) end})");
    lua_State* L = h.host.lua();
    lua_getglobal(L, "proxy");
    // lua_gettop gives the proxy's absolute index, which stays right while the installer pushes
    // values of its own. The pop comes before the assertion, since a failing ASSERT leaves the
    // test at once.
    const Step installed = tooltip_spell::install_methods(L, lua_gettop(L));
    lua_pop(L, 1);
    ASSERT_TRUE(installed.has_value()) << installed.error().message;
    EXPECT_EQ(h.eval("return table.concat(order, ',')"),
              "SetSpell,SetShapeshift,SetPetAction,SetPlayerBuff,SetUnitBuff,SetUnitDebuff,SetTrackingSpell,"
              "SetQuestRewardSpell,SetQuestLogRewardSpell,SetAction,SetTrainerService,SetCraftSpell");
    // The buff and debuff methods must be two separate functions. The second value is read from
    // tip, so it checks a real tooltip and not just the proxy.
    EXPECT_EQ(h.eval("return all(rawequal(proxy.SetUnitBuff, proxy.SetUnitDebuff), type(tip.SetCraftSpell))"),
              "false,function");
}

// The player's snapshots every method case below reads, with views for all their spells.
struct SpellMethods : ::testing::Test {
    SpellTipHost h;
    // gtest builds the fixture anew for each TEST_F, so the host and its Lua globals start fresh.
    // The counter n rises with each OnTooltipCleared on tip; tests set it to 0 before the call
    // they measure.
    void SetUp() override {
        h.run("SPELL_TIME_REMAINING_SEC = '%d sec remaining' SPELL_TIME_REMAINING_MIN = '%d min remaining' "
              "n = 0 tip:SetScript('OnTooltipCleared', function() n = n + 1 end)");
        // Unit auras are found by guid: 'target' resolves to 42, the key used in unit_auras below.
        // 'party1' gets no guid here, and its row expects a hidden tooltip.
        unit::UnitGuids guids;
        guids.player = 1;
        guids.target = 42;
        h.host.set_unit_guids(guids);
        {
            // The braces end the mutable borrow before the view setters below go through the host.
            auto model = model::borrow_mut(h.host.lua());
            model->now = 100.0;
            model->spellbook->slots = {{"Fireball", 133}};
            model->pet_book->slots = {{"Bite", 17253}};
            model->shapeshift_forms = {{{"Bear Form", std::nullopt, std::nullopt, 5487}},
                                       {{"Cat Form", std::nullopt, std::nullopt, 768}}};
            pet::StoredPetAction claw;
            claw.view.name = "Claw";
            claw.view.spell = 16827;
            // The token carries a spell number too, yet SetPetAction(2) must leave the tooltip
            // alone: is_token outweighs the spell.
            pet::StoredPetAction attack;
            attack.view.name = "PET_ACTION_ATTACK";
            attack.view.is_token = true;
            attack.view.spell = 3;
            model->pet_bar->actions = {claw, attack};
            // Slots 1 and 3 hold the same 133 and differ only in the last field, which decides how
            // the number is read: 0 looks it up as a spell, 64 as a macro, and 7 makes SetAction
            // leave the tooltip as it was.
            model->action_slots[1] = action::ActionSlot{std::nullopt, 133, 0, false, 0};
            model->action_slots[2] = action::ActionSlot{std::nullopt, 20, 0, false, 64};
            model->action_slots[3] = action::ActionSlot{std::nullopt, 133, 0, false, 7};
            // Character macros count from 19 even with a single account macro. Slot 2 holds 20,
            // and 20 - 19 = 1 is the zero-based place of Mac20 in the character list.
            model->macros->account = {{"Mac1"}};
            model->macros->character = {{"Mac19"}, {"Mac20"}};
            // With now at 100, Armor has 130.5 - 100 = 30.5 seconds left, which shows as 30.
            // Forever is until_cancelled, so its expiry of 0 yields no time line.
            model->player_auras = {aura("Armor", 168, true, 130.5), aura("Forever", 169, true, 0, true)};
            // Harmful and helpful auras alternate, so an index counted over the whole list would
            // give a wrong name. SetUnitBuff 2 must reach B2, the fourth entry, and SetUnitDebuff
            // 2 must reach D2, the third.
            model->unit_auras[42] = {aura("D1", 10, false), aura("B1", 11, true), aura("D2", 12, false),
                                     aura("B2", 13, true)};
            model->tracking = aura::TrackingState{"Find Herbs", std::nullopt, 2383, true};
        }
        SpellTooltipView fireball = plain_view("Fireball", "Hurls fire.");
        fireball.rank = "Rank 1";
        fireball.reagents = "Reagents: Rune";
        h.host.set_spell_tooltip(133, fireball);
        SpellTooltipView bite = plain_view("Bite", "Bites.");
        // These reagents must not appear: the pet book row expects no such line, while Fireball's
        // is shown.
        bite.reagents = "Reagents: Meat";
        h.host.set_pet_spell_tooltip(17253, bite);
        h.host.set_pet_spell_tooltip(16827, plain_view("Claw", "Claws."));
        for (const auto& [id, name] : std::vector<std::pair<uint32_t, const char*>>{
                 {5487, "Bear Form"}, {768, "Cat Form"}, {10, "D1"}, {11, "B1"}, {12, "D2"}, {13, "B2"},
                 {2383, "Find Herbs"}}) {
            // The two texts differ, so a row reveals which body ran: shapeshift rows expect the
            // description in gold, aura and tracking rows the aura text in white.
            SpellTooltipView view = plain_view(name, "Spell text.");
            view.aura_description = std::string(name) + " aura.";
            h.host.set_spell_tooltip(id, view);
        }
        SpellTooltipView armor = plain_view("Armor", "Spell text.");
        armor.aura_description = "Armor up.";
        armor.dispel_type = "Magic";
        h.host.set_spell_tooltip(168, armor);
        h.host.set_spell_tooltip(169, plain_view("Forever", ""));
    }
    // expires is a point on the same clock as model->now, not a duration.
    static aura::AuraState aura(const char* name, uint32_t id, bool helpful, double expires = 0,
                                bool until_cancelled = false) {
        aura::AuraState a;
        a.name = name;
        a.spell_id = id;
        a.helpful = helpful;
        a.expires_at = expires;
        a.until_cancelled = until_cancelled;
        return a;
    }
};

TEST_F(SpellMethods, WhatEachMethodShows) {
    // The line each row starts with. Finding it again means the method returned without touching
    // the tooltip, whereas an empty list means the tooltip was emptied and hidden.
    const Lines kept{"kept:gold"};
    const Lines hidden{};
    // Index rules differ by method. SetPlayerBuff counts from 0, and -1 or one past the end hides
    // the tooltip. SetUnitBuff counts from 1: '2', '+2' and 2.9 all mean 2, while 'x', 0 and -4
    // become 1. SetShapeshift and SetPetAction accept 0 for the first entry.
    const struct {
        const char* call;
        Lines lines;
        const char* cleared;  // OnTooltipCleared runs
    } rows[] = {
        {"tip:SetSpell(1, 'spell')", {"Fireball:white", "Reagents: Rune:white", "Hurls fire.:gold"}, "1"},
        {"tip:SetAction(1)", {"Fireball:white | Rank 1:grey", "Reagents: Rune:white", "Hurls fire.:gold"}, "1"},
        {"tip:SetSpell(1, 'Pet')", {"Bite:white", "Bites.:gold"}, "1"},
        {"tip:SetSpell(1, 1)", kept, "0"},
        {"tip:SetSpell(2, 'spell')", kept, "0"},
        {"tip:SetShapeshift(0)", {"Bear Form:white", "Spell text.:gold"}, "1"},
        {"tip:SetShapeshift(2)", {"Cat Form:white", "Spell text.:gold"}, "1"},
        {"tip:SetShapeshift(3)", kept, "0"},
        {"tip:SetPetAction(0)", {"Claw:white", "Claws.:gold"}, "1"},
        {"tip:SetPetAction(2)", kept, "0"},
        {"tip:SetPlayerBuff(0)", {"Armor:gold | Magic:gold", "Armor up.:white", "30 sec remaining:gold"}, "1"},
        {"tip:SetPlayerBuff(1)", {"Forever:gold"}, "1"},
        {"tip:SetPlayerBuff(2)", hidden, "1"},
        {"tip:SetPlayerBuff(-1)", hidden, "1"},
        {"tip:SetUnitBuff('target', '2')", {"B2:gold", "B2 aura.:white"}, "1"},
        {"tip:SetUnitBuff('target', '+2')", {"B2:gold", "B2 aura.:white"}, "1"},
        {"tip:SetUnitBuff('target', 2.9)", {"B2:gold", "B2 aura.:white"}, "1"},
        {"tip:SetUnitBuff('target', 'x')", {"B1:gold", "B1 aura.:white"}, "1"},
        {"tip:SetUnitBuff('target', 0)", {"B1:gold", "B1 aura.:white"}, "1"},
        {"tip:SetUnitBuff('target', -4)", {"B1:gold", "B1 aura.:white"}, "1"},
        {"tip:SetUnitBuff('target', 3)", hidden, "1"},
        {"tip:SetUnitBuff('party1', 1)", hidden, "1"},
        {"tip:SetUnitDebuff('target', 2)", {"D2:gold", "D2 aura.:white"}, "1"},
        {"tip:SetTrackingSpell()", {"Find Herbs:gold", "Find Herbs aura.:white"}, "1"},
        {"tip:SetAction(2)", {"Mac20:white"}, "1"},
        {"tip:SetAction(3)", kept, "0"},
        {"tip:SetAction(9)", kept, "0"},
        {"tip:SetQuestRewardSpell()", hidden, "0"},
        {"tip:SetQuestLogRewardSpell()", hidden, "0"},
        {"tip:SetTrainerService(1)", kept, "0"},
        {"tip:SetCraftSpell(1)", kept, "0"},
    };
    for (const auto& row : rows) {
        // The rows share one host, so each starts by restoring a shown tooltip with one line. n is
        // zeroed last so that clears caused by this setup are not counted.
        h.run("tip:SetOwner(owner) tip:AddLine('kept') tip:Show() n = 0");
        h.run(row.call);
        EXPECT_EQ(h.lines(), row.lines) << row.call;
        EXPECT_EQ(h.shown(), !row.lines.empty()) << row.call;
        EXPECT_EQ(h.eval("return n"), row.cleared) << row.call;
    }
}

TEST_F(SpellMethods, MissingViewsShowThePlaceholderAndRefillWithTheRemainingTime) {
    {
        auto model = model::borrow_mut(h.host.lua());
        // At now = 100 the aura has 190 - 100 = 90 seconds left, shown below as 2 minutes.
        // Measured at the refill, when now is 150, it would be 40 seconds and use the other
        // format.
        model->player_auras = {aura("Shield", 500, true, 190.0)};
        model->quest = quest::QuestState{};
        model->quest->reward_spell = quest::QuestRewardSpell{.name = "Reward Spell", .spell_id = 501};
    }
    h.run("tip:SetPlayerBuff(0)");
    // The placeholder is the aura's name in white; the aura body that replaces it writes the name
    // in gold.
    EXPECT_EQ(h.lines(), (Lines{"Shield:white"}));
    // The time left when the method ran is the one written when the view arrives.
    model::borrow_mut(h.host.lua())->now = 150.0;
    SpellTooltipView shield = plain_view("Shield", "");
    shield.aura_description = "Absorbs.";
    h.host.set_spell_tooltip(500, shield);
    EXPECT_EQ(h.lines(), (Lines{"Shield:gold", "Absorbs.:white", "2 min remaining:gold"}));

    // With a reward spell present the method clears once, unlike the table row without a quest,
    // which hides the tooltip and expects no clear.
    h.run("n = 0 tip:SetQuestRewardSpell()");
    EXPECT_EQ(h.lines(), (Lines{"Reward Spell:white"}));
    EXPECT_EQ(h.eval("return n"), "1");
    h.host.set_spell_tooltip(501, plain_view("Reward Spell", "Rewards."));
    EXPECT_EQ(h.lines(), (Lines{"Reward Spell:white", "Rewards.:gold"}));
}

// In a colon call the tooltip itself is argument 1, so a bad index is reported as #2. A negative
// index is an error for SetSpell and SetShapeshift, though SetPlayerBuff takes -1 and hides.
TEST_F(SpellMethods, Errors) {
    const struct {
        const char* call;
        const char* error;
    } rows[] = {
        {"tip:SetUnitBuff('bogus', 1)", "Unknown unit name: bogus"},
        {"tip:SetUnitDebuff({}, 1)", "bad argument #2"},
        {"tip:SetSpell(-1, 'spell')", "bad argument #2"},
        {"tip:SetShapeshift(-1)", "bad argument #2"},
        {"tip.SetSpell(5, 1, 'spell')", "bad argument #1"},
        {"tip.SetAction({}, 1)", "missing T[0] identity"},
        {"tip.SetSpell(owner, 1, 'spell')", "not a GameTooltip"},
        {"tip.SetAction(owner, 2)", "not a GameTooltip"},
    };
    // host.run hands the failure back as a Step. The ASSERT must precede error(), which is valid
    // only on a failed Step, and the match is on a part of the message.
    for (const auto& row : rows) {
        const Step ran = h.host.run(row.call);
        ASSERT_FALSE(ran.has_value()) << row.call;
        EXPECT_NE(ran.error().message.find(row.error), std::string::npos) << row.call << ": " << ran.error().message;
    }
}

}  // namespace
}  // namespace quarnel_ui::script::testing
