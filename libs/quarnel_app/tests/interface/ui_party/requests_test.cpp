// The party requests over a real script host: the client command each interface call becomes, the
// unit tokens, names and raid rows it resolves (and drops when they do not resolve), the pending
// invitation an answer forgets, and the local effect of each request on a test group, which sends
// nothing.
#include "quarnel_app/interface/ui_party/requests.hpp"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "quarnel_app/game/tutorial/event.hpp"
#include "quarnel_app/interface/ui_party/synthetic.hpp"
#include "quarnel_app/session/ui_script/installed_host.hpp"
#include "quarnel_ui/script.hpp"
#include "quarnel_app/tests/game/recording.hpp"
#include "quarnel_app/tests/interface/ui_party/party_app.hpp"

namespace party_test {
namespace requests_test {
namespace {

using quarnel_app::tutorial::TutorialEvent;
using quarnel_app::ui_party::LootRule;

// The expected command texts print GUIDs in decimal, so these appear below as 161, 162 and 163,
// and the player's 0x10 as 16.
constexpr uint64_t kAnn = 0xA1, kBob = 0xA2, kCid = 0xA3;
// The stranger prints as 85 and is absent from the name cache, which leads to a name query. The
// ogre has a creature GUID, so inviting it sends neither an invitation nor a query.
constexpr uint64_t kStranger = 0x55, kOgre = 0xF130000100000001ull;
// Members of the test raid.
constexpr uint64_t kAlaric = 0xF100, kBrienne = 0xF101, kCassian = 0xF102, kDara = 0xF103, kFenwick = 0xF105;

// Adds to the party world what the interface calls need: a script host to run them and the system
// that turns them into commands. The drain is registered but run by hand, so a test decides
// exactly when queued calls take effect.
struct RequestApp : PartyApp {
    engine::SystemId drain;
    RequestApp() {
        // The host must be installed before the first call(), which fetches it back from the world
        // to evaluate the code.
        auto vm = quarnel_ui::script::UiScript::create();
        EXPECT_TRUE(vm.has_value());
        quarnel_app::ui_script::install_vm(w, std::move(*vm));
        w.add_message<TutorialEvent>();
        drain = w.register_system("drain_party", &quarnel_app::ui_party::drain_party);
    }
    // Runs the interface calls, then one pass of the drain.
    void call(std::string_view code) {
        // The whole chunk is evaluated before the drain runs, so several calls in one string are
        // queued together and handled in order by a single pass. A script error is reported with
        // its own message instead of showing up only as missing commands.
        const auto r = quarnel_app::ui_script::installed_vm(w)->eval(code);
        EXPECT_TRUE(r.has_value()) << (r ? "" : r.error().message);
        EXPECT_TRUE(w.run_system(drain));
    }
    // Writes the selection directly, with no unit spawned for the GUID, so 'target' has to resolve
    // from the GUID alone.
    void select(uint64_t guid) { w.res_mut<quarnel_app::target::Selection>()->target = guid; }
};

// A party of Ann, Bob and Cid led by the player, with group loot of threshold 1; `raid` makes it a
// raid in which the rows are the player, Ann, Bob and Cid.
void in_group(RequestApp& t, bool raid = false) {
    // The last number of an entry is its flags: 0 puts all three in the first sub-group without
    // the assistant bit, the same sub-group as the player, so party1 to party3 are Ann, Bob and
    // Cid.
    const std::vector<MemberEntry> members{{"Ann", kAnn, 1, 0}, {"Bob", kBob, 1, 0}, {"Cid", kCid, 1, 0}};
    t.known(members);
    // The loot rule reads master, method, threshold: no master, method 3, threshold 1. That
    // threshold is below what the requests send, which is why the cases expect 2 wherever the call
    // gives none.
    t.group().apply_list(raid ? 1 : 0, 0, members, kSelf, LootRule{0, 3, 1}, kSelf);
}

TEST(PartyRequests, EachCallBecomesItsClientCommand) {
    const auto party = [](RequestApp& t) { in_group(t); };
    const auto raid = [](RequestApp& t) { in_group(t, true); };
    // Script numbers start at one and the commands' at zero: icon 3 is sent as 2 and sub-group 8
    // as 7. Sub-groups 0 and 9 and row 5 of a four-row raid fall outside the range and send
    // nothing. The sent list is compared in full and in order, so a dropped call shows as a gap
    // between its neighbours.
    struct Case {
        const char* calls;
        std::function<void(RequestApp&)> before;
        std::vector<std::string> sent;
    } cases[] = {
        {"AcceptGroup() DeclineGroup() LeaveParty() ConvertToRaid()", {},
         {"GroupAccept", "GroupDecline", "GroupLeave", "GroupRaidConvert"}},
        {"DoReadyCheck() ConfirmReadyCheck(1) ConfirmReadyCheck(nil) RequestRaidInfo()", {},
         {"ReadyCheckStart", "ReadyCheckAnswer { ready: true }", "ReadyCheckAnswer { ready: false }",
          "RequestRaidInfo"}},
        // Invitations: the name as given, a party slot's member, the selected player.
        {"InviteByName('zed') InviteToParty('party2') InviteToParty('party+1')", party,
         {R"(GroupInvite { name: "zed" })", R"(GroupInvite { name: "Bob" })", R"(GroupInvite { name: "Ann" })"}},
        {"InviteToParty('party5') InviteToParty('party0') InviteToParty('Party1') InviteToParty('party')", party, {}},
        {"InviteToParty('target')",
         [](RequestApp& t) {
             // The selection holds only a GUID, while the invitation goes out by name, so Bob has
             // to be in the name cache. Without this line the call would ask for his name instead
             // of inviting him.
             t.known({{"Bob", kBob, 1, 0}});
             t.select(kBob);
         },
         {R"(GroupInvite { name: "Bob" })"}},
        // A player whose name is not known yet is asked for; the invitation waits for another try.
        {"InviteToParty('target')", [](RequestApp& t) { t.select(kStranger); }, {"NameQuery { guid: 85 }"}},
        {"InviteToParty('target')", [](RequestApp& t) { t.select(kOgre); }, {}},
        {"UninviteFromParty('party1') PromoteToPartyLeader('party3') UninviteFromParty('party0')", party,
         {R"(GroupUninvite { name: "Ann" })", "GroupSetLeader { guid: 163 }"}},
        // Loot: the master looter by name or the player; the threshold given or raised to uncommon.
        {"SetLootMethod('master')", party, {"LootMethod { method: 2, master: 16, threshold: 2 }"}},
        {"SetLootMethod('master', 'bob') SetLootMethod('master', 'Nobody')", party,
         {"LootMethod { method: 2, master: 162, threshold: 2 }", "LootMethod { method: 2, master: 16, threshold: 2 }"}},
        {"SetLootMethod('freeforall') SetLootMethod('roundrobin', nil, 4) SetLootMethod('needbeforegreed', 'Ann')",
         party,
         {"LootMethod { method: 0, master: 0, threshold: 2 }", "LootMethod { method: 1, master: 0, threshold: 4 }",
          "LootMethod { method: 4, master: 0, threshold: 2 }"}},
        {"SetLootMethod('Master') SetLootMethod('')", party, {}},
        {"SetLootMethod('group')", {}, {"LootMethod { method: 3, master: 0, threshold: 2 }"}},
        {"SetLootThreshold(4)", {}, {"LootMethod { method: 3, master: 0, threshold: 4 }"}},
        {"SetLootThreshold(3)", [](RequestApp& t) { t.group().loot = LootRule{kBob, 2, 1}; },
         {"LootMethod { method: 2, master: 162, threshold: 3 }"}},
        // Raid target icons: set by number, cleared from the slot the unit carries.
        {"SetRaidTarget('party1', 3) SetRaidTarget('player', 1) SetRaidTarget('target', 8)",
         [](RequestApp& t) {
             // The group gives party1 a member, and the selection gives 'target' a creature: a
             // raid icon, unlike an invitation, can be put on the ogre.
             in_group(t);
             t.select(kOgre);
         },
         {"SetRaidTarget { icon: 2, guid: 161 }", "SetRaidTarget { icon: 0, guid: 16 }",
          "SetRaidTarget { icon: 7, guid: 17379390966317711361 }"}},
        {"SetRaidTarget('party1', 0) SetRaidTarget('party2', 0)",
         [](RequestApp& t) {
             in_group(t);
             // Ann carries the icon of slot 5, so clearing hers sends slot 5 with GUID 0. Bob
             // carries none, and clearing his sends nothing.
             t.group().raid_targets[5] = kAnn;
         },
         {"SetRaidTarget { icon: 5, guid: 0 }"}},
        {"SetRaidTarget('Player', 1) SetRaidTarget('target', 1) SetRaidTarget('focus', 1)", party, {}},
        // Raid rows: the player first, then the roster.
        {"SetRaidSubgroup(1, 3) SetRaidSubgroup(3, 8) SetRaidSubgroup(1, 9) SetRaidSubgroup(1, 0) SetRaidSubgroup(5, 1)",
         raid, {R"(GroupChangeSubGroup { name: "Me", group: 2 })", R"(GroupChangeSubGroup { name: "Bob", group: 7 })"}},
        {"SetRaidSubgroup(2, 2) SwapRaidSubgroup(2, 3) UninviteFromRaid(2)", party, {}},
        {"SwapRaidSubgroup(2, 4) SwapRaidSubgroup(1, 5) UninviteFromRaid(3) UninviteFromRaid(0)", raid,
         {R"(GroupSwapSubGroup { name: "Ann", other: "Cid" })", R"(GroupUninvite { name: "Bob" })"}},
        {"PromoteByName('ME') PromoteByName('cid') PromoteByName('Zed') PromoteToAssistant('bob') "
         "DemoteAssistant('Ann')",
         party,
         {"GroupSetLeader { guid: 16 }", "GroupSetLeader { guid: 163 }", "GroupAssistantLeader { guid: 162, grant: true }",
          "GroupAssistantLeader { guid: 161, grant: false }"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.calls);
        // A new app for each case keeps the group, the selection and unsent commands of one case
        // out of the next.
        RequestApp t;
        // An empty function marks a case that needs no group or selection; calling it unchecked
        // would throw.
        if (c.before) c.before(t);
        t.call(c.calls);
        EXPECT_EQ(t.sent(), c.sent);
    }
}

TEST(PartyRequests, WithoutTheOwnNameOrObjectThePlayersRowAndNameResolveToNothing) {
    RequestApp t;
    in_group(t, true);
    // The player's object carries a GUID the name cache does not know.
    t.w.despawn(t.me);
    // The new object's GUID is 0x16, not the 0x10 that the name cache knows as "Me".
    const engine::Entity unnamed = t.w.spawn(qnet::SelfPlayer{}, qnet::Guid{0x16});
    // Row 1 still belongs to the player, whose name is unknown, so the request is dropped and does
    // not slide on to Ann. "Me" matches no one either, although the cache still has that name
    // under the old GUID.
    t.call("SetRaidSubgroup(1, 2) PromoteByName('Me')");
    EXPECT_TRUE(t.sent().empty()) << "the player's own name is not cached";
    // Without the player's object the rows are the roster alone.
    t.w.despawn(unnamed);
    // With no player row the roster moves up by one: row 1 is now Ann, and sub-group 2 is sent as
    // 1. 'player' has no object to resolve to, so the icon request sends nothing.
    t.call("SetRaidSubgroup(1, 2) SetRaidTarget('player', 1)");
    EXPECT_EQ(t.sent(), std::vector<std::string>{R"(GroupChangeSubGroup { name: "Ann", group: 1 })"});
}

TEST(PartyRequests, AnAnswerForgetsThePendingInvitationAndInvitingTriggersItsTutorial) {
    RequestApp t;
    app_test::Recording<TutorialEvent> tutorials;
    for (const char* answer : {"AcceptGroup()", "DeclineGroup()"}) {
        SCOPED_TRACE(answer);
        // Set again on each round, because the answer at the end of the round clears it.
        t.group().invite_from = "Ann";
        t.call("InviteByName('Bob')");
        // Inviting someone else must leave the received invitation pending; only the answer below
        // may clear it.
        EXPECT_EQ(t.group().invite_from, "Ann");
        t.call(answer);
        EXPECT_FALSE(t.group().invite_from);
    }
    // One trigger for each InviteByName, two over the loop. The answers add none, or the list
    // would be longer.
    EXPECT_EQ(tutorials.take(t.w), (std::vector<TutorialEvent>(2, TutorialEvent::trigger(17))));
    // Empties the command channel, so that the last check sees only what is sent after the
    // messages are removed.
    t.sent();

    // Without the tutorial messages the invitation still goes.
    t.w.remove_resource<engine::Messages<TutorialEvent>>();
    t.call("InviteByName('Cid')");
    EXPECT_EQ(t.sent(), std::vector<std::string>{R"(GroupInvite { name: "Cid" })"});
}

TEST(PartyTokens, NameTheMembersOfThePlayersOwnSubGroupInRosterOrder) {
    GroupState g;
    // The low bits of the flags give the sub-group and 0x80 marks an assistant. Bob's 0x81
    // therefore counts as sub-group 1 just like Cid's plain 1, while Ann in 0 and Dan in 2 are
    // passed over. That makes party1 Bob and party2 Cid, and leaves party3 empty.
    g.own_flags = 0x81;  // sub-group 1, assistant
    g.roster = {{"Ann", kAnn, 1, 0}, {"Bob", kBob, 1, 0x81}, {"Cid", kCid, 1, 1}, {"Dan", 0xA4, 1, 2}};
    struct Case {
        const char* token;
        std::optional<uint64_t> guid;
    } cases[] = {
        {"party1", kBob}, {"party2", kCid}, {"party+2", kCid}, {"party02", kCid}, {"party3", std::nullopt},
        {"party0", std::nullopt}, {"party5", std::nullopt}, {"Party1", std::nullopt}, {"party", std::nullopt},
        {"party1target", std::nullopt}, {"party-1", std::nullopt}, {"raid1", std::nullopt},
    };
    for (const Case& c : cases) {
        // The number may have a plus sign or a leading zero, but other capitals, a minus sign or
        // trailing text give a null pointer, the same result as a slot with no member.
        const MemberEntry* m = quarnel_app::ui_party::member_for_token(g, c.token);
        EXPECT_EQ(m ? std::optional(m->guid) : std::nullopt, c.guid) << c.token;
    }
}

TEST(TestGroup, RequestsChangeTheLocalRaidAndSendNothing) {
    using State = const GroupState&;
    // Returns -1 for a GUID that is not in the roster, so a member who went missing cannot pass
    // for one whose flags are 0.
    const auto flags_of = [](State g, uint64_t guid) -> int {
        for (const MemberEntry& m : g.roster)
            if (m.guid == guid) return m.flags;
        return -1;
    };
    // The counters move once per group request even when nothing changes: uninviting the unknown
    // party9 keeps all 24 members but still counts one list and one raid roster. Raid icons, the
    // ready check and the raid info count neither. Local loot rules also differ from the sent
    // ones: a threshold of 1 is kept as 1, and 260 ends up as 4, its low byte.
    struct Case {
        const char* calls;
        std::function<bool(State)> after;
        uint32_t lists, raid_rosters;  // how many new lists and raid rosters the calls count
        std::vector<std::string> sent;
        std::function<void(GroupState&)> before;
    } cases[] = {
        {"LeaveParty()", [](State g) { return g.roster.empty() && !g.synthetic && !g.in_group; }, 1, 1, {}, {}},
        {"UninviteFromParty('party1')",
         [](State g) { return g.roster.size() == 23 && !g.member_stats.contains(kAlaric); }, 1, 1, {}, {}},
        {"UninviteFromParty('party9')", [](State g) { return g.roster.size() == 24; }, 1, 1, {}, {}},
        {"PromoteToPartyLeader('party2')", [](State g) { return g.leader == kBrienne; }, 1, 1, {}, {}},
        {"SetLootMethod('master', 'cassian')", [](State g) { return g.loot == LootRule{kCassian, 2, 3}; }, 1, 1, {}, {}},
        {"SetLootMethod('freeforall', nil, 1)", [](State g) { return g.loot == LootRule{0, 0, 1}; }, 1, 1, {}, {}},
        {"SetLootMethod('anything')", [](State g) { return g.loot == LootRule{kSelf, 2, 3}; }, 1, 1, {}, {}},
        {"SetLootThreshold(260)", [](State g) { return g.loot == LootRule{kSelf, 2, 4}; }, 1, 1, {}, {}},
        {"SetRaidTarget('party1', 2)",
         [](State g) { return g.raid_targets == std::array<uint64_t, 8>{0, kAlaric, 0, 0, 0, 0, 0, 0}; }, 0, 0, {}, {}},
        {"SetRaidTarget('party1', 0)",
         [](State g) { return g.raid_targets == std::array<uint64_t, 8>{0, 0, 0, 0, 0, 0, kAlaric, 0}; }, 0, 0, {},
         [](GroupState& g) { g.raid_targets[4] = g.raid_targets[6] = kAlaric; }},
        {"SetRaidTarget('party1', 9)", [](State g) { return g.raid_targets == std::array<uint64_t, 8>{}; }, 0, 0, {},
         [](GroupState& g) { g.raid_targets[4] = g.raid_targets[6] = kAlaric; }},
        {"ConvertToRaid()", [](State g) { return g.group_type == 1; }, 1, 1, {}, {}},
        {"SetRaidSubgroup(1, 3) SetRaidSubgroup(3, 8) SetRaidSubgroup(4, 9)",
         [=](State g) { return g.own_flags == 2 && flags_of(g, kBrienne) == 7 && flags_of(g, kCassian) == 0; }, 3, 3, {}, {}},
        {"SwapRaidSubgroup(2, 7)",
         [=](State g) { return flags_of(g, kAlaric) == 0x81 && flags_of(g, kFenwick) == 0; }, 1, 1, {}, {}},
        {"PromoteByName('DARA') PromoteToAssistant('Brienne') DemoteAssistant('alaric')",
         [=](State g) {
             // Alaric starts as an assistant in the first sub-group, 0x80, and demotion leaves 0.
             // Promotion takes Brienne the opposite way, from 0 to 0x80. The names are matched
             // regardless of case.
             return g.leader == kDara && flags_of(g, kBrienne) == 0x80 && flags_of(g, kAlaric) == 0;
         },
         3, 3, {}, {}},
        {"UninviteFromRaid(1) UninviteFromRaid(2)",
         [](State g) { return g.roster.size() == 23 && g.roster.front().guid == kBrienne; }, 2, 2, {}, {}},
        {"DoReadyCheck()", [](State g) { return g.ready_answers.empty() && g.ready_check_reset_seq == 1; }, 0, 0, {},
         [](GroupState& g) { g.apply_ready_check_answer(kAlaric, true); }},
        {"RequestRaidInfo()", [](State g) { return g.instances_seq == 2; }, 0, 0, {}, {}},
        // The answers to the server's invitations and ready checks still go to it.
        {"AcceptGroup() ConfirmReadyCheck(1) InviteByName('Zed')", [](State g) { return g.synthetic; }, 0, 0,
         {"GroupAccept", "ReadyCheckAnswer { ready: true }", R"(GroupInvite { name: "Zed" })"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.calls);
        RequestApp t;
        // Fills both the group and the name cache, since the cases address members by name as well
        // as by token and row.
        quarnel_app::ui_party::synthetic_raid(t.group(), t.names(), kSelf);
        ASSERT_TRUE(t.group().synthetic);
        // Runs after the raid is built, so that its icons and ready answers are laid over the
        // finished group and not replaced by it.
        if (c.before) c.before(t.group());
        // Taken after the set-up, so the differences below count only the lists and rosters that
        // the calls themselves produce.
        const uint32_t lists = t.group().list_seq, rosters = t.group().raid_roster_seq;
        t.call(c.calls);
        EXPECT_TRUE(c.after(*t.w.res<GroupState>()));
        EXPECT_EQ(t.group().list_seq - lists, c.lists);
        EXPECT_EQ(t.group().raid_roster_seq - rosters, c.raid_rosters);
        // For most cases this list is empty: a request handled on the test raid must not reach the
        // server as well.
        EXPECT_EQ(t.sent(), c.sent);
    }
}

}  // namespace
}  // namespace requests_test
}  // namespace party_test
