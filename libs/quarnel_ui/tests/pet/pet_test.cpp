// The pet functions over a real host: the bar's slots and cooldowns, the orders and casts on the
// shared call queue, the pet panel's gates and the counted requests.
#include "quarnel_ui/script/pet/state.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "quarnel_ui/script.hpp"
#include "quarnel_ui/script/model.hpp"

#include "../eval_host_fixture.hpp"

namespace {

using quarnel_ui::script::action::Cooldown;
using quarnel_ui::script::pet::PetActionView;
using quarnel_ui::script::pet::PetStats;
using PetHost = quarnel_ui::script::testing::EvalHost;

// Ten slots: attack (attacking), a spell with autocast on and a cooldown, the defensive stance,
// a disabled-cooldown spell, then six empty ones.
std::vector<PetActionView> ten_slots() {
    // Lua slot numbers start at 1, so slots[0] is slot 1 in the scripts. Fields not set below keep
    // their defaults, and the tests rely on that: slot 4 gets no autocast flag and slots 5 to 10
    // get no name.
    std::vector<PetActionView> slots(10);
    slots[0].name = "PET_ACTION_ATTACK";
    slots[0].texture = "PET_ATTACK_TEXTURE";
    slots[0].action = 0x07000002u;
    slots[0].is_token = slots[0].is_active = slots[0].attack_active = true;
    slots[1].name = "Bite";
    slots[1].subtext = "Rank 3";
    slots[1].texture = "Interface\\Icons\\Ability_Racial_Cannibalize";
    slots[1].spell = 17253;
    // The spell id sits in the low bits and does not touch the top byte: 17253 is 0x4365, so the
    // word is 0xC1004365.
    slots[1].action = 0xC1000000u | 17253;
    slots[1].autocast_allowed = slots[1].autocast_enabled = true;
    // Start and duration are in milliseconds, while the host clock and the script answers are in
    // seconds. This one runs from 20 s to 30 s and reads as "20,10,1".
    slots[1].cooldown = Cooldown{20'000, 10'000, true};
    slots[2].name = "PET_MODE_DEFENSIVE";
    slots[2].texture = "PET_DEFENSIVE_TEXTURE";
    slots[2].action = 0x06000001u;
    slots[2].is_token = true;
    slots[3].name = "Growl";
    slots[3].spell = 2649;
    // It ended at 1 + 2 = 3 s, long before the clock of 25 s the test sets. An enabled cooldown
    // would read as none by then, so this slot shows that a disabled one does not expire.
    slots[3].cooldown = Cooldown{1'000, 2'000, false};
    // The action word of an empty slot is not zero, so a zero test on it would not find these
    // slots empty. CastPetAction(5) must still queue nothing.
    for (size_t i = 4; i < 10; ++i) slots[i].action = 0x01000000u;
    return slots;
}

TEST(PetApi, SlotInfoAndCooldownsFollowTheStoredBar) {
    PetHost h;
    // nargs counts the returned values, which tostring cannot show: a slot outside the bar answers
    // a single nil, an empty slot inside it answers seven values.
    ASSERT_TRUE(h.host.run("function nargs(...) return arg.n end"));
    EXPECT_EQ(h.eval("return nargs(GetPetActionInfo(1)), tostring(PetHasActionBar()), tostring(GetPetActionsUsable())"),
              "1,nil,nil");
    h.host.set_pet_actions(true, true, false, ten_slots());
    // 25 s lies inside the enabled cooldown of slot 2, which runs from 20 s to 30 s.
    h.host.set_now(25.0);
    struct Case {
        const char* call;
        const char* want;
    };
    // The rows with r turn seven results into strings before unpack, because nil holes in the
    // table would leave its length uncertain. Fields four to seven are the token, active, autocast
    // allowed and autocast enabled flags, with nil for false.
    const Case cases[] = {
        {"return PetHasActionBar(), GetPetActionsUsable()", "1,1"},
        {"local r = {GetPetActionInfo(3)} for i = 1, 7 do r[i] = tostring(r[i]) end return unpack(r)",
         "PET_MODE_DEFENSIVE,nil,PET_DEFENSIVE_TEXTURE,1,nil,nil,nil"},
        {"local r = {GetPetActionInfo(2)} for i = 1, 7 do r[i] = tostring(r[i]) end return unpack(r)",
         "Bite,Rank 3,Interface\\Icons\\Ability_Racial_Cannibalize,nil,nil,1,1"},
        // An empty slot: no texts, the flags as stored.
        {"local r = {GetPetActionInfo(5)} for i = 1, 7 do r[i] = tostring(r[i]) end return unpack(r)",
         "nil,nil,nil,nil,nil,nil,nil"},
        {"return nargs(GetPetActionInfo(0)), nargs(GetPetActionInfo(11))", "1,1"},
        {"return GetPetActionCooldown(2)", "20,10,1"},
        {"return GetPetActionCooldown(4)", "1,2,0"},  // disabled: as stored after it ran out
        {"return GetPetActionCooldown(1)", "0,0,1"},
        {"return GetPetActionCooldown(99)", "0,0,1"},
        {"return tostring(IsPetAttackActive(1)), tostring(IsPetAttackActive(2)), tostring(IsPetAttackActive(11))", "true,false,false"},
        {"GetPetActionCooldown(-1)", "error: runtime error: bad argument #1 (number out of range)"},
        {"IsPetAttackActive('x')", "error: runtime error: bad argument #1 (number expected, got string)"},
    };
    for (const Case& c : cases) EXPECT_EQ(h.eval(c.call), c.want) << c.call;
    // An enabled cooldown that ends exactly now reads as none.
    h.host.set_now(30.0);
    // The end is exclusive: 20 + 10 = 30 is no longer running, and the answer equals that of a
    // slot without a cooldown.
    EXPECT_EQ(h.eval("return GetPetActionCooldown(2)"), "0,0,1");
}

// Three different gates are checked: an order needs a bar, a cast needs a filled slot, and an
// autocast toggle needs a slot that allows autocast.
TEST(PetApi, OrdersCastsAndTogglesQueueOnlyWhereTheBarAllows) {
    PetHost h;
    ASSERT_TRUE(h.host.run("function nargs(...) return arg.n end"));
    ASSERT_TRUE(h.host.run("PetAttack() PetWait() CastPetAction(1)"));
    EXPECT_TRUE(h.host.take_script_calls().empty());  // no bar: orders dropped, no slot to cast
    h.host.set_pet_actions(true, true, false, ten_slots());
    ASSERT_TRUE(h.host.run("PetPassiveMode() PetDefensiveMode() PetAggressiveMode() PetWait() PetFollow() PetAttack() "
                           "CastPetAction(2) CastPetAction(5) CastPetAction(11) "
                           "TogglePetAutocast(2) TogglePetAutocast(4) TogglePetAutocast(0)"));
    // The queue carries the slot number as the script gave it, not the slot's action word. Slot 5
    // is empty and slot 11 is past the end, so both casts are dropped without an error.
    EXPECT_EQ(h.host.take_pet_actions(), (std::vector<uint32_t>{2}));
    // The orders were queued before the cast, and taking the casts first must leave them in call
    // order. The defensive and attack words equal the actions stored in slots 3 and 1.
    EXPECT_EQ(h.host.take_pet_orders(), (std::vector<uint32_t>{0x06000000u, 0x06000001u, 0x06000002u, 0x07000000u,
                                                               0x07000001u, 0x07000002u}));
    // Slot 4 holds a spell but does not allow autocast, and 0 is no slot, so one toggle of three
    // is left.
    EXPECT_EQ(h.host.take_pet_autocast_toggles(), (std::vector<uint32_t>{2}));
    // Taking hands the entries over once; a second take must not deliver the same toggle again.
    EXPECT_TRUE(h.host.take_pet_autocast_toggles().empty());
}

TEST(PetApi, PanelGatesOnTheHuntersPet) {
    PetHost h;
    ASSERT_TRUE(h.host.run("function nargs(...) return arg.n end"));
    PetStats stats;
    stats.food_types = {"Meat", "Fish"};
    stats.loyalty = "Loyal";
    stats.family = "Wolf";
    stats.icon = "Interface\\Icons\\Ability_Hunter_Pet_Wolf";
    stats.happiness = 3;
    stats.xp = 120;
    stats.next_level_xp = 800;
    stats.damage_percent = 125;
    stats.loyalty_rate = 0.5f;
    stats.training_points = {7, 3};
    // hunter_pet is still at its default here, so the first panel reading shows the fallbacks even
    // though every other value is filled in.
    h.host.set_pet_stats(true, stats);
    // One string gathers the getters so that both readings compare the same set. tostring keeps
    // just the first result of HasPetUI; the second is read separately below.
    const char* panel =
        "local h, d, l = GetPetHappiness() return tostring(h), d, l, tostring(GetPetLoyalty()), "
        "table.concat({GetPetTrainingPoints()}, '/'), table.concat({GetPetExperience()}, '/'), "
        "tostring(GetPetIcon()), table.concat({GetPetFoodTypes()}, '/'), table.concat({tostring(HasPetUI())}, '/')";
    // Not a hunter's pet: the gated answers fall back, the icon and diet stay.
    EXPECT_EQ(h.eval(panel), "nil,100,0,nil,0/0,0/0,Interface\\Icons\\Ability_Hunter_Pet_Wolf,Meat/Fish,1");
    EXPECT_EQ(h.eval("local a, b = HasPetUI() return tostring(a), tostring(b)"), "1,nil");
    // This flag is the one difference between the two snapshots, so each changed answer comes from
    // it: happiness goes from nil to 3, damage from 100 to 125, training points from 0/0 to 7/3.
    stats.hunter_pet = true;
    h.host.set_pet_stats(true, stats);
    EXPECT_EQ(h.eval(panel), "3,125,0.5,Loyal,7/3,120/800,Interface\\Icons\\Ability_Hunter_Pet_Wolf,Meat/Fish,1");
    EXPECT_EQ(h.eval("local a, b = HasPetUI() return tostring(a), tostring(b)"), "1,1");
    struct Case {
        const char* call;
        const char* want;
    };
    // The unit name is matched without regard to case. Another unit or a missing argument answers
    // nil, while a table raises an error.
    const Case cases[] = {
        {"return UnitCreatureFamily('pet'), UnitCreatureFamily('PeT')", "Wolf,Wolf"},
        {"return tostring(UnitCreatureFamily('pettarget')), tostring(UnitCreatureFamily()), "
         "tostring(UnitCreatureFamily('player'))",
         "nil,nil,nil"},
        {"UnitCreatureFamily({})", "error: runtime error: bad argument #1 (string expected, got table)"},
    };
    for (const Case& c : cases) EXPECT_EQ(h.eval(c.call), c.want) << c.call;
}

TEST(PetApi, FoodTypesTooLongForTheStackRaiseInsteadOfOverrunning) {
    PetHost h;
    ASSERT_TRUE(h.host.run("function nargs(...) return arg.n end"));
    PetStats stats;
    // GetPetFoodTypes returns one value for each food type, so 9000 entries would need 9000 places
    // on the Lua stack.
    stats.food_types.assign(9000, "Meat");
    h.host.set_pet_stats(true, stats);
    const std::string out = h.eval("GetPetFoodTypes()");
    // rfind with position 0 can match just at the start, which makes this a prefix test on the
    // error text eval gives back.
    EXPECT_EQ(out.rfind("error: ", 0), 0u) << out;
    EXPECT_NE(out.find("too many food types"), std::string::npos) << out;
}

TEST(PetApi, TimeRemainingRoundsAndAPassedExpiryAnswersZero) {
    PetHost h;
    ASSERT_TRUE(h.host.run("function nargs(...) return arg.n end"));
    EXPECT_EQ(h.eval("return tostring(GetPetTimeRemaining())"), "nil");
    struct Case {
        double now;
        double expiry;
        const char* want;
    };
    // The answer is (expiry - now) in whole milliseconds: 70 - 10 gives 60000, about 1.5 ms rounds
    // up to 2, 0.4 ms rounds down to 0, and an expiry 6 s in the past gives 0 instead of -6000.
    const Case cases[] = {{10.0, 70.0, "60000"}, {10.0, 10.0015, "2"}, {10.0, 10.0004, "0"}, {10.0, 4.0, "0"}};
    for (const Case& c : cases) {
        h.host.set_now(c.now);
        h.host.set_pet_expiry(c.expiry);
        EXPECT_EQ(h.eval("return GetPetTimeRemaining()"), c.want) << c.expiry;
    }
    // Clearing the expiry brings nil back, so a script can tell "no time limit" from "time is up",
    // which reads 0.
    h.host.set_pet_expiry(std::nullopt);
    EXPECT_EQ(h.eval("return tostring(GetPetTimeRemaining())"), "nil");
}

TEST(PetApi, MenuRenamesAndCountersForTheGameSide) {
    PetHost h;
    ASSERT_TRUE(h.host.run("function nargs(...) return arg.n end"));
    EXPECT_EQ(h.eval("return tostring(PetCanBeAbandoned()), tostring(PetCanBeRenamed())"), "nil,nil");
    h.host.set_pet_menu(true, false);
    EXPECT_EQ(h.eval("return tostring(PetCanBeAbandoned()), tostring(PetCanBeRenamed())"), "1,nil");
    // A rename to nil is dropped without raising, otherwise this run would fail.
    ASSERT_TRUE(h.host.run("PetAbandon() PetDismiss() PetDismiss() PetStopAttack() PetRename(' Fang ') PetRename(nil) "
                           "PetRename(42)"));
    // These requests are counted, not listed: first the abandons, then the dismissals. The take
    // resets both to zero.
    EXPECT_EQ(h.host.take_pet_gives_up(), (std::pair<uint32_t, uint32_t>{1, 2}));
    EXPECT_EQ(h.host.take_pet_gives_up(), (std::pair<uint32_t, uint32_t>{0, 0}));
    EXPECT_EQ(h.host.take_pet_stop_attacks(), 1u);
    // The name is passed on untrimmed, and a number arrives as its text.
    EXPECT_EQ(h.host.take_pet_renames(), (std::vector<std::string>{" Fang ", "42"}));
    // Lua reads \255 as the single byte 0xFF, which cannot occur in UTF-8 text. The call raises,
    // and the next line checks that nothing was queued before the error.
    EXPECT_EQ(h.eval("PetRename('\\255')").rfind("error: ", 0), 0u);
    EXPECT_TRUE(h.host.take_pet_renames().empty());
    // A counter at its maximum stays there instead of wrapping to "no requests".
    quarnel_ui::script::model::borrow_mut(h.host.lua())->pet_requests->abandons = std::numeric_limits<uint32_t>::max();
    ASSERT_TRUE(h.host.run("PetAbandon()"));
    EXPECT_EQ(h.host.take_pet_gives_up().first, std::numeric_limits<uint32_t>::max());
}

TEST(PetApi, PlayerControlReachesHasFullControl) {
    PetHost h;
    ASSERT_TRUE(h.host.run("function nargs(...) return arg.n end"));
    // A fresh host reports full control until the game side says otherwise.
    EXPECT_EQ(h.eval("return tostring(HasFullControl())"), "1");
    h.host.set_player_control(false);
    EXPECT_EQ(h.eval("return tostring(HasFullControl())"), "nil");
}

}  // namespace
