// The group state: the lines and state changes of group lists, member statistics, invitations,
// command results, leader changes and ready checks, and the party, raid-icon and pet lookups.
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "quarnel_app/session/names/names.hpp"
#include "quarnel_app/session/ui_party/group_state.hpp"
#include "quarnel_app/interface/ui_party/synthetic.hpp"

namespace quarnel_app::ui_action {
// GoogleTest finds this through argument-dependent lookup, so it has to stand in UiError's own
// namespace and not in the unnamed one below. With it a failed comparison prints the line
// readably, for instance ERR_JOINED_GROUP_S "B".
void PrintTo(const UiError& e, std::ostream* os) {
    *os << e.key;
    // An argument is taken to be either text or a 64-bit integer. With a further alternative in
    // FillArg, std::get would throw here.
    for (const FillArg& a : e.args) {
        if (const auto* text = std::get_if<std::string>(&a)) *os << " \"" << *text << '"';
        else *os << ' ' << std::get<int64_t>(a);
    }
}
}  // namespace quarnel_app::ui_action

namespace {

using quarnel_app::ui_action::UiError;
using quarnel_app::ui_party::GroupState;
using quarnel_app::ui_party::LootRule;
using quarnel_app::ui_party::MemberEntry;
using quarnel_app::ui_party::MemberStats;
using quarnel_protocol::messages::group::AuraList;

// The player's own guid. Group lists carry the other members only, so no roster in these tests
// contains it.
constexpr uint64_t kSelf = 0x10;

// Flags come before the status here, the reverse of MemberEntry's own order, since tests vary the
// flags more often. The default status 1 is online.
MemberEntry member(const char* name, uint64_t guid, uint8_t flags = 0, uint8_t status = 1) {
    return {name, guid, status, flags};
}
UiError line(std::string_view key) { return {{}, key}; }
// Builds a statistics message out of the values that the callable sets. The others stay absent,
// which a partial update reads as "not carried" and a full one as "unknown".
template <class Set>
MemberStats stats(Set set) {
    MemberStats s;
    set(s);
    return s;
}
UiError line(std::string_view key, const char* name) { return UiError::s(key, name); }

// A state as a group list leaves it, with nothing announced.
GroupState grouped(uint8_t type, std::vector<MemberEntry> members, uint8_t own = 0, uint64_t leader = 0x1) {
    // Goes through apply_list, so the counters have already moved when a test gets the state;
    // compare them with their earlier values, not with 0. The default leader is another player,
    // and must not be 0, because a list with leader 0 empties the group.
    GroupState g;
    g.apply_list(type, own, std::move(members), leader, LootRule{}, kSelf);
    return g;
}

TEST(GroupList, AnnouncesJoinsLeavesAndRaidChangesInOrder) {
    // Each case holds its own starting state, which the loop copies, so no case sees what another
    // one did.
    struct Case {
        const char* what;
        GroupState before;
        uint8_t type;
        uint8_t own;
        std::vector<MemberEntry> members;
        uint64_t leader;
        // Whether member names are still awaited. The lines come all the same, but the raid roster
        // counter does not move while this is set.
        bool awaiting;
        std::vector<UiError> want;
        bool accept;
        // How far raid_roster_seq must move from its starting value, not its final value.
        uint32_t raid_roster_bumps;
    };
    // A successful result for operation 2 marks the player as departed. The next list then names
    // no leavers: B is missing from it, yet gets no line.
    GroupState departed = grouped(0, {member("A", 1), member("B", 2)});
    departed.apply_command_result(2, "", 0);
    GroupState departed_raid = grouped(1, {member("A", 1)});
    departed_raid.apply_command_result(2, "", 0);
    // Joins are told before leaves: from {A, B} to {A, C} gives C joined, then B left. A change
    // between party and raid replaces the lines of single members: B is new when the party becomes
    // a raid, but only the raid line comes. The accept sound belongs to party lists outside such a
    // change. A move between sub-groups makes no line, yet still moves the raid roster counter.
    const Case cases[] = {
        {"first list, someone else leads", {}, 0, 0, {member("A", 1), member("B", 2)}, 1, false, {}, true, 0},
        {"first list, the player formed it: the last member accepted",
         {}, 0, 0, {member("A", 1), member("B", 2)}, kSelf, false, {line("ERR_JOINED_GROUP_S", "B")}, true, 0},
        {"the accepting member's name is not known yet", {}, 0, 0, {member("A", 1), member("", 2)}, kSelf, false, {},
         true, 0},
        {"a member joins and one leaves",
         grouped(0, {member("A", 1), member("B", 2)}), 0, 0, {member("A", 1), member("C", 3)}, 1, false,
         {line("ERR_JOINED_GROUP_S", "C"), line("ERR_LEFT_GROUP_S", "B")}, true, 0},
        {"after departing no leaver is named", departed, 0, 0, {member("A", 1)}, 1, false, {}, true, 0},
        {"a party becomes a raid", grouped(0, {member("A", 1)}), 1, 0, {member("A", 1), member("B", 2)}, 1, false,
         {line("ERR_RAID_YOU_JOINED")}, false, 1},
        {"raid adds and removes, names known",
         grouped(1, {member("A", 1), member("B", 2, 1)}), 1, 0, {member("A", 1), member("C", 3, 1)}, 1, false,
         {line("ERR_RAID_MEMBER_ADDED_S", "C"), line("ERR_RAID_MEMBER_REMOVED_S", "B")}, false, 1},
        {"raid adds while names are awaited", grouped(1, {member("A", 1)}), 1, 0, {member("A", 1), member("C", 3)}, 1,
         true, {line("ERR_RAID_MEMBER_ADDED_S", "C")}, false, 0},
        {"the player moves to another sub-group of the raid",
         grouped(1, {member("A", 1), member("B", 2, 1)}), 1, 1, {member("A", 1), member("B", 2, 1)}, 1, false, {},
         false, 1},
        {"a raid becomes a party", grouped(1, {member("A", 1), member("B", 2, 1)}), 0, 0, {member("A", 1)}, 1, false,
         {line("ERR_RAID_YOU_LEFT")}, false, 1},
        {"leaving a raid: leader 0 after the player left", departed_raid, 0, 0, {}, 0, false,
         {line("ERR_RAID_YOU_LEFT")}, false, 1},
        {"leaving a party: leader 0 names the leavers", grouped(0, {member("A", 1)}), 0, 0, {}, 0, false,
         {line("ERR_LEFT_GROUP_S", "A")}, false, 0},
    };
    for (const Case& c : cases) {
        GroupState g = c.before;
        // Read before the list is applied, because the starting states made by grouped() have
        // counted a list already and the empty ones have not.
        const uint32_t list_seq = g.list_seq, raid_seq = g.raid_roster_seq;
        const auto out =
            g.apply_list_awaiting(c.type, c.own, c.members, c.leader, LootRule{7, 2, 3}, kSelf, c.awaiting);
        EXPECT_EQ(out.lines, c.want) << c.what;
        EXPECT_EQ(out.accept_sound, c.accept) << c.what;
        EXPECT_EQ(g.list_seq, list_seq + 1) << c.what;
        EXPECT_EQ(g.raid_roster_seq, raid_seq + c.raid_roster_bumps) << c.what;
        // The departed mark lasts until the next list, whatever that list says.
        EXPECT_FALSE(g.departed) << c.what;
        // Leader 0 means there is no group. The loot rule passed along with such a list is dropped
        // too.
        if (c.leader == 0) {
            EXPECT_FALSE(g.in_group) << c.what;
            EXPECT_TRUE(g.roster.empty()) << c.what;
            EXPECT_FALSE(g.loot) << c.what;
        } else {
            EXPECT_TRUE(g.in_group) << c.what;
            EXPECT_EQ(g.roster.size(), c.members.size()) << c.what;
            EXPECT_EQ(g.group_type, c.type) << c.what;
            // Kept as received, with the assistant bit still in it.
            EXPECT_EQ(g.own_flags, c.own) << c.what;
            EXPECT_EQ(g.leader, c.leader) << c.what;
            EXPECT_EQ(g.loot, (LootRule{7, 2, 3})) << c.what;
        }
    }
}

TEST(GroupList, KeepsTheStatisticsOfMembersAndTheirOnlineBitAndClearsMarksOnlyWhenARaidEnds) {
    // The group must start as a raid, as the marks are cleared on the step from raid to party.
    GroupState g = grouped(1, {member("A", 1), member("B", 2)});
    g.synthetic = true;
    g.raid_targets = {1, 2, 3, 4, 5, 6, 7, 8};
    // Three starting points for the list below: member 1 has a status with bits 0 and 2 set,
    // member 2 has statistics without a status, and guid 3 is in no roster.
    g.apply_stats(1, false, stats([](MemberStats& s) { s.status = 0x05; s.level = 60; }));
    g.apply_stats(2, false, stats([](MemberStats& s) { s.level = 58; }));
    g.apply_stats(3, false, stats([](MemberStats& s) { s.status = 0x01; }));

    // The list has its own say on who is online: A is given as offline, B as online.
    g.apply_list(1, 0, {member("A", 1, 0, 0), member("B", 2, 0, 1)}, 1, std::nullopt, kSelf);
    EXPECT_FALSE(g.synthetic) << "a server list replaces a test group";
    EXPECT_EQ(g.raid_targets[7], 8u) << "a raid list keeps the marks";
    // Statistics are accepted for a guid outside the roster, but the next list removes the entries
    // it does not name.
    EXPECT_FALSE(g.member_stats.contains(3));
    // Only bit 0 is taken from the list: 0x05 with that bit cleared is 0x04.
    EXPECT_EQ(g.member_stats.at(1).status, 0x04) << "offline in the list, the other bits kept";
    EXPECT_EQ(g.member_stats.at(1).level, 60);
    EXPECT_EQ(g.member_stats.at(2).status, 0x01) << "online in the list, no status before";

    g.apply_list(0, 0, {member("A", 1)}, 1, std::nullopt, kSelf);
    EXPECT_EQ(g.raid_targets, (std::array<uint64_t, 8>{})) << "the raid became a party";
    // Set again after the clearing, to show that it is the end of the raid that clears the marks
    // and not each party list.
    g.raid_targets[0] = 9;
    g.apply_list(0, 0, {member("A", 1)}, 1, std::nullopt, kSelf);
    EXPECT_EQ(g.raid_targets[0], 9u) << "a party list for a party keeps them";
}

TEST(GroupState, LeavingKeepsInstancesAnswersAndCountersWhileClearingTheSessionRestartsAll) {
    GroupState g = grouped(1, {member("A", 1)});
    // Together with the lines below this fills the parts of the state that leaving and clearing
    // treat differently.
    g.apply_invited("Inviter");
    g.apply_stats(1, false, stats([](MemberStats& s) { s.status = 1; }));
    g.apply_raid_instance_info({{409, 100, 5}});
    g.apply_ready_check_answer(1, true);
    g.raid_targets[2] = 1;
    g.synthetic = true;
    // A full copy, so that the counters can be compared without knowing their values.
    const GroupState before = g;

    g.leave_group();
    EXPECT_FALSE(g.in_group || g.departed || g.synthetic);
    // The bitwise or is 0 only when both values are 0.
    EXPECT_EQ(g.group_type | g.own_flags, 0);
    EXPECT_TRUE(g.roster.empty() && g.member_stats.empty());
    EXPECT_EQ(g.leader, 0u);
    EXPECT_FALSE(g.loot || g.invite_from);
    EXPECT_EQ(g.raid_targets, (std::array<uint64_t, 8>{}));
    // Saved instances belong to the player and not to the group, so they outlive it.
    EXPECT_EQ(g.instances.size(), 1u);
    EXPECT_EQ(g.ready_answers, before.ready_answers);
    // Leaving does not rewind the counters; a reader that remembers the last value sees neither a
    // step nor a restart.
    EXPECT_EQ(g.list_seq, before.list_seq);
    EXPECT_EQ(g.raid_roster_seq, before.raid_roster_seq);
    EXPECT_EQ(g.instances_seq, before.instances_seq);

    g.clear_session();
    EXPECT_TRUE(g.instances.empty() && g.ready_answers.empty());
    // Or-ing the counters checks in one go that each is 0. A reader that remembered a higher value
    // has to take this as a restart and not as news.
    EXPECT_EQ(g.list_seq | g.raid_roster_seq | g.instances_seq | g.ready_check_seq | g.ready_check_reset_seq, 0u);
}

TEST(MemberStats, MergesCarriedValuesPatchesAurasAndStartsOverWhenFull) {
    GroupState g;
    // The second argument tells a full update from a partial one. With false, values that are
    // present overwrite the stored ones and absent values leave them alone.
    g.apply_stats(5, false,
                  stats([](MemberStats& s) {
                      s.status = 1;
                      s.health = 100;
                      s.max_health = 200;
                      s.level = 60;
                      // Aura lists are pairs of slot and aura, here slot 1 with 11 and slot 4 with
                      // 44.
                      s.auras = AuraList{{1, 11}, {4, 44}};
                      s.pet_guid = 0x50;
                      s.pet_name = "Rex";
                      s.pet_auras = AuraList{{0, 7}};
                  }));
    g.apply_stats(5, false,
                  stats([](MemberStats& s) {
                      s.health = 150;
                      // An aura list patches the stored one slot by slot: slot 2 is added, the 0
                      // removes slot 4, and the 0 for slot 9 finds nothing to remove and must not
                      // leave an empty entry. Slot 1 is not mentioned and stays.
                      s.auras = AuraList{{2, 22}, {4, 0}, {9, 0}};
                      // There was no negative list before, so the patch becomes the list.
                      s.negative_auras = AuraList{{33, 3}};
                      s.pet_health = 40;
                  }));
    const MemberStats& s = g.member_stats.at(5);
    EXPECT_EQ(s.health, 150);
    EXPECT_EQ(s.max_health, 200) << "absent values stay";
    EXPECT_EQ(s.level, 60);
    EXPECT_EQ(s.pet_name, "Rex");
    EXPECT_EQ(s.pet_health, 40);
    EXPECT_EQ(s.auras, (AuraList{{1, 11}, {2, 22}})) << "0 removes, a slot not stored stays absent";
    EXPECT_EQ(s.negative_auras, (AuraList{{33, 3}}));
    // The second update carried no pet auras, which is not the same as an empty list: the stored
    // ones stay.
    EXPECT_EQ(s.pet_auras, (AuraList{{0, 7}}));

    // A full update starts from nothing, so what it does not carry is forgotten, the pet and the
    // aura lists included.
    g.apply_stats(5, true, stats([](MemberStats& s) { s.level = 61; }));
    const MemberStats& fresh = g.member_stats.at(5);
    EXPECT_EQ(fresh.level, 61);
    EXPECT_FALSE(fresh.status || fresh.health || fresh.max_health || fresh.pet_guid || fresh.pet_name);
    EXPECT_FALSE(fresh.auras || fresh.negative_auras || fresh.pet_auras || fresh.pet_negative_auras);
}

TEST(GroupLines, InvitationsRemovalsAndDisbandingSetTheirStateAndLines) {
    GroupState g;
    EXPECT_EQ(g.apply_invited("Ana"), (std::vector{line("ERR_INVITED_TO_GROUP_S", "Ana")}));
    // The inviter is kept as well as announced; the party feed's invite events follow this field.
    EXPECT_EQ(g.invite_from, "Ana");
    EXPECT_EQ(g.apply_declined("Bo"), (std::vector{line("ERR_DECLINE_GROUP_S", "Bo")}));
    // A declined invitation concerns another player and does not mark this one as departed.
    EXPECT_FALSE(g.departed);

    // Without a group there is nothing to announce, but the departed mark is set all the same.
    EXPECT_TRUE(g.apply_destroyed().empty()) << "not in a group";
    EXPECT_TRUE(g.departed);
    GroupState in = grouped(0, {member("A", 1)});
    EXPECT_EQ(in.apply_destroyed(), (std::vector{line("ERR_GROUP_DISBANDED")}));
    GroupState removed = grouped(0, {member("A", 1)});
    EXPECT_EQ(removed.apply_uninvited(), (std::vector{line("ERR_UNINVITE_YOU")}));
    EXPECT_TRUE(removed.departed);
}

TEST(GroupLines, CommandResultsNameTheirKeys) {
    // Result 0 is success, and there the operation decides: 0 is an invitation, which needs a name
    // for its line, and 2 is leaving, which sets the departed mark. Results 1 to 8 each have their
    // own error line; 1, 2, 4 and 8 put the name in it. From 9 on there is no line.
    struct Case {
        uint32_t operation;
        const char* name;
        uint32_t result;
        std::optional<UiError> want;
        bool departs;
    };
    const Case cases[] = {
        {0, "Ana", 0, line("ERR_INVITE_PLAYER_S", "Ana"), false},
        {0, "", 0, std::nullopt, false},
        {2, "", 0, line("ERR_LEFT_GROUP_YOU"), true},
        {1, "Ana", 0, std::nullopt, false},
        {0, "Ana", 1, line("ERR_BAD_PLAYER_NAME_S", "Ana"), false},
        {0, "Ana", 2, line("ERR_TARGET_NOT_IN_GROUP_S", "Ana"), false},
        {0, "Ana", 3, line("ERR_GROUP_FULL"), false},
        {0, "Ana", 4, line("ERR_ALREADY_IN_GROUP_S", "Ana"), false},
        {2, "Ana", 5, line("ERR_NOT_IN_GROUP"), false},
        {0, "Ana", 6, line("ERR_NOT_LEADER"), false},
        {0, "Ana", 7, line("ERR_PLAYER_WRONG_FACTION"), false},
        {0, "Ana", 8, line("ERR_IGNORING_YOU_S", "Ana"), false},
        {0, "Ana", 9, std::nullopt, false},
        {0, "Ana", 0xFFFFFFFF, std::nullopt, false},
    };
    for (const Case& c : cases) {
        // A fresh state for each case, so a departed mark cannot carry over from the leaving case.
        GroupState g;
        EXPECT_EQ(g.apply_command_result(c.operation, c.name, c.result), c.want) << c.operation << "/" << c.result;
        EXPECT_EQ(g.departed, c.departs) << c.operation << "/" << c.result;
    }
}

TEST(GroupLines, LeaderChangeNamesTheLeaderOrThePlayerAndChangesNothing) {
    struct Case {
        const char* leader;
        std::optional<std::string> own;
        UiError want;
    };
    // The names are compared exactly, so "ana" is not "Ana". While the player's own name is
    // unknown, the leader is named like anyone else.
    const Case cases[] = {
        {"Ana", std::string("Ana"), line("ERR_NEW_LEADER_YOU")},
        {"Ana", std::string("ana"), line("ERR_NEW_LEADER_S", "Ana")},
        {"Ana", std::nullopt, line("ERR_NEW_LEADER_S", "Ana")},
    };
    for (const Case& c : cases) {
        GroupState g = grouped(0, {member("Ana", 1)}, 0, 2);
        EXPECT_EQ(g.apply_leader_changed(c.leader, c.own), std::vector{c.want}) << c.leader;
        // The message carries only a name, while the state keeps the leader as a guid. The leader
        // set by the list stays.
        EXPECT_EQ(g.leader, 2u);
    }
}

TEST(ReadyCheck, RequestsResetTheAnswersAndOnlyAnotherLeadersCheckIsAnnounced) {
    // Bo, guid 2, leads; the announcement below has to find the name through that guid.
    GroupState g = grouped(1, {member("Ana", 1), member("Bo", 2)}, 0, 2);
    g.apply_ready_check_answer(1, true);
    // With true the request is silent: it empties the answers and moves the reset counter, but not
    // the counter behind the READY_CHECK event.
    EXPECT_TRUE(g.apply_ready_check_request(true).empty());
    EXPECT_TRUE(g.ready_answers.empty());
    EXPECT_EQ(g.ready_check_reset_seq, 1u);
    EXPECT_EQ(g.ready_check_seq, 0u);

    EXPECT_EQ(g.apply_ready_check_request(false), (std::vector{line("ERR_RAID_LEADER_READY_CHECK_START_S", "Bo")}));
    // Each request moves the reset counter, so it stands at 2 while the announced one stands at 1.
    EXPECT_EQ(g.ready_check_reset_seq, 2u);
    EXPECT_EQ(g.ready_check_seq, 1u);
    g.apply_ready_check_answer(2, false);
    g.apply_ready_check_answer(1, true);
    // Answers are kept in the order they arrive, not sorted by guid.
    EXPECT_EQ(g.ready_answers, (std::vector<std::pair<uint64_t, bool>>{{2, false}, {1, true}}));

    // A leader who is not in the roster has no name to show; the line still comes, with an empty
    // one.
    g.leader = 99;
    EXPECT_EQ(g.apply_ready_check_request(false), (std::vector{line("ERR_RAID_LEADER_READY_CHECK_START_S", "")}));
}

TEST(GroupLookups, PartySlotsAreTheFirstFourOfThePlayersSubGroup) {
    // The player's 0x81 is sub-group 1 with the assistant bit. B has the same value and C to G
    // have a plain 1, so these six match; A, in sub-group 2, does not. The first four in roster
    // order are B to E, and F and G are left out.
    const GroupState g = grouped(1,
                                 {member("A", 1, 2), member("B", 2, 0x81), member("C", 3, 1), member("D", 4, 1),
                                  member("E", 5, 1), member("F", 6, 1), member("G", 7, 1)},
                                 0x81);
    std::vector<uint64_t> slots;
    for (const MemberEntry* m : g.party_slots()) slots.push_back(m->guid);
    EXPECT_EQ(slots, (std::vector<uint64_t>{2, 3, 4, 5})) << "bit 7 is the assistant, not the sub-group";
    // The sub-group counts in a party too: the player is in 0 and A in 3, which leaves no slot
    // filled.
    EXPECT_TRUE(grouped(0, {member("A", 1, 3)}).party_slots().empty());
}

TEST(GroupLookups, RaidTargetIndexAnswersTheLowestIcon) {
    GroupState g;
    // Icons count from 1 while the array counts from 0: 0x30 stands at indexes 1 and 4, so the
    // lower one answers icon 2, and 0x40 at index 7 answers icon 8.
    g.raid_targets = {0, 0x30, 0, 0, 0x30, 0, 0, 0x40};
    // Answer 0 means no icon. Guid 0 must give it as well, although the unused marks hold 0 and
    // would match.
    const std::pair<uint64_t, uint8_t> cases[] = {{0x30, 2}, {0x40, 8}, {0x99, 0}, {0, 0}};
    for (auto [guid, icon] : cases) EXPECT_EQ(g.raid_target_index(guid), icon) << guid;
}

TEST(GroupLookups, PetsAndAurasComeFromTheFieldsInViewOrTheOnlineStatistics) {
    GroupState g;
    g.apply_stats(1, false,
                  stats([](MemberStats& s) {
                      s.status = 1;
                      s.auras = AuraList{{3, 30}};
                      s.negative_auras = AuraList{{40, 400}};
                      s.pet_guid = 0x51;
                      s.pet_auras = AuraList{{1, 10}};
                      s.pet_negative_auras = AuraList{{33, 3}};
                  }));
    // Offline but with a pet on record, which separates the two pet lookups below.
    g.apply_stats(2, false, stats([](MemberStats& s) {
            s.status = 0;
            s.auras = AuraList{{3, 30}};
            s.pet_guid = 0x52;
        }));
    // Online with pet guid 0, which is known to have no pet, unlike member 4, whose status never
    // came.
    g.apply_stats(3, false, stats([](MemberStats& s) { s.status = 1; s.pet_guid = 0; }));
    g.apply_stats(4, false, stats([](MemberStats& s) { s.pet_guid = 0x54; }));

    struct Case {
        uint64_t member;
        // With no fields in view, party_pet_guid answers from the statistics of an online member
        // only; pet_edge_guid does not look at the online bit. So offline member 2 gives no party
        // pet but edge 0x52, and member 4, without a status, behaves the same.
        std::optional<uint64_t> party, edge;
        // Whether the roster can speak for the member's pet, which is true for online member 3
        // even though there is no pet.
        bool names_pet;
    };
    const Case cases[] = {
        {1, 0x51, 0x51, true}, {2, std::nullopt, 0x52, false}, {3, std::nullopt, std::nullopt, true},
        {4, std::nullopt, 0x54, false}, {9, std::nullopt, std::nullopt, false},
    };
    for (const Case& c : cases) {
        // The null pointer means that the member's unit is not in view, which leaves the
        // statistics to answer.
        EXPECT_EQ(g.party_pet_guid(c.member, nullptr), c.party) << c.member;
        EXPECT_EQ(g.pet_edge_guid(c.member, nullptr), c.edge) << c.member;
        EXPECT_EQ(g.roster_names_pet(c.member, false), c.names_pet) << c.member;
        EXPECT_TRUE(g.roster_names_pet(c.member, true)) << c.member;
    }
    // Fields 8 and 9 are the low and high half of the pet's guid, so these make 0x77. Member 2 is
    // offline and has 0x52 on record; neither matters once fields are given.
    const auto summoner = quarnel_app::ui_party::UnitFields::from_pairs({{8, 0x77}, {9, 0}});
    const auto petless = quarnel_app::ui_party::UnitFields::from_pairs({});
    EXPECT_EQ(g.party_pet_guid(2, &summoner), 0x77u) << "the fields in view decide alone";
    // Member 1 has pet 0x51 in the statistics, but fields in view without a pet win over them.
    EXPECT_EQ(g.pet_edge_guid(1, &petless), std::nullopt);

    // The record returned is the owner's entry itself, found through the pet's guid, and not a
    // copy.
    EXPECT_EQ(g.pet_record(0x51), &g.member_stats.at(1));
    EXPECT_EQ(g.pet_record(0x52), nullptr) << "its owner is offline";
    // Member 3 is online with pet guid 0, so without a check for 0 this lookup would find that
    // entry.
    EXPECT_EQ(g.pet_record(0), nullptr);

    using Slots = std::vector<std::pair<uint8_t, uint32_t>>;
    // The negative auras follow the others in one list and keep their own slot numbers, here 40.
    EXPECT_EQ(g.roster_aura_slots(1), (Slots{{3, 30}, {40, 400}}));
    EXPECT_EQ(g.roster_aura_slots(2), Slots{}) << "an offline member shows none";
    // A guid that is no member is looked up as a pet, and the owner's pet lists answer.
    EXPECT_EQ(g.roster_aura_slots(0x51), (Slots{{1, 10}, {33, 3}})) << "a member's pet";
    EXPECT_EQ(g.roster_aura_slots(0x52), Slots{});
    EXPECT_EQ(g.roster_aura_slots(0x99), Slots{});
}

TEST(SyntheticRaid, InstallsTwentyFourNamedMembersWithStatisticsAndLockouts) {
    GroupState g;
    quarnel_app::names::NameCache names;
    // Goes through the same group operations as a server list would, which is why lines come back.
    const auto out = quarnel_app::ui_party::synthetic_raid(g, names, kSelf);
    // Formed by the player from no group: the last member is named as having joined.
    EXPECT_EQ(out.lines, (std::vector{line("ERR_JOINED_GROUP_S", "Yorick"), line("ERR_RAID_YOU_JOINED")}));
    EXPECT_TRUE(g.synthetic && g.in_group);
    EXPECT_EQ(g.group_type, 1);
    EXPECT_EQ(g.own_flags, 0);
    EXPECT_EQ(g.leader, kSelf);
    EXPECT_EQ(g.loot, (LootRule{kSelf, 2, 3}));
    // The player is not in the roster, so 24 members make a raid of 25.
    ASSERT_EQ(g.roster.size(), 24u);

    struct Row {
        size_t i;
        const char* name;
        uint8_t flags, status;
        uint16_t health, level;
        uint8_t race, class_;
    };
    // Sub-group 0 ends at index 3, as the player takes its fifth place, and index 4 opens
    // sub-group 1. The rows fit a health of 2100 + 37 * i, so index 4 has 2248, and a level of 58
    // + i % 3. Dara's status 0x05 is online and dead, hence health 0. Alaric's 0x80 is an
    // assistant in sub-group 0.
    const Row rows[] = {
        {0, "Alaric", 0x80, 0x01, 2100, 58, 1, 1}, {3, "Dara", 0, 0x05, 0, 58, 4, 4},
        {4, "Elowen", 1, 0x01, 2248, 59, 1, 5},    {7, "Halvard", 1, 0x00, 2359, 59, 1, 9},
        {12, "Mordred", 2, 0x41, 2544, 58, 1, 9},  {23, "Yorick", 4, 0x01, 2951, 60, 3, 3},
    };
    for (const Row& r : rows) {
        const MemberEntry& m = g.roster[r.i];
        EXPECT_EQ(m.guid, 0xF100 + r.i);
        EXPECT_EQ(m.name, r.name);
        EXPECT_EQ(m.flags, r.flags) << r.name;
        // The roster's online field holds the whole status byte, not just a yes or no.
        EXPECT_EQ(m.online, r.status) << r.name;
        // The raid also fills the name cache, since names and classes are looked up there by guid.
        EXPECT_EQ(names.peek(m.guid), r.name);
        const auto traits = names.player_traits(m.guid);
        ASSERT_TRUE(traits) << r.name;
        EXPECT_EQ(traits->race, r.race) << r.name;
        EXPECT_EQ(traits->class_, r.class_) << r.name;
        EXPECT_EQ(traits->gender, 0) << r.name << ": the test raid gives no gender";
        const MemberStats& s = g.member_stats.at(m.guid);
        EXPECT_EQ(s.status, r.status) << r.name;
        EXPECT_EQ(s.health, r.health) << r.name;
        EXPECT_EQ(s.level, r.level) << r.name;
        EXPECT_EQ(s.max_health, 3000);
        EXPECT_EQ(s.power, 1200);
        EXPECT_EQ(s.max_power, 2400);
        EXPECT_EQ(s.power_type, 0);
        // These stay absent and are not sent as 0.
        EXPECT_FALSE(s.zone || s.position || s.pet_guid) << r.name;
    }
    std::vector<uint64_t> party;
    for (const MemberEntry* m : g.party_slots()) party.push_back(m->guid);
    EXPECT_EQ(party, (std::vector<uint64_t>{0xF100, 0xF101, 0xF102, 0xF103}));
    ASSERT_EQ(g.instances.size(), 6u);
    EXPECT_EQ(g.instances[0].map, 409u);
    EXPECT_EQ(g.instances[5].reset_time, 518400u);
    EXPECT_EQ(g.instances[5].instance, 91u);
    // The six lockouts arrive as one message, so the counter moves once.
    EXPECT_EQ(g.instances_seq, 1u);
}

TEST(SyntheticRaid, WithoutThePlayerTheListEmptiesTheGroupAndNoTestGroupStays) {
    // Starts inside a real group, so that the empty state at the end is the work of the call.
    GroupState g = grouped(0, {member("A", 1)});
    quarnel_app::names::NameCache names;
    quarnel_app::ui_party::synthetic_raid(g, names, std::nullopt);
    EXPECT_FALSE(g.in_group || g.synthetic);
    EXPECT_TRUE(g.roster.empty() && g.member_stats.empty());
}

TEST(SyntheticParty, LedByItsFirstMemberWithPositionsAroundThePlayer) {
    struct Case {
        bool lead;
        // The player's position, if known. Without it the members get none either.
        std::optional<glm::vec2> at;
        uint64_t leader;
    };
    const Case cases[] = {{false, glm::vec2{100.0f, -50.0f}, 0xF001}, {true, std::nullopt, 0xF000}};
    for (const Case& c : cases) {
        GroupState g;
        const auto out = quarnel_app::ui_party::synthetic_party(g, kSelf, c.at, c.lead);
        // Neither leader, 0xF001 or 0xF000, is kSelf, so no member is named as having joined,
        // unlike in the raid above.
        EXPECT_TRUE(out.lines.empty());
        EXPECT_TRUE(out.accept_sound);
        EXPECT_TRUE(g.synthetic && g.in_group);
        EXPECT_EQ(g.leader, c.leader);
        EXPECT_EQ(g.loot, (LootRule{0xF003, 2, 3}));
        std::vector<std::pair<std::string, uint8_t>> roster;
        for (const MemberEntry* m : g.party_slots()) roster.emplace_back(m->name, m->online);
        EXPECT_EQ(roster, (std::vector<std::pair<std::string, uint8_t>>{
                              {"Ivrel", 0x01}, {"Gorum", 0x41}, {"Seffa", 0x05}, {"Tolk", 0x00}}));
        for (const MemberEntry& m : g.roster) {
            const MemberStats& s = g.member_stats.at(m.guid);
            EXPECT_EQ(s.status, m.online) << m.name;
            // Tests that the values are present, not that they differ from 0: an offline or dead
            // member has them too.
            EXPECT_TRUE(s.level && s.health && s.max_health) << m.name;
            EXPECT_EQ(s.position.has_value(), c.at.has_value()) << m.name;
        }
        if (c.at) {
            // The first member stands 12 and -8 away from the player: 100 + 12 = 112 and -50 - 8 =
            // -58. The casts matter for the negative one, which reads as 65478 when taken as an
            // unsigned 16-bit value.
            const auto [x, y] = *g.member_stats.at(0xF001).position;
            EXPECT_EQ(int16_t(x), 112);
            EXPECT_EQ(int16_t(y), -58);
        }
    }
}

}  // namespace
