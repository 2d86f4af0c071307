// A death against the fake world server over the fixture installation: the player dies, the
// interface releases the spirit and reclaims the corpse through its death verbs; the server hears
// the release, the corpse queries and the reclaim of the own corpse, and the interface hears the
// death, the ghost's life and the return in that order.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "engine/app/app.hpp"
#include "engine/core/time.hpp"
#include "quarnel_app/interface/death/feed.hpp"
#include "quarnel_app/session/net/objects.hpp"
#include "quarnel_app/session/net/state.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_app/tests/game/quiet_script_host.hpp"
#include "quarnel_app/tests/screens/road_world.hpp"
#include "quarnel_app/session/ui_script/installed_host.hpp"
#include "quarnel_app/session/ui_script_host.hpp"

namespace death_death_road_test {
namespace {

using namespace std::chrono_literals;
namespace fx = quarnel_fixtures::world;
using namespace quarnel_app;

using road_test::kMe;
constexpr uint64_t kCorpse = 0xF100000000000C0Dull;

struct DeathHost final : quarnel_app_test::QuietScriptHost {
    void fire_event(std::string_view name) override { events.emplace_back(name); }
    std::optional<std::string> global_string(std::string_view) const override { return std::nullopt; }
    void set_death(const UiDeathState& s) override { state = s; }
    std::vector<uint8_t> take_death_actions() override { return std::exchange(verbs, {}); }

    std::vector<std::string> events;
    std::optional<UiDeathState> state;
    std::vector<uint8_t> verbs;
};

struct DeathWorld {
    std::mutex mutex;
    std::vector<uint16_t> heard;  // the death opcodes the server read, in order
    std::atomic<uint64_t> reclaimed{0};
    std::shared_ptr<DeathHost> host = std::make_shared<DeathHost>();
    road_test::RoadWorld road{"death", [this](quarnel_protocol::testing::Peer& peer) { return serve_world(peer); }};

    static fx::UpdateObject me(uint32_t health, uint32_t player_flags) {
        return fx::UpdateObject{}.create(kMe, 4, road_test::living_at(0, 0),
                                         {{0, uint32_t(kMe)}, {2, 0x19}, {4, 0x3F800000}, {22, health}, {28, 100},
                                          {34, 60}, {46, 0x8}, {131, 49}, {190, player_flags}});
    }
    void hear(uint16_t op) {
        std::lock_guard lock(mutex);
        heard.push_back(op);
    }
    bool serve_world(quarnel_protocol::testing::Peer& peer) {
        quarnel_protocol::testing::WorldPeer s{peer, road.servers.key.get(), {}, {}};
        if (!road_test::enter_world(s, {.guid = kMe, .name = "Ann", .race = 2})) return false;
        s.send(0x236, fx::Out{}.u32(0).vec3(0, 0, 0).f32(0.0f).bytes);
        s.send(0x0A9, me(0, 0).body());  // dead
        for (auto [op, body] = s.read(); op < 0xFFFE; std::tie(op, body) = s.read()) {
            if (op == 0x15A) {  // the release: a ghost, and the corpse left behind
                hear(op);
                s.send(0x0A9, me(1, 0x10)
                                  .create(kCorpse, 7, road_test::still_at(0, 0),
                                          {{0, uint32_t(kCorpse)}, {1, uint32_t(kCorpse >> 32)}, {2, 0x81},
                                           {6, uint32_t(kMe)}})
                                  .body());
            } else if (op == 0x216) {
                hear(op);
            } else if (op == 0x1D2) {  // the reclaim: alive again
                hear(op);
                uint64_t guid = 0;
                for (size_t i = 0; i < 8 && i < body.size(); ++i) guid |= uint64_t(body[i]) << (8 * i);
                reclaimed = guid;
                s.send(0x0A9, me(50, 0).body());
            }
        }
        return false;
    }

    DeathWorld() {
        auto& app = road.app;
        road_test::add_road_client(app, road.folder);
        app.add_plugin(death::DeathPlugin{});
        app.insert_resource(engine::TimeUpdateStrategy::manual_duration(50ms));
        app.world().insert_non_send_resource(quarnel_app::ui_script::InstalledHost(host, 1));
    }
    engine::World& w() { return road.w(); }
    template <class F>
    bool frames_until(F done, std::chrono::milliseconds limit = 20s) { return road.frames_until(done, limit); }
    std::vector<uint16_t> heard_now() {
        std::lock_guard lock(mutex);
        return heard;
    }
};

TEST(DeathRoad, DeathReleaseAndReclaimSendTheirMessagesAndFireTheEventsInOrder) {
    DeathWorld t;
    t.road.log_in();
    using Events = std::vector<std::string>;
    ASSERT_TRUE(t.frames_until([&] { return !t.host->events.empty(); })) << "the death is announced";
    EXPECT_EQ(t.host->events, Events{"PLAYER_DEAD"});
    ASSERT_TRUE(t.host->state);

    // Release: the ghost lives, and the client asks where its corpse lies.
    t.host->verbs = {0};
    ASSERT_TRUE(t.frames_until([&] { return t.host->events.size() >= 2 && t.heard_now().size() >= 2; }));
    EXPECT_EQ(t.host->events, (Events{"PLAYER_DEAD", "PLAYER_ALIVE"}));
    ASSERT_TRUE(t.frames_until([&] { return t.w().res<net::OwnCorpse>()->guid == kCorpse; })) << "the own corpse";

    // Reclaim: the own corpse is named, and the player returns.
    t.host->verbs = {1};
    ASSERT_TRUE(t.frames_until([&] { return t.host->events.size() >= 3; }));
    EXPECT_EQ(t.host->events, (Events{"PLAYER_DEAD", "PLAYER_ALIVE", "PLAYER_UNGHOST"}));
    // Back in the body the client asks after the corpse once more.
    ASSERT_TRUE(t.frames_until([&] { return t.heard_now().size() >= 4; }));
    EXPECT_EQ(t.heard_now(), (std::vector<uint16_t>{0x15A, 0x216, 0x1D2, 0x216}));
    EXPECT_EQ(t.reclaimed.load(), kCorpse);
}

}  // namespace
}  // namespace death_death_road_test
