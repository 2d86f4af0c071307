// The party and raid functions: the readers over the stored group snapshot and saved instances, the
// leader test, argument rules and the request queue in call order.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "quarnel_ui/script.hpp"
#include "quarnel_ui/script/model.hpp"
#include "quarnel_ui/script/party/state.hpp"

#include "../eval_host_fixture.hpp"

namespace {

namespace party = quarnel_ui::script::party;

// A host whose `show` gives every value of an expression list as tostring prints it, nil included.
struct PartyHost : quarnel_ui::script::testing::EvalHost {
    // The joiner is a Lua global of this host, so every later show call depends on this run having
    // worked. A failure here is recorded but does not stop the test.
    PartyHost() {
        // Lua's arg.n counts nils, trailing ones too, and tostring turns each into text because
        // table.concat rejects nil. The values nil, 1, nil therefore print as "nil,1,nil", and a
        // call that returns nothing prints as an empty string.
        EXPECT_TRUE(host.run(R"(
            function party_test_joined(...)
                local out = {}
                for i = 1, arg.n do out[i] = tostring(arg[i]) end
                return table.concat(out, ",")
            end
        )"));
    }
    // `source` is "statements; return values" or a plain expression list.
    std::string show(const std::string& source) {
        // The first "return " splits the source, so the statements before it must not contain that
        // text themselves.
        const size_t at = source.find("return ");
        if (at == std::string::npos) return eval("party_test_joined(" + source + ")");
        // The 7 skips the length of "return ". For example, "SetRaidRosterSelection(-5) return
        // GetRaidRosterSelection()" becomes "SetRaidRosterSelection(-5) return
        // party_test_joined(GetRaidRosterSelection())". The closing parenthesis goes at the very
        // end, so nothing may follow the value list.
        return eval(source.substr(0, at) + "return party_test_joined(" + source.substr(at + 7) + ")");
    }
};

// An expected "error: <text>" matches any error whose message holds the text.
::testing::AssertionResult shows(const std::string& got, const std::string& want) {
    // Both sides need the prefix, so an ordinary value that happens to contain the usage text does
    // not pass as an error. Dropping its 7 characters leaves just the text to look for, wherever
    // it sits in the message.
    if (want.rfind("error: ", 0) == 0 && got.rfind("error: ", 0) == 0 && got.find(want.substr(7)) != std::string::npos)
        return ::testing::AssertionSuccess();
    if (got == want) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got \"" << got << "\", want \"" << want << "\"";
}

// Fields not set here keep their defaults, and the roster expectations rely on that: a row with an
// untouched subgroup reports group 1.
party::RaidMemberInfo raider(std::string name, uint64_t guid, bool online = true) {
    party::RaidMemberInfo row;
    row.name = std::move(name);
    row.guid = guid;
    row.online = online;
    return row;
}

// No group or instance list is stored before these reads, so each row pins a default.
// GetRaidRosterInfo still yields nine values for a missing row.
TEST(PartyFunctions, NothingStoredIsOutsideAnyGroup) {
    PartyHost h;
    const std::pair<const char*, const char*> cases[] = {
        {"return GetNumPartyMembers(), GetNumRaidMembers()", "0,0"},
        {"return GetLootMethod()", "freeforall,nil"},
        {"return GetLootThreshold(), GetPartyLeaderIndex(), GetRaidRosterSelection()", "0,0,0"},
        {"return IsPartyLeader(), IsRaidLeader(), IsRaidOfficer()", "nil,nil,nil"},
        {"return GetNumSavedInstances(), GetPartyMember(1)", "0,nil"},
        {"return GetRaidRosterInfo(1)", "nil,0,1,1,nil,nil,nil,nil,nil"},
    };
    for (const auto& [source, want] : cases) EXPECT_TRUE(shows(h.show(source), want)) << source;
    // Arity counts returned values, which tells an empty result apart from a single nil.
    EXPECT_EQ(h.host.arity("GetSavedInstanceInfo(1)"), 0u);
}

TEST(PartyFunctions, RosterRowsPlaceholderAndIndexRule) {
    PartyHost h;
    party::PartyState group;
    party::RaidMemberInfo first = raider("Arlen", 11);
    first.class_name = "Warrior";
    first.class_file = "WARRIOR";
    first.zone = "Elwynn Forest";
    first.rank = 2;
    first.level = 60;
    party::RaidMemberInfo second = raider("Brisa", 12, /*online=*/false);
    second.zone = "Duskwood";  // an offline member's zone is never reported
    // Subgroups are stored from zero and reported from one, so this 3 is expected back as 4.
    second.subgroup = 3;
    second.level = 58;
    second.dead = true;
    group.raid = {first, second, raider("", 13)};
    h.host.set_party(group);
    // The offline text is a script global looked up when the roster is read, so it has to be set
    // before the cases run. Changing it later takes effect without storing the group again.
    ASSERT_TRUE(h.host.run("PLAYER_OFFLINE = 'Offline'"));

    const std::string placeholder = "nil,0,1,1,nil,nil,nil,nil,nil";
    // Indexes start at one. Numeric strings are converted, fractions are cut off (2.9 reads row
    // 2), and 4294967297, which is 2^32 + 1, wraps to 1. The extra parentheses in that case keep
    // only the first value, the name. An index outside the roster gives the placeholder, while a
    // missing or non-numeric one raises.
    const std::pair<const char*, std::string> cases[] = {
        {"return GetNumRaidMembers()", "3"},  // the nameless row counts
        {"return GetRaidRosterInfo(1)", "Arlen,2,1,60,Warrior,WARRIOR,Elwynn Forest,1,nil"},
        {"return GetRaidRosterInfo(2)", "Brisa,0,4,58,nil,nil,Offline,nil,1"},
        {"return GetRaidRosterInfo('2')", "Brisa,0,4,58,nil,nil,Offline,nil,1"},
        {"return GetRaidRosterInfo(2.9)", "Brisa,0,4,58,nil,nil,Offline,nil,1"},
        {"return (GetRaidRosterInfo(4294967297))", "Arlen"},  // the index wraps to 32 bits
        {"return GetRaidRosterInfo(3)", placeholder},  // no name yet
        {"return GetRaidRosterInfo(0)", placeholder},
        {"return GetRaidRosterInfo(GetNumRaidMembers() + 1)", placeholder},
        {"return GetRaidRosterInfo(-1)", placeholder},
        {"return GetRaidRosterInfo()", "error: Usage: GetRaidRosterInfo(index)"},
        {"return GetRaidRosterInfo('x')", "error: Usage: GetRaidRosterInfo(index)"},
        {"return GetRaidRosterInfo({})", "error: Usage: GetRaidRosterInfo(index)"},
    };
    for (const auto& [source, want] : cases) EXPECT_TRUE(shows(h.show(source), want)) << source;

    // PLAYER_OFFLINE that is not a string leaves an offline member's zone nil.
    ASSERT_TRUE(h.host.run("PLAYER_OFFLINE = 7"));
    // The zone is the seventh value, hence the six discarded names before it.
    EXPECT_EQ(h.show("local _, _, _, _, _, _, zone = GetRaidRosterInfo(2) return zone"), "nil");
}

TEST(PartyFunctions, PartyMembersLeaderAndLoot) {
    PartyHost h;
    party::PartyState group;
    group.members = {{"Cato", 21}, {"Dara", 22}};
    group.loot_method = "master";
    group.master_looter = 2;
    group.loot_threshold = 3;
    h.host.set_party(group);
    // GetPartyMember answers 1 for an occupied slot and nil for any other number, so with two
    // members 0, 3 and -1 are all nil. The index is cut to a whole number first: 2.7 tests slot 2.
    const std::pair<const char*, const char*> cases[] = {
        {"return GetNumPartyMembers(), GetNumRaidMembers()", "2,0"},
        {"return GetPartyMember(0), GetPartyMember(1), GetPartyMember(GetNumPartyMembers()), GetPartyMember(3)",
         "nil,1,1,nil"},
        {"return GetPartyMember('2'), GetPartyMember(2.7), GetPartyMember(-1)", "1,1,nil"},
        {"return GetPartyMember(2^63)", "error: Usage: GetPartyMember(index)"},  // beyond 64 bits
        {"return GetPartyMember('two')", "error: Usage: GetPartyMember(index)"},
        {"return GetPartyMember()", "error: Usage: GetPartyMember(index)"},
        {"return GetLootMethod()", "master,2"},
        {"return GetLootThreshold()", "3"},
    };
    for (const auto& [source, want] : cases) EXPECT_TRUE(shows(h.show(source), want)) << source;

    // The leader test, IsRaidLeader the same as IsPartyLeader, both over the party list.
    struct Leading {
        bool members;
        uint32_t leader_index;
        uint64_t leader_guid;
        uint64_t own_guid;
        const char* want;
    };
    // When both GUIDs are nonzero, comparing them settles the answer and the index is ignored. If
    // either is zero, leader index 0 means the player leads. An empty member list gives nil before
    // any of this matters.
    const Leading leading[] = {
        {true, 0, 0, 0, "1,1"},      // GUIDs not known: the index decides
        {true, 0, 7, 7, "1,1"},      // the player is the leader
        {true, 0, 7, 0, "1,1"},      // own GUID not known yet
        {true, 0, 7, 8, "nil,nil"},  // somebody else leads, though no member index says so
        {true, 2, 22, 7, "nil,nil"},
        {false, 0, 7, 7, "nil,nil"},  // no party: nobody leads it
    };
    for (const Leading& c : leading) {
        party::PartyState state;
        if (c.members) state.members = {{"Cato", 21}};
        state.leader_index = c.leader_index;
        state.leader_guid = c.leader_guid;
        state.own_guid = c.own_guid;
        // Storing replaces the whole group, so no row inherits members or GUIDs from the one
        // before.
        h.host.set_party(state);
        EXPECT_EQ(h.show("return IsPartyLeader(), IsRaidLeader()"), c.want)
            << c.members << " " << c.leader_index << " " << c.leader_guid << " " << c.own_guid;
    }
    // A raid roster alone does not make a party leader.
    party::PartyState raid_only;
    raid_only.raid = {raider("Arlen", 7)};
    // The GUIDs match, so the empty party list alone is what makes the answer nil.
    raid_only.leader_guid = raid_only.own_guid = 7;
    h.host.set_party(raid_only);
    EXPECT_EQ(h.show("return IsPartyLeader(), GetPartyLeaderIndex()"), "nil,0");
}

TEST(PartyFunctions, SavedInstancesAndRosterSelection) {
    PartyHost h;
    const std::vector<party::SavedInstanceInfo> saved = {{"Molten Core", 101, 86400}, {"Onyxia's Lair", 102, 3600}};
    h.host.set_saved_instances(saved);
    // Row order matters from the selection cases on: the selection is kept in the host, the last
    // good call leaves it at 3, and the raising call after it must not disturb that value, which
    // is read again at the end of the test.
    const std::pair<const char*, const char*> cases[] = {
        {"return GetNumSavedInstances()", "2"},
        {"return GetSavedInstanceInfo(2)", "Onyxia's Lair,102,3600"},
        {"return GetSavedInstanceInfo('1')", "Molten Core,101,86400"},
        {"return GetSavedInstanceInfo()", "error: Usage: GetSavedInstanceInfo(index)"},
        {"SetRaidRosterSelection(-5) return GetRaidRosterSelection()", "-5"},
        {"SetRaidRosterSelection('3') return GetRaidRosterSelection()", "3"},
        {"return SetRaidRosterSelection()", "error: Usage: SetRaidRosterSelection(index)"},
    };
    for (const auto& [source, want] : cases) EXPECT_TRUE(shows(h.show(source), want)) << source;
    // With two instances saved, 0 and 3 are the nearest indexes outside the list on either side.
    EXPECT_EQ(h.host.arity("GetSavedInstanceInfo(0)"), 0u);  // no values, not nil
    EXPECT_EQ(h.host.arity("GetSavedInstanceInfo(3)"), 0u);
    // Storing a new group keeps the selection.
    h.host.set_party(party::PartyState{});
    EXPECT_EQ(h.show("return GetRaidRosterSelection()"), "3");
}

TEST(PartyFunctions, RequestsQueueInCallOrder) {
    PartyHost h;
    // The arguments also exercise conversion: the number 12 becomes the name "12", 4.8 and 5.5
    // lose their fractions, "2" and "4" become numbers, and the subgroup -2 is raised to 0.
    ASSERT_TRUE(h.host.run(R"(
        AcceptGroup() DeclineGroup() LeaveParty()
        InviteByName("Arlen") InviteToParty(12) UninviteFromParty("Brisa") PromoteToPartyLeader("Cato")
        SetLootMethod("master") SetLootMethod("group", "Dara", "2") SetLootThreshold(4.8)
        SetRaidTarget("target", 8) ConvertToRaid()
        SetRaidSubgroup(3, -2) SwapRaidSubgroup("4", 5.5) PromoteByName("Ema")
        PromoteToAssistant("A") DemoteAssistant("A") UninviteFromRaid(0)
        RequestRaidInfo() DoReadyCheck() ConfirmReadyCheck(1)
    )"));
    using R = party::PartyRequest;
    // Equality covers the request type, its fields and the order. Promoting and demoting an
    // assistant share one type told apart by its flag, and omitted loot arguments stay nullopt
    // rather than becoming an empty name or zero.
    const std::vector<R> want = {
        R{party::AcceptGroup{}},
        R{party::DeclineGroup{}},
        R{party::LeaveParty{}},
        R{party::InviteByName{"Arlen"}},
        R{party::InviteToParty{"12"}},
        R{party::UninviteFromParty{"Brisa"}},
        R{party::PromoteToPartyLeader{"Cato"}},
        R{party::SetLootMethod{"master", std::nullopt, std::nullopt}},
        R{party::SetLootMethod{"group", "Dara", 2u}},
        R{party::SetLootThreshold{4}},
        R{party::SetRaidTarget{"target", 8}},
        R{party::ConvertToRaid{}},
        R{party::SetRaidSubgroup{3, 0}},
        R{party::SwapRaidSubgroup{4, 5}},
        R{party::PromoteByName{"Ema"}},
        R{party::SetAssistant{"A", true}},
        R{party::SetAssistant{"A", false}},
        R{party::UninviteFromRaid{0}},
        R{party::RequestRaidInfo{}},
        R{party::DoReadyCheck{}},
        R{party::ConfirmReadyCheck{true}},
    };
    EXPECT_EQ(h.host.take_party_requests(), want);
    // Taking the requests empties the queue, so a second take finds nothing.
    EXPECT_TRUE(h.host.take_party_requests().empty());
}

TEST(PartyFunctions, BadArgumentsRaiseAndQueueNothing) {
    PartyHost h;
    // Unlike a negative subgroup, which is clamped, numbers that do not fit are rejected here: 256
    // for a target index, 2^32 and NaN for a threshold. The doubled backslash lets Lua see the
    // escape and build the single byte 255.
    const std::pair<const char*, const char*> cases[] = {
        {"InviteByName()", "Usage: InviteByName(name)"},
        {"InviteToParty({})", "Usage: InviteToParty(name)"},
        {"UninviteFromParty(nil)", "Usage: UninviteFromParty(name)"},
        {"PromoteToPartyLeader(true)", "Usage: PromoteToPartyLeader(name)"},
        {"PromoteByName('\\255')", "Usage: PromoteByName(name)"},  // not UTF-8
        {"PromoteToAssistant()", "Usage: PromoteToAssistant(name)"},
        {"DemoteAssistant({})", "Usage: DemoteAssistant(name)"},
        {"SetLootMethod()", "Usage: SetLootMethod(method [, name] [, threshold])"},
        {"SetLootMethod('group', {})", "Usage: SetLootMethod(method [, name] [, threshold])"},
        {"SetLootMethod('group', nil, -1)", "Usage: SetLootMethod(method [, name] [, threshold])"},
        {"SetLootThreshold(2^32)", "Usage: SetLootThreshold(threshold)"},
        {"SetLootThreshold(0/0)", "Usage: SetLootThreshold(threshold)"},
        {"SetRaidTarget('target', 256)", "Usage: SetRaidTarget(unit, index)"},
        {"SetRaidTarget('target')", "Usage: SetRaidTarget(unit, index)"},
        {"SetRaidTarget(nil, 1)", "Usage: SetRaidTarget(unit, index)"},
        {"SetRaidSubgroup(3)", "Usage: SetRaidSubgroup(index, group)"},
        {"SetRaidSubgroup('x', 1)", "Usage: SetRaidSubgroup(index, group)"},
        {"SwapRaidSubgroup(1)", "Usage: SwapRaidSubgroup(index1, index2)"},
        {"UninviteFromRaid()", "Usage: UninviteFromRaid(index)"},
    };
    for (const auto& [source, want] : cases) {
        const auto ran = h.host.run(source);
        // This must stop the test, since the next line reads the error, which exists only when the
        // run failed.
        ASSERT_FALSE(ran) << source;
        EXPECT_NE(ran.error().message.find(want), std::string::npos) << source << ": " << ran.error().message;
    }
    // One check after the loop covers every row, because a request queued by any of the failing
    // calls would still be waiting here. It also leaves the queue empty for the count below.
    EXPECT_TRUE(h.host.take_party_requests().empty());
    // Edges that are in range.
    ASSERT_TRUE(h.host.run("SetRaidTarget('player', 255) SetRaidTarget('player', '0') SetLootThreshold(2^32 - 1)"));
    EXPECT_EQ(h.host.take_party_requests().size(), 3u);
}

}  // namespace
