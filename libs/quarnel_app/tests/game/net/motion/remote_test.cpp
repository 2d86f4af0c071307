#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "engine/core/env.hpp"
#include "engine/ecs/world.hpp"
#include "quarnel_app/game/net/motion/remote_units.hpp"
#include "quarnel_app/tests/session/trace_file.hpp"
#include "tests/fixtures/switch_cases.hpp"

namespace game_net_motion_remote_test_file {

namespace {

using namespace quarnel_app::net::motion;
using quarnel_app::net::UnitSpeeds;
using remote::MovementInfo;
using remote::RelayKind;
using remote::RemoteMotion;

TEST(RelayChain, ScheduleSteps) {
    relay::RelayChain c;
    EXPECT_DOUBLE_EQ(c.schedule(5000, 0, true, 1000), 1000);  // the first block plays now
    // One server step later, arriving on time: one step after the previous play time.
    EXPECT_DOUBLE_EQ(c.schedule(5100, 0x1, false, 1100), 1100);
    // A repeated timestamp does not advance the schedule.
    EXPECT_DOUBLE_EQ(c.schedule(5100, 0x1, false, 1130), 1100);
    // An older timestamp neither.
    EXPECT_DOUBLE_EQ(c.schedule(5000, 0x1, false, 1150), 1100);
    EXPECT_EQ(c.last_server_time, 5100u);
    // A server clock that wraps steps forward.
    relay::RelayChain w;
    w.schedule(0xFFFFFFF0u, 0, true, 0);
    EXPECT_DOUBLE_EQ(w.schedule(0x10u, 1, false, 32), 32);
    // A long pause is limited to the −500 ms clamp, a jump ahead to +1000 ms.
    relay::RelayChain p;
    p.schedule(0, 0, true, 0);
    EXPECT_DOUBLE_EQ(p.schedule(100, 1, false, 5000), 4500);
    relay::RelayChain f;
    f.schedule(0, 0, true, 0);
    EXPECT_DOUBLE_EQ(f.schedule(5000, 1, false, 10), 1010);
}

TEST(RelayChain, RebaseOnlyWhileStanding) {
    // A burst of late packets fills the lateness ring (32 slots; the oldest fall out).
    relay::RelayChain c;
    c.schedule(0, 0, true, 0);
    double now = 0;
    uint32_t server = 0;
    for (int i = 0; i < 40; ++i) {
        server += 100;
        now += (i == 20 ? 400 : 100);  // one packet 300 ms late
        c.schedule(server, 0x1, false, now);  // moving: no rebase
    }
    EXPECT_DOUBLE_EQ(c.base_delay, 0);
    const double largest = *std::max_element(c.delays.begin(), c.delays.end());
    EXPECT_DOUBLE_EQ(largest, 300);
    // Moving with an empty queue: still no rebase, and a late block is not put into the future.
    server += 100;
    now += 100;
    const double moving = c.schedule(server, 0x1, true, now);
    EXPECT_DOUBLE_EQ(c.base_delay, 0);
    EXPECT_LE(moving, now);
    // Standing with an empty queue: the largest lateness is added once.
    server += 100;
    now += 100;
    const double before = c.play_time;
    const double standing = c.schedule(server, 0, true, now);
    EXPECT_DOUBLE_EQ(c.base_delay, 300);
    EXPECT_DOUBLE_EQ(standing, before + 100 + 300);
    // Rebase never goes back in time and is bounded by +1000 ms.
    relay::RelayChain big;
    big.schedule(0, 0, true, 0);
    big.delays.fill(5000);
    EXPECT_DOUBLE_EQ(big.schedule(100, 0, true, 100), 1100);
}

MovementInfo block(uint32_t flags, float x = 0, float y = 0, float z = 0, float o = 0) {
    MovementInfo b;
    b.flags = flags;
    b.pos = {x, y, z};
    b.orientation = o;
    return b;
}

TEST(RemoteMotion, JumpArcAndTerminalSpeeds) {
    RemoteMotion m;
    MovementInfo jump = block(0x2000, 0, 0, 10);
    jump.jump = quarnel_protocol::messages::movement::JumpInfo{-8.0f, 1.0f, 0.0f, 4.0f};
    apply_move(m, jump, RelayKind::Move, 0);
    EXPECT_FLOAT_EQ(m.vertical_speed, 8.0f);
    EXPECT_TRUE(m.airborne);
    const auto one = m.advance(nullptr, 0.5f);
    EXPECT_NEAR(one.position[2], 10 + 1.58861f, 1e-4f);
    EXPECT_NEAR(one.vertical_speed, -1.6455525f, 1e-5f);
    EXPECT_NEAR(one.position[0], 2.0f, 1e-6f);
    RemoteMotion stepped = m;
    for (int i = 0; i < 50; ++i) {
        const auto s = stepped.advance(nullptr, 0.01f);
        stepped.position = s.position;
        stepped.vertical_speed = s.vertical_speed;
    }
    EXPECT_NEAR(stepped.position[2], one.position[2], 1e-3f);

    struct Case {
        uint32_t flags;
        float terminal;
    };
    for (const Case c : {Case{0x2000, 60.148f}, Case{0x20002000, 7.0f}}) {
        RemoteMotion f;
        f.flags = c.flags;
        f.vertical_speed = 0;
        // Reaching terminal speed within the step, then at it.
        const auto s = f.advance(nullptr, 10.0f);
        EXPECT_FLOAT_EQ(s.vertical_speed, -c.terminal);
        const float tc = c.terminal / remote::kGravity;
        EXPECT_NEAR(s.position[2], -(c.terminal / 2 * tc + (10 - tc) * c.terminal), 1e-2f);
        f.vertical_speed = -c.terminal;
        EXPECT_NEAR(f.advance(nullptr, 1.0f).position[2], -c.terminal, 1e-4f);
        // A landed jump block clamps its launch speed too.
        MovementInfo fast = block(c.flags);
        fast.jump = quarnel_protocol::messages::movement::JumpInfo{100.0f, 1, 0, 0};
        apply_move(f, fast, RelayKind::Move, 0);
        EXPECT_FLOAT_EQ(f.vertical_speed, -c.terminal);
    }
}

TEST(RemoteMotion, GroundMovesAndFlags) {
    UnitSpeeds sp;
    struct Case {
        const char* name;
        uint32_t flags;
        std::array<float, 3> expected;  // after 1 s facing +x
    };
    const std::vector<Case> cases = {
        {"forward runs", 0x1, {7.0f, 0, 0}},
        {"backward", 0x2, {-4.5f, 0, 0}},
        {"walk mode", 0x101, {2.5f, 0, 0}},
        {"forward and backward cancel", 0x3, {0, 0, 0}},
        {"strafe left", 0x4, {0, 7.0f, 0}},
        {"strafe both cancel", 0xC, {0, 0, 0}},
        {"forward and strafe left share the speed", 0x5, {7.0f / std::sqrt(2.0f), 7.0f / std::sqrt(2.0f), 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RemoteMotion m;
        m.flags = c.flags;
        const auto s = m.advance(&sp, 1.0f);
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(s.position[k], c.expected[k], 1e-4f);
    }
    RemoteMotion turn;
    turn.flags = 0x10;
    EXPECT_NEAR(turn.advance(&sp, 0.5f).facing, sp.turn_rate * 0.5f, 1e-6f);
    EXPECT_EQ(turn.advance(&sp, 0.5f).position, (std::array<float, 3>{0, 0, 0}));

    // Flag merging: a root block drops direction bits and sets the root; an unroot block clears it.
    RemoteMotion m;
    apply_move(m, block(0x1 | 0x8000), RelayKind::Move, 0);
    apply_move(m, block(0x1 | 0x1000), RelayKind::Root, 10);
    EXPECT_EQ(m.flags & 0xFF, 0u);
    EXPECT_TRUE(m.flags & 0x1000);
    apply_move(m, block(0x1000), RelayKind::Unroot, 20);
    EXPECT_FALSE(m.flags & 0x1000);
    // A fall that started while watched ends with its height.
    RemoteMotion fall;
    apply_move(fall, block(0x2000, 0, 0, 30), RelayKind::Move, 0);
    EXPECT_EQ(apply_move(fall, block(0, 0, 0, 12), RelayKind::Move, 100), std::optional<float>(18.0f));
}

TEST(RemoteMotion, ExtrapolateBlendsOntoTheNextBlock) {
    UnitSpeeds sp;
    RemoteMotion m;
    apply_move(m, block(0x1), RelayKind::Move, 0);
    // The next block is due in 400 ms but 1 yard to the side of the prediction.
    m.pending.push_back({block(0x1, 2.8f + 7.0f * 0.1f, 1.0f), RelayKind::Move, 500});
    engine::Transform t;
    double now = 100;
    // Each frame closes dt / (lead + dt) of the gap: 1/5, 1/4, 1/3, 1/2; the last frame's lead is 0
    // and the block itself is applied by the drain.
    for (int i = 0; i < 4; ++i) {
        extrapolate(m, &sp, 0.1f, now, t);
        now += 100;
    }
    EXPECT_NEAR(m.position[1], 0.8f, 1e-4f);
    EXPECT_NEAR(t.translation.x, -m.position[1], 1e-6f);

    // A standing unit steered onto the next block's facing reports the step; one with turn or
    // direction bits does not (its gait shows the turn).
    RemoteMotion standing;
    standing.pending.push_back({block(0, 0, 0, 0, 1.0f), RelayKind::Move, 500});
    const auto step = extrapolate(standing, &sp, 0.1f, 0, t).facing_step;
    ASSERT_TRUE(step);
    EXPECT_NEAR(*step, 1.0f * 0.1f / 0.6f, 1e-5f);
    RemoteMotion turning;
    turning.flags = 0x10;
    EXPECT_FALSE(extrapolate(turning, &sp, 0.1f, 0, t).facing_step);
}

}  // namespace

namespace {

// A real clock whose second update was that long after its first.
void run_clock_to(engine::World& w, std::chrono::milliseconds elapsed) {
    auto real = engine::RealTime{};
    real.update_with_duration(engine::Duration::zero());
    real.update_with_duration(std::chrono::duration_cast<engine::Duration>(elapsed));
    w.insert_resource(std::move(real));
}

// Strafing turns the legs off the facing; the twist keeps the upper body on it. The system writes the
// twist and the rider of the block's deck, and names a unit running on a stale block.
TEST(RemoteUnits, BodyTwistRidersAndRunaways) {
    engine::World w;
    run_clock_to(w, std::chrono::milliseconds(100));
    RemoteMotion m;
    m.flags = 0x4;  // strafing left only: the body turns a quarter off the facing
    m.applied_at = remote::local_ms(w.res<engine::RealTime>());
    const engine::Entity e = w.spawn(m, engine::Transform{}, UnitSpeeds{}, remote::BodyTwist{});
    remote::RunawayWatch watch;
    remote::RemoteTraceClock traced;
    remote::extrapolate_remote_units(w, engine::Local<remote::RunawayWatch>(&watch),
                                     engine::Local<remote::RemoteTraceClock>(&traced));
    const float k = 1.0f - std::exp(-17.26f * 0.1f);
    EXPECT_NEAR(yaw_of(w.get<engine::Transform>(e)->rotation), std::numbers::pi_v<float> / 2 * k, 1e-4f);
    EXPECT_NEAR(w.get<remote::BodyTwist>(e)->yaw_gap, -std::numbers::pi_v<float> / 2 * k, 1e-4f);

    EXPECT_FALSE(remote::runaway_seconds(m, 2000));
    EXPECT_EQ(remote::runaway_seconds(m, 3500), std::optional<uint64_t>(3));
    m.pending.push_back({});
    EXPECT_FALSE(remote::runaway_seconds(m, 3500)) << "a queued block is on its way";
    RemoteMotion standing;
    EXPECT_FALSE(remote::runaway_seconds(standing, 9000)) << "standing still is no runaway";

    MovementInfo deck;
    deck.transport = quarnel_protocol::messages::movement::TransportPose{0xF120000000000001ull, {1, 2, 3}, 0.5f};
    EXPECT_EQ(remote::rider_of(deck)->transport, 0xF120000000000001ull);
    EXPECT_FALSE(remote::rider_of(MovementInfo{}));
}

// The runaway and extrapolation trace lines keep their decimals for whole and large values.
TEST(RemoteUnits, TraceLinesKeepTheirDecimals) {
    const quarnel_app::testing::TraceFile trace("run,rem");
    engine::World w;
    run_clock_to(w, std::chrono::milliseconds(3500));
    RemoteMotion m;
    m.flags = 0x1;  // running forward on a block 3.5 s old
    m.position = {1.0f, 0.5f, 0.0f};
    const engine::Entity e = w.spawn(m, engine::Transform{}, UnitSpeeds{});
    remote::RunawayWatch watch;
    remote::RemoteTraceClock traced;
    remote::extrapolate_remote_units(w, engine::Local<remote::RunawayWatch>(&watch),
                                     engine::Local<remote::RemoteTraceClock>(&traced));
    const std::string run =
        fmt::format("{}v{} RUNAWAY flags=0x1 silent=3s drift=1.1yd since=3500ms pos=[1.0,0.5] ", e.index, e.gen);
    const std::string rem = fmt::format("{}v{} guid=0x0 flags=0x1 pos=[", e.index, e.gen);
    EXPECT_EQ(trace.count("run", run), 1u) << trace.text();
    EXPECT_EQ(trace.count("rem", " age=3500ms"), 1u) << trace.text();
    bool fixed = false;
    for (const auto& line : trace.lines())
        if (line.tag == "rem" && line.text.starts_with(rem) && line.text.find(" age=3500ms") != std::string::npos)
            fixed = line.text.find("pitch=+0.000 tilt=") != std::string::npos;
    EXPECT_TRUE(fixed) << "the extrapolation line's pitch with three decimals\n" << trace.text();
}

// The extrapolation line's tilt is the swim pitch the unit is drawn with: only a swimmer moving
// forward or backward is pitched; a strafing body turns but does not tilt.
TEST(RemoteUnits, TraceTiltIsTheDrawnSwimPitch) {
    struct Case {
        uint32_t flags;
        float pitch;
        std::string_view tilt;
    } cases[] = {
        {0x200001, 0.25f, "pitch=+0.250 tilt=+0.250 "},   // swimming forward
        {0x200002, -0.3f, "pitch=-0.300 tilt=-0.300 "},   // swimming backward
        {0x200004, 0.25f, "pitch=+0.250 tilt=+0.000 "},   // swimming sideways
        {0x4, 0.0f, "pitch=+0.000 tilt=+0.000 "},         // strafing on the ground
        {0x9, 0.0f, "pitch=+0.000 tilt=+0.000 "},         // running forward and right
    };
    for (const Case& c : cases) {
        const quarnel_app::testing::TraceFile trace("rem");
        engine::World w;
        run_clock_to(w, std::chrono::milliseconds(600));  // past the line's first half second
        RemoteMotion m;
        m.flags = c.flags;
        m.pitch = c.pitch;
        w.spawn(m, engine::Transform{}, UnitSpeeds{});
        remote::RunawayWatch watch;
        remote::RemoteTraceClock traced;
        remote::extrapolate_remote_units(w, engine::Local<remote::RunawayWatch>(&watch),
                                         engine::Local<remote::RemoteTraceClock>(&traced));
        EXPECT_EQ(trace.count("rem", c.tilt), 1u) << fmt::format("flags {:#x}\n", c.flags) << trace.text();
    }
}

// The arrival snap takes the variable only when its value is text (an empty one included).
TEST(RemoteArrivalSnap, OnForAnyTextValue) {
    quarnel_fixtures::expect_switch_test("QUARNEL_REMOTE_SNAP", quarnel_fixtures::SwitchTest::Text, [] { return remote::arrival_snap(); });
}

}  // namespace
}  // namespace game_net_motion_remote_test_file
