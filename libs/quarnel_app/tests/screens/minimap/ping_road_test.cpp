// A minimap ping against the fake world server over the fixture installation: the player's own ping
// goes out as MSG_MINIMAP_PING while in a group, and a group member's ping that the server relays
// reaches the interface with the member's unit token.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

#include "quarnel_app/interface/minimap/feeds.hpp"
#include "quarnel_app/interface/minimap/ping.hpp"
#include "engine/ecs/state.hpp"
#include "quarnel_app/session/char_select/state.hpp"
#include "quarnel_app/session/net/state.hpp"
#include "quarnel_app/tests/interface/minimap/feed_app.hpp"
#include "quarnel_app/tests/screens/road_world.hpp"
#include "quarnel_app/session/ui_party/group_state.hpp"
#include "quarnel_app/session/ui_script/installed_host.hpp"

namespace minimap_ping_road_test {
namespace {

using namespace std::chrono_literals;
namespace fx = quarnel_fixtures::world;
using namespace quarnel_app;
using quarnel_app::minimap::ping::MinimapPing;

constexpr uint64_t kBob = 0x22;
constexpr uint16_t kMinimapPing = 0x1D5;

struct PingWorld {
    std::mutex mutex;
    std::optional<std::pair<float, float>> heard;  // the position of the ping the server read
    std::shared_ptr<quarnel_app_test::MinimapRecordingHost> host =
        std::make_shared<quarnel_app_test::MinimapRecordingHost>();
    road_test::RoadWorld road{"minimap-ping", [this](quarnel_protocol::testing::Peer& peer) { return serve_world(peer); }};

    bool serve_world(quarnel_protocol::testing::Peer& peer) {
        quarnel_protocol::testing::WorldPeer s{peer, road.servers.key.get(), {}, {}};
        if (!road_test::enter_world_at(s, road_test::own_character(), 0, 0)) return false;
        for (auto [op, body] = s.read(); op < 0xFFFE; std::tie(op, body) = s.read()) {
            if (op != kMinimapPing || body.size() < 8) continue;
            std::pair<float, float> at;
            std::memcpy(&at.first, body.data(), 4);
            std::memcpy(&at.second, body.data() + 4, 4);
            {
                std::lock_guard lock(mutex);
                heard = at;
            }
            // Bob's ping, relayed: his GUID and the spot.
            s.send(kMinimapPing, fx::Out{}.u64(kBob).f32(-20.0f).f32(10.0f).bytes);
        }
        return false;
    }
    PingWorld() {
        auto& app = road.app;
        road_test::add_road_client(app, road.folder);
        quarnel_app_test::insert_minimap_resources(app.world());
        minimap::add_minimap_feeds(app);
        ui_party::GroupState group;
        group.in_group = true;
        group.roster = {{"Bob", kBob, 1, 0x00}};
        app.world().insert_resource(group);
        app.world().insert_non_send_resource(quarnel_app::ui_script::InstalledHost(host, 1));
    }
    std::optional<std::pair<float, float>> heard_now() {
        std::lock_guard lock(mutex);
        return heard;
    }
};

TEST(MinimapPingRoad, TheOwnPingGoesToTheServerAndTheGroupsPingReachesTheInterface) {
    PingWorld t;
    t.road.log_in();
    ASSERT_TRUE(t.road.frames_until([&] { return t.road.w().res<net::NetStatus>()->state == 1; })) << "in the world";
    // This harness runs no screens: the state they enter with the world, which tells the ping
    // driver that the in-game interface is up.
    t.road.w().insert_resource(engine::State<char_select::ClientState>{char_select::ClientState::InWorld});

    *t.road.w().res_mut<MinimapPing>() = MinimapPing{.held = true, .pos = {30, 40}, .sender = 0, .fresh = true};
    ASSERT_TRUE(t.road.frames_until([&] { return t.host->ping_events.size() >= 2; }));
    EXPECT_EQ(t.heard_now(), (std::pair<float, float>{30, 40}));
    EXPECT_EQ(std::get<std::string>(t.host->ping_events[0].at(0)), "player");
    EXPECT_EQ(std::get<std::string>(t.host->ping_events[1].at(0)), "party1");
    EXPECT_EQ(t.road.w().res<MinimapPing>()->sender, kBob);
    EXPECT_EQ(t.road.w().res<MinimapPing>()->pos, glm::vec2(-20, 10));
}

}  // namespace
}  // namespace minimap_ping_road_test
