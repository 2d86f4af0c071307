// The ready check: the deadline on the script clock, the leader's summary line, not-ready lines,
// closes at once from answers, leader requests and roster changes, and the answer's truth value.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "quarnel_ui/script.hpp"
#include "quarnel_ui/script/model.hpp"
#include "quarnel_ui/script/party/state.hpp"

#include "../eval_host_fixture.hpp"

namespace {

namespace party = quarnel_ui::script::party;
using Lines = std::vector<std::string>;

constexpr uint64_t kA = 0xA, kB = 0xB, kC = 0xC;

party::RaidMemberInfo row(std::string name, uint64_t guid, bool online = true) {
    party::RaidMemberInfo member;
    member.name = std::move(name);
    member.guid = guid;
    member.online = online;
    return member;
}

// A raid of A, B and C in which the player is B and leads; the served game's three texts defined.
struct ReadyHost : quarnel_ui::script::testing::EvalHost {
    ReadyHost() {
        EXPECT_TRUE(host.run(R"(
            RAID_MEMBERS_AFK = "The following players are Away: %s"
            READY_CHECK_NO_AFK = "No players are Away"
            RAID_MEMBER_NOT_READY = "%s is not ready"
        )"));
        store(roster());
        host.set_now(100.0);
    }
    static party::PartyState roster() {
        party::PartyState group;
        group.raid = {row("Arlen", kA), row("Brisa", kB), row("Cato", kC)};
        group.own_guid = group.leader_guid = kB;
        return group;
    }
    void store(const party::PartyState& group) { host.set_party(group); }
    void start() {
        ASSERT_TRUE(host.run("DoReadyCheck()"));
        host.take_party_requests();
    }
    std::optional<double> deadline() { return host.model_mut()->ready_check->deadline; }
    std::vector<uint64_t> pending() { return host.model_mut()->ready_check->pending; }
    void check_time(double now) {
        host.set_now(now);
        ASSERT_TRUE(host.run("CheckReadyCheckTime()"));
    }
};

TEST(ReadyCheck, DeadlineAndAwaySummary) {
    ReadyHost h;
    ASSERT_TRUE(h.host.run("DoReadyCheck()"));
    EXPECT_EQ(h.host.take_party_requests(), (std::vector<party::PartyRequest>{{party::DoReadyCheck{}}}));
    EXPECT_EQ(h.pending(), (std::vector<uint64_t>{kA, kC}));  // the player is left out
    EXPECT_EQ(h.deadline(), 130.0);

    h.check_time(129.9);
    EXPECT_TRUE(h.host.take_ready_check_lines().empty());
    EXPECT_TRUE(h.deadline());
    h.check_time(130.0);
    EXPECT_EQ(h.host.take_ready_check_lines(), (Lines{"The following players are Away: Arlen, Cato"}));
    EXPECT_FALSE(h.deadline());
    EXPECT_TRUE(h.host.take_ready_check_lines().empty());
    h.check_time(200.0);  // closed: nothing more
    EXPECT_TRUE(h.host.take_ready_check_lines().empty());
}

TEST(ReadyCheck, AnswersCloseTheCheck) {
    {  // ready answers: the last closes at once, nobody away
        ReadyHost h;
        h.start();
        h.host.ready_check_answered(kA, true);
        EXPECT_TRUE(h.deadline());
        h.host.ready_check_answered(kC, true);
        EXPECT_FALSE(h.deadline());
        EXPECT_EQ(h.host.take_ready_check_lines(), (Lines{"No players are Away"}));
    }
    {  // a not-ready answer has its own line; the last pending answer then brings the summary
        ReadyHost h;
        h.start();
        h.host.ready_check_answered(kC, true);
        h.host.ready_check_answered(kA, false);
        EXPECT_EQ(h.host.take_ready_check_lines(), (Lines{"Arlen is not ready", "No players are Away"}));
    }
    {  // an offline member cannot answer: the online one's answer closes, naming the offline one
        ReadyHost h;
        party::PartyState group = ReadyHost::roster();
        group.raid[0].online = false;
        h.store(group);
        h.start();
        h.host.ready_check_answered(kC, true);
        EXPECT_FALSE(h.deadline());
        EXPECT_EQ(h.host.take_ready_check_lines(), (Lines{"The following players are Away: Arlen"}));
    }
    {  // a stranger's answer changes nothing; a not-ready answer without a check still counts
        ReadyHost h;
        h.start();
        h.host.ready_check_answered(0x99, false);
        EXPECT_EQ(h.pending(), (std::vector<uint64_t>{kA, kC}));
        EXPECT_TRUE(h.host.take_ready_check_lines().empty());
        h.check_time(131.0);
        h.host.take_ready_check_lines();
        h.host.ready_check_answered(kA, false);
        EXPECT_EQ(h.pending(), (std::vector<uint64_t>{kC}));
        EXPECT_EQ(h.host.take_ready_check_lines(), (Lines{"Arlen is not ready"}));
    }
}

TEST(ReadyCheck, AwayNamesSkipNamelessAndUnknownMembers) {
    ReadyHost h;
    party::PartyState group = ReadyHost::roster();
    group.raid[0].name.clear();
    h.store(group);
    h.start();
    h.check_time(130.0);
    EXPECT_EQ(h.host.take_ready_check_lines(), (Lines{"The following players are Away: Cato"}));

    group.raid[2].name.clear();
    h.store(group);
    h.start();
    h.check_time(160.0);
    EXPECT_EQ(h.host.take_ready_check_lines(), (Lines{"No players are Away"}));
}

TEST(ReadyCheck, LeaderRequestsAndMembers) {
    {  // a member's check has a deadline but never a summary
        ReadyHost h;
        party::PartyState group = ReadyHost::roster();
        group.leader_guid = kA;
        h.store(group);
        h.host.ready_check_request(false);
        EXPECT_EQ(h.deadline(), 130.0);
        EXPECT_TRUE(h.pending().empty());
        h.check_time(140.0);
        EXPECT_TRUE(h.host.take_ready_check_lines().empty());
        EXPECT_TRUE(h.deadline());  // stays open
    }
    {  // the leader's own request: nothing while idle or while online members are pending
        ReadyHost h;
        h.host.ready_check_request(true);
        EXPECT_FALSE(h.deadline());
        h.start();
        h.host.ready_check_request(true);
        EXPECT_TRUE(h.deadline());
        party::PartyState group = ReadyHost::roster();
        for (party::RaidMemberInfo& member : group.raid) member.online = false;
        h.store(group);
        h.host.ready_check_request(true);
        EXPECT_FALSE(h.deadline());
        EXPECT_EQ(h.host.take_ready_check_lines(), (Lines{"The following players are Away: Arlen, Cato"}));
    }
    {  // no GUIDs known: the player counts as leading
        ReadyHost h;
        party::PartyState group = ReadyHost::roster();
        group.own_guid = group.leader_guid = 0;
        h.store(group);
        h.start();
        EXPECT_EQ(h.pending().size(), 3u);
        h.check_time(130.0);
        EXPECT_EQ(h.host.take_ready_check_lines(), (Lines{"The following players are Away: Arlen, Brisa, Cato"}));
    }
}

TEST(ReadyCheck, RosterChangesDropLeaversAndCloseWhenNoneLeft) {
    ReadyHost h;
    h.start();
    party::PartyState group = ReadyHost::roster();
    group.raid.erase(group.raid.begin());  // Arlen leaves
    h.store(group);
    EXPECT_EQ(h.pending(), (std::vector<uint64_t>{kC}));
    EXPECT_TRUE(h.deadline());
    group.raid.pop_back();  // Cato leaves: nobody left to wait for
    h.store(group);
    EXPECT_FALSE(h.deadline());
    EXPECT_EQ(h.host.take_ready_check_lines(), (Lines{"No players are Away"}));

    // A check over an empty roster closes on the next store.
    party::PartyState empty;
    h.store(empty);
    h.start();
    EXPECT_TRUE(h.pending().empty());
    h.store(empty);
    EXPECT_EQ(h.host.take_ready_check_lines(), (Lines{"No players are Away"}));
}

TEST(ReadyCheck, MissingTextsAndAnswerTruth) {
    ReadyHost h;
    ASSERT_TRUE(h.host.run("RAID_MEMBERS_AFK = nil RAID_MEMBER_NOT_READY = {}"));
    h.start();
    h.host.ready_check_answered(kA, false);
    h.check_time(130.0);
    EXPECT_EQ(h.host.take_ready_check_lines(), (Lines{"", ""}));  // still queued, empty

    ASSERT_TRUE(h.host.run(R"(ConfirmReadyCheck(0) ConfirmReadyCheck("") ConfirmReadyCheck(true)
                              ConfirmReadyCheck() ConfirmReadyCheck(nil) ConfirmReadyCheck(false))"));
    std::vector<party::PartyRequest> want;
    for (bool ready : {true, true, true, false, false, false}) want.push_back({party::ConfirmReadyCheck{ready}});
    EXPECT_EQ(h.host.take_party_requests(), want);
    EXPECT_FALSE(h.deadline());  // answering touches no state
}

}  // namespace
