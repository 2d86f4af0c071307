// The first family of unit functions against stored snapshots: the answers with their defaults,
// the usage and unknown-unit errors, the level a frame shows, the quest green range, civilians,
// names, identity of two tokens and group membership.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "quarnel_ui/tests/eval_host_fixture.hpp"
#include "quarnel_ui/script.hpp"
#include "quarnel_ui/script/item_stats/state.hpp"
#include "quarnel_ui/script/model.hpp"
#include "quarnel_ui/script/party/state.hpp"
#include "quarnel_ui/script/unit/state.hpp"

namespace quarnel_ui::script {
namespace {

using unit::UnitState;

// Every result of the call as tostring gives it, joined by ",", or "error: " and the error text.
struct UnitHost : testing::EvalHost {
    // __answers counts with arg.n because the results may hold nils, at the end too, which a plain
    // length could miss. tostring is applied first since table.concat refuses nils and booleans. A
    // call that returns a name and nil thus shows as "Ragefang,nil".
    UnitHost() {
        EXPECT_TRUE(host.run("function __answers(...)\n"
                             "  local t = {}\n"
                             "  for i = 1, arg.n do t[i] = tostring(arg[i]) end\n"
                             "  return table.concat(t, ',')\n"
                             "end")
                        .has_value());
    }
    // The call text stands as the argument list, so several calls separated by commas also work;
    // Lua then cuts each call but the last to one result.
    std::string answer(const std::string& call) { return eval("__answers(" + call + ")"); }
    // The player's level as the requirement record holds it; the "player" snapshot, which the
    // level readers must not consult, lags at level 1.
    void player_level(uint32_t level) {
        item_stats::PlayerReqState req;
        req.level = level;
        host.set_player_req_state(req);
        UnitState player;
        player.exists = true;
        player.is_player = true;
        player.guid = 1;
        player.level = 1;
        host.set_unit("player", player);
    }
};

// Several answers hang on these values: reaction 2 makes the unit an enemy, level 70 is ten above
// the player's 60 and so is hidden as -1, and classification 1 makes it a plus mob. GUID 9 has to
// match the target in grouped_host. It is tapped, but not by the player, which keeps the two
// tapped functions apart.
UnitState hostile_elite() {
    UnitState u;
    u.guid = 9;
    u.name = "Ragefang";
    u.exists = true;
    u.visible = true;
    u.tapped = true;
    u.attackable = true;
    u.in_combat = true;
    u.reaction = 2;
    u.classification = 1;
    u.level = 70;
    u.health = 3000;
    u.max_health = 5000;
    u.unit_flags = 0x40;
    return u;
}

// The player (GUID 1, level 60) with a pet (2), one party member (3, the leader) who is also the
// target's target, and a hostile elite level 70 target (9); the raid roster holds the player and
// the party member.
UnitHost grouped_host() {
    UnitHost h;
    UnitState player;
    player.guid = 1;
    player.name = "Hero";
    player.exists = true;
    player.is_player = true;
    player.player_controlled = true;
    player.level = 60;
    player.reaction = 5;
    h.host.set_unit("player", player);
    item_stats::PlayerReqState req;
    // The level is given again, since the level readers take it from this record; without it the
    // player would count as level 0 and the green range would be 4 instead of 12.
    req.level = 60;
    h.host.set_player_req_state(req);

    UnitState pet;
    pet.guid = 2;
    // The owner and the pet entry in the GUIDs tie the pet to the player. It has no raid entry of
    // its own, yet the raid case for 'pet' expects 1. visible is not set, so UnitIsVisible('pet')
    // is nil though the pet exists.
    pet.owner = 1;
    pet.exists = true;
    pet.player_controlled = true;
    pet.reaction = 5;
    h.host.set_unit("pet", pet);

    UnitState member;
    member.guid = 3;
    member.name = "Ally";
    member.exists = true;
    member.is_player = true;
    member.level = 58;
    member.reaction = 5;
    member.dead = true;
    h.host.set_unit("party1", member);
    // Stored a second time by GUID for 'targettarget': the token leads from target 9 through the
    // targets list to GUID 3, and this snapshot supplies the name Ally and the dead flag.
    h.host.set_unit_by_guid(3, member);

    h.host.set_unit("Target", hostile_elite());

    unit::UnitGuids guids;
    guids.player = 1;
    guids.pet = 2;
    guids.target = 9;
    guids.party[0] = 3;
    // Unit 9 targets unit 3. Unit 3 has no pair, so 'party1target' leads nowhere and UnitHealth
    // answers 0 for it.
    guids.targets = {{9, 3}};
    h.host.set_unit_guids(guids);

    {
        model::ModelMut model = h.host.model_mut();
        // The party list names the other member but not the player, while the raid roster below
        // includes the player.
        model->party->members = {{"Ally", 3}};
        model->party->leader_guid = 3;
        model->party->raid.resize(2);
        model->party->raid[0].guid = 1;
        model->party->raid[1].guid = 3;
    }
    return h;
}

TEST(UnitFirstFamily, TheFullHostHasEveryName) {
    UnitHost h;
    for (const char* name :
         {"UnitExists", "UnitIsVisible", "UnitIsTapped", "UnitIsTappedByPlayer", "UnitIsPartyLeader", "UnitName",
          "UnitHealth", "UnitHealthMax", "UnitLevel", "UnitIsCorpse", "UnitCanAttack", "GetQuestGreenRange",
          "UnitIsDead", "UnitIsGhost", "UnitIsDeadOrGhost", "UnitReaction", "UnitIsEnemy", "UnitIsFriend",
          "UnitIsCivilian", "UnitPlayerControlled", "UnitIsPlayer", "UnitIsPlusMob", "UnitIsUnit",
          "UnitAffectingCombat", "HasFullControl", "UnitPlayerOrPetInParty", "UnitPlayerOrPetInRaid"})
        EXPECT_EQ(h.eval(std::string("type(") + name + ")"), "function") << name;
}

TEST(UnitFirstFamily, AnswersFromTheStoredUnits) {
    UnitHost h = grouped_host();
    // Valid tokens without a unit give plain defaults: 'party3' has health 0 and 'party2' no name.
    // 'playerfoo' starts with a known token but finds nobody, so it answers nil, whereas 'foo'
    // raises an error in the test of bad arguments. Whether 'focus' raises depends on function and
    // position: UnitReaction accepts it as the second unit and gives the first one's stored
    // reaction, 2 for the target, but refuses it as the first.
    const struct {
        const char* call;
        const char* expected;
    } cases[] = {
        {"UnitExists()", "nil"},
        {"UnitExists(nil)", "nil"},
        {"UnitExists('target')", "1"},
        {"UnitExists('TARGET')", "1"},
        {"UnitExists('playerfoo')", "nil"},
        {"UnitExists('')", "nil"},
        {"UnitExists('party3')", "nil"},
        {"UnitExists('targettarget')", "1"},
        {"UnitIsVisible('target')", "1"},
        {"UnitIsVisible('pet')", "nil"},
        {"UnitIsTapped('target')", "1"},
        {"UnitIsTappedByPlayer('target')", "nil"},
        {"UnitIsPartyLeader('party1')", "1"},
        {"UnitIsPartyLeader('player')", "nil"},
        {"UnitIsPartyLeader('party4')", "nil"},
        {"UnitIsPartyLeader()", "nil"},
        {"UnitName('target', 'extra')", "Ragefang,nil"},
        {"UnitName('targettarget')", "Ally,nil"},
        {"UnitName('party2')", "nil,nil"},
        {"UnitHealth('target')", "3000"},
        {"UnitHealthMax('target')", "5000"},
        {"UnitHealth('party3')", "0"},
        {"UnitHealth('party1target')", "0"},
        {"UnitLevel('target')", "-1"},
        {"UnitLevel('party1')", "58"},
        {"UnitIsCorpse('target')", "nil"},
        {"UnitCanAttack('player', 'target')", "1"},
        {"UnitCanAttack('target', 'player')", "1"},
        {"UnitCanAttack('player', 'pet')", "nil"},
        {"GetQuestGreenRange()", "12"},
        {"UnitIsDead('party1')", "1"},
        {"UnitIsGhost('party1')", "nil"},
        {"UnitIsDeadOrGhost('targettarget')", "1"},
        {"UnitIsDeadOrGhost('target')", "nil"},
        {"UnitReaction('target', 'focus')", "2"},
        {"UnitReaction('player', 'target')", "5"},
        {"UnitReaction('party2', 'player')", "nil"},
        {"UnitIsEnemy('player', 'target')", "1"},
        {"UnitIsEnemy('target', 'player')", "1"},
        {"UnitIsEnemy('target', 'focus')", "1"},
        {"UnitIsEnemy('player', 'pet')", "nil"},
        {"UnitIsFriend('player', 'pet')", "1"},
        {"UnitIsFriend('target', 'player')", "nil"},
        {"UnitIsCivilian('focus')", "nil"},
        {"UnitPlayerControlled('pet')", "1"},
        {"UnitPlayerControlled('target')", "nil"},
        {"UnitPlayerControlled('focus')", "nil"},
        {"UnitIsPlayer('player')", "1"},
        {"UnitIsPlayer('target')", "nil"},
        {"UnitIsPlusMob('target')", "1"},
        {"UnitIsPlusMob('party1')", "nil"},
        {"UnitIsUnit('targettarget', 'party1')", "1"},
        {"UnitIsUnit('target', 'TARGET')", "1"},
        {"UnitIsUnit('player', 'target')", "nil"},
        {"UnitIsUnit('player', 'party2')", "nil"},
        {"UnitAffectingCombat('target')", "1"},
        {"UnitAffectingCombat('player')", "nil"},
        {"UnitPlayerOrPetInParty('player')", "1"},
        {"UnitPlayerOrPetInParty('pet')", "1"},
        {"UnitPlayerOrPetInParty('party1')", "1"},
        {"UnitPlayerOrPetInParty('target')", "nil"},
        {"UnitPlayerOrPetInParty()", "nil"},
        {"UnitPlayerOrPetInRaid('player')", "1"},
        {"UnitPlayerOrPetInRaid('pet')", "1"},
        {"UnitPlayerOrPetInRaid('targettarget')", "1"},
        {"UnitPlayerOrPetInRaid('target')", "nil"},
    };
    for (const auto& c : cases) EXPECT_EQ(h.answer(c.call), c.expected) << c.call;
}

TEST(UnitFirstFamily, AFreshHostAnswersWithTheDefaults) {
    UnitHost h;
    // No record means player level 0, hence the green range of 4. UnitIsUnit('target', 'target')
    // is nil because equal texts do not suffice when the unit does not exist.
    const struct {
        const char* call;
        const char* expected;
    } cases[] = {
        {"UnitExists('target')", "nil"},          {"UnitName('target')", "nil,nil"},
        {"UnitName('player')", "nil,nil"},        {"UnitHealth('player')", "0"},
        {"UnitLevel('target')", "0"},             {"UnitReaction('target', 'player')", "nil"},
        {"UnitIsPartyLeader('party1')", "nil"},   {"GetQuestGreenRange()", "4"},
        {"UnitIsUnit('target', 'target')", "nil"}, {"UnitPlayerOrPetInParty('player')", "nil"},
        {"UnitPlayerOrPetInRaid('player')", "nil"},
    };
    for (const auto& c : cases) EXPECT_EQ(h.answer(c.call), c.expected) << c.call;
}

TEST(UnitFirstFamily, BadArgumentsRaiseUsageConversionAndUnknownUnitErrors) {
    UnitHost h = grouped_host();
    // Functions with a usage text give it for a missing, nil, boolean or table argument;
    // UnitExists, UnitIsPlayer and UnitPlayerControlled report the failed conversion instead. A
    // number is taken as text, so UnitHealth(1) gets as far as looking for a unit named 1. The
    // unknown-unit message keeps the caller's spelling, as with 'Focus'.
    const struct {
        const char* call;
        const char* message;
    } cases[] = {
        {"UnitHealth()", "Usage: UnitHealth(\"unit\")"},
        {"UnitHealth(nil)", "Usage: UnitHealth(\"unit\")"},
        {"UnitHealthMax({})", "Usage: UnitHealthMax(\"unit\")"},
        {"UnitIsTapped(true)", "Usage: UnitIsTapped(\"unit\")"},
        {"UnitIsTappedByPlayer(true)", "Usage: UnitIsTappedByPlayer(\"unit\")"},
        {"UnitName()", "Usage: UnitName(\"unit\")"},
        {"UnitLevel(false)", "Usage: UnitLevel(\"unit\")"},
        {"UnitCanAttack('player')", "Usage: UnitCanAttack(\"unit\", \"otherUnit\")"},
        {"UnitIsDead()", "Usage: UnitIsDead(\"unit\")"},
        {"UnitIsGhost()", "Usage: UnitIsGhost(\"unit\")"},
        {"UnitIsDeadOrGhost()", "Usage: UnitIsDeadOrGhost(\"unit\")"},
        {"UnitReaction('target')", "Usage: UnitReaction(\"unit\", \"otherUnit\")"},
        {"UnitIsEnemy(nil, 'target')", "Usage: UnitIsEnemy(\"unit\", \"otherUnit\")"},
        {"UnitIsFriend('target', {})", "Usage: UnitIsFriend(\"unit\", \"otherUnit\")"},
        {"UnitIsCivilian()", "Usage: UnitIsCivilian(\"unit\")"},
        {"UnitIsUnit('target')", "Usage: UnitIsUnit(\"unit\", \"otherUnit\")"},
        {"UnitAffectingCombat()", "Usage: UnitAffectingCombat(\"unit\")"},
        {"UnitExists({})", "bad argument #1 (string expected, got table)"},
        {"UnitIsPlayer(true)", "bad argument #1 (string expected, got boolean)"},
        {"UnitPlayerControlled('\\255')", "bad argument #1 (invalid UTF-8 text)"},
        {"UnitExists('foo')", "Unknown unit name: foo"},
        {"UnitHealth(1)", "Unknown unit name: 1"},
        {"UnitName('Focus')", "Unknown unit name: Focus"},
        {"UnitLevel('focus')", "Unknown unit name: focus"},
        {"UnitIsPartyLeader('focus')", "Unknown unit name: focus"},
        {"UnitReaction('focus', 'target')", "Unknown unit name: focus"},
        {"UnitCanAttack('player', 'focus')", "Unknown unit name: focus"},
        {"UnitIsUnit('target', 'npctarget')", "Unknown unit name: npctarget"},
        {"UnitIsUnit('pe', 'target')", "Unknown unit name: pe"},
        {"UnitPlayerOrPetInRaid('focus')", "Unknown unit name: focus"},
    };
    for (const auto& c : cases) {
        const std::string got = h.answer(c.call);
        // rfind with position 0 can match only at the start, so this is a prefix test. The message
        // itself need only be contained, which allows for other text around it.
        EXPECT_EQ(got.rfind("error: ", 0), 0u) << c.call << " gave " << got;
        EXPECT_NE(got.find(c.message), std::string::npos) << c.call << " gave " << got;
    }
}

TEST(UnitFirstFamily, UnitLevelShowsUnknownForBossesAndFarHostiles) {
    // A hostile unit is hidden as -1 from ten levels above the player: 70 against 60, but not 69.
    // Reaction 2 counts as hostile, 0 and 5 do not. Classification 3 hides even level 10, but
    // players and units of level 0 are shown as they are. In the last two rows 4294967290 + 10 has
    // to stop at 4294967295: wrapped round to 4, it would hide 4294967294 too.
    const struct {
        uint32_t level;
        bool is_player;
        uint32_t classification;
        uint8_t reaction;
        uint32_t player_level;
        const char* expected;
    } cases[] = {
        {70, false, 0, 2, 60, "-1"},
        {69, false, 0, 1, 60, "69"},
        {70, false, 0, 5, 60, "70"},
        {70, false, 0, 0, 60, "70"},
        {10, false, 3, 5, 60, "-1"},
        {70, true, 3, 2, 60, "70"},
        {0, false, 3, 2, 60, "0"},
        {4294967295u, false, 0, 2, 4294967290u, "-1"},
        {4294967294u, false, 0, 2, 4294967290u, "4294967294"},
    };
    for (const auto& c : cases) {
        UnitHost h;
        h.player_level(c.player_level);
        UnitState u;
        u.exists = true;
        u.level = c.level;
        u.is_player = c.is_player;
        u.classification = c.classification;
        u.reaction = c.reaction;
        h.host.set_unit("target", u);
        EXPECT_EQ(h.answer("UnitLevel('target')"), c.expected) << c.level << " vs " << c.player_level;
    }
}

// The requirement record is the one source of the player's level: a "player" snapshot alone
// (level 60, no record yet) counts as level 0, and a record without a snapshot is enough.
TEST(UnitFirstFamily, ThePlayersLevelIsTheRequirementRecords) {
    UnitState hostile;
    hostile.exists = true;
    // Level 69 tells the two sources apart: it is nine above 60 and is shown, but 69 above 0 and
    // is hidden as -1.
    hostile.level = 69;
    hostile.reaction = 2;
    UnitState civilian = hostile;
    // Level 30 works the same way: it lies 30 below 60, beyond the green range of 12, but is not
    // below 0. The reaction of 2 comes with the copy and is needed for the answer.
    civilian.level = 30;
    civilian.civilian = true;
    civilian.pvp = true;
    UnitState player;
    player.exists = true;
    player.is_player = true;
    player.level = 60;
    struct Case {
        const char* what;
        std::optional<uint32_t> record;  // none: never stored
        bool snapshot;
        const char* answers;  // green range, the level-69 hostile's level, the level-30 civilian
    };
    const Case cases[] = {
        {"record at 60, no snapshot", 60u, false, "12,69,1"},
        {"record at 60 beside the snapshot", 60u, true, "12,69,1"},
        {"a snapshot at 60 and no record", std::nullopt, true, "4,-1,nil"},
    };
    for (const Case& c : cases) {
        UnitHost h;
        if (c.record) {
            item_stats::PlayerReqState req;
            req.level = *c.record;
            h.host.set_player_req_state(req);
        }
        if (c.snapshot) h.host.set_unit("player", player);
        h.host.set_unit("target", hostile);
        h.host.set_unit("npc", civilian);
        EXPECT_EQ(h.answer("GetQuestGreenRange(), UnitLevel('target'), UnitIsCivilian('npc')"), c.answers) << c.what;
    }
}

TEST(UnitFirstFamily, GreenRangeFollowsThePlayersLevel) {
    // The pairs 9 and 10, 44 and 45, 59 and 60 sit on both sides of a step. From 60 on the range
    // stays 12, even for the largest uint32_t, where adding to the level would overflow.
    const std::pair<uint32_t, const char*> cases[] = {{0, "4"},   {9, "4"},   {10, "5"},  {39, "7"},  {44, "8"},
                                                      {45, "9"},  {59, "11"}, {60, "12"}, {99, "12"}, {100, "12"},
                                                      {4294967295u, "12"}};
    for (const auto& [level, expected] : cases) {
        UnitHost h;
        h.player_level(level);
        EXPECT_EQ(h.answer("GetQuestGreenRange()"), expected) << level;
    }
}

TEST(UnitFirstFamily, CiviliansAreHostileFlaggedAndFarBelowThePlayer) {
    // Player level 60: the green range is 12, so a civilian counts from 13 levels below.
    const struct {
        bool civilian;
        bool pvp;
        uint8_t reaction;
        uint32_t level;
        const char* expected;
    } cases[] = {
        {true, true, 1, 30, "1"},  {true, true, 2, 47, "1"},  {true, true, 2, 48, "nil"}, {false, true, 2, 30, "nil"},
        {true, false, 2, 30, "nil"}, {true, true, 4, 30, "nil"}, {true, true, 2, 61, "nil"},
    };
    // The first two rows alone meet all four conditions: both flags, reaction 1 or 2, and a level
    // more than 12 below 60. 47 is 13 below and counts; 48 is exactly 12 below and does not. Each
    // later row breaks one condition.
    for (const auto& c : cases) {
        UnitHost h;
        h.player_level(60);
        UnitState u;
        u.exists = true;
        u.civilian = c.civilian;
        u.pvp = c.pvp;
        u.reaction = c.reaction;
        // Level 61 is above the player: an unsigned 60 - 61 would wrap to a huge gap and make the
        // unit count.
        u.level = c.level;
        h.host.set_unit("npc", u);
        EXPECT_EQ(h.answer("UnitIsCivilian('npc')"), c.expected) << c.level << " reaction " << int(c.reaction);
    }
}

TEST(UnitFirstFamily, UnitNameAnswersThePlayerFromItsRecordAndNamelessUnitsByTheGlobal) {
    UnitHost h;
    UnitState player;
    player.exists = true;
    player.name = "Snapshot";
    h.host.set_unit("player", player);
    h.host.model_mut()->player_record->name = "Hero";
    EXPECT_EQ(h.answer("UnitName('PLAYER')"), "Hero,nil");
    h.host.model_mut()->player_record->name.clear();
    // An empty record name gives nil, with no return to the snapshot's name and no placeholder,
    // unlike the nameless target below.
    EXPECT_EQ(h.answer("UnitName('player')"), "nil,nil");

    // name is left unset here, which differs from the empty string tested at the end: an unset
    // name is replaced by the UNKNOWNOBJECT global, or by "Unknown Being" while that has no usable
    // value.
    UnitState nameless;
    nameless.exists = true;
    h.host.set_unit("target", nameless);
    EXPECT_EQ(h.answer("UnitName('target')"), "Unknown Being,nil");
    // A string or a number serves as the placeholder; an empty string or a table does not and
    // brings back the built-in text. Each row overwrites the global the row before set.
    const std::pair<const char*, const char*> globals[] = {
        {"UNKNOWNOBJECT = 'Unknown'", "Unknown,nil"},
        {"UNKNOWNOBJECT = 42", "42,nil"},
        {"UNKNOWNOBJECT = ''", "Unknown Being,nil"},
        {"UNKNOWNOBJECT = {}", "Unknown Being,nil"},
    };
    for (const auto& [set, expected] : globals) {
        ASSERT_TRUE(h.host.run(set).has_value());
        EXPECT_EQ(h.answer("UnitName('target')"), expected) << set;
    }

    UnitState empty_name;
    empty_name.exists = true;
    // An empty name is still a name: it is answered as it is, so the joined text starts with the
    // comma.
    empty_name.name = "";
    h.host.set_unit("target", empty_name);
    EXPECT_EQ(h.answer("UnitName('target')"), ",nil");
}

TEST(UnitFirstFamily, UnitIsUnitComparesTextsThenGuids) {
    UnitHost h;
    UnitState target;
    target.exists = true;  // GUID 0: only the same text matches
    h.host.set_unit("target", target);
    EXPECT_EQ(h.answer("UnitIsUnit('target', 'target')"), "1");
    // The texts are compared as written, without folding case, and two GUIDs of 0 do not count as
    // equal. In grouped_host the same pair answers 1 because the target has GUID 9.
    EXPECT_EQ(h.answer("UnitIsUnit('target', 'TARGET')"), "nil");
    target.exists = false;
    h.host.set_unit("target", target);
    // Existence is required as well: the same text for a unit that is gone no longer matches.
    EXPECT_EQ(h.answer("UnitIsUnit('target', 'target')"), "nil");
}

TEST(UnitFirstFamily, GroupMembershipNeedsAGroup) {
    // Snapshots, owner and GUIDs stay as grouped_host stored them, so the nil answers below come
    // from the emptied lists and the cleared leader GUID.
    UnitHost h = grouped_host();
    {
        model::ModelMut model = h.host.model_mut();
        model->party->members.clear();
        model->party->raid.clear();
        model->party->leader_guid = 0;
    }
    for (const char* call : {"UnitPlayerOrPetInParty('pet')", "UnitPlayerOrPetInParty('player')",
                             "UnitPlayerOrPetInRaid('player')", "UnitIsPartyLeader('party1')"})
        EXPECT_EQ(h.answer(call), "nil") << call;
    // The leader flag of the snapshot itself still counts.
    UnitState leader;
    leader.exists = true;
    leader.group_leader = true;
    // party2 has no GUID in the host's list and the leader GUID is 0, which leaves the flag as the
    // sole ground for 1.
    h.host.set_unit("party2", leader);
    EXPECT_EQ(h.answer("UnitIsPartyLeader('party2')"), "1");
}

TEST(UnitFirstFamily, HasFullControlFollowsTheFlagAndIgnoresArguments) {
    UnitHost h;
    // A fresh host starts with control, so 1 is expected before set_player_control is ever called.
    EXPECT_EQ(h.answer("HasFullControl()"), "1");
    h.host.set_player_control(false);
    EXPECT_EQ(h.answer("HasFullControl('target', 3)"), "nil");
    h.host.set_player_control(true);
    EXPECT_EQ(h.answer("HasFullControl()"), "1");
}

}  // namespace
}  // namespace quarnel_ui::script
