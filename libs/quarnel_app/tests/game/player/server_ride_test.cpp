// Server rides of the player's own body: the control state follows the body along the spline, a
// ground path keeps the body on the floor (on the water for a water walker, a yard up for a hoverer),
// and the end of the spline is told to the server once, unless the server ended the ride itself.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <unistd.h>

#include "engine/core/env.hpp"
#include "engine/ecs/world.hpp"
#include "quarnel_app/game/creature_anim/types.hpp"
#include "quarnel_app/game/dressing/types.hpp"
#include "quarnel_app/session/net/motion/spline.hpp"
#include "quarnel_app/game/player/server_ride.hpp"
#include "quarnel_app/tests/game/player/player_harness.hpp"
#include "quarnel_assets/trace.hpp"
#include "quarnel_world/collision.hpp"
#include "tests/fixtures/log_lines.hpp"

namespace game_player_server_ride_test_file {

namespace {

using namespace quarnel_app::player;
using namespace quarnel_app::player::server_ride;
using namespace player_test;
namespace net = quarnel_app::net;
namespace coll = quarnel_world::collision;
using net::motion::spline::Spline;
using net::motion::spline::SplineStopped;
using Names = std::vector<std::string>;

// A square of two triangles around the origin, wound so that both face up (+Y).
coll::MeshCollider floor_at(float y, float half) {
    coll::MeshData d{{{-half, y, -half}, {-half, y, half}, {half, y, half}, {half, y, -half}}, {{{0, 1, 2}}, {{0, 2, 3}}}};
    return *coll::build_mesh_collider(std::move(d));
}

Spline spline(uint32_t id, std::vector<net::motion::spline::Point> points, int ms, bool ground = true) {
    Spline s;
    s.id = id;
    s.points = std::move(points);
    s.duration = std::chrono::milliseconds(ms);
    // The start is the real clock, but nothing in these tests moves the body along the path. They
    // shift its transform by hand where a ride should have carried it.
    s.start = net::motion::spline::Clock::now();
    s.linear = ground;
    s.run = true;
    return s;
}

// A floor at 0 under a body standing 0.7 above it, facing engine yaw 0.5.
struct Ride : ::testing::Test {
    engine::World w;
    Recorder rec;
    engine::Entity body;
    // Walking, the 0.7 of height and the twist of 0.4 are values a ride must change, so each check
    // after the first frame sees a real difference.
    Ride() {
        coll::CollisionWorld cw;
        cw.add_mesh(w.spawn(), floor_at(0.0f, 50.0f));
        w.insert_resource(std::move(cw));
        // The command queue moves into the world, yet what is sent through it is still read with
        // rec.take().
        w.insert_resource(std::move(rec.commands));
        Player p;
        p.inactive = false;
        p.walking = true;
        w.insert_resource(p);
        engine::Transform t;
        t.translation = {1, 0.7f, 2};
        // The quaternion holds half the angle, so 0.25 here is the yaw of 0.5 that the facing
        // checks expect.
        t.rotation = glm::quat(std::cos(0.25f), 0, std::sin(0.25f), 0);
        quarnel_app::dressing::BodyTwist twist;
        twist.yaw_gap = 0.4f;
        body = w.spawn(t, net::Embodied{}, quarnel_app::creature_anim::MovementState{}, twist);
    }
    // Looked up afresh at each call, so no reference is held across a run of the code under test.
    Player& p() { return *w.res_mut<Player>(); }
    const engine::Transform& at() { return *w.get<engine::Transform>(body); }
};

TEST_F(Ride, FollowsTheSplineThenSaysDoneOnce) {
    // 3 + 4 yards in half a second.
    w.insert(body, spline(77, {{0, 0, 0}, {3, 0, 0}, {3, 4, 0}}, 500));
    p().sent.flags = 0x4;  // what the movement stream last told the server: a strafe
    // Other tests in the same process may have logged the same line, so only the growth since this
    // count is compared.
    const size_t logged = quarnel_fixtures::log_lines_with("charge/ride: server spline 77 drives the avatar (3 pts");
    drive_self_ride(w);
    EXPECT_EQ(quarnel_fixtures::log_lines_with("charge/ride: server spline 77 drives the avatar (3 pts") - logged, 1u);
    EXPECT_TRUE(p().server_ride);
    EXPECT_EQ(p().ride_spline, 77u);
    EXPECT_TRUE(p().ride_grounded);
    EXPECT_FALSE(p().walking) << "a running spline";
    EXPECT_EQ(p().move_flags, 0x1u) << "the mover's word says forward";
    EXPECT_EQ(p().sent.flags, 0x4u) << "the stream's record is the stream's";
    EXPECT_NEAR(at().translation.y, 0.0f, 1e-3f) << "held on the floor";
    EXPECT_EQ(p().position, at().translation);
    EXPECT_NEAR(p().facing, 0.5f, 1e-5f);
    EXPECT_NEAR(p().yaw2, 0.5f, 1e-5f);
    const auto& ms = *w.get<quarnel_app::creature_anim::MovementState>(body);
    // The speed is the path's length over its duration: 7 yards in 0.5 s is 14.
    EXPECT_NEAR(ms.speed, 14.0f, 1e-4f);
    EXPECT_EQ(ms.flags, 0x1u);
    EXPECT_EQ(w.get<quarnel_app::dressing::BodyTwist>(body)->yaw_gap, 0.0f);
    drive_self_ride(w);
    EXPECT_EQ(quarnel_fixtures::log_lines_with("charge/ride: server spline 77 drives the avatar (3 pts") - logged, 1u)
        << "logged on the ride's first frame only";
    EXPECT_TRUE(rec.take().empty()) << "nothing is sent while riding";

    // The spline follower drops the finished path; the body was carried somewhere else meanwhile.
    w.remove<Spline>(body);
    w.get_mut<engine::Transform>(body)->translation = {-4, 0.5f, 6};
    p().vertical_speed = -3;
    drive_self_ride(w);
    auto sent = rec.take();
    ASSERT_EQ(names(sent), (Names{"MoveSplineDone"}));
    const auto& [flags, pos, orientation, id] = *sent[0].get<ClientCommandKind::MoveSplineDone>();
    EXPECT_EQ(flags, 0u);
    // The position is sent in wire axes, (-z, -x, y) of the engine's: from (-4, 0.5, 6) come -6
    // and 4, and the height 0.5 has dropped to the floor's 0.
    EXPECT_NEAR(pos.x, -6.0f, 1e-4f);
    EXPECT_NEAR(pos.y, 4.0f, 1e-4f);
    EXPECT_NEAR(pos.z, 0.0f, 1e-3f) << "settled on the floor at the end";
    EXPECT_NEAR(orientation, 0.5f, 1e-5f);
    EXPECT_EQ(id, 77u);
    EXPECT_FALSE(p().server_ride);
    EXPECT_EQ(p().move_flags, 0u);
    EXPECT_EQ(p().sent.flags, 0x4u) << "the stop it owes is the stream's to send";
    EXPECT_EQ(p().vertical_speed, 0.0f);
    drive_self_ride(w);
    EXPECT_TRUE(rec.take().empty()) << "said once";
}

// Each frame of a ride writes its trace line, numbered from 0 for every ride, with the chord the
// body moved since the ride's last line.
TEST_F(Ride, TraceLinesNumberTheRideFramesWithTheirChord) {
    // The process id keeps test runs that go on side by side from writing to one file.
    const auto path = std::filesystem::temp_directory_path() / ("quarnel-ride-trace-" + std::to_string(::getpid()));
    // Reset before the variables are set and again once they are gone, so this test neither
    // inherits trace state nor leaves its own to the tests after it.
    quarnel_assets::trace::reset_for_tests();
    std::stringstream text;
    {
        engine::env::ScopedEnv env({{"QUARNEL_MOVE_TRACE", path.string()}, {"QUARNEL_MOVE_TRACE_TAGS", "rid"}});
        w.insert(body, spline(5, {{0, 0, 0}, {10, 0, 0}}, 1000));
        drive_self_ride(w);
        // A step of (3, 0, 4) has the length 5. The first frame already set the body on the floor
        // at 0, so no height change adds to the chord.
        w.get_mut<engine::Transform>(body)->translation += glm::vec3(3, 0, 4);
        drive_self_ride(w);
        w.remove<Spline>(body);
        drive_self_ride(w);  // the end writes no line
        w.insert(body, spline(6, {{0, 0, 0}, {10, 0, 0}}, 1000));
        drive_self_ride(w);
        // Read while the variables still hold and before the trace is reset, so the lines must
        // have reached the file by now.
        text << std::ifstream(path).rdbuf();
    }
    quarnel_assets::trace::reset_for_tests();
    std::filesystem::remove(path);
    std::vector<std::string> lines;
    // Keeps only what follows the tag, so that each entry starts with its frame number whatever
    // stands before the tag.
    for (std::string line; std::getline(text, line);)
        if (const auto at = line.find("rid  "); at != std::string::npos) lines.push_back(line.substr(at + 5));
    ASSERT_EQ(lines.size(), 3u) << text.str();
    EXPECT_TRUE(lines[0].starts_with("0 ground pos=(")) << lines[0];
    EXPECT_TRUE(lines[0].ends_with(" chord=0.000")) << lines[0];
    EXPECT_TRUE(lines[1].starts_with("1 ground pos=(")) << lines[1];
    EXPECT_TRUE(lines[1].ends_with(" chord=5.000")) << lines[1];
    EXPECT_TRUE(lines[2].starts_with("0 ground pos=(")) << "the next ride counts afresh: " << lines[2];
}

TEST_F(Ride, HowTheRideEnds) {
    struct Case {
        const char* what;
        bool server_ends;  // ride_ended
        bool stopped;      // a SplineStopped names the spline
        Names sent;
        uint32_t id;
    };
    const std::vector<Case> cases = {
        {"the server ends it", true, true, {}, 0},
        {"the path stops with its id", false, true, {"MoveSplineDone"}, 9},
        {"the path runs out", false, false, {"MoveSplineDone"}, 5},
    };
    // All cases share one body, so a spline or stop marker left by one would disturb the next; the
    // checks at the end of the loop guard that too.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        w.insert(body, spline(5, {{0, 0, 0}, {1, 0, 0}}, 1000));
        drive_self_ride(w);
        ASSERT_TRUE(p().server_ride);
        p().airborne_since = 1.5f;
        // The id 9 differs from the ride's own 5, which shows where the reported id comes from:
        // the stop marker if there is one, otherwise the spline the ride began with.
        if (c.stopped) w.insert(body, SplineStopped{9});
        // When the server ends the ride the spline is still on the body, and the call has to
        // remove it; otherwise the following frame would start the ride again.
        if (c.server_ends) p().ride_ended = true;
        else w.remove<Spline>(body);
        drive_self_ride(w);
        auto sent = rec.take();
        EXPECT_EQ(names(sent), c.sent);
        if (!sent.empty()) {
            EXPECT_EQ(std::get<3>(*sent[0].get<ClientCommandKind::MoveSplineDone>()), c.id);
        }
        EXPECT_FALSE(p().server_ride);
        EXPECT_EQ(p().move_flags, 0u);
        EXPECT_FALSE(p().airborne_since) << "no fall carries over from the ride";
        EXPECT_FALSE(p().ride_ended);
        EXPECT_FALSE(w.has<Spline>(body));
        EXPECT_FALSE(w.has<SplineStopped>(body));
    }
    // A path that stopped without a ride being seen is told too, once.
    w.insert(body, SplineStopped{12});
    // The first call reports the stop and removes the marker, so the second finds nothing to tell.
    drive_self_ride(w);
    drive_self_ride(w);
    auto sent = rec.take();
    ASSERT_EQ(names(sent), (Names{"MoveSplineDone"}));
    EXPECT_EQ(std::get<3>(*sent[0].get<ClientCommandKind::MoveSplineDone>()), 12u);
}

TEST_F(Ride, NoRideWhileFlyingFreeOrWithTwoBodies) {
    w.insert(body, spline(5, {{0, 0, 0}, {1, 0, 0}}, 1000));
    p().free_fly = true;
    // Set by hand as if a ride were under way. Flying free drops it without a MoveSplineDone, as
    // the empty queue at the end of the test confirms.
    p().server_ride = true;
    drive_self_ride(w);
    EXPECT_FALSE(p().server_ride);
    p().free_fly = false;
    const auto second = w.spawn(engine::Transform{}, net::Embodied{});
    drive_self_ride(w);
    EXPECT_FALSE(p().server_ride) << "the body must be the only one";
    w.despawn(second);
    // A path of one point has no length, so its speed is 0, but it still counts as a ride.
    w.insert(body, spline(6, {{2, 2, 2}}, 1000));
    drive_self_ride(w);
    EXPECT_TRUE(p().server_ride);
    EXPECT_EQ(w.get<quarnel_app::creature_anim::MovementState>(body)->speed, 0.0f) << "one point: no speed";
    EXPECT_TRUE(rec.take().empty());
}

TEST(RideHeight, GroundWaterAndHover) {
    struct Case {
        const char* what;
        bool clamp, swimming, water_walk, hover;
        float pitch;
        std::optional<float> surface;
        RideGround ground;
        float y;  // the body's height now
        float z;
    };
    // A body height of 3 differs from every ground and surface, so staying put is easy to tell
    // apart. A water walker gets the higher of surface and ground unless pitched down. A hoverer
    // gets the ground plus 1, but no more than its own height: 2 from 3, and 1.5 from 1.5.
    const std::vector<Case> cases = {
        {"clamped to the ground", true, false, false, false, 0, std::nullopt, {true, 1.0f}, 3.0f, 1.0f},
        {"no ground: stays", true, false, false, false, 0, std::nullopt, {false, 0}, 3.0f, 3.0f},
        {"not clamped", false, false, false, false, 0, std::nullopt, {true, 1.0f}, 3.0f, 3.0f},
        {"swimming", true, true, false, false, 0, std::nullopt, {true, 1.0f}, 3.0f, 3.0f},
        {"water walker on the surface", true, false, true, false, 0, 2.0f, {true, 1.0f}, 3.0f, 2.0f},
        {"water walker pitched down sinks", true, false, true, false, -0.7f, 2.0f, {true, 1.0f}, 3.0f, 1.0f},
        {"surface below the ground", true, false, true, false, 0, 0.5f, {true, 1.0f}, 3.0f, 1.0f},
        {"no water walking", true, false, false, false, 0, 2.0f, {true, 1.0f}, 3.0f, 1.0f},
        {"hovering a yard up", true, false, false, true, 0, std::nullopt, {true, 1.0f}, 3.0f, 2.0f},
        {"hovering, the spline lower", true, false, false, true, 0, std::nullopt, {true, 1.0f}, 1.5f, 1.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Player p;
        p.swimming = c.swimming;
        p.water_walking = c.water_walk;
        p.hovering = c.hover;
        p.swim_pitch = c.pitch;
        EXPECT_FLOAT_EQ(ride_z(p, c.surface, c.clamp, {0, c.y, 0}, c.ground), c.z);
    }
}

TEST(RideHeight, GroundProbeReachesFromAboveAndBelow) {
    coll::CollisionWorld cw;
    engine::World w;
    cw.add_mesh(w.spawn(), floor_at(0.0f, 10.0f));
    const coll::WorldCollision collision(cw, nullptr);
    struct Case {
        float y;
        bool hit;
    };
    // With the floor at 0 these heights bracket the probe's reach: it finds a floor 3.9 below the
    // body but not 4.1, and one 2.0 above it but not 2.6.
    for (const Case c : {Case{0.5f, true}, Case{-2.0f, true}, Case{3.9f, true}, Case{4.1f, false}, Case{-2.6f, false}}) {
        SCOPED_TRACE(c.y);
        const RideGround g = ride_ground(&collision, {0, c.y, 0});
        EXPECT_EQ(g.hit, c.hit);
        if (c.hit) {
            EXPECT_NEAR(g.height, 0.0f, 1e-3f);
        }
    }
    // Without a collision world the answer is no ground, which ride_z takes as leaving the height
    // alone.
    EXPECT_FALSE(ride_ground(nullptr, {0, 0, 0}).hit);
}

}  // namespace
}  // namespace game_player_server_ride_test_file
