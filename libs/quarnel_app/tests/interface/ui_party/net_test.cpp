// The party plug-in's server events: what each group event does to the group state and which lines
// it queues, the statistics requests of a group list for members out of view, the names a raid
// list waits for, and the world-port step that keeps the members in view.
#include "quarnel_app/interface/ui_party/net.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "quarnel_app/game/sound/message.hpp"
#include "quarnel_protocol/messages/group.hpp"
#include "quarnel_protocol/messages/records.hpp"
#include "quarnel_app/tests/interface/ui_party/party_app.hpp"

namespace party_test {
namespace {

namespace group = quarnel_protocol::messages::group;
namespace msg = quarnel_protocol::messages;
using quarnel_app::ui_party::LootRule;
using quarnel_app::ui_party::MemberStats;

// Requests are logged with decimal guids, so 0xA1 to 0xA4 appear in the expected texts as 161 to
// 164.
constexpr uint64_t kAnn = 0xA1, kBob = 0xA2, kCid = 0xA3, kDan = 0xA4;
constexpr uint64_t kOgre = 0xF130000100000001ull;

const std::vector<MemberEntry> kParty{{"Ann", kAnn, 1, 0}, {"Bob", kBob, 1, 0}};

// A party of Ann and Bob led by `leader`, with nothing announced.
void in_party(PartyApp& t, uint64_t leader = kAnn) {
    // The names are made known and the list is applied straight to the group state, not through a
    // GroupList event, so no statistics are requested or filled in by the setup.
    t.known(kParty);
    t.group().apply_list(0, 0, kParty, leader, LootRule{}, kSelf);
}

// Sets health alone; the other statistics keep their defaults.
MemberStats health(uint16_t value) {
    MemberStats s;
    s.health = value;
    return s;
}

TEST(GroupEvents, EachChangesTheGroupAndQueuesItsLinesInOrder) {
    using State = const GroupState&;
    // Each row gets an app of its own. Being removed, disbanded or confirmed as having left sets
    // `departed`, while the removed row shows in_group still true. Disbanding while solo sets the
    // flag too but queues no line. A leader change only announces: the stored leader stays Ann.
    struct Case {
        const char* what;
        // May be empty; the loop tests it before the call.
        std::function<void(PartyApp&)> before;
        // For command results, operation 0 with result 0 confirms an invitation and operation 2
        // with result 0 the player's own leave. Result 9 has no line and leaves the group as it
        // was.
        ev::SessionEvent event;
        std::vector<std::string> lines;
        // Rows that expect a reset or a refusal start from non-default state, so doing nothing
        // cannot pass for it. Icon 8 lies past the eight slots 0 to 7, and the value planted in
        // slot 7 must survive; the empty icon list must clear eight filled slots.
        std::function<bool(State)> after;
        std::vector<std::string> sent;
    } cases[] = {
        {"invitation", {}, {K::GroupInvite, group::GroupInvite{"Ann"}}, {"ERR_INVITED_TO_GROUP_S Ann"},
         [](State g) { return g.invite_from == "Ann"; }, {}},
        {"decline", {}, {K::GroupDecline, msg::GroupDecline{"Bob"}}, {"ERR_DECLINE_GROUP_S Bob"},
         [](State g) { return !g.invite_from && !g.in_group; }, {}},
        {"removed", [](PartyApp& t) { in_party(t); }, ev::SessionEvent(K::GroupUninvited), {"ERR_UNINVITE_YOU"},
         [](State g) { return g.departed && g.in_group; }, {}},
        {"disbanded", [](PartyApp& t) { in_party(t); }, ev::SessionEvent(K::GroupDestroyed), {"ERR_GROUP_DISBANDED"},
         [](State g) { return g.departed; }, {}},
        {"disbanded while solo", {}, ev::SessionEvent(K::GroupDestroyed), {}, [](State g) { return g.departed; }, {}},
        {"invitation sent", {}, {K::PartyCommandResult, group::PartyCommandResult{0, "Cid", 0}},
         {"ERR_INVITE_PLAYER_S Cid"}, [](State g) { return !g.departed; }, {}},
        {"own leave confirmed", [](PartyApp& t) { in_party(t); },
         {K::PartyCommandResult, group::PartyCommandResult{2, "", 0}}, {"ERR_LEFT_GROUP_YOU"},
         [](State g) { return g.departed; }, {}},
        {"unknown result", {}, {K::PartyCommandResult, group::PartyCommandResult{0, "Cid", 9}}, {},
         [](State g) { return !g.departed; }, {}},
        {"the player leads now", [](PartyApp& t) { in_party(t); }, {K::GroupLeaderChanged, msg::GroupSetLeader{"Me"}},
         {"ERR_NEW_LEADER_YOU"}, [](State g) { return g.leader == kAnn; }, {}},
        {"own name not cached yet",
         [](PartyApp& t) {
             // The guid is swapped after the setup for 0x11, which has no cached name. "Me" can
             // then not be matched to the player, so the line names the leader in the third person
             // and a query for guid 17 goes out.
             in_party(t);
             t.w.res_mut<qnet::SelfGuid>()->guid = 0x11;
         },
         {K::GroupLeaderChanged, msg::GroupSetLeader{"Me"}}, {"ERR_NEW_LEADER_S Me"},
         [](State g) { return g.leader == kAnn; }, {"NameQuery { guid: 17 }"}},
        {"own ready check",
         [](PartyApp& t) {
             // The player leads and an answer is already stored, so an empty answer list proves
             // the reset. The reset counter rises for any check in these rows, but ready_check_seq
             // stays 0 for the player's own and becomes 1 for Ann's.
             in_party(t, kSelf);
             t.group().apply_ready_check_answer(kAnn, true);
         },
         ev::SessionEvent(K::ReadyCheckRequest), {},
         [](State g) { return g.ready_answers.empty() && g.ready_check_reset_seq == 1 && g.ready_check_seq == 0; }, {}},
        {"the leader's ready check", [](PartyApp& t) { in_party(t); }, ev::SessionEvent(K::ReadyCheckRequest),
         {"ERR_RAID_LEADER_READY_CHECK_START_S Ann"},
         [](State g) { return g.ready_check_reset_seq == 1 && g.ready_check_seq == 1; }, {}},
        {"ready answer", {}, {K::ReadyCheckAnswer, group::ReadyCheckAnswer{kBob, 2}}, {},
         [](State g) { return g.ready_answers == std::vector<std::pair<uint64_t, bool>>{{kBob, true}}; }, {}},
        {"not-ready answer", {}, {K::ReadyCheckAnswer, group::ReadyCheckAnswer{kBob, 0}}, {},
         [](State g) { return g.ready_answers == std::vector<std::pair<uint64_t, bool>>{{kBob, false}}; }, {}},
        {"one icon", {}, {K::RaidTargetSet, group::RaidTargetSet{2, kOgre}}, {},
         [](State g) { return g.raid_targets == std::array<uint64_t, 8>{0, 0, kOgre, 0, 0, 0, 0, 0}; }, {}},
        {"icon 8 does not exist", [](PartyApp& t) { t.group().raid_targets[7] = kAnn; },
         {K::RaidTargetSet, group::RaidTargetSet{8, kOgre}}, {},
         [](State g) { return g.raid_targets == std::array<uint64_t, 8>{0, 0, 0, 0, 0, 0, 0, kAnn}; }, {}},
        {"an empty icon list", [](PartyApp& t) { t.group().raid_targets.fill(kOgre); },
         {K::RaidTargetList, group::RaidTargetList{}}, {},
         [](State g) { return g.raid_targets == std::array<uint64_t, 8>{}; }, {}},
        {"saved instances", {}, {K::RaidInstanceInfo, group::RaidInstanceInfo{{{409, 100, 7}}}}, {},
         [](State g) { return g.instances.size() == 1 && g.instances[0].instance == 7 && g.instances_seq == 1; }, {}},
        {"member statistics", [](PartyApp& t) { in_party(t); },
         {K::PartyMemberStats, group::PartyMemberStats{kBob, health(300), false}}, {},
         [](State g) { return g.member_stats.at(kBob).health == 300; }, {}},
        {"the session ends", [](PartyApp& t) { in_party(t); }, {K::Disconnected, ev::Disconnected{"gone"}}, {},
         [](State g) { return !g.in_group && g.roster.empty() && g.list_seq == 0; }, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PartyApp t;
        if (c.before) c.before(t);
        // Takes out whatever the setup queued, so the comparison below sees only the lines of the
        // event itself.
        t.lines();
        t.send(c.event);
        EXPECT_EQ(t.lines(), c.lines);
        EXPECT_TRUE(c.after(*t.w.res<GroupState>()));
        // Compared in every row, so an event that should stay local also fails if it sends
        // something.
        EXPECT_EQ(t.sent(), c.sent);
    }
}

TEST(GroupEvents, AHandlerGivenAnotherKindDropsIt) {
    PartyApp t;
    in_party(t);
    // Fetches the last handler registered for the kind, so the list must not be empty.
    const auto handler = [&](K kind) { return t.w.res<qnet::handlers::NetHandlers>()->handlers(kind)->back(); };
    const auto invite = handler(K::GroupInvite);
    // Calls the handler directly, past the dispatch by kind. The payload is a proper invitation
    // and only the kind is wrong, so the kind is what must stop it.
    qnet::handlers::call(t.w, invite.id, invite.name, {K::GroupDecline, group::GroupInvite{"Ann"}});
    const auto end = handler(K::Disconnected);
    qnet::handlers::call(t.w, end.id, end.name, {K::Worldport, ev::Worldport{}});
    EXPECT_FALSE(t.group().invite_from);
    // Still being in the group shows that the Disconnected handler did not reset the state when
    // given a world port.
    EXPECT_TRUE(t.group().in_group);
    EXPECT_TRUE(t.lines().empty());
}

TEST(GroupList, AsksOnceForTheStatisticsOfMembersOutOfView) {
    PartyApp t;
    const std::vector<MemberEntry> members{{"Ann", kAnn, 1, 0}, {"Bob", kBob, 1, 0}, {"Cid", kCid, 0, 0}};
    t.known(members);
    // An entry in the guid index is enough to count as in view; the entity has no fields. That
    // leaves Bob and Cid to be asked for.
    t.w.res_mut<qnet::GuidIndex>()->map[kAnn] = t.w.spawn();
    const auto list = [&](uint64_t leader) {
        return ev::SessionEvent{K::GroupList, group::GroupList{members, leader, 0, 0, group::LootSettings{3, 0, 2}}};
    };
    t.send(list(kAnn));
    // Cid is asked for as well, although the roster has him offline.
    EXPECT_EQ(t.sent(), (std::vector<std::string>{"RequestPartyMemberStats { guid: 162 }",
                                                  "RequestPartyMemberStats { guid: 163 }"}));
    const auto& stats = t.group().member_stats;
    // Every member gets a starting record, also Ann, who is in view: the status comes from the
    // roster, health and power are 1 of 1, and the level stays unset until real statistics arrive.
    for (const auto& [guid, online] : std::vector<std::pair<uint64_t, int>>{{kAnn, 1}, {kBob, 1}, {kCid, 0}}) {
        SCOPED_TRACE(guid);
        ASSERT_TRUE(stats.contains(guid));
        const MemberStats& s = stats.at(guid);
        EXPECT_EQ(s.status, online);
        EXPECT_EQ(s.health, 1);
        EXPECT_EQ(s.max_health, 1);
        EXPECT_EQ(s.power, 1);
        EXPECT_EQ(s.max_power, 1);
        EXPECT_FALSE(s.level);
    }
    EXPECT_EQ(t.w.res<quarnel_app::sound::message::MessageSounds>()->cues,
              std::vector<std::string>{"igPlayerInviteAccept"});
    // Rises with every group list, including the repeated one and the one that ends the group, so
    // it reads 1, 2 and 3 through this test.
    EXPECT_EQ(t.w.res<quarnel_app::ui_quest::QuestGiver>()->status_epoch, 1u);
    // The message's loot settings 3, 0, 2 land in the rule as 0, 3, 2: the two types order their
    // fields differently.
    EXPECT_EQ(t.group().loot, (LootRule{0, 3, 2}));

    // The same members again: what the server said of Bob stays, and nobody is asked again.
    t.send({K::PartyMemberStats, group::PartyMemberStats{kBob, health(300), false}});
    t.send(list(kAnn));
    EXPECT_TRUE(t.sent().empty());
    // A repeated list must not write the starting value of 1 over the 300 already received.
    EXPECT_EQ(t.group().member_stats.at(kBob).health, 300);
    EXPECT_EQ(t.w.res<quarnel_app::ui_quest::QuestGiver>()->status_epoch, 2u);

    // A list that ends the group keeps no statistics and asks for nobody.
    t.group().departed = true;
    // The list still carries all three members, so the emptied statistics follow from the
    // departure and not from an empty roster.
    t.send(list(0));
    EXPECT_TRUE(t.group().member_stats.empty());
    EXPECT_TRUE(t.sent().empty());
    EXPECT_EQ(t.w.res<quarnel_app::ui_quest::QuestGiver>()->status_epoch, 3u);
}

TEST(GroupList, ARaidWaitsForEveryNameBeforeCountingANewRoster) {
    struct Case {
        const char* what;
        bool member_known, own_known;
        uint32_t raid_roster_seq;
        std::vector<std::string> sent;
    } cases[] = {
        {"every name known", true, true, 1, {}},
        {"a member unknown", false, true, 0, {"NameQuery { guid: 164 }"}},
        {"the player's own name unknown", true, false, 0, {"NameQuery { guid: 22 }"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PartyApp t;
        const std::vector<MemberEntry> members{{"Dan", kDan, 1, 0}};
        if (c.member_known) t.known(members);
        // 0x16 has no cached name, which gives the query for guid 22 in the last row.
        if (!c.own_known) t.w.res_mut<qnet::SelfGuid>()->guid = 0x16;
        // Dan is put in view so that no statistics request mixes with the name queries compared
        // below.
        t.w.res_mut<qnet::GuidIndex>()->map[kDan] = t.w.spawn();
        t.send({K::GroupList, group::GroupList{members, kDan, 1, 0, group::LootSettings{}}});
        // The joining line does not wait for names; only the roster count does.
        EXPECT_EQ(t.lines(), std::vector<std::string>{"ERR_RAID_YOU_JOINED"});
        // Stays 0 while a single name is missing, be it a member's or the player's own.
        EXPECT_EQ(t.group().raid_roster_seq, c.raid_roster_seq);
        EXPECT_EQ(t.sent(), c.sent);
    }
}

TEST(WorldPort, MembersInViewKeepTheirLastViewAndAreAskedForFreshStatistics) {
    constexpr uint64_t kWolf = 0xF140000000000042ull;
    PartyApp t;
    t.known({{"Ann", kAnn, 1, 0}, {"Bob", kBob, 1, 0}, {"Cid", kCid, 1, 0}});
    t.group().apply_list(0, 0, {{"Ann", kAnn, 1, 0}, {"Bob", kBob, 1, 0}, {"Cid", kCid, 1, 0}}, kAnn, LootRule{},
                         kSelf);
    // Cid gets a recognisable 42, so that any overwriting of a member out of view would show.
    t.group().apply_stats(kCid, false, health(42));
    // A copy, not a reference, so it keeps the value from before the world-port step.
    const MemberStats cid_before = t.group().member_stats.at(kCid);
    t.names().insert_pet(77, "Wolfie");
    auto& index = t.w.res_mut<qnet::GuidIndex>()->map;
    // The pet's 64-bit guid is split over two 32-bit fields, the low half 0x42 in 6 and the high
    // half 0xF1400000 in 7. The view below has to join them again to find the pet in the index.
    const auto ann = qnet::ObjectFields::from_pairs(
        {{6, uint32_t(kWolf)}, {7, uint32_t(kWolf >> 32)}, {22, 500}, {28, 900}, {34, 60}});
    index[kAnn] = t.w.spawn(qnet::ObjectStore{ann});
    // The value 77 in field 139 is the number under which the pet's name was cached above, which
    // is how "Wolfie" is found.
    index[kWolf] = t.w.spawn(qnet::ObjectStore{qnet::ObjectFields::from_pairs({{22, 300}, {28, 400}, {139, 77}})});
    // Bob's object went already; Cid is out of view.
    index[kBob] = t.w.spawn(qnet::ObjectStore{ann});
    // The index keeps the guid of an entity that no longer exists. Bob had the same fields as Ann,
    // so a missing record for him can only come from the despawn.
    t.w.despawn(index[kBob]);
    t.sent();

    // Has to run while the objects still exist, since Ann's and her pet's values are read from
    // them.
    quarnel_app::ui_party::roster_deactivated(t.w);
    const MemberStats& s = t.group().member_stats.at(kAnn);
    EXPECT_EQ(s.health, 500);
    EXPECT_EQ(s.max_health, 900);
    EXPECT_EQ(s.level, 60);
    EXPECT_EQ(s.pet_guid, kWolf);
    EXPECT_EQ(s.pet_name, "Wolfie");
    EXPECT_EQ(s.pet_health, 300);
    // No record is made from the stale index entry, and applying the list in the setup created
    // none either.
    EXPECT_FALSE(t.group().member_stats.contains(kBob));
    EXPECT_EQ(t.group().member_stats.at(kCid).health, cid_before.health);
    // Only Ann, guid 161, is asked for: neither Bob's dead entry nor Cid's absence from the index
    // leads to a request.
    EXPECT_EQ(t.sent(), std::vector<std::string>{"RequestPartyMemberStats { guid: 161 }"});

    // Nobody in view: nothing changes and nothing is sent.
    index.clear();
    // Emptied as well, so that any record written by the second call would be seen.
    t.group().member_stats.clear();
    quarnel_app::ui_party::roster_deactivated(t.w);
    EXPECT_TRUE(t.group().member_stats.empty());
    EXPECT_TRUE(t.sent().empty());
}

}  // namespace
}  // namespace party_test
