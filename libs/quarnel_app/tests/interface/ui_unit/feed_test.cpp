// The unit feed over a headless app: what a first pass pushes and fires and in which order, a cleared
// target, a reloaded interface, the unit events a changed view calls for, the player's own value
// edges (rest, level, combat, the PvP wish, combo points, leaving and re-entering the world) and the
// audit of a push on a closed gate.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/env.hpp"
#include "quarnel_app/tests/interface/ui_unit/unit_app.hpp"

namespace quarnel_app::ui_unit::feed_test {
namespace {

using namespace unit_app;
using Events = std::vector<std::string>;
using quarnel_ui::script::guild::UnitGuild;

constexpr uint64_t kMe = 0x10;
constexpr uint64_t kWolf = 0xF130000123000001ull;

// A human warrior (rage) and a wolf that targets the player.
Pairs me_pairs() {
    // The arguments after the guid are whether it is a player, the health and the level, so this
    // is a player with 100 health at level 60.
    auto p = unit_pairs(kMe, true, 100, 60);
    // Field 36 packs one value into each byte: race 1 lowest, then class 1, and power type 1,
    // which is rage, in the top byte. Together they give 0x01000101.
    p.emplace_back(36, 1u | (1u << 8) | (1u << 24));
    p.emplace_back(24, 1000);  // rage is sent in tenths
    return p;
}
// The last argument is the wolf's own target. Because it is the player, selecting the wolf also
// gives a view to "targettarget".
Pairs wolf_pairs(uint32_t health = 80) { return unit_pairs(kWolf, false, health, 12, kMe); }

// Every unit event a token hears when it first gets a view.
Events announced(const std::string& token, const std::string& power) {
    // The order counts, since the tests compare whole lists. It gives nine lines: four fixed ones,
    // two named after the power, such as UNIT_RAGE and UNIT_MAXRAGE, and three more fixed ones.
    Events out;
    for (const std::string name : {"UNIT_HEALTH", "UNIT_MAXHEALTH", "UNIT_LEVEL", "UNIT_DISPLAYPOWER"})
        out.push_back(name + " " + token);
    out.push_back("UNIT_" + power + " " + token);
    out.push_back("UNIT_MAX" + power + " " + token);
    for (const std::string name : {"UNIT_NAME_UPDATE", "UNIT_CLASSIFICATION_CHANGED", "UNIT_FACTION"})
        out.push_back(name + " " + token);
    return out;
}

Events concat(std::vector<Events> parts) {
    Events out;
    for (auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// The feed is registered as an Update system, so a test drives it through frame(). Tests of
// fire_transitions alone use the plain UnitApp, where no feed adds events of its own.
struct FeedApp : UnitApp {
    FeedApp() { app.add_systems(engine::Update, engine::system<&feed_units>("feed_units")); }
};

TEST(UnitFeed, FirstPassPushesThenEntersTheWorldThenAnnouncesEachToken) {
    FeedApp t;
    t.spawn(kMe, me_pairs(), true);
    t.spawn(kWolf, wolf_pairs());
    t.select(kWolf);

    // The player's values and the world entry come before any unit event, and the change of target
    // comes after the units are announced. The target's target is the player again, hence RAGE for
    // it and MANA for the wolf.
    EXPECT_EQ(t.frame(), concat({{"PLAYER_XP_UPDATE", "UPDATE_EXHAUSTION", "PLAYER_ENTERING_WORLD"},
                                 announced("player", "RAGE"),
                                 announced("target", "MANA"),
                                 announced("targettarget", "RAGE"),
                                 {"PLAYER_TARGET_CHANGED", "PLAYER_COMBO_POINTS"}}));
    const auto player = t.vm().unit("player");
    ASSERT_TRUE(player);
    EXPECT_TRUE(player->is_player);
    EXPECT_EQ(player->power, 100u) << "rage reads in whole points";
    EXPECT_EQ(player->reaction, 0) << "the player's own view has no reaction";
    ASSERT_TRUE(t.vm().unit("target"));
    EXPECT_EQ(t.vm().unit("target")->health, 80u);
    ASSERT_TRUE(t.vm().unit("targettarget"));
    EXPECT_EQ(t.vm().unit("targettarget")->guid, kMe);

    EXPECT_EQ(t.frame(), Events{}) << "an unchanged world fires nothing";

    // The wolf is hurt: the target's health event only (the player's view holds no wolf field).
    t.set(kWolf, wolf_pairs(30));
    // Views are compared value by value, so 80 to 30 health fires the health event and leaves the
    // unchanged maximum silent.
    EXPECT_EQ(t.frame(), Events{"UNIT_HEALTH target"});
    EXPECT_EQ(t.vm().unit("target")->health, 30u);
}

TEST(UnitFeed, ClearingTheTargetWithdrawsItsTokensWithoutUnitEvents) {
    FeedApp t;
    t.spawn(kMe, me_pairs(), true);
    t.spawn(kWolf, wolf_pairs());
    t.select(kWolf);
    (void)t.frame();

    t.select(std::nullopt);
    // Two tokens lose their views here, yet the one event is the change of target.
    EXPECT_EQ(t.frame(), Events{"PLAYER_TARGET_CHANGED"});
    EXPECT_FALSE(t.vm().unit("target"));
    EXPECT_FALSE(t.vm().unit("targettarget"));
    // The remembered view has to go along with the pushed one, or a later target would be compared
    // with the old wolf and not announced in full.
    EXPECT_FALSE(t.w.res<UnitFeedState>()->units.contains("target"));

    // The wolf's target leaves the client's sight: the target's target goes, the target stays.
    t.select(kWolf);
    (void)t.frame();
    // No entity was spawned with this guid, so the wolf has a target that cannot be resolved to a
    // view.
    t.set(kWolf, unit_pairs(kWolf, false, 80, 12, 0xF130000999000002ull));
    EXPECT_EQ(only(t.frame(), {"PLAYER_TARGET_CHANGED"}), Events{});
    EXPECT_TRUE(t.vm().unit("target"));
    EXPECT_FALSE(t.vm().unit("targettarget"));
}

TEST(UnitFeed, ANewInterpreterHearsEverythingAgain) {
    FeedApp t;
    t.spawn(kMe, me_pairs(), true);
    const Events first = t.frame();
    ASSERT_FALSE(first.empty());
    // The second pass is silent, which shows that the repeat further down comes from the new
    // interpreter and not from a feed that fires on every frame.
    EXPECT_EQ(t.frame(), Events{});
    // The world is left as it was and just the interpreter is replaced, so what was remembered for
    // the old one must not hold back the events for the new one.
    t.install();
    EXPECT_EQ(t.frame(), first) << "PLAYER_ENTERING_WORLD included";
    ASSERT_TRUE(t.vm().unit("player"));
    EXPECT_EQ(t.vm().unit("player")->level, 60u);
}

TEST(UnitFeed, FlagEventsFollowTheFieldsThatArrived) {
    FeedApp t;
    t.spawn(kMe, me_pairs(), true);
    (void)t.frame();

    // A flag field arriving unchanged with nothing else changed: the gate stays shut, nothing fires.
    t.arrive(kMe, 46);
    EXPECT_EQ(t.frame(), Events{});

    // The flag word changes and its field arrives: the view differs, and the arrival names the event.
    t.set(kMe, with(me_pairs(), 46, 0x1000), {46});
    // Field 46 is the unit's flag word. The player's own flags are in field 190, which did not
    // arrive, so PLAYER_FLAGS_CHANGED stays out.
    EXPECT_EQ(only(t.frame(), {"UNIT_FLAGS", "UNIT_FACTION", "PLAYER_FLAGS_CHANGED"}),
              (Events{"UNIT_FLAGS player", "UNIT_FACTION player"}));

    // A changed flag word whose field did not arrive this frame fires no flag event.
    t.set(kMe, with(me_pairs(), 46, 0));
    // The view does differ here, so the gate opens, but UNIT_FLAGS depends on the arrival and not
    // on the comparison.
    EXPECT_EQ(only(t.frame(), {"UNIT_FLAGS"}), Events{});
}

TEST(UnitFeed, AGuildAnsweredLaterReachesThePlayersView) {
    FeedApp t;
    auto fields = me_pairs();
    fields.insert(fields.end(), {{191, 5}, {192, 1}});  // guild 5, rank 1
    t.spawn(kMe, fields, true);
    (void)t.frame();
    // The fields hold just the ids 5 and 1. Without the names behind them, the view has no guild
    // at all, not a half-filled one.
    EXPECT_EQ(t.vm().unit("player")->guild, std::nullopt) << "the guild is not known yet";

    quarnel_protocol::messages::guild::GuildQueryResponse wardens;
    wardens.id = 5;
    wardens.name = "Wardens";
    // The index is the rank number from field 192, so rank 1 reads as "Warden".
    wardens.ranks[1] = "Warden";
    t.w.res_mut<ui_guild::GuildState>()->apply_query_response(wardens);
    (void)t.frame();
    // None of the player's fields changed between the two frames, so the new view can come from
    // the answer alone.
    EXPECT_EQ(t.vm().unit("player")->guild, (std::optional<UnitGuild>{{"Wardens", "Warden", 1}}))
        << "the guild state's counter opens the gate";
}

TEST(FireTransitions, EachEventFollowsItsOwnComparison) {
    UnitApp t;
    UnitState base;
    base.guid = kWolf;
    base.exists = true;
    base.health = 10;
    base.max_health = 20;
    base.level = 5;
    base.name = "Wolf";
    // Every edited view starts from a fresh copy of the base, so a case differs from the old view
    // by its own change and nothing else.
    const auto edit = [&](auto change) {
        UnitState u = base;
        change(u);
        return u;
    };
    // Arrivals are pairs of guid and field. The first belongs to the wolf under test, the second
    // to the player, so the second must not fire anything for "wolf".
    qnet::FieldEdges own_dynamic, other_flags;
    own_dynamic.pairs.insert({kWolf, 143});
    other_flags.pairs.insert({kMe, 46});
    struct Case {
        const char* what;
        UnitState now;
        qnet::FieldEdges edges;
        Events want;
    };
    const Case cases[] = {
        {"same view", base, {}, {}},
        {"health", edit([](UnitState& u) { u.health = 9; }), {}, {"UNIT_HEALTH wolf"}},
        {"shift to energy",
         edit([](UnitState& u) {
             // The power events take their names from the new type, so a shift to 3 speaks of
             // energy. Power and maximum both change here, while the rage case leaves the maximum
             // alone and so has no UNIT_MAXRAGE.
             u.power_type = 3;
             u.power = 100;
             u.max_power = 100;
         }),
         {},
         {"UNIT_DISPLAYPOWER wolf", "UNIT_ENERGY wolf", "UNIT_MAXENERGY wolf"}},
        {"rage", edit([](UnitState& u) {
             u.power_type = 1;
             u.power = 5;
         }),
         {},
         {"UNIT_DISPLAYPOWER wolf", "UNIT_RAGE wolf"}},
        {"unknown power type reads as mana", edit([](UnitState& u) {
             u.power_type = 9;
             u.max_power = 3;
         }),
         {},
         {"UNIT_DISPLAYPOWER wolf", "UNIT_MAXMANA wolf"}},
        {"dynamic flags arrived", base, own_dynamic, {"UNIT_DYNAMIC_FLAGS wolf"}},
        {"another unit's flags arrived", base, other_flags, {}},
        {"name lost", edit([](UnitState& u) { u.name.reset(); }), {}, {"UNIT_NAME_UPDATE wolf"}},
        {"rank", edit([](UnitState& u) { u.classification = 1; }), {}, {"UNIT_CLASSIFICATION_CHANGED wolf"}},
        {"tapped", edit([](UnitState& u) { u.tapped = true; }), {}, {"UNIT_FACTION wolf"}},
        {"side", edit([](UnitState& u) { u.faction_group = "Horde"; }), {}, {"UNIT_FACTION wolf"}},
        {"localised side only", edit([](UnitState& u) { u.faction_group_localized = "Horde"; }), {}, {}},
    };
    for (const Case& c : cases) {
        // The old view is passed in as the base each time, so no case depends on the one before
        // it. Reading the events afterwards empties them for the next.
        fire_transitions(t.vm(), "wolf", &base, c.now, c.edges);
        EXPECT_EQ(t.events(), c.want) << c.what;
    }
    fire_transitions(t.vm(), "wolf", nullptr, base, own_dynamic);
    // The ten are the nine lines of a first announcement plus UNIT_DYNAMIC_FLAGS for the arrived
    // field 143.
    EXPECT_EQ(t.events().size(), 10u) << "no old view: every comparison is a difference, plus the arrival";
}

// ---- the player's own values ---------------------------------------------------------------------

struct PlayerApp : FeedApp {
    // The player's fields are kept between calls, so changes add up. A test can also edit them
    // before calling change() to bring two changes into a single pass.
    Pairs fields = me_pairs();
    PlayerApp() {
        // These globals are the texts behind the chat and information lines. The verbose text for
        // turning PvP off is left undefined, which the PvP test relies on.
        run(R"(
            ERR_EXHAUSTION_RESTED = "You feel rested."
            ERR_EXHAUSTION_NORMAL = "You feel normal."
            ERR_PVP_TOGGLE_ON = "PvP on."
            ERR_PVP_TOGGLE_OFF = "PvP off."
            PVP_TOGGLE_ON_VERBOSE = "You will be flagged for PvP."
        )");
        // The first pass and its chat lines are thrown away, so that a test sees only what its own
        // changes cause.
        spawn(kMe, fields, true);
        (void)frame();
        (void)chat_lines();
    }
    Events change(uint16_t field, uint32_t value) {
        fields = with(fields, field, value);
        set(kMe, fields);
        return frame();
    }
};

// Some of these fields pack several values. The tests put the rest state into the top byte of
// kBytes2, as in 2u << 24.
constexpr uint16_t kBytes2 = 194, kRestedXp = 1175, kPlayerFlags = 190, kUnitFlags = 46, kLevel = 34;
// Combo points are the second byte of kComboBytes and the action bar toggles the third, so 3u << 8
// means three points and 0x5u << 16 means toggles of 5.
constexpr uint16_t kComboBytes = 1222, kComboTarget = 714;

TEST(PlayerValues, RestStateLinesFollowTheStateAndTheRestingBit) {
    PlayerApp t;
    (void)t.change(kBytes2, 2u << 24);
    (void)t.chat_lines();
    // Rested again in an inn: the state 2 → 1 and the resting bit in one pass.
    t.fields = with(t.fields, kPlayerFlags, 0x20);
    // PLAYTIME_CHANGED is in the filter to show that the resting bit 0x20 does not fire it,
    // although it shares a field with the bit 0x1000 that does.
    EXPECT_EQ(only(t.change(kBytes2, 1u << 24), {"UPDATE_EXHAUSTION", "PLAYER_UPDATE_RESTING", "PLAYTIME_CHANGED"}),
              (Events{"UPDATE_EXHAUSTION", "PLAYER_UPDATE_RESTING"}));
    EXPECT_EQ(t.chat_lines(), Events{"You feel rested."});
    // Leaving the inn changes only the bit: no line, no exhaustion event.
    EXPECT_EQ(only(t.change(kPlayerFlags, 0), {"UPDATE_EXHAUSTION", "PLAYER_UPDATE_RESTING"}),
              Events{"PLAYER_UPDATE_RESTING"});
    // The rested experience runs out: state 1 → 2.
    EXPECT_EQ(only(t.change(kBytes2, 2u << 24), {"UPDATE_EXHAUSTION", "PLAYER_UPDATE_RESTING"}),
              Events{"UPDATE_EXHAUSTION"});
    EXPECT_EQ(t.chat_lines(), Events{"You feel normal."});
    // More rested experience in the same state: the event, no line.
    EXPECT_EQ(only(t.change(kRestedXp, 400), {"UPDATE_EXHAUSTION"}), Events{"UPDATE_EXHAUSTION"});
    // The chat line depends on a change of state, so a larger rested amount within state 2 has
    // nothing to announce.
    EXPECT_EQ(t.chat_lines(), Events{});
    EXPECT_EQ(only(t.change(kPlayerFlags, 0x1000), {"PLAYTIME_CHANGED"}), Events{"PLAYTIME_CHANGED"});
}

TEST(PlayerValues, ALevelUpCarriesItsGainsOrZeros) {
    PlayerApp t;
    (void)t.change(kLevel, 9);
    ui_chat::feed::LevelUpRecord ten;
    // In the event, 10, 30 and 25 come first, then the 1 that is passed beside the record, then
    // its last five values 2 1 3 1 1. The four zeros in the middle are left out.
    ten.values = {10, 30, 25, 0, 0, 0, 0, 2, 1, 3, 1, 1};
    t.w.res_mut<ui_chat::feed::ChatLog>()->push_level_up_gains(ten, 1);
    EXPECT_EQ(only(t.change(kLevel, 10), {"PLAYER_LEVEL_UP"}), Events{"PLAYER_LEVEL_UP 10 30 25 1 2 1 3 1 1"});
    EXPECT_TRUE(t.w.res<ui_chat::feed::ChatLog>()->level_up_gains.empty()) << "the record is taken";
    // The record for level 10 has been used up, so level 11 finds none and reports eight zeros
    // after the level.
    EXPECT_EQ(only(t.change(kLevel, 11), {"PLAYER_LEVEL_UP"}), Events{"PLAYER_LEVEL_UP 11 0 0 0 0 0 0 0 0"});
}

TEST(PlayerValues, CombatPvpWishAndComboPointsAreEdges) {
    PlayerApp t;
    // Bit 0x80000 of the unit flags means combat. Setting it turns regeneration off, so the event
    // for entering combat is the DISABLED one.
    EXPECT_EQ(only(t.change(kUnitFlags, 0x80000), {"PLAYER_REGEN_DISABLED"}), Events{"PLAYER_REGEN_DISABLED"});
    EXPECT_EQ(only(t.change(kUnitFlags, 0), {"PLAYER_REGEN_ENABLED"}), Events{"PLAYER_REGEN_ENABLED"});

    // The first flags seen showed nothing; the wish then sets: one information line, one chat line.
    EXPECT_EQ(only(t.change(kPlayerFlags, 0x200), {"UI_INFO_MESSAGE"}), Events{"UI_INFO_MESSAGE PvP on."});
    EXPECT_EQ(t.chat_lines(), Events{"You will be flagged for PvP."});
    // Turning it off: its verbose global is missing, so only the information line.
    EXPECT_EQ(only(t.change(kPlayerFlags, 0), {"UI_INFO_MESSAGE"}), Events{"UI_INFO_MESSAGE PvP off."});
    EXPECT_EQ(t.chat_lines(), Events{});

    // Three points on the wolf, then the same three moved to another holder: no second event.
    t.fields = with(t.fields, kComboTarget, uint32_t(kWolf));
    EXPECT_EQ(only(t.change(kComboBytes, 3u << 8), {"PLAYER_COMBO_POINTS"}), Events{"PLAYER_COMBO_POINTS"});
    // The event follows the number of points, 3 before and 3 after, and not the unit that holds
    // them.
    EXPECT_EQ(only(t.change(kComboTarget, 0x99), {"PLAYER_COMBO_POINTS"}), Events{});
    EXPECT_TRUE(t.w.res<UnitFeedState>()->combo == (ComboPoints{3, 0x99})) << "the holder moved in the memo";
}

TEST(PlayerValues, CombatOnTheFirstPassAndAFreshStartAfterLogout) {
    FeedApp t;
    auto in_combat = with(me_pairs(), kUnitFlags, 0x80000);
    t.spawn(kMe, in_combat, true);
    // There is no earlier state to compare with on a first pass, so being in combat already counts
    // as entering it.
    EXPECT_EQ(only(t.frame(), {"PLAYER_REGEN_DISABLED", "PLAYER_REGEN_ENABLED"}), Events{"PLAYER_REGEN_DISABLED"});

    t.despawn(kMe);
    EXPECT_EQ(t.frame(), Events{}) << "logging out fires nothing";
    EXPECT_TRUE(t.vm().unit("player")) << "the player's view is never withdrawn";

    t.spawn(kMe, me_pairs(), true);
    // The last state before logging out was in combat. If it had been remembered, this login would
    // fire PLAYER_REGEN_ENABLED, so the player's values must start over.
    EXPECT_EQ(only(t.frame(), {"PLAYER_XP_UPDATE", "UPDATE_EXHAUSTION", "PLAYER_ENTERING_WORLD", "PLAYER_REGEN_ENABLED",
                               "PLAYER_REGEN_DISABLED", "PLAYER_COMBO_POINTS"}),
              (Events{"PLAYER_XP_UPDATE", "UPDATE_EXHAUSTION", "PLAYER_ENTERING_WORLD", "PLAYER_COMBO_POINTS"}))
        << "out of combat after the new login: no regeneration event";
}

TEST(PlayerValues, WornDisplayAndBarTogglesReachTheInterfaceWithoutEvents) {
    PlayerApp t;
    EXPECT_EQ(t.vm().worn_display(), std::pair(true, true));
    EXPECT_EQ(t.change(kPlayerFlags, 0x400), Events{}) << "the helm hidden: no event";
    // The bits mean hidden and the interface holds shown, so 0x400 turns the first of the pair to
    // false and 0x800 the second.
    EXPECT_EQ(t.vm().worn_display(), std::pair(false, true));
    (void)t.change(kPlayerFlags, 0x800);
    EXPECT_EQ(t.vm().worn_display(), std::pair(true, false));
    EXPECT_EQ(t.change(kComboBytes, 0x5u << 16), Events{});
    // The combo byte of the same field stays 0, which is why the toggles change without a combo
    // event.
    EXPECT_EQ(t.vm().action_bar_toggles(), std::pair(true, uint8_t(0x5)));
}

TEST(UnitFeed, TheInteractionNpcIsPushedWithoutUnitEvents) {
    FeedApp t;
    t.spawn(kMe, me_pairs(), true);
    t.spawn(kWolf, wolf_pairs());
    // The resource exists with no guid during the first pass, so the NPC appears later as a change
    // and not as part of the first announcements.
    t.w.init_resource<qnet::motion::facing::InteractNpc>();
    (void)t.frame();
    t.w.res_mut<qnet::motion::facing::InteractNpc>()->guid = kWolf;
    EXPECT_EQ(t.frame(), Events{});
    ASSERT_TRUE(t.vm().unit("npc"));
    EXPECT_EQ(t.vm().unit("npc")->guid, kWolf);
    t.set(kWolf, wolf_pairs(20));
    (void)t.frame();
    EXPECT_EQ(t.vm().unit("npc")->health, 20u) << "a changed NPC is pushed again";
    t.w.res_mut<qnet::motion::facing::InteractNpc>()->guid.reset();
    EXPECT_EQ(t.frame(), Events{});
    EXPECT_FALSE(t.vm().unit("npc"));
    // Both the pushed view and the remembered one are gone, as with a cleared target.
    EXPECT_FALSE(t.w.res<UnitFeedState>()->units.contains("npc"));
}

TEST(PlayerValues, TheLastWorldEntryGivesTheBillingRestedTime) {
    FeedApp t;
    auto& entered = *t.w.res_mut<engine::Messages<qnet::EnteredWorldMessage>>();
    // No player is spawned in this test, so the rested time has to reach the interface from the
    // message alone. Both messages wait for the same pass, and the 42 written last wins over the
    // 7.
    entered.write(qnet::EnteredWorldMessage{std::nullopt, 7});
    entered.write(qnet::EnteredWorldMessage{std::nullopt, 42});
    (void)t.frame();
    EXPECT_EQ(t.vm().eval("return GetBillingTimeRested()"), (std::vector<std::string>{"42"}));
}

// ---- the audit ----------------------------------------------------------------------------------

TEST(UnitFeedDeathTest, APushOnAClosedGateStopsTheProgramWhenAuditing) {
    // The variable is set before the app is built and holds until the end of the test, so every
    // frame here runs with the audit on.
    const engine::env::ScopedEnv env{{"QUARNEL_FEED_GATE_CHECK", "1"}};
    FeedApp t;
    const engine::Entity me = t.spawn(kMe, me_pairs(), true);
    (void)t.frame();
    EXPECT_EQ(t.frame(), Events{}) << "an audited pass with nothing to push goes on";
    // A health change the store never marked: no input opens the gate, yet the view differs.
    const_cast<qnet::ObjectStore*>(t.w.get<qnet::ObjectStore>(me))->fields =
        qnet::ObjectFields::from_pairs(with(me_pairs(), 22, 50));
    // EXPECT_DEATH runs the frame in a child process, so the stop does not end the test run, and
    // it matches the child's error output against the pattern.
    EXPECT_DEATH((void)t.frame(),
                 "feed gate audit: feed_units pushed the player snapshot on a CLOSED gate .* an input is missing from "
                 "its gate");
}

}  // namespace
}  // namespace quarnel_app::ui_unit::feed_test
