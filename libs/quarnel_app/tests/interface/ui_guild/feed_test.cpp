// The guild feed's rows and snapshot: time since last online, class and status texts, rank and zone
// names, the sorted order with the selection and the online count, and the information lines.
#include "quarnel_app/interface/ui_guild/feed.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

namespace feed = quarnel_app::ui_guild::feed;
using quarnel_app::ui_guild::GuildRosterMember;
using quarnel_app::ui_guild::GuildState;
using quarnel_app::ui_guild::Identity;

GuildRosterMember member(uint64_t guid, std::string name, uint8_t online, uint32_t rank = 0, uint8_t klass = 1) {
    GuildRosterMember m;
    m.guid = guid;
    m.name = std::move(name);
    m.online = online;
    m.rank = rank;
    m.class_ = klass;
    m.level = 60;
    return m;
}

TEST(GuildFeedRows, TimeSinceLastOnlineSplitsIntoYearsMonthsDaysAndHours) {
    struct Case {
        uint8_t flags;
        float days;
        feed::LastOnline expected;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] = {
        {0, 400.5f, {1, 1, 5, 12}},
        {0, 0.0f, {}},
        {1, 400.5f, {}},  // online: nothing, whatever the server sent
        {0, -3.0f, {}},
        {0, nan, {}},
        {0, 0.25f, {0, 0, 0, 6}},
        {0, 1e30f, {4294967295u, 4294967295u, 4294967295u, 4294967295u}},  // clamped, never wrapped
    };
    for (const Case& c : cases) {
        const feed::LastOnline got = feed::last_online(c.flags, c.days);
        EXPECT_EQ(got.years, c.expected.years) << c.days;
        EXPECT_EQ(got.months, c.expected.months) << c.days;
        EXPECT_EQ(got.days, c.expected.days) << c.days;
        EXPECT_EQ(got.hours, c.expected.hours) << c.days;
    }
}

TEST(GuildFeedRows, ClassStatusAndRankNames) {
    Identity identity;
    identity.name = "Knights";
    identity.rank_names = {"Master", "Officer", "Veteran", "", "", "", "", "", "", "Recruit"};
    struct Case {
        uint8_t klass, online;
        uint32_t rank;
        std::string class_name, status, rank_name;
        bool shown_online;
    };
    const Case cases[] = {
        {1, 1, 0, "Warrior", "", "Master", true},   {6, 6, 1, "", "<DND>", "Officer", true},
        {10, 2, 9, "", "<AFK>", "Recruit", true},   {11, 0, 12, "Druid", "", "", false},
        {8, 4, 2, "Mage", "<DND>", "Veteran", true},
    };
    for (const Case& c : cases) {
        const auto row = feed::row(member(1, "M", c.online, c.rank, c.klass), nullptr, &identity);
        EXPECT_EQ(row.class_name, c.class_name) << int(c.klass);
        EXPECT_EQ(row.status, c.status) << int(c.online);
        EXPECT_EQ(row.rank_name, c.rank_name) << c.rank;
        EXPECT_EQ(row.online, c.shown_online);
        EXPECT_EQ(row.zone_name, "");  // no area table
    }
    EXPECT_EQ(feed::row(member(1, "M", 1, 0), nullptr, nullptr).rank_name, "");  // guild not known yet
}

TEST(GuildFeedSnapshot, HiddenOfflineMembersComeLastAndOnlyTheOnlineAreCounted) {
    GuildState state;
    state.guild_id = 7;
    state.rank = 1;
    state.rank_rights = {0xFFFF, 0x41, 0x1};
    for (uint64_t i = 1; i <= 10; ++i) state.members.push_back(member(i, "M" + std::to_string(i), i % 3 == 0 ? 1 : 0));
    state.selected = 6;
    Identity identity;
    identity.name = "Knights";
    identity.rank_names[1] = "Officer";
    const auto rows = feed::display_rows(state, nullptr, &identity);
    const auto snap = feed::snapshot(state, rows, &identity);
    EXPECT_EQ(snap.num_members, 3u);
    ASSERT_EQ(snap.members.size(), 10u);
    for (size_t i = 0; i < 10; ++i) EXPECT_EQ(snap.members[i].online, i < 3) << i;
    EXPECT_EQ(snap.members[snap.selection - 1].name, "M6");
    EXPECT_EQ(snap.guild_name, "Knights");
    EXPECT_EQ(snap.rank_name, "Officer");
    EXPECT_EQ(snap.rank_rights, 0x41u);
    EXPECT_TRUE(snap.in_guild);
    EXPECT_FALSE(snap.is_leader);
    ASSERT_EQ(snap.ranks.size(), 3u);
    EXPECT_EQ(snap.ranks[1].name, "Officer");
    EXPECT_EQ(snap.ranks[2].flags, 0x1u);

    state.selected = 99;  // a member who left
    state.rank = 5;       // past the ranks held
    const auto gone = feed::snapshot(state, rows, nullptr);
    EXPECT_EQ(gone.selection, 0u);
    EXPECT_EQ(gone.rank_rights, 0u);
    EXPECT_EQ(gone.guild_name, "");
}

}  // namespace

#include "quarnel_app/game/area/area_table.hpp"
#include "quarnel_app/session/net/io/writer.hpp"
#include "quarnel_app/tests/interface/ui_unit/unit_app.hpp"
#include "quarnel_ui/script/model.hpp"

namespace interface_ui_guild_feed_test_file {

namespace {

namespace unit_app = quarnel_app::ui_unit::unit_app;

// The feed over a real interpreter whose events are written down, run as its own system.
struct FeedApp : unit_app::UnitApp {
    engine::SystemId feed = w.register_system("feed_guild", &feed::feed_guild);
    uint64_t self = 0x10;

    FeedApp() { spawn(self, membership(0, 0), true); }
    static unit_app::Pairs membership(uint32_t guild, uint32_t rank) {
        return {{0, 0x10}, {2, 0x19}, {191, guild}, {192, rank}};
    }
    std::vector<std::string> run_feed() {
        EXPECT_TRUE(w.run_system(feed));
        return events();
    }
    GuildState& guild() { return *w.res_mut<GuildState>(); }
};

TEST(GuildFeedEvents, FirstPushMotdMembershipAndInvitationEachFireOnce) {
    FeedApp a;
    // The first run into a new interpreter always tells it the roster.
    EXPECT_EQ(a.run_feed(), (std::vector<std::string>{"GUILD_ROSTER_UPDATE"}));
    EXPECT_TRUE(a.run_feed().empty());  // nothing changed: nothing pushed

    // Joining as rank 4: the guild change, then the rank change; the player's fields decide both.
    a.set(a.self, FeedApp::membership(7, 4));
    EXPECT_EQ(a.run_feed(),
              (std::vector<std::string>{"GUILD_ROSTER_UPDATE", "PLAYER_GUILD_UPDATE player", "PLAYER_GUILD_UPDATE"}));
    a.set(a.self, FeedApp::membership(7, 3));  // a promotion
    EXPECT_EQ(a.run_feed(), (std::vector<std::string>{"PLAYER_GUILD_UPDATE"}));

    // The same message of the day twice: one event.
    quarnel_protocol::messages::guild::GuildEventNotice motd{2, {"Raid at eight"}, std::nullopt};
    a.guild().apply_event(motd);
    EXPECT_EQ(a.run_feed(), (std::vector<std::string>{"GUILD_ROSTER_UPDATE 1", "GUILD_MOTD Raid at eight"}));
    a.guild().apply_event(motd);
    EXPECT_EQ(a.run_feed(), (std::vector<std::string>{"GUILD_ROSTER_UPDATE 1"}));

    // The same invitation twice while unanswered: one request; answering clears it quietly.
    a.guild().apply_invite("Ann", "Knights");
    EXPECT_EQ(a.run_feed(), (std::vector<std::string>{"GUILD_INVITE_REQUEST Ann Knights"}));
    a.guild().apply_invite("Ann", "Knights");
    EXPECT_TRUE(a.run_feed().empty());
    a.guild().clear_invite();
    EXPECT_TRUE(a.run_feed().empty());

    // A reloaded interface is told everything again.
    a.install();
    EXPECT_EQ(a.run_feed(), (std::vector<std::string>{"GUILD_ROSTER_UPDATE", "GUILD_MOTD Raid at eight"}));
}

TEST(GuildFeedEvents, RosterDataIsPushedSortedAndRowsMapBackToMembers) {
    FeedApp a;
    a.set(a.self, FeedApp::membership(7, 0));
    (void)a.run_feed();
    quarnel_protocol::messages::guild::GuildRoster roster;
    roster.motd = "Hello";
    roster.rank_rights = {0xFFFF, 0x41};
    roster.members = {member(1, "Zed", 1, 1), member(2, "Amy", 1, 0), member(3, "Off", 0, 1)};
    a.guild().apply_roster(roster);
    EXPECT_EQ(a.run_feed(), (std::vector<std::string>{"GUILD_ROSTER_UPDATE", "GUILD_MOTD Hello"}));
    // Rank 1 before rank 0 by the default stack, the offline member last while hidden.
    EXPECT_EQ(a.guild().order, (std::vector<uint64_t>{1, 2, 3}));
    const auto& pushed = *quarnel_ui::script::model::borrow(a.vm().lua())->guild;
    ASSERT_EQ(pushed.members.size(), 3u);
    EXPECT_EQ(pushed.members[0].name, "Zed");
    EXPECT_EQ(pushed.num_members, 2u);
    EXPECT_TRUE(pushed.is_leader);
    a.guild().sort_by("name");
    EXPECT_EQ(a.run_feed(), (std::vector<std::string>{"GUILD_ROSTER_UPDATE"}));
    EXPECT_EQ(a.guild().order, (std::vector<uint64_t>{2, 1, 3}));
}

}  // namespace
}  // namespace interface_ui_guild_feed_test_file
