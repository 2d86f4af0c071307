// The player's movement on the wire, as frame scripts: each frame gives the mover's flags, facing,
// position and clock, and names the commands it must send.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/core/env.hpp"
#include "tests/fixtures/log_lines.hpp"
#include "quarnel_app/tests/game/player/player_harness.hpp"
#include "quarnel_app/game/player/angles.hpp"
#include "quarnel_app/game/player/stream.hpp"

namespace game_player_stream_test_file {

namespace {

using namespace quarnel_app::player;
using namespace player_test;
namespace fb = frame_bits;
using quarnel_app::net::SpeedChangeMessage;
using Names = std::vector<std::string>;

// One frame of input with the command names it must produce, in order. An empty list means the
// frame must send nothing, which is checked as strictly as the rest.
struct Frame {
    uint32_t flags = 0;
    float facing = 0;
    glm::vec3 pos{0.0f};
    double t = 0;
    uint64_t bits = 0;
    Names want;
};

struct Script {
    const char* what;
    std::vector<Frame> frames;
};

// Facing and position are read from the player, so they are set before the call, while flags, bits
// and time go in as arguments. Taking the commands also empties the recorder, so each frame's
// result stands alone.
std::vector<ClientCommand> run(Recorder& rec, Player& p, const Frame& f) {
    p.facing = f.facing;
    p.position = f.pos;
    stream_self_movement(rec.commands, p, f.flags, 0.0f, f.bits, f.t, {}, std::nullopt, std::nullopt, {});
    return rec.take();
}

// The flag bits can be read off the scripts: 0x1 forward, 0x2 backward, 0x4 and 0x8 strafe left
// and right, 0x10 and 0x20 turn left and right, 0x100 walk, 0x2000 falling, 0x200000 swimming,
// 0x2000000 on a transport. Commands follow from the difference between a frame's flags and what
// was last told, so a frame's result depends on the frames before it.
TEST(StreamSelfMovement, FrameScripts) {
    // The step from a to b is the push: a changed position with unchanged, empty flags sends one
    // heartbeat, and the next frame at b is silent because b is now the position last told.
    const glm::vec3 a{0, 0, 0}, b{1, 0, 0};
    // In the landing script forward is released at 0.2 while still falling, so the stop is held
    // back and follows FallLand at 0.3. In the bit 48 script the strafe begun at 0.1 goes untold,
    // then is sent together with forward at 0.2 once the bit allows it. The bit covers starts
    // alone: releasing both at 0.3, still falling, sends nothing.
    const Script scripts[] = {
        {"standing still sends nothing", {{0, 0, a, 0, 0, {}}, {0, 0, a, 1, 0, {}}}},
        {"forward and strafe left in one frame", {{0x5, 0, a, 0, 0, {"StartForward", "StartStrafeLeft"}}}},
        {"releasing forward while falling waits for the landing",
         {{0x1, 0, a, 0, 0, {"StartForward"}},
          {0x2001, 0, a, 0.1, fb::JumpStarted, {"Jump"}},
          {0x2000, 0, a, 0.2, 0, {}},
          {0x0, 0, a, 0.3, fb::Landed, {"FallLand", "Stop"}}}},
        {"a silent jump start sends nothing; a landing with a jump start in the frame lands",
         {{0x2000, 0, a, 0, fb::JumpStarted | fb::JumpSilent | fb::Landed, {"FallLand"}}}},
        {"starts while falling only with bit 48; an untold start stays owed",
         {{0x2000, 0, a, 0, 0, {}}, {0x2004, 0, a, 0.1, 0, {}}, {0x2005, 0, a, 0.2, fb::StartsWhileFalling,
                                                                 {"StartForward", "StartStrafeLeft"}},
          {0x2000, 0, a, 0.3, fb::StartsWhileFalling, {}}}},
        {"pushed while standing", {{0, 0, a, 0, 0, {}}, {0, 0, b, 0.1, 0, {"Heartbeat"}}, {0, 0, b, 0.2, 0, {}}}},
        {"turning holds the facing back until the turn stops",
         {{0x10, 0, a, 0, 0, {"StartTurnLeft"}},
          {0x10, 0.5f, a, 0.1, 0, {}},
          {0x0, 0.7f, a, 0.2, 0, {"StopTurn", "SetFacing"}}}},
        {"right turn and back", {{0x20, 0, a, 0, 0, {"StartTurnRight"}}, {0x0, 0, a, 0.1, 0, {"StopTurn"}}}},
        {"boarding and leaving a transport",
         {{0x2000000, 0, a, 0, 0, {"Heartbeat"}}, {0x2000000, 0, a, 0.1, 0, {}}, {0, 0, a, 0.2, 0, {"Heartbeat"}}}},
        {"swimming, walking, backward and strafe right",
         {{0x200000, 0, a, 0, 0, {"StartSwim"}},
          {0x200102, 0, a, 0.1, 0, {"SetWalkMode", "StartBackward"}},
          {0x20000a, 0, a, 0.2, 0, {"SetRunMode", "StartStrafeRight"}},
          {0x0, 0, a, 0.3, 0, {"StopSwim", "Stop", "StopStrafe"}}}},
        {"walk mode alone beats every half second", {{0x100, 0, a, 0, 0, {"SetWalkMode"}},
                                                     {0x100, 0, a, 0.25, 0, {}},
                                                     {0x100, 0, a, 0.5, 0, {"Heartbeat"}}}},
        {"bits outside the mask never count", {{0x00C00000, 0, a, 0, 0, {}}}},
    };
    for (const auto& s : scripts) {
        // A new recorder and player for each script keep what was told in one from leaking into
        // the next. Within a script the frames share them on purpose.
        Recorder rec;
        Player p;
        for (size_t i = 0; i < s.frames.size(); ++i)
            EXPECT_EQ(names(run(rec, p, s.frames[i])), s.frames[i].want) << s.what << ", frame " << i;
    }
}

TEST(StreamSelfMovement, ForwardForTwoSecondsBeatsEveryHalfSecond) {
    Recorder rec;
    Player p;
    Names all;
    // Seventeen frames 0.125 s apart run from 0 to 2 s. StartForward goes out at 0 and heartbeats
    // at 0.5, 1.0, 1.5 and 2.0. The step is exact in binary, so the half-second limit is met
    // exactly. The position changes in each frame, yet with forward held that sends nothing extra.
    for (int i = 0; i <= 16; ++i) {
        const auto got = names(run(rec, p, {0x1, 0, {0, 0, -0.5f * float(i)}, 0.125 * i, 0, {}}));
        all.insert(all.end(), got.begin(), got.end());
    }
    EXPECT_EQ(all, (Names{"StartForward", "Heartbeat", "Heartbeat", "Heartbeat", "Heartbeat"}));
}

TEST(StreamSelfMovement, RecordContents) {
    Recorder rec;
    Player p;
    p.velocity = {0, 0, 0};
    p.vertical_speed = 4.0f;
    // A negative facing is sent reduced into [0, 2π); the position in the served frame.
    run(rec, p, {0x0, -1.0f, {1, 2, 3}, 0, 0, {}});
    auto sent = rec.take();
    p.facing = -1.0f;
    p.position = {1, 2, 3};
    // Forward and the jump begin in the same frame, yet a single Jump is expected: its flags
    // already carry the forward bit.
    stream_self_movement(rec.commands, p, 0x2001 | 0x00400000, 0.25f, fb::pack(700, fb::JumpStarted), 0.1, {},
                         std::nullopt, std::nullopt, {});
    sent = rec.take();
    ASSERT_EQ(names(sent), (Names{"Jump"}));
    const auto& m = *as_move(sent[0]);
    EXPECT_EQ(std::get<1>(m), 0x2001u) << "the spline bit is masked out";
    // A position goes out as (−z, −x, y), so (1, 2, 3) becomes (-3, -1, 2).
    EXPECT_EQ(std::get<2>(m), (quarnel_protocol::wire::Vector3d{-3, -1, 2}));
    EXPECT_EQ(std::get<3>(m), kTwoPi - 1.0f);
    EXPECT_EQ(std::get<4>(m), 0.25f);
    // The 700 travels in the same word as the frame bits and must come out again as its own field,
    // without the jump bit mixed in.
    EXPECT_EQ(std::get<5>(m), 700u);
    ASSERT_TRUE(std::get<6>(m));
    const auto& j = *std::get<6>(m);
    // The vertical speed changes sign on the wire: 4 upwards is sent as -4.
    EXPECT_EQ(j.zspeed, -4.0f);
    EXPECT_FLOAT_EQ(j.cos_angle, std::cos(kTwoPi - 1.0f)) << "a standing jump takes the facing's direction";
    EXPECT_FLOAT_EQ(j.sin_angle, std::sin(kTwoPi - 1.0f));
    EXPECT_EQ(j.xy_speed, 0.0f);

    // A running jump: the direction of motion in the served frame, (−vz, −vx) normalised.
    p.velocity = {-3, 0, -4};
    // The flags equal those of the previous frame, so it is the jump bit that calls for this Jump.
    // The velocity (-3, 0, -4) gives (4, 3) in the served frame, of length 5, hence 0.8 and 0.6.
    // The facing of -1 would give a cosine of about 0.54, so the two sources cannot be confused.
    stream_self_movement(rec.commands, p, 0x2001, 0, fb::pack(0, fb::JumpStarted), 0.2, {}, std::nullopt, std::nullopt,
                         {});
    const auto run_jump = *std::get<6>(*as_move(rec.take().at(0)));
    EXPECT_FLOAT_EQ(run_jump.cos_angle, 0.8f);
    EXPECT_FLOAT_EQ(run_jump.sin_angle, 0.6f);
    EXPECT_FLOAT_EQ(run_jump.xy_speed, 5.0f);
    // At a speed of 0.0001 or less the facing's direction, the measured speed kept.
    p.velocity = {0, 0, -0.00005f};
    stream_self_movement(rec.commands, p, 0x2001, 0, fb::pack(0, fb::JumpStarted), 0.3, {}, std::nullopt, std::nullopt,
                         {});
    const auto slow = *std::get<6>(*as_move(rec.take().at(0)));
    EXPECT_FLOAT_EQ(slow.cos_angle, std::cos(kTwoPi - 1.0f));
    EXPECT_FLOAT_EQ(slow.xy_speed, 0.00005f);
}

TEST(StreamSelfMovement, AcknowledgementsComeFirstAndDoNotCountAsSends) {
    Recorder rec;
    Player p;
    // Two changes that differ in their second value, 1 and 2, show that acknowledgements keep the
    // order of the input and carry that value back.
    const SpeedChangeMessage speeds[] = {{7, 1, 9.0f, {}}, {7, 2, 3.0f, {}}};
    const PendingKnockBack knock{{-5, 1, 0, 2}, 7, 3};
    stream_self_movement(rec.commands, p, 0x1, 0, 0, 10.0, speeds, knock, std::nullopt, {});
    const auto sent = rec.take();
    EXPECT_EQ(names(sent), (Names{"ForceSpeedAck", "ForceSpeedAck", "KnockBackAck", "StartForward"}));
    EXPECT_EQ(std::get<2>(*sent[1].get<ClientCommandKind::ForceSpeedAck>()), 2u);
    // The launch data must be returned exactly as it was received.
    EXPECT_EQ(std::get<2>(*sent[2].get<ClientCommandKind::KnockBackAck>()), knock.launch);
    // Only the acknowledgements in a frame leave the heartbeat clock alone.
    stream_self_movement(rec.commands, p, 0x1, 0, 0, 10.4, speeds, std::nullopt, std::nullopt, {});
    EXPECT_EQ(names(rec.take()), (Names{"ForceSpeedAck", "ForceSpeedAck"}));
    // StartForward went out at 10.0, so the heartbeat is due at 10.5. Had the acknowledgements at
    // 10.4 counted as sends, it would not be due before 10.9.
    stream_self_movement(rec.commands, p, 0x1, 0, 0, 10.5, {}, std::nullopt, std::nullopt, {});
    EXPECT_EQ(names(rec.take()), (Names{"Heartbeat"}));
}

TEST(StreamSelfMovement, SkippedTimeIsReportedOnceWhenTheMoverIsKnown) {
    for (const bool known : {true, false}) {
        Recorder rec;
        Player p;
        // Three skipping frames of 0.5 s add up to 1.5 s. The frame clock stays at 0 throughout,
        // so the sum has to come from these values.
        const TimeSkip skipping{known ? std::optional<uint64_t>(9) : std::nullopt, 0.5f, true};
        for (int i = 0; i < 3; ++i)
            stream_self_movement(rec.commands, p, 0, 0, 0, 0, {}, std::nullopt, std::nullopt, skipping);
        EXPECT_TRUE(rec.take().empty());
        // The first normal frame ends the skip and reports the sum. Its own 0.016 s is not added,
        // which is why 1500 ms is expected and not 1516, and the second normal frame has nothing
        // left to tell.
        const TimeSkip normal{skipping.mover, 0.016f, false};
        stream_self_movement(rec.commands, p, 0, 0, 0, 0, {}, std::nullopt, std::nullopt, normal);
        stream_self_movement(rec.commands, p, 0, 0, 0, 0, {}, std::nullopt, std::nullopt, normal);
        const auto sent = rec.take();
        if (!known) {
            EXPECT_TRUE(sent.empty());
            continue;
        }
        ASSERT_EQ(names(sent), (Names{"MoveTimeSkipped"}));
        EXPECT_EQ(*sent[0].get<ClientCommandKind::MoveTimeSkipped>(), std::tuple(uint64_t(9), uint32_t(1500)));
    }
}

// With the cast trace on, the moves the stream tells are in it; the stop of a parked mover is not.
TEST(ParkMover, TheCastTraceLeavesTheParkingStopOut) {
    // The threadsafe style runs the test program again for the child process, so the variable and
    // the log changes stay out of the other tests. The child reports through its exit code: 0
    // needs one traced move before parking, a Stop among the commands, and no trace line for that
    // Stop.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            engine::env::ScopedEnv env({{"QUARNEL_CAST_TRACE", "1"}});
            engine::log::clear_recent();
            Recorder rec;
            Player p;
            run(rec, p, {0x1, 0, {1, 2, 3}, 0, 0, {}});
            const std::size_t told = quarnel_fixtures::log_lines_with("cast-trace: SEND move ");
            park_mover(rec.commands, p);
            const bool stopped = names(rec.take()) == Names{"Stop"};
            const bool untraced = quarnel_fixtures::log_lines_with("cast-trace: SEND move Stop") == 0;
            std::exit(told == 1 && stopped && untraced ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

// The first parking clears the flags last told, so the second finds nothing to stop.
TEST(ParkMover, StopsOnceAndAcksUndrivenSpeeds) {
    Recorder rec;
    Player p;
    p.position = {1, 2, 3};
    run(rec, p, {0x1, 0, p.position, 0, 0, {}});
    park_mover(rec.commands, p);
    park_mover(rec.commands, p);
    const auto sent = rec.take();
    ASSERT_EQ(names(sent), (Names{"Stop"}));
    EXPECT_EQ(std::get<1>(*as_move(sent[0])), 0u);

    // Undriven acknowledgements mask the falling bits, and the transport bit unless riding.
    p.sent.flags = 0x2002001;
    const SpeedChangeMessage speeds[] = {{7, 4, 2.5f, {}}};
    ack_speeds_undriven(rec.commands, p, speeds);
    auto ack = *rec.take().at(0).get<ClientCommandKind::ForceSpeedAck>();
    EXPECT_EQ(std::get<4>(ack), 0x1u);
    EXPECT_FALSE(std::get<10>(ack));
    p.transport = engine::Entity{};
    p.transport_guid = 0xF120000000000055ull;
    p.transport_offset = {0, 1, -2};
    p.transport_yaw = 1.0f;
    p.facing = 0.5f;
    ack_speeds_undriven(rec.commands, p, speeds);
    ack = *rec.take().at(0).get<ClientCommandKind::ForceSpeedAck>();
    EXPECT_EQ(std::get<4>(ack), 0x2000001u);
    ASSERT_TRUE(std::get<10>(ack));
    EXPECT_EQ(std::get<10>(ack)->guid, 0xF120000000000055ull);
    // The offset is turned like a position: (0, 1, -2) becomes (2, 0, 1).
    EXPECT_EQ(std::get<10>(ack)->pos, (quarnel_protocol::wire::Vector3d{2, 0, 1}));
    // The orientation is relative to the transport: 0.5 − 1.0 = -0.5, reduced to 2π − 0.5.
    EXPECT_FLOAT_EQ(std::get<10>(ack)->orientation, kTwoPi - 0.5f);
    ack_speeds_undriven(rec.commands, p, {});
    EXPECT_TRUE(rec.take().empty());
}

// The position an undriven acknowledgement told is the one the next frames compare with: standing
// there when the player drives again sends no heartbeat.
TEST(ParkMover, UndrivenAckRecordsTheSentPosition) {
    Recorder rec;
    Player p;
    // This first frame makes the origin the position last told. If the acknowledgement at x = 4
    // did not replace it, the last frame would see a push and send a heartbeat.
    run(rec, p, {0, 0, {0, 0, 0}, 0, 0, {}});
    p.position = {4, 0, 0};
    const SpeedChangeMessage speeds[] = {{7, 4, 2.5f, {}}};
    ack_speeds_undriven(rec.commands, p, speeds);
    const auto ack = *rec.take().at(0).get<ClientCommandKind::ForceSpeedAck>();
    // The position last told is kept in the served frame, so a player position has to be converted
    // before the two are compared.
    EXPECT_EQ(p.sent.position, served_position(p.position));
    EXPECT_EQ(to_wire(p.sent.position), std::get<5>(ack));
    EXPECT_TRUE(run(rec, p, {0, 0, p.position, 0.1, 0, {}}).empty());
}

TEST(Angles, ReduceWrapAndTurn) {
    struct Case {
        float in, reduced, wrapped;
    };
    // The reduced range is [0, 2π) and the wrapped one (−π, π], so −π comes out as π in both. For
    // -1e-9 adding 2π rounds to 2π itself in a float, which lies outside the range, so the result
    // must be 0.
    const Case cases[] = {{0, 0, 0}, {-1.0f, kTwoPi - 1.0f, -1.0f}, {kTwoPi, 0, 0}, {kPi, kPi, kPi},
                          {-kPi, kPi, kPi}, {7.0f, 7.0f - kTwoPi, 7.0f - kTwoPi}, {-1e-9f, 0, -1e-9f}};
    for (const auto& c : cases) {
        EXPECT_FLOAT_EQ(reduce_two_pi(c.in), c.reduced) << c.in;
        EXPECT_GE(reduce_two_pi(c.in), 0.0f);
        EXPECT_LT(reduce_two_pi(c.in), kTwoPi);
        EXPECT_NEAR(wrap_pi(c.in), c.wrapped, 1e-6f) << c.in;
    }
    EXPECT_EQ(reduce_two_pi(std::nanf("")), 0.0f);
    // The turn runs from the first angle to the second by the short way: -3 − 3 = -6, and adding
    // 2π gives 0.2831853. Swapping the angles flips the sign.
    EXPECT_NEAR(wrapped_turn(3.0f, -3.0f), 0.2831853f, 1e-5f);
    EXPECT_NEAR(wrapped_turn(-3.0f, 3.0f), -0.2831853f, 1e-5f);
}

}  // namespace
}  // namespace game_player_stream_test_file
