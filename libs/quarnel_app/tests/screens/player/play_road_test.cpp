// The player at play against the fake logon and world servers over loopback: the bindings walk him
// up a slope, off a ledge and into a pool where he swims; he follows a creature and stops by it; tab
// selects the nearest enemy. The world server sees the movement flags and the selection.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <future>
#include <mutex>
#include <thread>

#include "engine/app/app.hpp"
#include "engine/app/app_exit.hpp"
#include "engine/app/time_plugin.hpp"
#include "engine/core/time.hpp"
#include "engine/scene/transform.hpp"
#include "quarnel_app/game/bindings/script_input.hpp"
#include "quarnel_app/game/creature_anim/auto_attack.hpp"
#include "quarnel_app/session/net/state.hpp"
#include "quarnel_app/game/player/follow.hpp"
#include "quarnel_app/game/player/plugin.hpp"
#include "quarnel_app/game/player/setup.hpp"
#include "quarnel_app/game/player/state.hpp"
#include "quarnel_app/game/target/scan.hpp"
#include "quarnel_app/game/target/state.hpp"
#include "quarnel_app/tests/game/player/world_loaded.hpp"
#include "quarnel_app/tests/screens/road_world.hpp"
#include "quarnel_app/tests/session/temp_dir.hpp"
#include "quarnel_app/game/ui_loot/state.hpp"
#include "quarnel_world/collision.hpp"
#include "quarnel_world/liquid/query.hpp"
#include "quarnel_world/liquid/spatial.hpp"
#include "quarnel_world/schedule.hpp"
#include "tests/fixtures/world_packets.hpp"

namespace player_play_road_test {
namespace {

using namespace quarnel_app;
using namespace std::chrono_literals;
namespace fx = quarnel_fixtures::world;
namespace testing_ = quarnel_protocol::testing;
namespace collision = quarnel_world::collision;
namespace liquid = quarnel_world::liquid;
using bindings::Input;

using road_test::kMe;
// The player logs in at served (5, 6, 7) facing +x: engine (-6, 7, -5) looking down -z.
constexpr float kStartX = 5, kStartY = 6, kStartZ = 7;

constexpr uint32_t kForward = 0x1, kFalling = 0x2000, kSwimming = 0x200000;

// A flat slab whose top is at the placement height, wide enough for the follow and tab scenes.
collision::CollisionWorld flat_world() {
    collision::CollisionWorld w;
    w.add_box(engine::Entity{900, 0}, {0, 6.5f, 0}, {500, 0.5f, 500});
    return w;
}

// The walk ahead of the player, in served x: flat ground to 10, a slope rising 3 yd by 20, a
// plateau to 25 whose edge drops 10 yd to the floor of a pool, whose surface is at served z 4.
collision::CollisionWorld slope_world() {
    collision::CollisionWorld w;
    const engine::Entity ground{900, 0};
    w.add_box(ground, {-6, 6.5f, 0}, {40, 0.5f, 10});          // served x −10 … 10, top 7
    w.add_box(ground, {-6, 9.5f, -22.5f}, {40, 0.5f, 2.5f});   // served x 20 … 25, top 10
    w.add_box(ground, {-6, -0.5f, -35}, {40, 0.5f, 10});       // served x 25 … 45, top 0
    collision::MeshData slope;
    slope.vertices = {{-46, 7, -10}, {34, 7, -10}, {34, 10, -20}, {-46, 10, -20}};
    slope.triangles = {{0, 1, 2}, {0, 2, 3}};
    auto mesh = collision::build_mesh_collider(std::move(slope));
    EXPECT_TRUE(mesh);
    if (mesh) w.add_mesh(ground, *mesh);
    return w;
}

// A living creature (unit type, health 100 of 100) at served (x, y, z).
fx::Bytes creature(uint64_t guid, float x, float y, float z) {
    fx::MovementPart still;
    still.update_flags = 0x40;
    still.living.x = x, still.living.y = y, still.living.z = z;
    return fx::UpdateObject{}.create(guid, 3, still, {{0, uint32_t(guid)}, {1, uint32_t(guid >> 32)}, {2, 0x9}, {22, 100}, {28, 100}}).body();
}

struct Received {
    uint16_t op;
    std::vector<uint8_t> body;
    // The movement flags, the first word of a movement message's body.
    uint32_t flags() const {
        uint32_t f = 0;
        if (body.size() >= 4) std::memcpy(&f, body.data(), 4);
        return f;
    }
};

struct PlaySession {
    std::mutex mutex;
    std::vector<Received> received;
    testing_::WorldPeer* peer = nullptr;
    std::atomic<bool> ready{false};
    double t = 0;
    quarnel_app_test::TempDir home;
    std::mutex send_mutex;

    road_test::LoopbackServers servers{[this](testing_::Peer& p) {
        serve_world(p);
        return false;
    }};
    engine::App app;

    bool serve_world(testing_::Peer& raw) {
        testing_::WorldPeer s{raw, servers.key.get(), {}, {}};
        if (!road_test::enter_world(s, {.guid = kMe, .name = "Ann", .race = 5})) return false;
        {
            std::lock_guard lock(send_mutex);
            fx::MovementPart living;
            living.update_flags = 0x20 | 0x01;
            living.living.x = kStartX, living.living.y = kStartY, living.living.z = kStartZ;
            s.send(0x236, fx::Out{}.u32(0).vec3(kStartX, kStartY, kStartZ).f32(0).bytes);
            s.send(0x0A9, fx::UpdateObject{}.create(kMe, 4, living, {{0, uint32_t(kMe)}, {2, 0x19}, {22, 100}, {28, 100}, {46, 0x8}}).body());
            peer = &s;
        }
        ready = true;
        while (true) {
            auto [op, body] = s.read();
            if (op >= 0xFFFE) break;
            std::lock_guard lock(mutex);
            received.push_back({op, std::move(body)});
        }
        std::lock_guard lock(send_mutex);
        peer = nullptr;
        return true;
    }

    explicit PlaySession(collision::CollisionWorld ground) {
        ::setenv("QUARNEL_HOME", home.str().c_str(), 1);
        // The frame clock steps with the player's clock, 50 ms a frame.
        app.add_plugin(engine::TimePlugin{});
        app.insert_resource(engine::TimeUpdateStrategy::manual_duration(50ms));
        app.world().insert_resource(player::PlayerClock{[this] { return t; }});
        app.world().insert_resource(std::move(ground));
        app.add_plugin(quarnel_world::schedule::SchedulePlugin{});
        road_test::add_road_session(app);
        app.add_plugin(player::PlayerPlugin{});
        // What tab targeting and its commit read, without the hover chain (it needs a window's input).
        app.insert_resource(target::Selection{});
        app.insert_resource(target::scan::TabHistory{});
        app.insert_resource(creature_anim::QueuedMeleeSpell{});
        app.insert_resource(creature_anim::AutoRepeatActive{});
        app.insert_resource(ui_loot::LootState{});
        app.insert_resource(ui_loot::LootLatch{});
        app.add_message<creature_anim::SheathRequest>();
    }
    ~PlaySession() {
        w().write(engine::AppExit::success());
        app.update();
        ::unsetenv("QUARNEL_HOME");
    }
    engine::World& w() { return app.world(); }
    player::Player& p() { return *w().res_mut<player::Player>(); }
    void hold(Input i, bool on) {
        auto& held = w().res_mut<bindings::BindingsState>()->inputs_held;
        std::erase(held, i);
        if (on) held.push_back(i);
    }
    void send(uint16_t opcode, const fx::Bytes& body) {
        std::lock_guard lock(send_mutex);
        if (peer) peer->send(opcode, body);
    }
    // One frame of 50 ms of game time.
    void frame() {
        t += 0.05;
        app.update();
        std::this_thread::sleep_for(1ms);
    }
    template <class F>
    bool frames_until(F done, std::chrono::milliseconds limit = 10s) {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (!done() && std::chrono::steady_clock::now() < end) frame();
        return done();
    }
    std::vector<Received> seen() {
        std::lock_guard lock(mutex);
        return received;
    }
    // Runs frames until the server has read a matching message (at or after `from`).
    bool server_saw(const std::function<bool(const Received&)>& match, size_t from = 0) {
        return frames_until([&] {
            const auto got = seen();
            return std::any_of(got.begin() + std::ptrdiff_t(std::min(from, got.size())), got.end(), match);
        });
    }
    void log_in() {
        ASSERT_TRUE(servers.world.ok() && servers.logon.ok());
        road_test::log_in(w(), servers);
        ASSERT_TRUE(frames_until([&] { return ready && !p().inactive; }));
        // No terrain streams under the slab: the harness says the ground has loaded, which ends
        // the placement's hold.
        player_test::world_loaded(w());
        ASSERT_TRUE(frames_until([&] { return !p().snap_hold; }));
        for (int i = 0; i < 3; ++i) frame();
    }
    // The engine position of the unit with this GUID, once the client has spawned it.
    std::optional<glm::vec3> unit_at(uint64_t guid) {
        const auto* index = w().res<net::GuidIndex>();
        if (!index) return std::nullopt;
        const auto e = index->find(guid);
        if (!e) return std::nullopt;
        const auto* tr = w().get<engine::Transform>(*e);
        return tr ? std::optional(tr->translation) : std::nullopt;
    }
};

bool is_move(uint16_t op) { return op >= 0x0B5 && op <= 0x0EE; }

TEST(PlayRoad, WalksUpTheSlopeFallsOffTheLedgeAndSwimsInThePool) {
    PlaySession s(slope_world());
    // The pool's surface, in served axes.
    const auto pool = s.w().spawn(liquid::WaterChunkInfo::make(
        std::nullopt, liquid::LiquidKind::Still, 2, 2, {{25, -34, 4}, {45, -34, 4}, {25, 46, 4}, {45, 46, 4}}, {true}));
    liquid::WaterIndex index;
    index.insert(pool, 25, 45, -34, 46);
    s.w().insert_resource(std::move(index));
    s.log_in();
    EXPECT_NEAR(s.p().position.y, 7.0f, 0.05f);

    s.hold(Input::MoveForward, true);
    float highest = s.p().position.y;
    bool fell = false;
    ASSERT_TRUE(s.frames_until([&] {
        highest = std::max(highest, s.p().position.y);
        fell = fell || (s.p().airborne && s.p().position.y < 9.0f);
        return s.p().swimming;
    })) << "reached the water at " << s.p().position.x << ", " << s.p().position.y << ", " << s.p().position.z;
    EXPECT_NEAR(highest, 10.0f, 0.1f) << "walked up onto the plateau";
    EXPECT_TRUE(fell) << "dropped off its edge";
    EXPECT_LT(s.p().position.z, -25.0f) << "past the edge, over the pool";
    EXPECT_GT(s.p().position.y, 0.0f) << "held up by the water, not on the pool's floor";

    // The server hears the walk, the fall and the swim.
    const auto forward = [](const Received& r) { return is_move(r.op) && (r.flags() & kForward); };
    const auto falling = [](const Received& r) {
        return is_move(r.op) && (r.flags() & kFalling) && (r.flags() & kForward);
    };
    const auto swimming = [](const Received& r) { return is_move(r.op) && (r.flags() & kSwimming); };
    ASSERT_TRUE(s.server_saw(swimming));
    s.hold(Input::MoveForward, false);
    const auto got = s.seen();
    const auto first_forward = std::ranges::find_if(got, forward);
    const auto first_fall = std::ranges::find_if(got, falling);
    const auto first_swim = std::ranges::find_if(got, swimming);
    ASSERT_NE(first_forward, got.end());
    EXPECT_EQ(first_forward->op, 0x0B5) << "StartForward opens the walk";
    ASSERT_NE(first_fall, got.end()) << "a message of the fall carries the falling flag";
    EXPECT_LT(first_forward, first_fall);
    EXPECT_LT(first_fall, first_swim);
    EXPECT_FALSE(first_swim->flags() & kFalling) << "a swimmer does not fall";
}

TEST(PlayRoad, FollowsACreatureAndStopsWithinThreeYards) {
    PlaySession s(flat_world());
    s.log_in();
    constexpr uint64_t kWolf = 0xF130000100000021ull;
    s.send(0x0A9, creature(kWolf, kStartX + 20, kStartY + 5, kStartZ));
    ASSERT_TRUE(s.frames_until([&] { return s.unit_at(kWolf).has_value(); }));
    const glm::vec3 wolf = *s.unit_at(kWolf);

    s.w().res_mut<player::follow::FollowState>()->start(kWolf, "Wolf");
    const auto distance = [&] { return glm::distance(glm::vec2(s.p().position.x, s.p().position.z), glm::vec2(wolf.x, wolf.z)); };
    ASSERT_TRUE(s.frames_until([&] { return distance() < 3.0f; }))
        << "at " << s.p().position.x << ", " << s.p().position.z << " for " << wolf.x << ", " << wolf.z;
    ASSERT_TRUE(s.server_saw([](const Received& r) { return r.op == 0x0B7; })) << "StopMove";
    const glm::vec3 stopped = s.p().position;
    for (int i = 0; i < 10; ++i) s.frame();
    EXPECT_LT(glm::distance(s.p().position, stopped), 1e-3f) << "stands by the creature";
    EXPECT_LT(distance(), 3.0f);
    EXPECT_GT(distance(), 2.0f) << "stops at the arrive distance, not on top of it";
    EXPECT_TRUE(s.w().res<player::follow::FollowState>()->followee) << "still following";
    const auto got = s.seen();
    EXPECT_TRUE(std::ranges::any_of(got, [](const Received& r) { return r.op == 0x0B5; })) << "StartForward";

    // The creature moves on past the resume distance: the player sets off again.
    const size_t mark = s.seen().size();
    s.send(0x0A9, creature(kWolf, kStartX + 30, kStartY + 5, kStartZ));
    EXPECT_TRUE(s.server_saw([](const Received& r) { return r.op == 0x0B5; }, mark));
}

TEST(PlayRoad, TabSelectsTheNearestEnemyAndTellsTheServer) {
    PlaySession s(flat_world());
    s.log_in();
    constexpr uint64_t kFar = 0xF130000100000031ull, kNear = 0xF130000100000032ull;
    s.send(0x0A9, creature(kFar, kStartX + 20, kStartY, kStartZ));
    s.send(0x0A9, creature(kNear, kStartX + 8, kStartY + 1, kStartZ));
    ASSERT_TRUE(s.frames_until([&] { return s.unit_at(kFar) && s.unit_at(kNear); }));

    const auto tab = s.w().register_system("t::tab", [](target::scan::TargetScan scan, engine::ResMut<target::Selection> selection,
                                                        creature_anim::AttackSeam seam) {
        target::scan::cycle(target::scan::ScanSide::Enemy, false, scan.time->elapsed_secs_f64(), scan, *selection, seam, false);
    });
    const auto selected = [&](uint64_t guid) {
        return [guid](const Received& r) {
            uint64_t g = 0;
            if (r.body.size() >= 8) std::memcpy(&g, r.body.data(), 8);
            return r.op == 0x13D && g == guid;
        };
    };
    const auto pressed = s.w().run_system(tab);
    ASSERT_TRUE(pressed) << pressed.error().message;
    EXPECT_EQ(s.w().res<target::Selection>()->target, kNear);
    EXPECT_TRUE(s.server_saw(selected(kNear))) << "CMSG_SET_SELECTION with the nearer creature";
    ASSERT_TRUE(s.w().run_system(tab));
    EXPECT_EQ(s.w().res<target::Selection>()->target, kFar) << "the next press steps outward";
    EXPECT_TRUE(s.server_saw(selected(kFar)));
}

}  // namespace
}  // namespace player_play_road_test
