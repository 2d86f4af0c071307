// The guild requests: the roster throttle on real time and its reset by a stale roster, notes sent
// only when they change and kept on the member the interface showed, rank names and counts kept
// within the server's limits, and the local selection, offline filter and sort.
#include "quarnel_app/interface/ui_guild/requests.hpp"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/core/channel.hpp"
#include "engine/core/time.hpp"
#include "quarnel_app/game/area/area_table.hpp"
#include "quarnel_app/session/net/io/writer.hpp"
#include "quarnel_app/tests/game/sent_commands.hpp"
#include "quarnel_app/tests/interface/ui_unit/unit_app.hpp"
#include "tests/fixtures/log_lines.hpp"

namespace interface_ui_guild_requests_test_file {

namespace {

namespace guild = quarnel_app::ui_guild;
namespace feed = quarnel_app::ui_guild::feed;
namespace request = quarnel_ui::script::guild::request;
using quarnel_app::net::ClientCommand;
using quarnel_ui::script::guild::GuildRequest;

struct Drain {
    std::pair<engine::Sender<ClientCommand>, engine::Receiver<ClientCommand>> channel =
        engine::unbounded<ClientCommand>();
    quarnel_app::net::NetCommands commands{channel.first};
    guild::GuildState state;

    void at(double now, GuildRequest::Kind kind) { feed::handle_request(state, &commands, now, GuildRequest{std::move(kind)}); }
    void operator()(GuildRequest::Kind kind) { at(0.0, std::move(kind)); }
    std::vector<std::string> sent() {
        std::vector<std::string> out;
        for (const auto& c : app_test::take_sent(channel.second)) out.push_back(c.debug());
        return out;
    }
    // Members Ann, Bob and Cy, pushed to the interface in the order Cy, Ann, Bob.
    void roster() {
        for (const auto& [guid, name] : {std::pair{1u, "Ann"}, std::pair{2u, "Bob"}, std::pair{3u, "Cy"}}) {
            guild::GuildRosterMember m;
            m.guid = guid;
            m.name = name;
            m.public_note = "note of " + std::string(name);
            state.members.push_back(m);
        }
        state.order = {3, 1, 2};
    }
};

TEST(GuildRequests, RosterRequestsWaitTenSecondsOfRealTimeUnlessTheRosterIsStale) {
    Drain d;
    const quarnel_fixtures::DebugLines debug;
    for (const double t : {0.0, 3.0, 9.99, 10.5}) d.at(t, request::Roster{});
    EXPECT_EQ(d.sent().size(), 2u);  // at 0 and 10.5
    EXPECT_EQ(quarnel_fixtures::log_lines_with("guild:"), 0u) << "an early request is dropped silently";
    EXPECT_DOUBLE_EQ(d.state.next_roster_request, 20.5);

    Drain stale;
    stale.at(0.0, request::Roster{});
    stale.state.mark_roster_stale();  // a guild event at 4 s
    stale.at(5.0, request::Roster{});
    stale.at(6.0, request::Roster{});
    EXPECT_EQ(stale.sent().size(), 2u);  // at 0 and 5
}

TEST(GuildRequests, NotesAreSentOnlyWhenTheyChangeAndGoToTheMemberOfTheRow) {
    Drain d;
    d.roster();
    d(request::SetPublicNote{1, "note of Cy", std::nullopt});  // unchanged: nothing
    EXPECT_TRUE(d.sent().empty());
    EXPECT_FALSE(d.state.dirty);
    d(request::SetPublicNote{1, "healer", std::nullopt});
    d(request::SetOfficerNote{3, "alt", std::string("Bob")});
    EXPECT_EQ(d.sent(), (std::vector<std::string>{R"(GuildSetPublicNote { name: "Cy", note: "healer" })",
                                                  R"(GuildSetOfficerNote { name: "Bob", note: "alt" })"}));
    EXPECT_EQ(d.state.members[2].public_note, "healer");
    EXPECT_EQ(d.state.members[1].officer_note, "alt");
    EXPECT_TRUE(d.state.dirty);
    // The roster was re-sorted after the interface read row 1 as Ann: the note stays Ann's.
    d(request::SetPublicNote{1, "tank", std::string("Ann")});
    EXPECT_EQ(d.sent(), (std::vector<std::string>{R"(GuildSetPublicNote { name: "Ann", note: "tank" })"}));
    // Rows 0 and past the end, a member gone from the roster, a named member who left: dropped.
    d.state.order.push_back(99);
    for (const uint32_t row : {0u, 4u, 5u}) d(request::SetPublicNote{row, "x", std::nullopt});
    d(request::SetPublicNote{2, "x", std::string("Dee")});
    EXPECT_TRUE(d.sent().empty());
}

TEST(GuildRequests, RankNamesAndRankCountsStayWithinTheServersLimits) {
    Drain d;
    d.state.rank_rights.assign(6, 0);
    d(request::SaveRank{2, 0x41, "Sixteen chars!!!"});
    d(request::SaveRank{2, 0x41, "Élève vétérans!"});  // 15 characters, 19 bytes
    d(request::AddRank{"Recruit"});
    d(request::DelRank{});
    EXPECT_EQ(d.sent(), (std::vector<std::string>{R"(GuildRank { rank_id: 2, rights: 65, name: "Élève vétérans!" })",
                                                  R"(GuildAddRank { name: "Recruit" })", "GuildDelRank"}));
    EXPECT_EQ(feed::capped_rank_name("Sixteen chars!!!"), std::nullopt);

    struct Case {
        size_t ranks;
        bool adds, deletes;
    };
    for (const Case c : {Case{10, false, true}, Case{9, true, true}, Case{6, true, true}, Case{5, true, false}}) {
        Drain r;
        r.state.rank_rights.assign(c.ranks, 0);
        r(request::AddRank{"New"});
        EXPECT_EQ(r.sent().size(), c.adds ? 1u : 0u) << c.ranks << " ranks";
        r(request::DelRank{});
        EXPECT_EQ(r.sent().size(), c.deletes ? 1u : 0u) << c.ranks << " ranks";
    }
}

TEST(GuildRequests, SelectionOfflineFilterAndSortStayLocal) {
    Drain d;
    d.roster();
    d(request::SetSelection{2});
    EXPECT_EQ(d.state.selected, 1u);  // row 2 is Ann
    EXPECT_TRUE(d.state.dirty);
    for (const uint32_t row : {0u, 4u}) {
        d(request::SetSelection{2});
        d(request::SetSelection{row});
        EXPECT_EQ(d.state.selected, 0u) << row;
    }
    d.state.dirty = false;
    d(request::SetShowOffline{false});  // as it was: nothing
    EXPECT_FALSE(d.state.dirty);
    EXPECT_EQ(d.state.roster_update, std::nullopt);
    d(request::SetShowOffline{true});
    EXPECT_TRUE(d.state.show_offline && d.state.dirty);
    EXPECT_EQ(d.state.roster_update, std::optional<bool>(false));
    d(request::Sort{"unknown key"});
    EXPECT_EQ(d.state.sort.keys[0].field, guild::sort::SortField::Name);
    EXPECT_TRUE(d.sent().empty());
}

TEST(GuildRequests, CommandsCarryTheInterfacesNamesAndAnAcceptNeedsNoInvitation) {
    Drain d;
    d(request::Accept{});
    d.state.apply_invite("Ann", "Knights");
    d(request::Decline{});
    EXPECT_EQ(d.state.invite, std::nullopt);
    d(request::Invite{"Bob"});
    d(request::Uninvite{"Cy"});
    d(request::Promote{"Dee"});
    d(request::Demote{"Eve"});
    d(request::SetLeader{"Fay"});
    d(request::SetMotd{"Raid at eight"});
    d(request::SetInfoText{"About us"});
    d(request::Info{});
    d(request::Leave{});
    d(request::Disband{});
    EXPECT_EQ(d.sent(), (std::vector<std::string>{
                            "GuildAccept", "GuildDecline", R"(GuildInvite { name: "Bob" })",
                            R"(GuildRemove { name: "Cy" })", R"(GuildPromote { name: "Dee" })",
                            R"(GuildDemote { name: "Eve" })", R"(GuildLeader { name: "Fay" })",
                            R"(GuildMotd { motd: "Raid at eight" })", R"(GuildInfoText { text: "About us" })",
                            "GuildInfoRequest", "GuildLeave", "GuildDisband"}));
}

// The drain as a system: it takes what the interface's functions queued and reads the engine's real
// clock, stepped here by hand.
TEST(GuildRequests, TheDrainTakesTheInterfacesQueueAndThrottlesOnTheRealClock) {
    quarnel_app::ui_unit::unit_app::UnitApp a;
    Drain d;
    a.w.insert_resource(quarnel_app::net::NetCommands{d.channel.first});
    a.w.insert_resource(engine::RealTime{});
    const engine::SystemId drain = a.w.register_system("drain_guild", &feed::drain_guild);
    const auto at = [&](double seconds, std::string_view code) {
        auto& clock = *a.w.res_mut<engine::RealTime>();
        clock.advance_to(engine::duration_from_secs(seconds));
        a.run(code);
        EXPECT_TRUE(a.w.run_system(drain));
        return d.sent();
    };
    EXPECT_EQ(at(0.0, "GuildRoster() GuildInviteByName('Bob')"),
              (std::vector<std::string>{"GuildRosterRequest", R"(GuildInvite { name: "Bob" })"}));
    EXPECT_TRUE(at(3.0, "GuildRoster()").empty());
    EXPECT_EQ(at(10.5, "GuildRoster()"), (std::vector<std::string>{"GuildRosterRequest"}));
    // A guild event marks the roster stale: the next request goes out at once.
    a.w.res_mut<guild::GuildState>()->apply_event({0, {"Ann", "Bob", "Officer"}, std::nullopt});
    EXPECT_EQ(at(12.0, "GuildRoster()"), (std::vector<std::string>{"GuildRosterRequest"}));
    EXPECT_TRUE(at(13.0, "GuildRoster()").empty());
    // Local requests are taken too and leave the queue empty.
    EXPECT_TRUE(at(14.0, "SortGuildRoster('level')").empty());
    EXPECT_EQ(a.w.res<guild::GuildState>()->sort.keys[0].field, guild::sort::SortField::Level);
    EXPECT_TRUE(a.vm().take_guild_requests().empty());
}

}  // namespace
}  // namespace interface_ui_guild_requests_test_file
