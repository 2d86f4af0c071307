// Minimap pings: a click seated as a world position, the player's own ping sent only in a group,
// the group's pings relayed by the server reaching the interface with their pinger's unit token,
// and the offset that follows the zoom.
#include <gtest/gtest.h>

#include <cmath>
#include <variant>

#include "quarnel_app/interface/minimap/ping.hpp"
#include "quarnel_app/session/net/handlers/registry.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_app/tests/interface/minimap/feed_app.hpp"
#include "quarnel_app/session/ui_party/group_state.hpp"
#include "quarnel_protocol/messages/group.hpp"

namespace interface_minimap_ping_test_file {

namespace {

using namespace quarnel_app::minimap;
using namespace quarnel_app::minimap::ping;
using quarnel_app_test::FeedApp;
namespace qnet = quarnel_app::net;
using CK = qnet::ClientCommandKind;

TEST(MinimapPing, AClickIsSeatedInsideTheViewRadiusOnly) {
    BlipView v;
    v.radius_yd = 40;
    v.player = {100, 200};
    // Two pixels per yard and two per interface unit: one interface unit is one yard.
    struct Case {
        // The click's offset from the middle in interface units, x to the right (east) and y up
        // (north). One unit is ui_scale / k yards. World X grows north and Y west, so {3, 6} at 1
        // / 2 adds 3 to X and takes 1.5 from Y: {103, 198.5}.
        std::optional<glm::vec2> request;
        float ui_scale, k;
        std::optional<glm::vec2> pos;
    } cases[] = {
        {glm::vec2{6, 12}, 2, 2, glm::vec2{112, 194}},  // 12 yards north, 6 east
        {glm::vec2{3, 6}, 1, 2, glm::vec2{103, 198.5f}},
        {glm::vec2{0, 40}, 2, 2, std::nullopt},  // on the rim
        {glm::vec2{-60, 0}, 2, 2, std::nullopt},  // beyond it
        {std::nullopt, 2, 2, std::nullopt},
        {glm::vec2{1, 1}, 0, 2, std::nullopt},
        {glm::vec2{1, 1}, 2, 0, std::nullopt},
        {glm::vec2{NAN, 1}, 2, 2, std::nullopt},
    };
    for (const auto& c : cases) {
        v.ui_scale = c.ui_scale;
        v.px_per_yd = c.k;
        // A new ping for every case, so a refused click must leave held at its initial false. A
        // click exactly on the rim, a zero scale, NAN and a missing request are all refused.
        MinimapPing p;
        seat_click(v, p, c.request);
        EXPECT_EQ(p.held, c.pos.has_value());
        if (!c.pos) continue;
        EXPECT_TRUE(p.fresh);
        // Sender 0 stands for the player's own click; a relayed ping carries its pinger's id.
        EXPECT_EQ(p.sender, 0u);
        EXPECT_NEAR(p.pos.x, c.pos->x, 1e-4f);
        EXPECT_NEAR(p.pos.y, c.pos->y, 1e-4f);
    }
}

constexpr uint64_t kMe = 0x10, kAnn = 0x21, kBob = 0x22, kCid = 0x23;

// Adds the player's id and two ways to start a ping: ping_at() as an own click leaves it, relay()
// as the server delivers it.
struct PingApp : FeedApp {
    // Outdoors at zoom 3 (the widget not placed): the player at the served origin.
    float radius = view_radius_yd(3, 3, false);

    // With the id known, a relayed ping from kMe can be given the token of the player.
    PingApp() { w.insert_resource(qnet::SelfGuid{kMe}); }
    void ping_at(glm::vec2 pos, uint64_t sender = 0) {
        *w.res_mut<MinimapPing>() = MinimapPing{.held = true, .pos = pos, .sender = sender, .fresh = true};
    }
    // Goes through the registered network handlers and not straight into the resource, so the
    // checks on incoming pings are run too.
    void relay(uint64_t unit, float x, float y) {
        qnet::handlers::dispatch(
            w, {quarnel_protocol::events::SessionEvent(quarnel_protocol::events::SessionEventKind::MinimapPing,
                                                        quarnel_protocol::messages::group::MinimapPing{unit, x, y})});
    }
    // The first argument of a ping event is the unit token. Without an event the result is empty,
    // which equals no expected token.
    std::string last_token() {
        if (host->ping_events.empty()) return "";
        return std::get<std::string>(host->ping_events.back().at(0));
    }
    void group() {
        quarnel_app::ui_party::GroupState g;
        g.in_group = true;
        g.group_type = 1;
        g.own_flags = 0x02;
        // Ann and Bob share the low bits of own_flags, 0x02, and so the player's sub-group; the
        // 0x80 in Ann's flags does not part her from it. Cid, with 0x01, is in another and stands
        // between them to show that he is not counted: Bob is party2, not party3.
        g.roster = {{"Ann", kAnn, 1, 0x82}, {"Cid", kCid, 1, 0x01}, {"Bob", kBob, 1, 0x02}};
        w.insert_resource(g);
    }
};

TEST(MinimapPing, TheOwnPingIsSentOnlyInAGroupAndEveryPingReachesTheInterface) {
    PingApp a;
    a.ping_at({0.5f * a.radius, -a.radius});  // half a radius north, a radius east
    a.app.update();
    EXPECT_TRUE(a.sent().empty()) << "alone: nothing goes to the server";
    ASSERT_EQ(a.host->ping_events.size(), 1u);
    // The offsets are fractions of the view's diameter, east first and then north: one radius east
    // is 0.5 and half a radius north is 0.25.
    EXPECT_EQ(a.host->ping_events[0], (std::vector<quarnel_app::UiEventArg>{std::string("player"), 0.5, 0.25}));
    a.app.update();
    EXPECT_EQ(a.host->ping_events.size(), 1u) << "one event per ping";
    EXPECT_EQ(a.host->pings.size(), 2u) << "the offset is pushed every frame";

    a.group();
    a.ping_at({1, 2});
    a.app.update();
    const auto sent = a.sent();
    ASSERT_EQ(sent.size(), 1u);
    // The server is sent the world position in yards, not the offset the interface receives.
    EXPECT_EQ(*sent[0].get<CK::MinimapPing>(), (qnet::CommandArgs<CK::MinimapPing>{1.0f, 2.0f}));

    // Relayed pings: the second of the own sub-group, one of another, a stranger, the player.
    struct Case {
        // Members of the own sub-group are numbered in roster order. A pinger outside it, whether
        // Cid or the unknown 0x99, falls back to party1.
        uint64_t sender;
        const char* token;
    } cases[] = {{kBob, "party2"}, {kAnn, "party1"}, {kCid, "party1"}, {0x99, "party1"}, {kMe, "player"}};
    for (const auto& c : cases) {
        a.relay(c.sender, 3, 4);
        a.app.update();
        EXPECT_EQ(a.last_token(), c.token) << c.sender;
        EXPECT_EQ(a.w.res<MinimapPing>()->sender, c.sender);
    }
    // This covers kMe as well: the player's own ping coming back from the server is not sent a
    // second time.
    EXPECT_TRUE(a.sent().empty()) << "relayed pings are not sent back";

    const size_t events = a.host->ping_events.size();
    a.relay(kBob, NAN, 4);
    a.app.update();
    EXPECT_EQ(a.host->ping_events.size(), events) << "a ping at no real place is dropped";
}

// The in_group flag decides, not the roster: one member with the flag unset sends nothing, and an
// empty roster with the flag set sends the ping.
TEST(MinimapPing, TheGroupStateSaysWhetherAGroupExists) {
    PingApp a;
    quarnel_app::ui_party::GroupState left;  // a roster the server has not yet cleared
    left.roster = {{"Ann", kAnn, 1, 0x00}};
    a.w.insert_resource(left);
    a.ping_at({1, 2});
    a.app.update();
    EXPECT_TRUE(a.sent().empty()) << "no group: nothing goes to the server";

    a.w.res_mut<quarnel_app::ui_party::GroupState>()->roster.clear();
    a.w.res_mut<quarnel_app::ui_party::GroupState>()->in_group = true;
    a.ping_at({1, 2});
    a.app.update();
    EXPECT_EQ(a.sent().size(), 1u) << "a group of the leader alone is a group";
}

TEST(MinimapPing, APingWaitsForTheInGameInterface) {
    PingApp a;
    a.in_world(false);
    a.group();
    a.ping_at({1, 2});
    a.app.update();
    EXPECT_TRUE(a.host->ping_events.empty()) << "no event for an interface that is not the game's";
    EXPECT_TRUE(a.host->pings.empty());
    EXPECT_TRUE(a.sent().empty());
    // The ping is not used up while the interface is down. Because fresh stays set, it can still
    // be announced and sent later.
    EXPECT_TRUE(a.w.res<MinimapPing>()->fresh);

    a.in_world(true);
    a.app.update();
    EXPECT_EQ(a.host->ping_events.size(), 1u) << "the held ping is handed on once the interface is up";
    EXPECT_EQ(a.sent().size(), 1u);
}

TEST(MinimapPing, TheOffsetFollowsTheZoomAndThePlayer) {
    PingApp a;
    a.ping_at({0.5f * a.radius, 0});
    a.app.update();
    // Half a radius north of the player, divided by the diameter, is 0.25.
    EXPECT_FLOAT_EQ(a.host->pings.back().second, 0.25f);

    auto& widget = *a.w.res_mut<MinimapWidget>();
    // From here the widget's own zoom counts in place of the 3 used while it is not placed.
    widget.placed = true;
    widget.zoom = 9;  // taken as 5
    a.app.update();
    // The ping keeps its distance in yards while the radius falls from 133.33 to 66.67, so the
    // offset doubles from 0.25 to 0.5.
    EXPECT_NEAR(a.host->pings.back().second, 0.25f * a.radius / view_radius_yd(5, 5, false), 1e-5f);

    a.w.res_mut<quarnel_app::player::Player>()->position = {0, 0, a.radius};  // served X = −radius
    a.app.update();
    // The player moved one radius south, so the ping is now 1.5 x 133.33 = 200 yards north. Over a
    // diameter of 133.33 that is 1.5, well past the rim at 0.5, and it is passed on without being
    // limited.
    EXPECT_NEAR(a.host->pings.back().second, 1.5f * a.radius / (2 * view_radius_yd(5, 5, false)), 1e-5f);
}

}  // namespace
}  // namespace interface_minimap_ping_test_file
