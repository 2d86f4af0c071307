// The gossip point of interest: one landmark on the map shown when it arrived, replaced by the
// next, gone after 480 s of real time, on arrival within 10 yards, and on a far teleport or logout.
#include <gtest/gtest.h>

#include "engine/app/app.hpp"
#include "engine/core/time.hpp"
#include "quarnel_app/session/net/handlers/registry.hpp"
#include "quarnel_app/session/net/messages.hpp"
#include "quarnel_app/game/player/player.hpp"
#include "quarnel_app/game/poi_marker/poi_marker.hpp"
#include "quarnel_protocol/messages/gossip.hpp"
#include "quarnel_world/terrain/state.hpp"

namespace poi_marker_poi_marker_test {
namespace {

using namespace quarnel_app;
using namespace quarnel_app::poi_marker;
namespace ev = quarnel_protocol::events;
namespace gossip = quarnel_protocol::messages::gossip;
using K = ev::SessionEventKind;

struct Poi : ::testing::Test {
    engine::App app;
    engine::World& w = app.world();
    Poi() {
        w.insert_resource(engine::RealTime{});
        w.insert_resource(player::Player{});
        app.add_plugin(PoiMarkerPlugin{});
        // The player stands far from every marker of these tests unless a test moves him.
        w.res_mut<player::Player>()->position = {5000.0f, 0.0f, 5000.0f};
    }
    void at_real_time(double secs) { w.res_mut<engine::RealTime>()->advance_to(engine::duration_from_secs(secs)); }
    void send(std::vector<gossip::GossipPoi> pois) {
        std::vector<ev::SessionEvent> v;
        for (auto& p : pois) v.emplace_back(K::GossipPoi, std::move(p));
        net::handlers::dispatch(w, std::move(v));
    }
    const PoiMarker& marker() { return *w.res<PoiMarker>(); }
};

TEST_F(Poi, EventBuildsTheLandmarkOnTheShownMapAndTheLastOneWins) {
    send({gossip::GossipPoi{0x2, 10.0f, 20.0f, 7, 99, "Inn"}});
    ASSERT_TRUE(marker().is_set());
    const AreaPoi* p = marker().on_map(0);
    ASSERT_TRUE(p) << "no map shown: the marker lies on map 0";
    EXPECT_EQ(p->name, "Inn");
    EXPECT_EQ(p->importance, 99u);
    EXPECT_EQ(p->icon, 7u);
    EXPECT_EQ(p->flags, 0x2u);
    EXPECT_EQ((std::array{p->x, p->y, p->z}), (std::array{10.0f, 20.0f, 0.0f}));
    EXPECT_EQ(p->description + std::to_string(p->faction_id + p->area_id + p->world_state_id), "0");

    w.insert_resource(quarnel_world::terrain::CurrentMap{1});
    send({gossip::GossipPoi{0, 1.0f, 1.0f, 1, 0, "Bank"}, gossip::GossipPoi{0, 2.0f, 2.0f, 2, 0, "Smith"}});
    EXPECT_EQ(marker().on_map(0), nullptr);
    ASSERT_TRUE(marker().on_map(1));
    EXPECT_EQ(marker().on_map(1)->name, "Smith");
}

TEST_F(Poi, ExpiresAt480SecondsOfRealTimeWhateverTheGameClock) {
    at_real_time(100.0);
    send({gossip::GossipPoi{0, 10.0f, 20.0f, 1, 0, "Inn"}});
    EXPECT_DOUBLE_EQ(marker().marker->expires_at, 580.0);
    at_real_time(579.99);
    app.update();
    EXPECT_TRUE(marker().is_set());
    at_real_time(580.0);
    app.update();
    EXPECT_FALSE(marker().is_set());

    // A new event restarts the eight minutes.
    send({gossip::GossipPoi{0, 10.0f, 20.0f, 1, 0, "Inn"}});
    at_real_time(1000.0);
    send({gossip::GossipPoi{0, 10.0f, 20.0f, 1, 0, "Inn"}});
    at_real_time(1479.0);
    app.update();
    EXPECT_TRUE(marker().is_set());
}

TEST_F(Poi, ArrivingWithinTenYardsClearsItWhateverTheHeight) {
    struct Case {
        float game_x, game_y, height;
        bool cleared;
    };
    const Case cases[] = {
        {10.0f + 9.99f, 20.0f, 0.0f, true},
        {10.0f + 10.0f, 20.0f, 0.0f, false},
        {10.0f, 20.0f - 9.99f, 500.0f, true},
        {10.0f + 6.0f, 20.0f + 8.0f, 0.0f, false},  // 10 yards on the diagonal
    };
    for (const Case& c : cases) {
        send({gossip::GossipPoi{0, 10.0f, 20.0f, 1, 0, "Inn"}});
        // Engine axes: x = −game y, y = height, z = −game x.
        w.res_mut<player::Player>()->position = {-c.game_y, c.height, -c.game_x};
        app.update();
        EXPECT_EQ(!marker().is_set(), c.cleared) << c.game_x << ", " << c.game_y;
    }
}

TEST_F(Poi, FarTeleportAndLogoutClearIt) {
    for (int which = 0; which < 2; ++which) {
        send({gossip::GossipPoi{0, 10.0f, 20.0f, 1, 0, "Inn"}});
        app.update();
        ASSERT_TRUE(marker().is_set());
        if (which == 0) w.write(net::WorldportMessage{});
        else w.write(net::LoggedOutMessage{});
        app.update();
        EXPECT_FALSE(marker().is_set()) << which;
        // The message is consumed: a marker that arrives later stays.
        send({gossip::GossipPoi{0, 10.0f, 20.0f, 1, 0, "Inn"}});
        app.update();
        EXPECT_TRUE(marker().is_set()) << which;
    }
}

}  // namespace
}  // namespace poi_marker_poi_marker_test
