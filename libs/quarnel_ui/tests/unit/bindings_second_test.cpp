// The second family of unit functions: answers from stored snapshots and their defaults, usage
// texts and unknown-unit errors, group membership, the player's own record, combo points, rest
// state, and the targeting verbs' queue entries.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "quarnel_ui/script.hpp"
#include "quarnel_ui/script/calls.hpp"
#include "quarnel_ui/script/item_stats/state.hpp"
#include "quarnel_ui/script/model.hpp"
#include "quarnel_ui/script/party/state.hpp"
#include "quarnel_ui/script/unit/state.hpp"

#include "../eval_host_fixture.hpp"

namespace {

namespace script = quarnel_ui::script;
using script::calls::ScriptCall;
using script::calls::SelectionRequest;
using script::unit::UnitState;

// The GUIDs differ from one another and from 0. The tests below expect a GUID of 0 to match no
// party or raid entry, so a zero here would turn a membership answer into nil.
constexpr uint64_t player_guid = 0x10;
constexpr uint64_t target_guid = 0x20;
constexpr uint64_t ally_guid = 0x30;

// GoogleTest builds a new fixture for each test, so every test starts with its own host. Within
// one test, stored units, party, points and rest state stay in place until a later call replaces
// them, so the order of statements matters there.
struct UnitSecondFamily : ::testing::Test {
    script::testing::EvalHost h;

    // Several results come back as one comma-joined string. Scripts wrap an answer that may be nil
    // in tostring, which looks at its first argument only; a function with two or three results is
    // therefore read into locals first, so that each result gets checked.
    std::string eval(const std::string& source) { return h.eval(source); }
    // The error text after the host's "runtime error: " prefix, which every raised error carries.
    std::string error_of(const std::string& source) {
        // A step that succeeded converts to true. The marker returned then matches no error text
        // expected below, so a script that unexpectedly runs through fails its comparison, and the
        // tests for accepted calls can compare against the marker itself.
        const script::Step ran = h.host.run(source);
        if (ran) return "<no error>";
        constexpr std::string_view prefix = "runtime error: ";
        const std::string& message = ran.error().message;
        // EXPECT is needed here because the ASSERT macros return without a value and do not
        // compile in a function that returns a string. Without the prefix the whole message is
        // returned, so the caller's comparison shows it too.
        EXPECT_TRUE(message.starts_with(prefix)) << message;
        return message.starts_with(prefix) ? message.substr(prefix.size()) : message;
    }
    // The token and the GUID inside the state are independent: two tokens may carry the same GUID,
    // and a token may carry a GUID that appears in no party. The membership test depends on both.
    void store(std::string_view token, const UnitState& state) { h.host.set_unit(token, state); }

    // Sets just the two fields that make a unit count as present and identified; the rest keeps
    // the defaults of UnitState. Tests for absent units start from this and set exists back to
    // false, or pass a GUID of 0.
    static UnitState unit(uint64_t guid) {
        UnitState s;
        s.guid = guid;
        s.exists = true;
        return s;
    }
    // A party of one member (the ally) beside the player.
    void store_party(std::vector<uint64_t> raid = {}) {
        // The party is built from scratch on each call, so a second call replaces the raid rows of
        // the first instead of adding to them. Raid rows are separate from members: neither the
        // ally nor the player is in the raid unless its GUID is passed in.
        script::party::PartyState party;
        party.members.push_back({"Ally", ally_guid});
        for (uint64_t guid : raid) {
            script::party::RaidMemberInfo row;
            row.guid = guid;
            party.raid.push_back(row);
        }
        h.host.set_party(party);
    }
};

TEST_F(UnitSecondFamily, TheHostInstallsEveryName) {
    const char* names[] = {
        "UnitInRaid",       "UnitInParty",          "UnitCanCooperate", "GetRaidTargetIndex", "UnitIsConnected",
        "UnitIsPVP",        "UnitIsPVPFreeForAll",  "UnitFactionGroup", "UnitRace",           "UnitClass",
        "UnitHasRelicSlot", "GetDamageBonusStat",   "UnitSex",          "UnitCreatureType",   "UnitClassification",
        "UnitPowerType",    "UnitMana",             "UnitManaMax",      "UnitXP",             "UnitXPMax",
        "UnitIsCharmed",    "GetMoney",             "GetComboPoints",   "GetRestState",       "GetXPExhaustion",
        "IsResting",        "PartialPlayTime",      "NoPlayTime",       "GetBillingTimeRested",
        "GetTimeToWellRested", "TargetUnit",        "AssistUnit",       "TargetLastEnemy",    "TargetByName",
        "DropItemOnUnit",   "SpellTargetUnit",      "ClearTarget",
    };
    // An undefined global has the type "nil" in Lua, so a name that was not installed fails here
    // by itself, with the name in the output, rather than as a call error in a later test.
    for (const char* name : names) EXPECT_EQ(eval(std::string("return type(") + name + ")"), "function") << name;
}

TEST_F(UnitSecondFamily, AnswersFromAStoredSnapshot) {
    // No player snapshot is stored in this test. UnitCanCooperate still answers 1 in both argument
    // orders, since the side that is not the player is the one looked up.
    UnitState target = unit(target_guid);
    target.is_player = true;
    // One above the neutral 4, which makes 5 the lowest reaction that allows cooperation;
    // is_player must be true as well.
    target.reaction = 5;
    target.raid_target = 8;
    target.connected = true;
    target.pvp = true;
    target.pvp_free_for_all = true;
    target.has_relic_slot = true;
    target.charmed = true;
    target.faction_group = "Alliance";
    target.faction_group_localized = "Allianz";
    target.race = "Night Elf";
    target.race_file = "NightElf";
    target.klass = "Druid";
    target.class_file = "DRUID";
    // Differs from 2, the answer given when the sex is unknown, so a 3 can come only from the
    // snapshot.
    target.sex = 3;
    target.creature_type = "Humanoid";
    target.classification = 2;
    target.power_type = 3;
    target.power = 40;
    target.max_power = 100;
    store("target", target);

    // The upper-case 'TARGET' row shows that token lookup ignores case. The experience row gives
    // 0,0 because those two functions answer for the player alone, even though this target has a
    // full snapshot.
    const std::pair<const char*, const char*> cases[] = {
        {"return UnitCanCooperate('player', 'target'), UnitCanCooperate('target', 'player')", "1,1"},
        {"return GetRaidTargetIndex('target')", "8"},
        {"return UnitIsConnected('target'), UnitIsPVP('target'), UnitIsPVPFreeForAll('target')", "1,1,1"},
        {"return UnitHasRelicSlot('target'), UnitIsCharmed('target')", "1,1"},
        {"return UnitFactionGroup('target')", "Alliance,Allianz"},
        {"return UnitRace('target')", "Night Elf,NightElf"},
        {"return UnitClass('TARGET')", "Druid,DRUID"},
        {"return UnitSex('target'), UnitCreatureType('target'), UnitClassification('target')", "3,Humanoid,rareelite"},
        {"return UnitPowerType('target'), UnitMana('target'), UnitManaMax('target')", "3,40,100"},
        {"return UnitXP('target'), UnitXPMax('target')", "0,0"},
    };
    for (const auto& [source, want] : cases) EXPECT_EQ(eval(source), want) << source;
}

TEST_F(UnitSecondFamily, DefaultsWithoutASnapshot) {
    // The token party3 is valid but has no snapshot, so it passes the token check and reaches the
    // defaults. These are not uniform: flags and names give nil, amounts give 0, sex gives 2 and
    // classification gives "normal". Scripts can tell nil from 0, so the two must not be swapped.
    const std::pair<const char*, const char*> cases[] = {
        {"return tostring(UnitInRaid('party3')), tostring(UnitInParty('party3')), tostring(UnitInParty())", "nil,nil,nil"},
        {"return tostring(UnitCanCooperate('player', 'party3')), tostring(GetRaidTargetIndex('party3'))", "nil,nil"},
        {"return tostring(UnitIsConnected('party3')), tostring(UnitIsPVP('party3'))", "nil,nil"},
        {"return tostring(UnitIsPVPFreeForAll('party3')), tostring(UnitHasRelicSlot('party3'))", "nil,nil"},
        {"return tostring(UnitIsCharmed()), tostring(UnitIsCharmed('party3'))", "nil,nil"},
        {"local a, b = UnitFactionGroup('party3') return tostring(a), tostring(b)", "nil,nil"},
        {"local a, b = UnitRace('party3') return tostring(a), tostring(b)", "nil,nil"},
        {"local a, b = UnitClass('party3') return tostring(a), tostring(b)", "nil,nil"},
        {"return GetDamageBonusStat(), UnitSex('party3'), tostring(UnitCreatureType('party3'))", "0,2,nil"},
        {"return UnitClassification(), UnitClassification(nil), UnitClassification('party3')", "normal,normal,normal"},
        {"return UnitPowerType('party3'), UnitMana('party3'), UnitManaMax('party3')", "0,0,0"},
        {"return UnitXP('player'), UnitXPMax('player'), GetMoney(), GetComboPoints()", "0,0,0,0"},
        {"return tostring(IsResting()), tostring(PartialPlayTime()), tostring(NoPlayTime())", "nil,nil,nil"},
        {"return GetBillingTimeRested(), tostring(GetTimeToWellRested())", "0,nil"},
        {"return GetRestState()", "2,Normal,1"},  // the built-in table until the game side stores one
        {"return tostring(GetXPExhaustion())", "nil"},
        // A number stands for the empty token.
        {"return tostring(UnitCreatureType(7))", "nil"},
    };
    for (const auto& [source, want] : cases) EXPECT_EQ(eval(source), want) << source;
}

TEST_F(UnitSecondFamily, SnapshotFieldEdges) {
    UnitState target = unit(target_guid);
    target.is_player = false;  // a creature cannot cooperate
    // Friendly enough on its own, so the nil expected for this target comes from is_player alone.
    target.reaction = 8;
    target.faction_group = "Horde";
    target.faction_group_localized = "";  // an empty localised name repeats the group
    // Race and race token are answered as a pair: with one half missing both results are nil, so a
    // script never sees "Orc" without its token.
    target.race = "Orc";                  // the file token is missing
    // The opposite gap to the race above: here the token is known and the name is missing, and
    // again both results are nil.
    target.klass = std::nullopt;
    target.class_file = "WARRIOR";
    target.classification = 9;  // an unknown rank reads as normal
    store("target", target);
    UnitState player = unit(player_guid);
    player.is_player = true;
    // A stored 0 is answered as 1, whereas a host without a player snapshot answers 0.
    player.damage_bonus_stat = 0;
    store("player", player);
    UnitState neutral = unit(ally_guid);
    neutral.is_player = true;
    // The counterpart of the creature above: this unit is a player, so only the reaction can
    // refuse it.
    neutral.reaction = 4;  // cooperation needs a friendly reaction, above neutral
    store("party1", neutral);

    const std::pair<const char*, const char*> cases[] = {
        {"return tostring(UnitCanCooperate('target', 'player'))", "nil"},
        {"return tostring(UnitCanCooperate('party1', 'player'))", "nil"},
        {"return UnitFactionGroup('target')", "Horde,Horde"},
        {"local a, b = UnitRace('target') return tostring(a), tostring(b)", "nil,nil"},
        {"local a, b = UnitClass('target') return tostring(a), tostring(b)", "nil,nil"},
        {"return UnitClassification('target'), UnitSex('target'), GetDamageBonusStat()", "normal,2,1"},
    };
    for (const auto& [source, want] : cases) EXPECT_EQ(eval(source), want) << source;
    // Rank 2 is covered by the snapshot test and the out-of-range 9 by the case above. The code
    // also indexes the array of five names, so a value of 5 or more must not be added to this
    // list.
    for (uint32_t code : {0u, 1u, 3u, 4u}) {
        target.classification = code;
        store("target", target);
        const char* want[] = {"normal", "elite", "rareelite", "worldboss", "rare"};
        EXPECT_EQ(eval("return UnitClassification('target')"), want[code]) << code;
    }
}

TEST_F(UnitSecondFamily, UsageTextsAndUnknownUnits) {
    // Functions that require a unit answer nil, a boolean or a table with their usage text; where
    // the unit is optional, nil is accepted and other kinds give "bad argument". Numbers pass as
    // text, so UnitMana(1) fails on the name "1". UnitCreatureType is the exception: the number 7
    // becomes the empty token and gives nil, while the string '7' is rejected as unknown. The
    // error repeats the token as typed, hence "Focus" with its capital.
    const std::pair<const char*, const char*> cases[] = {
        {"UnitCanCooperate('target')", "Usage: UnitCanCooperate(\"unit\", \"otherUnit\")"},
        {"GetRaidTargetIndex()", "Usage: GetRaidTargetIndex(unit)"},
        {"UnitIsConnected(nil)", "Usage: UnitIsConnected(\"unit\")"},
        {"UnitIsPVP({})", "Usage: UnitIsPVP(\"unit\")"},
        {"UnitIsPVPFreeForAll(true)", "Usage: UnitIsPVPFreeForAll(\"unit\")"},
        {"UnitFactionGroup()", "Usage: UnitFactionGroup(\"unit\")"},
        {"UnitRace()", "Usage: UnitRace(\"unit\")"},
        {"UnitClass()", "Usage: UnitClass(\"unit\")"},
        {"UnitHasRelicSlot()", "Usage: UnitHasRelicSlot(\"unit\")"},
        {"UnitSex()", "Usage: UnitSex(\"unit\")"},
        {"UnitCreatureType()", "Usage: UnitCreatureType(\"unit\")"},
        {"UnitCreatureType(false)", "Usage: UnitCreatureType(\"unit\")"},
        {"UnitPowerType()", "Usage: UnitPowerType(\"unit\")"},
        {"UnitMana()", "Usage: UnitMana(\"unit\")"},
        {"UnitManaMax()", "Usage: UnitManaMax(\"unit\")"},
        {"UnitXP()", "Usage: UnitXP(\"unit\")"},
        {"UnitXPMax()", "Usage: UnitXPMax(\"unit\")"},
        {"TargetByName()", "Usage: TargetByName(\"name\")"},
        {"SpellTargetUnit()", "Usage: SpellTargetUnit(\"unit\")"},
        // Optional units of another kind, and a creature type asked with bytes that are no text.
        {"UnitInRaid({})", "bad argument #1 (string expected, got table)"},
        {"UnitClassification(true)", "bad argument #1 (string expected, got boolean)"},
        {"TargetUnit({})", "bad argument #1 (string expected, got table)"},
        {"DropItemOnUnit(true)", "bad argument #1 (string expected, got boolean)"},
        {"UnitCreatureType('\\255')", "bad argument #1 (invalid UTF-8 text)"},
        // The token check.
        {"UnitInRaid('focus')", "Unknown unit name: focus"},
        {"UnitInParty('Focus')", "Unknown unit name: Focus"},
        {"UnitCanCooperate('player', 'focus')", "Unknown unit name: focus"},
        {"GetRaidTargetIndex('focus')", "Unknown unit name: focus"},
        {"UnitIsConnected('focus')", "Unknown unit name: focus"},
        {"UnitIsCharmed('focus')", "Unknown unit name: focus"},
        {"UnitFactionGroup('focus')", "Unknown unit name: focus"},
        {"UnitRace('focus')", "Unknown unit name: focus"},
        {"UnitSex('focus')", "Unknown unit name: focus"},
        {"UnitCreatureType('7')", "Unknown unit name: 7"},
        {"UnitClassification('focus')", "Unknown unit name: focus"},
        {"UnitMana(1)", "Unknown unit name: 1"},
    };
    for (const auto& [source, want] : cases) EXPECT_EQ(error_of(source), want) << source;
    // The unchosen token of a relation, and experience, are never checked.
    for (const char* source : {"UnitCanCooperate('target', 'focus')", "UnitXP('focus')", "UnitXPMax('focus')",
                               "TargetUnit('focus')", "AssistUnit('focus')", "DropItemOnUnit('focus')"})
        EXPECT_EQ(error_of(source), "<no error>") << source;
}

TEST_F(UnitSecondFamily, PartyAndRaidMembership) {
    UnitState player = unit(player_guid);
    player.is_player = true;
    store("player", player);
    // This GUID belongs to nobody in the party, which holds only the ally, so a 1 for party2 can
    // come only from the token itself.
    store("party2", unit(0x99));  // a party token answers without a GUID match
    // The same GUID under a token that is not a plain party slot: here the GUID is compared with
    // the members and the answer is nil. The ally's GUID under party1target does match and gives
    // 1.
    store("party2target", unit(0x99));
    store("party1target", unit(ally_guid));
    store("target", unit(target_guid));

    // Without a party every membership question is nil.
    EXPECT_EQ(eval("return tostring(UnitInParty('player')), tostring(UnitInParty('party2'))"), "nil,nil");
    EXPECT_EQ(eval("return tostring(UnitInRaid('player'))"), "nil");

    // The raid lists the target and not the player, while the party has the player and not the
    // target. Each of them is thus in exactly one group, which shows that the two lists are
    // consulted separately.
    store_party({target_guid});
    const std::pair<const char*, const char*> cases[] = {
        {"return UnitInParty('player'), UnitInParty('PLAYER'), UnitInParty('party2')", "1,1,1"},
        {"return tostring(UnitInParty('party2target')), UnitInParty('party1target')", "nil,1"},
        {"return tostring(UnitInParty('target'))", "nil"},
        {"return tostring(UnitInRaid('player')), UnitInRaid('target')", "nil,1"},
    };
    for (const auto& [source, want] : cases) EXPECT_EQ(eval(source), want) << source;

    // Replaces the raid, so the two answers swap: the player is now listed and the target no
    // longer is.
    store_party({player_guid});
    EXPECT_EQ(eval("return UnitInRaid('player'), tostring(UnitInRaid('target'))"), "1,nil");

    // A unit that does not exist, or whose GUID is not known, is in no group.
    UnitState gone = unit(target_guid);
    // The GUID stays valid, so in the raid check below, where that GUID is listed again, only the
    // missing existence can make the answer nil.
    gone.exists = false;
    store("target", gone);
    store("party1target", unit(0));
    EXPECT_EQ(eval("return tostring(UnitInParty('target')), tostring(UnitInParty('party1target'))"), "nil,nil");
    // The raid now has a row with GUID 0 and party1target has GUID 0 too. A plain comparison would
    // find them equal, so an unknown GUID has to be ruled out before the rows are searched.
    store_party({target_guid, 0});
    EXPECT_EQ(eval("return tostring(UnitInRaid('target')), tostring(UnitInRaid('party1target'))"), "nil,nil");
}

TEST_F(UnitSecondFamily, ThePlayerAnswersFromItsRecord) {
    UnitState player = unit(player_guid);
    player.is_player = true;
    player.race = "Gnome";
    player.race_file = "Gnome";
    player.klass = "Mage";
    player.class_file = "MAGE";
    player.sex = 3;
    store("player", player);  // brings the record up to date
    UnitState other = player;
    other.race = "Troll";
    other.race_file = "Troll";
    other.sex = 2;
    // Changes the unit's data through its GUID and leaves the player's record as it was. Race and
    // sex now differ between the two, so the answers "Gnome" and 3 prove that the record is read.
    h.host.set_unit_by_guid(player_guid, other);
    h.host.set_player_xp(350, 1400);

    // Race, class and sex accept the player token in any case, but experience needs the exact
    // lower-case spelling: 'PLAYER' gives 0,0 although 350 and 1400 are stored.
    const std::pair<const char*, const char*> cases[] = {
        {"return UnitRace('PLAYER')", "Gnome,Gnome"},
        {"return UnitClass('Player')", "Mage,MAGE"},
        {"return UnitSex('player')", "3"},
        {"return UnitXP('player'), UnitXPMax('player')", "350,1400"},
        {"return UnitXP('PLAYER'), UnitXPMax('Player')", "0,0"},
    };
    for (const auto& [source, want] : cases) EXPECT_EQ(eval(source), want) << source;

    // A record without a race answers nil even while the snapshot knows it; the record's unknown
    // sex reads as male.
    h.host.model_mut()->player_record->race.reset();
    // The record is edited directly because storing the player again would refresh it from the
    // snapshot and undo both changes.
    h.host.model_mut()->player_record->sex = 0;
    EXPECT_EQ(eval("local a, b = UnitRace('player') return tostring(a), tostring(b), UnitSex('player')"), "nil,nil,2");
}

// The class is the requirement record's class number; the class token of the player's record is
// only a display text and decides nothing.
TEST_F(UnitSecondFamily, ComboPointsNeedARogueOrDruidAndTheirHolder) {
    // The points belong to one GUID. They are given only while the current target has that GUID,
    // so 4 points on 0x20 read as 0 when the target is 0x77.
    h.host.set_combo_points(4, target_guid);
    store("target", unit(target_guid));
    struct Case {
        uint32_t class_id;
        const char* class_file;  // null: the record has no class token
        uint64_t target;         // 0: no target snapshot
        const char* want;
    };
    // Class numbers 4 and 11 get the points, with or without a class token, and number 1 gets none
    // even when its token says "ROGUE". In the last row there is no target, so GUID 0 is compared
    // with the holder 0x20 and the answer is 0.
    const Case cases[] = {
        {1, "WARRIOR", target_guid, "0"}, {4, "ROGUE", target_guid, "4"}, {11, "DRUID", target_guid, "4"},
        {4, nullptr, target_guid, "4"},   {1, "ROGUE", target_guid, "0"}, {4, "ROGUE", 0x77, "0"},
        {4, "ROGUE", 0, "0"},
    };
    // Each pass sets class number, class token and target anew, so no row inherits anything from
    // the one before. The state of the last row stays behind and is used after the loop.
    for (const auto& c : cases) {
        script::item_stats::PlayerReqState req;
        req.klass = c.class_id;
        h.host.set_player_req_state(req);
        if (c.class_file)
            h.host.model_mut()->player_record->klass = std::pair<std::string, std::string>{"x", c.class_file};
        else
            h.host.model_mut()->player_record->klass.reset();
        if (c.target)
            store("target", unit(c.target));
        else
            h.host.set_unit("target", std::nullopt);
        // The arguments are there to show that they have no effect: neither the unknown token nor
        // the number raises an error or changes the result.
        EXPECT_EQ(eval("return GetComboPoints('ignored', 3)"), c.want)
            << c.class_id << " " << (c.class_file ? c.class_file : "-") << " " << c.target;
    }
    // No target and no holder: both GUIDs are 0 and the points are given.
    h.host.set_combo_points(2, 0);
    // Depends on the last row above having left class number 4 and no target. A new last row with
    // another class or with a target would make this answer 0.
    EXPECT_EQ(eval("return GetComboPoints()"), "2");
}

TEST_F(UnitSecondFamily, RestStateExhaustionAndPlayTime) {
    using Row = script::unit::ExhaustionRow;
    // A row holds the state number, its name and its multiplier. Leaving out row 1 while the rest
    // state is 1 forces the fallback multiplier: 600 * 2 = 1200.
    const std::vector<Row> without_rested = {{2, "Normal", 1.0}};
    h.host.set_exhaustion_rows(without_rested);
    h.host.set_rest_state(1, 600, true);
    EXPECT_EQ(eval("return GetXPExhaustion(), IsResting()"), "1200,1");  // no row 1: multiplier 2
    const std::vector<Row> rows = {{1, "Rested", 1.5}, {2, "Normal", 1.0}};
    h.host.set_exhaustion_rows(rows);
    // With row 1 present its own multiplier is used on the same 600: 600 * 1.5 = 900.
    EXPECT_EQ(eval("return GetXPExhaustion()"), "900");
    EXPECT_EQ(eval("return GetRestState()"), "1,Rested,1.5");
    // The amount is still 600, yet exhaustion is nil: in state 2 a remaining amount is not
    // reported.
    h.host.set_rest_state(2, 600, false);
    EXPECT_EQ(eval("return tostring(GetXPExhaustion()), tostring(IsResting())"), "nil,nil");
    EXPECT_EQ(eval("return GetRestState()"), "2,Normal,1");
    // No row has the number 3, so all three results are nil; there is no falling back to the
    // "Normal" row.
    h.host.set_rest_state(3, 0, false);
    EXPECT_EQ(eval("local a, b, c = GetRestState() return tostring(a), tostring(b), tostring(c)"), "nil,nil,nil");

    h.host.set_play_time(true, true);
    h.host.set_billing_time_rested(90);
    // Larger than 4294967295, the highest 32-bit value, so a narrowing anywhere on the way would
    // change the digits. A double still holds it exactly, and it must print without an exponent.
    h.host.set_money(12345678901ull);
    EXPECT_EQ(eval("return PartialPlayTime(), NoPlayTime(), GetBillingTimeRested(), GetMoney()"), "1,1,90,12345678901");
}

TEST_F(UnitSecondFamily, TargetingVerbsQueueInCallOrder) {
    // Without a unit these verbs succeed and do nothing. Both queues must be empty, so no entry
    // with an empty token may be left for the game side.
    ASSERT_TRUE(h.host.run("TargetUnit() TargetUnit(nil) AssistUnit() DropItemOnUnit(nil)"));
    EXPECT_TRUE(h.host.take_script_calls().empty());
    EXPECT_TRUE(h.host.take_drop_item_on_unit().empty());

    // Tokens are stored as given, without a check, which is why 'nonsense' is queued. Numbers
    // become text, so 12 turns into "12" and 2 into "2".
    ASSERT_TRUE(h.host.run("TargetUnit('nonsense') AssistUnit('party1') TargetLastEnemy() TargetByName('Bob', 0) "
                           "TargetByName('Bob', 'no') TargetByName(12) DropItemOnUnit('target') DropItemOnUnit(3) "
                           "TargetUnit(2)"));
    // Selections and name searches share one queue and keep the order of the script. The two
    // DropItemOnUnit calls are missing from this list because they go to a queue of their own.
    const std::vector<ScriptCall> want = {
        {ScriptCall::Select{SelectionRequest{SelectionRequest::TargetUnit{"nonsense"}}}},
        {ScriptCall::Select{SelectionRequest{SelectionRequest::AssistUnit{"party1"}}}},
        {ScriptCall::Select{SelectionRequest{SelectionRequest::TargetLastEnemy{}}}},
        {ScriptCall::TargetByName{"Bob", false}},
        {ScriptCall::TargetByName{"Bob", true}},
        {ScriptCall::TargetByName{"12", false}},
        {ScriptCall::Select{SelectionRequest{SelectionRequest::TargetUnit{"2"}}}},
    };
    EXPECT_EQ(h.host.take_script_calls(), want);
    EXPECT_EQ(h.host.take_drop_item_on_unit(), (std::vector<std::string>{"target", "3"}));
}

TEST_F(UnitSecondFamily, TargetByNameExactFlag) {
    // The flag does not follow Lua's truth rule, under which 0 is true: here nil, false and 0 mean
    // not exact. Other values count as exact, among them the empty string, a table, and 0.5, which
    // must not be cut down to 0 first.
    const std::pair<const char*, bool> cases[] = {
        {"'Bob'", false},    {"'Bob', nil", false}, {"'Bob', false", false}, {"'Bob', 0", false},
        {"'Bob', 0.5", true}, {"'Bob', -1", true},  {"'Bob', true", true},   {"'Bob', 'no'", true},
        {"'Bob', ''", true}, {"'Bob', {}", true},
    };
    for (const auto& [arguments, exact] : cases) {
        ASSERT_TRUE(h.host.run(std::string("TargetByName(") + arguments + ")")) << arguments;
        // Taking the requests also empties the queue. Each pass expects exactly one entry, so
        // leftovers from the previous pass would fail the comparison.
        EXPECT_EQ(h.host.take_target_by_name_requests(),
                  (std::vector<std::pair<std::string, bool>>{{"Bob", exact}}))
            << arguments;
    }
}

TEST_F(UnitSecondFamily, SpellTargetUnitWaitsForATargetingSpell) {
    // With no spell waiting for a target the call returns before the token check, so even an
    // unknown token raises nothing and queues nothing.
    EXPECT_EQ(error_of("SpellTargetUnit('nonsense')"), "<no error>");
    EXPECT_TRUE(h.host.take_script_calls().empty());

    h.host.set_spell_targeting(true);
    EXPECT_EQ(error_of("SpellTargetUnit('nonsense')"), "Unknown unit name: nonsense");
    // The first call is queued before the second raises its error, and the error does not take it
    // back: party1target is still there to be taken. The number 7 is turned into text and then
    // fails the token check.
    EXPECT_EQ(error_of("SpellTargetUnit('party1target') SpellTargetUnit(7)"), "Unknown unit name: 7");
    EXPECT_EQ(h.host.take_spell_target_unit(), (std::vector<std::string>{"party1target"}));
}

TEST_F(UnitSecondFamily, ClearTargetAnswersForTheTargetAndAlwaysQueues) {
    // No target is stored yet, so the answer is nil, but the request is queued all the same and
    // counts as the first of the three expected at the end.
    EXPECT_EQ(eval("return tostring(ClearTarget())"), "nil");
    store("target", unit(target_guid));
    EXPECT_EQ(eval("return ClearTarget()"), "1");
    UnitState gone = unit(target_guid);
    // A snapshot alone is not enough for a 1: the unit in it must exist, otherwise the answer is
    // the same as with no target.
    gone.exists = false;
    store("target", gone);
    EXPECT_EQ(eval("return tostring(ClearTarget())"), "nil");
    // One entry for each call, including the two that answered nil. The queue is read only once,
    // at the end, because taking it earlier would remove entries from this count.
    const std::vector<ScriptCall> want(3, ScriptCall{ScriptCall::ClearTarget{}});
    EXPECT_EQ(h.host.take_script_calls(), want);
}

}  // namespace
