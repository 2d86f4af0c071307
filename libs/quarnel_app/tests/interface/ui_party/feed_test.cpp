// The party feed over a real interpreter: the roster snapshot of a party and a raid, the group
// events each counter and edge fires, what a reloaded interface is told again, and the ready-check
// lines it moves into the chat log.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "quarnel_app/game/area/area_table.hpp"
#include "quarnel_app/tests/interface/ui_party/feed_app.hpp"
#include "quarnel_world/terrain/state.hpp"

namespace quarnel_app::ui_party::feed_test {
namespace {

using namespace feed_app;
using quarnel_ui::script::party::PartyMemberInfo;
using quarnel_ui::script::party::RaidMemberInfo;
using quarnel_ui::script::party::SavedInstanceInfo;

// The filter for the events a pass fires, since a frame may also bring events of the units. It
// matches by event name: "PARTY_INVITE_REQUEST Zed" passes with its argument still attached.
const std::vector<std::string_view> kGroupEvents = {
    "PARTY_MEMBERS_CHANGED", "PARTY_LEADER_CHANGED", "PARTY_LOOT_METHOD_CHANGED", "RAID_ROSTER_UPDATE",
    "RAID_TARGET_UPDATE",    "READY_CHECK",          "UPDATE_INSTANCE_INFO",      "PARTY_INVITE_REQUEST",
    "PARTY_INVITE_CANCEL"};

TEST(PartyFeed, PartySnapshotListsTheOwnSubGroupWithLeaderAndLoot) {
    // One app serves all cases, so each list replaces the one before it and the snapshot has to
    // follow every change of leader and loot rule.
    FeedApp t;
    // The player is in sub-group 2: Ann (sub-group 0) is no party member, and of the five others
    // only the first four are.
    const std::vector<MemberEntry> roster = {member("Ann", kAnn, 0), member("Bo", kBo, 2),  member("Cy", kCy, 2),
                                             member("Dee", kDee, 2), member("Ed", kEd, 2), member("Fay", 0x26, 2)};
    struct Case {
        std::optional<LootRule> loot;
        uint64_t leader;
        std::string method;
        // An index into the party: 0 is the player and 1 to 4 are the member slots, here Bo, Cy,
        // Dee and Ed. It is absent when the method is not master loot or the looter is outside the
        // party.
        std::optional<uint32_t> master;
        // Counts like the master looter but has no absent value: 0 stands both for the player
        // leading and for a leader outside the party. The leader_guid checked below tells the two
        // apart.
        uint32_t leader_index;
    };
    // A LootRule holds the master looter, the method and the threshold. Methods 0 to 4 have names
    // of their own; an unknown method such as 9, or no rule at all, reads as "group".
    const Case cases[] = {
        {LootRule{0, 0, 2}, kCy, "freeforall", std::nullopt, 2},
        {LootRule{kDee, 1, 2}, kMe, "roundrobin", std::nullopt, 0},  // a master looter only for method 2
        {LootRule{kMe, 2, 3}, kAnn, "master", 0, 0},                 // a leader outside the party
        {LootRule{kDee, 2, 3}, kEd, "master", 3, 4},
        {LootRule{kAnn, 2, 3}, kBo, "master", std::nullopt, 1},      // a master looter outside the party
        {LootRule{0, 2, 3}, kBo, "master", std::nullopt, 1},
        {LootRule{0, 3, 1}, kBo, "group", std::nullopt, 1},
        {LootRule{0, 4, 1}, kBo, "needbeforegreed", std::nullopt, 1},
        {LootRule{0, 9, 1}, kBo, "group", std::nullopt, 1},
        {std::nullopt, kBo, "group", std::nullopt, 1},
    };
    for (const Case& c : cases) {
        t.list(0, 2, roster, c.leader, c.loot);
        (void)t.frame();
        const auto& s = t.roster();
        // Fay is the fifth member of sub-group 2 and falls off the end. The assertion stops the
        // test before members[3] is read from a shorter list.
        ASSERT_EQ(s.members.size(), 4u);
        EXPECT_EQ(s.members[0], (PartyMemberInfo{"Bo", kBo}));
        EXPECT_EQ(s.members[3], (PartyMemberInfo{"Ed", kEd}));
        EXPECT_TRUE(s.raid.empty());
        EXPECT_EQ(s.loot_method, c.method) << c.method;
        EXPECT_EQ(s.master_looter, c.master) << c.method;
        // Without a loot rule the threshold reads 0, although the method still has a name.
        EXPECT_EQ(s.loot_threshold, c.loot ? c.loot->threshold : 0u);
        EXPECT_EQ(s.leader_index, c.leader_index) << c.method;
        EXPECT_EQ(s.leader_guid, c.leader);
        EXPECT_EQ(s.own_guid, kMe);
    }
}

TEST(PartyFeed, RaidRowsStartWithThePlayerAndTakeRankLevelZoneAndClass) {
    FeedApp t;
    // The class is the second byte of field 36, so 1 << 8 is class 1. The player's class must come
    // from here, because the name cache below gets no traits for the player.
    t.set(kMe, with(unit_pairs(kMe, true, 100, 60), 36, 1 << 8));  // a warrior
    using quarnel_formats::area_table::AreaTableCatalog;
    using quarnel_formats::area_table::AreaTableRow;
    // Area 12 has area 1 as its parent, and the raid rows show the parent's name: being in
    // Kharanos reads as "Dun Morogh".
    AreaTableRow dun_morogh{.name = "Dun Morogh"}, kharanos{.name = "Kharanos", .parent_id = 1};
    t.w.insert_resource(area::AreaTableRes{AreaTableCatalog::from_rows({{1, dun_morogh}, {12, kharanos}})});
    t.w.insert_resource(quarnel_world::terrain::CurrentArea{12});
    auto& names = *t.w.res_mut<names::NameCache>();
    names.insert_player(kMe, "Me", std::nullopt);
    // The traits are race 1, class 8 and gender 0. Ann has no unit in view, so class 8 is where
    // her "Mage" comes from.
    names.insert_player(kAnn, "Ann", names::PlayerTraits{1, 8, 0});
    // The player leads nothing but assists; Cy leads.
    t.list(1, 0x81,
           {member("Ann", kAnn, 0x83), member("Bo", kBo, 0x01, 0x04), member("Cy", kCy, 0x02, 0x05)}, kCy);
    // Ann's level and zone come from her statistics. Bo and Cy have none, so their rows show level
    // 0 and no zone.
    MemberStats ann;
    ann.level = 55;
    ann.zone = 12;
    t.stats(kAnn, ann);
    (void)t.frame();

    // Rank is 2 for the leader, 1 for an assistant and 0 otherwise; the group is the flags without
    // bit 7. Ann's 0x83 gives rank 1 in group 3, and the player's own 0x81 rank 1 in group 1. In
    // the status, bit 0 is online and bit 2 dead: Bo's 0x04 is offline, Cy's 0x05 is both.
    const auto row = [](std::string name, std::optional<std::string> klass, std::optional<std::string> file,
                        std::optional<std::string> zone, uint64_t guid, uint32_t rank, uint32_t group, uint32_t level,
                        bool online, bool dead) {
        return RaidMemberInfo{std::move(name), std::move(klass), std::move(file), std::move(zone), guid, rank,
                              group,           level,            online,          dead};
    };
    // Bo's roster status says dead, but an offline member is not; Cy is both online and dead.
    const std::vector<RaidMemberInfo> expected = {
        row("Me", "Warrior", "WARRIOR", "Dun Morogh", kMe, 1, 1, 60, true, false),
        row("Ann", "Mage", "MAGE", "Dun Morogh", kAnn, 1, 3, 55, true, false),
        row("Bo", std::nullopt, std::nullopt, std::nullopt, kBo, 0, 1, 0, false, false),
        row("Cy", std::nullopt, std::nullopt, std::nullopt, kCy, 2, 2, 0, true, true),
    };
    EXPECT_EQ(t.roster().raid, expected);
    // The party of a raid is the player's sub-group.
    ASSERT_EQ(t.roster().members.size(), 1u);
    // The player's sub-group is 1, which Bo shares; Ann is in 3 and Cy in 2.
    EXPECT_EQ(t.roster().members[0].guid, kBo);

    // A zone the table has no name for stays absent; without the table every zone does.
    t.w.insert_resource(quarnel_world::terrain::CurrentArea{99});
    (void)t.frame();
    // Area 99 has no row in the table.
    EXPECT_EQ(t.roster().raid[0].zone, std::nullopt);
    // The known area is put back first, so that the missing table alone can account for the absent
    // zones.
    t.w.insert_resource(quarnel_world::terrain::CurrentArea{12});
    t.w.remove_resource<area::AreaTableRes>();
    (void)t.frame();
    EXPECT_EQ(t.roster().raid[0].zone, std::nullopt);
    EXPECT_EQ(t.roster().raid[1].zone, std::nullopt);
}

TEST(PartyFeed, EachCounterAndEdgeFiresItsEvent) {
    // The steps below share this app and build on one another: each expects the events of its own
    // change against the state the previous step left. Adding, removing or moving a step changes
    // what the later ones fire.
    FeedApp t;
    (void)t.frame();
    const std::vector<MemberEntry> party = {member("Ann", kAnn), member("Bo", kBo)};
    struct Step {
        const char* what;
        std::function<void(FeedApp&)> change;
        Events expected;
    };
    // Lists and saved instances are counted, so each arrival fires, even one that changes nothing.
    // Leader, loot, raid roster, targets and invite are compared with the last pass, so they fire
    // once per difference. Ending the session sets the list counter from 7 back to 0, which must
    // not fire PARTY_MEMBERS_CHANGED; the next list then counts to 1, below the old 7, and must
    // still fire.
    const Step steps[] = {
        {"three lists between two passes",
         [&](FeedApp& a) {
             // The counter moves by three and gives three member events, while leader and loot
             // changed once between the two passes.
             for (int i = 0; i < 3; ++i) a.list(0, 0, party, kAnn);
         },
         {"PARTY_MEMBERS_CHANGED", "PARTY_MEMBERS_CHANGED", "PARTY_MEMBERS_CHANGED", "PARTY_LEADER_CHANGED",
          "PARTY_LOOT_METHOD_CHANGED"}},
        {"an unchanged list", [&](FeedApp& a) { a.list(0, 0, party, kAnn); }, {"PARTY_MEMBERS_CHANGED"}},
        {"another leader", [&](FeedApp& a) { a.list(0, 0, party, kBo); },
         {"PARTY_MEMBERS_CHANGED", "PARTY_LEADER_CHANGED"}},
        {"another threshold", [&](FeedApp& a) { a.list(0, 0, party, kBo, LootRule{0, 0, 3}); },
         {"PARTY_MEMBERS_CHANGED", "PARTY_LOOT_METHOD_CHANGED"}},
        {"a raid", [&](FeedApp& a) { a.list(1, 0, party, kBo, LootRule{0, 0, 3}); },
         {"PARTY_MEMBERS_CHANGED", "RAID_ROSTER_UPDATE"}},
        {"a member going offline, without a list", [](FeedApp& a) { a.group().roster[0].online = 0; },
         {"RAID_ROSTER_UPDATE"}},
        {"a raid target", [](FeedApp& a) { a.group().raid_targets[4] = kAnn; }, {"RAID_TARGET_UPDATE"}},
        {"saved instances", [](FeedApp& a) { a.group().apply_raid_instance_info({{409, 7200, 5}}); },
         {"UPDATE_INSTANCE_INFO"}},
        {"the same saved instances again", [](FeedApp& a) { a.group().apply_raid_instance_info({{409, 7200, 5}}); },
         {"UPDATE_INSTANCE_INFO"}},
        {"an invite", [](FeedApp& a) { (void)a.group().apply_invited("Zed"); }, {"PARTY_INVITE_REQUEST Zed"}},
        {"an invite replaced by another", [](FeedApp& a) { (void)a.group().apply_invited("Yan"); },
         {"PARTY_INVITE_REQUEST Yan"}},
        {"the invite gone", [](FeedApp& a) { a.group().invite_from.reset(); }, {"PARTY_INVITE_CANCEL"}},
        {"nothing", [](FeedApp&) {}, {}},
        {"the world connection ended", [](FeedApp& a) { a.group().clear_session(); },
         {"PARTY_LEADER_CHANGED", "PARTY_LOOT_METHOD_CHANGED", "RAID_ROSTER_UPDATE", "RAID_TARGET_UPDATE",
          "UPDATE_INSTANCE_INFO"}},
        {"a first list after the restart", [&](FeedApp& a) { a.list(0, 0, party, kAnn); },
         {"PARTY_MEMBERS_CHANGED", "PARTY_LEADER_CHANGED", "PARTY_LOOT_METHOD_CHANGED"}},
    };
    for (const Step& s : steps) {
        s.change(t);
        const Events all = t.frame();
        EXPECT_EQ(only(all, kGroupEvents), s.expected) << s.what;
        // A step without a change must leave the whole frame silent, including events outside the
        // group filter.
        if (s.expected.empty()) {
            EXPECT_EQ(all, Events{}) << s.what;
        }
    }
    // Ending the session emptied the saved instances, and the list that followed did not bring
    // them back.
    EXPECT_EQ(t.vm().model_mut()->saved_instances.size(), 0u);
}

TEST(PartyFeed, AReloadTellsTheGroupAgainWithoutOldNews) {
    FeedApp t;
    auto maps = std::make_shared<quarnel_formats::maps::MapCatalog>();
    // Only map 409 gets a name; the other saved map, 249, has to fall back to its number as text.
    maps->names[409] = "Molten Core";
    t.w.insert_resource(quarnel_world::terrain::MapCatalogRes{maps});
    // The format the not-ready line is made from is a script global, so it must be set before the
    // answer arrives, and again in the reloaded interface.
    t.run("RAID_MEMBER_NOT_READY = '%s is not ready'");
    (void)t.frame();
    t.list(1, 0, {member("Ann", kAnn), member("Bo", kBo)}, kAnn, LootRule{0, 1, 2});
    t.group().apply_raid_instance_info({{409, 7200, 5}, {249, 100, 6}});
    (void)t.group().apply_ready_check_request(false);
    t.group().apply_ready_check_answer(kBo, false);
    EXPECT_EQ(only(t.frame(), {"READY_CHECK", "UPDATE_INSTANCE_INFO"}),
              (Events{"READY_CHECK", "UPDATE_INSTANCE_INFO"}));
    (void)t.frame();
    // It takes two passes: the first turns the answer into a line, the second moves that line into
    // the chat log.
    EXPECT_EQ(t.chat_lines(), std::vector<std::string>{"Bo is not ready"});

    t.install();
    t.run("RAID_MEMBER_NOT_READY = '%s is not ready'");
    // The reloaded interface hears of the current group once. READY_CHECK and UPDATE_INSTANCE_INFO
    // stay out, because they report arrivals that came before the reload.
    EXPECT_EQ(only(t.frame(), kGroupEvents),
              (Events{"PARTY_MEMBERS_CHANGED", "PARTY_LEADER_CHANGED", "PARTY_LOOT_METHOD_CHANGED",
                      "RAID_ROSTER_UPDATE"}));
    (void)t.frame();
    // The answer given before the reload is not told again, so its line does not come twice.
    EXPECT_EQ(t.chat_lines(), std::vector<std::string>{});
    // The saved instances are there again although no event announced them.
    const auto saved = t.vm().model_mut()->saved_instances;
    ASSERT_EQ(saved.size(), 2u);
    // The last two numbers change places on the way: the group state takes {map, 7200, 5}, the
    // script model holds {name, 5, 7200}.
    EXPECT_EQ(saved[0], (SavedInstanceInfo{"Molten Core", 5, 7200}));
    EXPECT_EQ(saved[1], (SavedInstanceInfo{"249", 6, 100}));
    // The player's own row plus the two members of the list.
    EXPECT_EQ(t.roster().raid.size(), 3u);
    // The check requested before the reload must not start to run in the new interpreter.
    EXPECT_FALSE(t.vm().model_mut()->ready_check->deadline);
    ASSERT_TRUE(t.vm().unit("raid1"));
    // The player's row comes first in the raid, so raid1 is the player and not Ann.
    EXPECT_EQ(t.vm().unit("raid1")->guid, kMe);
}

TEST(PartyFeed, ReadyCheckLinesReachTheChatLogWhileTheGateIsClosed) {
    FeedApp t;
    t.run("RAID_MEMBER_NOT_READY = '%s is not ready'");
    t.list(1, 0, {member("Ann", kAnn), member("Bo", kBo)}, kAnn);
    (void)t.frame();
    (void)t.group().apply_ready_check_request(false);
    // An answer of ready leaves no line; the chat below names only Bo.
    t.group().apply_ready_check_answer(kAnn, true);
    t.group().apply_ready_check_answer(kBo, false);
    EXPECT_EQ(only(t.frame(), {"READY_CHECK"}), Events{"READY_CHECK"});
    // Nothing the feed reads changed: its gate stays closed, yet the line the answer made moves on.
    EXPECT_EQ(t.frame(), Events{});
    EXPECT_EQ(t.chat_lines(), std::vector<std::string>{"Bo is not ready"});
    // Each answer is passed on once.
    t.group().apply_ready_check_answer(kBo, false);
    (void)t.frame();
    (void)t.frame();
    EXPECT_EQ(t.chat_lines(), std::vector<std::string>{"Bo is not ready"});
}

}  // namespace
}  // namespace quarnel_app::ui_party::feed_test
