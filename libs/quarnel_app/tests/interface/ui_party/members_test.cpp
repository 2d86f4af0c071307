// The group members as units: the view of a member in and out of view, the raid rows behind
// "raid1"-"raid40", and the presence edges of the party slots.
#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "quarnel_app/session/names/names.hpp"
#include "quarnel_app/tests/interface/ui_party/feed_app.hpp"
#include "quarnel_app/interface/ui_party/members.hpp"

namespace quarnel_app::ui_party::members_test {
namespace {

using namespace feed_app;
using members::member_unit_state;
using members::raid_row_guid;
using members::ObjectFields;
using members::UnitState;

// The values of a member view the group frames read.
struct Shown {
    // shown() and the expected rows both fill these fields by position, so their order is part of
    // the table. Swapping two neighbours of the same type would still compile and silently change
    // what each row checks.
    uint32_t health = 0, max_health = 0, level = 0, power = 0, max_power = 0;
    uint8_t power_type = 0;
    bool connected = false, dead = false, ghost = false, pvp = false, free_for_all = false, visible = false;
    uint8_t raid_target = 0;
    // Compares field by field, so a single EXPECT_EQ per row also covers the values that the row
    // is not named for.
    bool operator==(const Shown&) const = default;
};
Shown shown(const UnitState& u) {
    return {u.health, u.max_health, u.level,     u.power,   u.max_power, u.power_type, u.connected,
            u.dead,   u.ghost,      u.pvp,       u.pvp_free_for_all, u.visible, u.raid_target};
}

// Health, maximum health and level are fixed at 300, 400 and 41, so the rows built from statistics
// differ only in status and power.
MemberStats stats(uint8_t status, uint8_t power_type, uint16_t power, uint16_t max_power) {
    MemberStats s;
    s.status = status;
    s.health = 300;
    s.max_health = 400;
    s.level = 41;
    s.power_type = power_type;
    s.power = power;
    s.max_power = max_power;
    return s;
}

TEST(MemberUnitState, InViewFromTheSnapshotOutOfViewFromTheStatistics) {
    GroupState group;
    // Icons are stored from index 0 but shown from 1: slot 2 comes out as raid_target 3 in every
    // row, whichever source the rest of the view has.
    group.raid_targets[2] = kAnn;
    const names::NameCache names;
    const auto creature_types = ui_unit::creature_type_sources(names, nullptr);
    // In view: alive by its fields, PvP-flagged by its unit flags (0x1000) and free-for-all by its
    // player flags (0x80).
    const auto in_view = ObjectFields::from_pairs(
        with(with(unit_pairs(kAnn, true, 80, 33), 46, 0x1000), 190, 0x80));

    struct Case {
        const char* what;
        uint8_t roster_status;
        std::optional<MemberStats> stats;
        bool in_view;
        Shown expected;
    };
    // Power is scaled by its type: 600 of 1000 with type 1 reads 60 of 100, 60000 with type 4
    // reads 60, and type 0 is left alone. Status 0x0D is 0x01 online, 0x04 dead and 0x08 ghost;
    // the roster's 0x1B has 0x02 for PvP and 0x10 for free-for-all. The roster's online bit alone
    // does not make a member connected: without statistics or a snapshot the flag stays false.
    const Case cases[] = {
        {"rage in tenths", 0x01, stats(0x01, 1, 600, 1000), false,
         {300, 400, 41, 60, 100, 1, true, false, false, false, false, false, 3}},
        {"happiness in thousandths", 0x01, stats(0x01, 4, 60000, 60000), false,
         {300, 400, 41, 60, 60, 4, true, false, false, false, false, false, 3}},
        {"mana as it is", 0x01, stats(0x01, 0, 600, 1000), false,
         {300, 400, 41, 600, 1000, 0, true, false, false, false, false, false, 3}},
        {"a dead ghost by its statistics", 0x01, stats(0x0D, 0, 0, 0), false,
         {300, 400, 41, 0, 0, 0, true, true, true, false, false, false, 3}},
        {"offline by its statistics", 0x00, stats(0x00, 0, 5, 5), false,
         {300, 400, 41, 5, 5, 0, false, false, false, false, false, false, 3}},
        {"no statistics", 0x01, std::nullopt, false, {0, 0, 0, 0, 0, 0, false, false, false, false, false, false, 3}},
        {"the roster's PvP, free-for-all and ghost bits", 0x1B, std::nullopt, false,
         {0, 0, 0, 0, 0, 0, false, false, true, true, true, false, 3}},
        // The roster's dead bit outlasts a snapshot that reads alive; free-for-all is the roster's
        // alone.
        {"in view, dead by the roster", 0x05, std::nullopt, true,
         {80, 100, 33, 0, 0, 0, true, true, false, true, false, true, 3}},
    };
    for (const Case& c : cases) {
        const MemberEntry entry = member("Ann", kAnn, 0, c.roster_status);
        // An absent source goes in as a null pointer, so a row with neither still yields a unit,
        // built from the roster entry and the group alone.
        const UnitState u = member_unit_state(entry, c.stats ? &*c.stats : nullptr, c.in_view ? &in_view : nullptr,
                                              group, std::string("Alliance"), nullptr, creature_types);
        EXPECT_EQ(shown(u), c.expected) << c.what;
        // Identity, existence and reaction must hold in every row, even the ones where health and
        // level are all zero.
        EXPECT_EQ(u.name, "Ann") << c.what;
        EXPECT_EQ(u.guid, kAnn) << c.what;
        EXPECT_TRUE(u.exists) << c.what;
        EXPECT_TRUE(u.is_player) << c.what;
        EXPECT_EQ(u.reaction, 5) << c.what;
        EXPECT_EQ(u.faction_group, "Alliance") << c.what;
    }
}

TEST(RaidRows, RowOneIsThePlayerWhileKnown) {
    GroupState raid;
    raid.group_type = 1;
    raid.roster = {member("Ann", kAnn), member("Bo", kBo)};
    // Copied after the roster is filled, so the two groups differ in type alone and the empty
    // party rows can only come from that.
    GroupState party = raid;
    party.group_type = 0;
    struct Case {
        const GroupState* group;
        bool player_known;
        uint32_t row;
        std::optional<uint64_t> expected;
    };
    // A known player takes row 1 and pushes the roster down by one: row 3 is then roster[1], Bo,
    // while without the player Bo is row 2. Row 0 and rows past the end give nothing.
    const Case cases[] = {
        {&raid, true, 1, kMe},          {&raid, true, 2, kAnn},          {&raid, true, 3, kBo},
        {&raid, true, 4, std::nullopt}, {&raid, true, 0, std::nullopt},  {&raid, false, 1, kAnn},
        {&raid, false, 2, kBo},         {&raid, false, 3, std::nullopt}, {&party, true, 1, std::nullopt},
        {&party, true, 2, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(raid_row_guid(*c.group, c.player_known, kMe, c.row), c.expected)
            << "row " << c.row << (c.player_known ? " with" : " without") << " the player, type "
            << int(c.group->group_type);
    // The whole list must agree with the single-row lookup: the player first, then the roster in
    // its order.
    EXPECT_EQ(members::raid_row_guids(raid, true, kMe), (std::vector<uint64_t>{kMe, kAnn, kBo}));
    EXPECT_TRUE(members::raid_row_guids(party, true, kMe).empty());
}

const std::vector<std::string_view> kPresence = {"PARTY_MEMBER_ENABLE", "PARTY_MEMBER_DISABLE"};

TEST(PartyTokens, PresenceEdgesFollowTheSameMemberInAndOutOfView) {
    FeedApp t;
    t.spawn(kBo, unit_pairs(kBo, true, 90, 30));
    // Ann takes slot 1 and Bo slot 2. Only Bo has been spawned, so Ann's view rests on the
    // statistics given next.
    t.list(0, 0, {member("Ann", kAnn), member("Bo", kBo)}, kAnn);
    t.stats(kAnn, stats(0x01, 1, 200, 1000));
    // The first pass of an interface fires no presence edge.
    EXPECT_EQ(t.frame_of(kPresence), Events{});
    // Asserted rather than expected, because the next check dereferences the unit.
    ASSERT_TRUE(t.vm().unit("party2"));
    EXPECT_TRUE(t.vm().unit("party2")->visible);

    t.despawn(kBo);
    EXPECT_EQ(t.frame_of(kPresence), Events{"PARTY_MEMBER_DISABLE 2"});
    // Out of view Bo still has a view, from what the group knows of him.
    ASSERT_TRUE(t.vm().unit("party2"));
    EXPECT_FALSE(t.vm().unit("party2")->visible);
    EXPECT_EQ(t.vm().unit("party2")->name, "Bo");

    t.spawn(kBo, unit_pairs(kBo, true, 90, 30));
    t.spawn(kAnn, unit_pairs(kAnn, true, 70, 30));
    // The edges come in slot order, although Bo was spawned before Ann.
    EXPECT_EQ(t.frame_of(kPresence), (Events{"PARTY_MEMBER_ENABLE 1", "PARTY_MEMBER_ENABLE 2"}));

    // A reload tells the views again, but no edges.
    t.install();
    // The frame's events are kept and filtered twice, so both checks speak of the same pass after
    // the reload.
    const Events reloaded = t.frame();
    EXPECT_EQ(only(reloaded, kPresence), Events{});
    EXPECT_EQ(only(reloaded, {"UNIT_HEALTH"}), (Events{"UNIT_HEALTH party1", "UNIT_HEALTH party2"}));

    // Members trading slots, joining and leaving only move the records.
    t.despawn(kAnn);
    (void)t.frame();
    // Bo, in view, moves to slot 1 and Ann, out of view, to slot 2. Comparing slot by slot would
    // see an enable for 1 and a disable for 2; presence has to be remembered per member for this
    // to stay silent.
    t.list(0, 0, {member("Bo", kBo), member("Ann", kAnn), member("Cy", kCy)}, kAnn);
    EXPECT_EQ(t.frame_of(kPresence), Events{});
    EXPECT_EQ(t.vm().unit("party1")->guid, kBo);
    EXPECT_EQ(t.vm().unit("party3")->guid, kCy);
    t.list(0, 0, {member("Bo", kBo)}, kBo);
    EXPECT_EQ(t.frame_of(kPresence), Events{});
    // The slot empties without a disable edge: leaving the group is not the same as going out of
    // view.
    EXPECT_FALSE(t.vm().unit("party2"));
}

TEST(RaidTokens, RaidOneIsThePlayerAndEveryTokenEmptiesWhenTheGroupGoes) {
    FeedApp t;
    // Supplies the name that raid1 is expected to carry further down, since the player is not in
    // the roster.
    t.w.res_mut<names::NameCache>()->insert_player(kMe, "Me", std::nullopt);
    t.list(0, 0, {member("Ann", kAnn)}, kAnn);
    (void)t.frame();
    // With group type 0 the raid tokens stay empty while the party token is filled.
    EXPECT_FALSE(t.vm().unit("raid1"));
    ASSERT_TRUE(t.vm().unit("party1"));

    t.list(1, 0, {member("Ann", kAnn), member("Bo", kBo)}, kAnn);
    // Ann's party1 is absent from the events because her view was already told in the frame
    // before; only tokens that gained a unit are listed.
    EXPECT_EQ(only(t.frame(), {"UNIT_HEALTH"}),
              (Events{"UNIT_HEALTH party2", "UNIT_HEALTH raid1", "UNIT_HEALTH raid2", "UNIT_HEALTH raid3"}));
    const auto me = t.vm().unit("raid1");
    ASSERT_TRUE(me);
    EXPECT_EQ(me->guid, kMe);
    EXPECT_EQ(me->name, "Me");
    EXPECT_EQ(me->health, 100u);
    EXPECT_EQ(me->reaction, 5);
    EXPECT_EQ(t.vm().unit("raid3")->guid, kBo);
    EXPECT_FALSE(t.vm().unit("raid4"));

    t.group().leave_group();
    // The group is left first, then an empty list with leader 0 arrives.
    t.list(0, 0, {}, 0, std::nullopt);
    (void)t.frame();
    // Party and raid tokens are checked together, so a stale unit left under either kind fails the
    // test.
    for (const char* token : {"raid1", "raid2", "raid3", "party1"}) EXPECT_FALSE(t.vm().unit(token)) << token;
}

}  // namespace
}  // namespace quarnel_app::ui_party::members_test
