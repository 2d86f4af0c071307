// The server's decisions about the own mover applied to the player: worldports and their
// acknowledgements (the boat that is not there yet among them), turns by the short way, control
// grants, forced modes, knock-backs, relayed falls, placement and the reset at a session's end.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "quarnel_app/tests/game/player/player_harness.hpp"
#include "quarnel_app/session/net/motion/facing.hpp"
#include "engine/ecs/world.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_app/game/player/angles.hpp"
#include "quarnel_app/game/bindings/script_input.hpp"
#include "quarnel_app/game/player/setup.hpp"
#include "quarnel_app/game/player/state.hpp"
#include "quarnel_app/game/player/controller.hpp"
#include "quarnel_world/collision.hpp"
#include "quarnel_app/game/player/server_moves.hpp"
#include "quarnel_app/game/player/stream.hpp"

namespace game_player_server_moves_test_file {

namespace {

using namespace quarnel_app::player;
using namespace player_test;
namespace net = quarnel_app::net;
using Names = std::vector<std::string>;
using quarnel_protocol::wire::Vector3d;

// Every apply call passes this as the own mover's GUID, so a message that carries it is about the
// player's own body, and one with a different GUID, like the control grant below, is about another
// unit.
constexpr uint64_t kOwn = 0x42;
// The low 16 bits, 0x777, become the entity index in Boats::view, and ride_boat writes the same
// index by hand. The two must change together, or the rider's entity no longer matches the boat.
constexpr uint64_t kBoat = 0xF120000000000777ull;

// A world of transports by GUID.
struct Boats {
    std::map<uint64_t, engine::Transform> at;
    // Both lookups capture this and read the map when they are called, so a boat added or cleared
    // between two frames shows at the next lookup. The view must not outlive its Boats.
    Transports view() const {
        return {[this](uint64_t g) -> std::optional<engine::Entity> {
                    if (!at.contains(g)) return std::nullopt;
                    return engine::Entity{uint32_t(g & 0xFFFF), 0};
                },
                [this](engine::Entity e) -> std::optional<engine::Transform> {
                    // Goes back from entity index to GUID by the same low 16 bits and ignores the
                    // generation. Two GUIDs with equal low bits would share one index, and the
                    // first in map order would answer for both.
                    for (const auto& [g, t] : at)
                        if (uint32_t(g & 0xFFFF) == e.index) return t;
                    return std::nullopt;
                }};
    }
};

struct ServerMoves : ::testing::Test {
    Recorder rec;
    Player p;
    FlyCam cam;
    Boats boats;
    // Time moves only when a test adds to it, which lets the six-second limits be checked just
    // before and just after they expire.
    double now = 100.0;

    // A default Player is inactive, that is, not placed yet, and relayed moves are dropped in that
    // state. A test that assigns a new Player{} has to clear the flag again unless it wants the
    // unplaced state.
    ServerMoves() { p.inactive = false; }
    // One call stands for one frame at the time now. Player and camera carry over from call to
    // call, so a later call can continue what an earlier one began, even with an empty inbox.
    ServerMoveResult apply(const ServerMoveInbox& in, std::optional<PlacementPose> place = std::nullopt) {
        return apply_server_moves(now, boats.view(), p, cam, rec.commands, in, kOwn, place);
    }
    // Sets only the entity and the GUID of the ride. Offset and yaw keep their defaults, so
    // whatever a test finds there was written by the code under test.
    void ride_boat() {
        p.transport = engine::Entity{0x777, 0};
        p.transport_guid = kBoat;
    }
    static engine::Transform boat_at(glm::vec3 at, float yaw) {
        engine::Transform t;
        t.translation = at;
        // A turn about +Y takes half the yaw in its quaternion: for kPi / 2 both w and y are
        // cos(pi/4), about 0.707.
        t.rotation = glm::quat(std::cos(yaw / 2), 0, std::sin(yaw / 2), 0);
        return t;
    }
};

TEST_F(ServerMoves, WorldportAcknowledgements) {
    struct Case {
        const char* what;
        bool riding, on_transport, boat_present;
        uint8_t transfer;
        Names want;
        bool deferred;
    };
    // With transfer 0 nothing is acknowledged or deferred. A transfer in a world pose sends
    // nothing in this frame and sets the deferred flag, even for a rider. A boat-local one is
    // acknowledged at once, whether or not the boat is there.
    const Case cases[] = {
        {"initial login", false, false, false, 0, {}, false},
        {"transfer in a world pose", false, false, false, 1, {}, true},
        {"transfer of a rider without a transport in the transfer", true, false, true, 1, {}, true},
        {"transfer in a boat-local pose", true, true, true, 1, {"WorldportAck"}, false},
        {"boat-local transfer whose boat is not there yet", true, true, false, 1, {"WorldportAck"}, false},
    };
    for (const auto& c : cases) {
        // Each case starts from a new player that is moving and falling, so the checks that flags
        // and fall are gone cannot pass on what the case before left behind.
        p = Player{};
        p.inactive = false;
        p.sent.flags = 0x1;
        p.airborne = true;
        boats.at.clear();
        if (c.riding) ride_boat();
        if (c.boat_present) boats.at[kBoat] = boat_at({10, 0, 0}, 0);
        // The fields are the optional transport, the map, the position x, y, z, the orientation
        // and the transfer byte. An empty transport makes the position a world pose; a set one
        // makes it an offset on the boat.
        net::WorldportMessage wp{c.on_transport ? std::optional<uint32_t>(20808) : std::nullopt, 1, 3, 4, 5, 0.5f,
                                 c.transfer};
        const auto r = apply({.worldports = std::span(&wp, 1)});
        EXPECT_EQ(names(rec.take()), c.want) << c.what;
        EXPECT_EQ(p.worldport_ack_deferred, c.deferred) << c.what;
        EXPECT_EQ(r.map, std::optional<uint32_t>(1)) << c.what;
        EXPECT_EQ(p.sent.flags, 0u) << c.what;
        EXPECT_FALSE(p.airborne) << c.what;
    }
}

TEST_F(ServerMoves, WorldPoseWorldportSnapsAndHolds) {
    net::WorldportMessage wp{std::nullopt, 0, 3, 4, 5, -1.0f, 1};
    apply({.worldports = std::span(&wp, 1)});
    // Wire (x, y, z) becomes engine (-y, z, -x), so (3, 4, 5) gives (-4, 5, -3). The facing needs
    // no conversion.
    EXPECT_EQ(p.position, glm::vec3(-4, 5, -3));
    EXPECT_FLOAT_EQ(p.facing, -1.0f);
    EXPECT_FLOAT_EQ(cam.yaw, -1.0f);
    EXPECT_TRUE(p.time_skip && p.fresh_snap);
    // The hold begins in the frame of the worldport and ends at the latest six seconds on: 100 + 6
    // = 106.
    EXPECT_EQ(p.hold_start, std::optional<double>(now));
    EXPECT_TRUE(p.snap_hold) << "the mover keeps the body still";
    EXPECT_EQ(p.hold_deadline, now + 6.0);
}

TEST_F(ServerMoves, BoatLocalWorldportSeatsOnTheBoat) {
    ride_boat();
    boats.at[kBoat] = boat_at({10, 0, 0}, kPi / 2);
    // The wire offset (1, 0, 2) is (0, 2, -1) in engine axes, by the same mapping as a world
    // position; only afterwards is it turned and moved with the boat.
    net::WorldportMessage wp{20808u, 1, 1, 0, 2, 0.25f, 1};
    apply({.worldports = std::span(&wp, 1)});
    // Offset (0, 2, -1) in engine axes turned a quarter about +Y: (-1, 2, 0), then moved to the boat.
    EXPECT_NEAR(p.position.x, 9.0f, 1e-5f);
    EXPECT_NEAR(p.position.y, 2.0f, 1e-5f);
    EXPECT_NEAR(p.position.z, 0.0f, 1e-5f);
    // The orientation in a boat-local pose is relative to the deck, so the boat's yaw is added to
    // it, while transport_yaw keeps the boat's share alone.
    EXPECT_NEAR(p.facing, kPi / 2 + 0.25f, 1e-5f);
    EXPECT_NEAR(p.transport_yaw, kPi / 2, 1e-5f);
}

TEST_F(ServerMoves, BoatLocalWorldportWaitsForItsBoat) {
    ride_boat();
    // A position far from both the deck offset and the boat, so any early move of the body would
    // show.
    p.position = {50, 60, 70};
    net::WorldportMessage wp{20808u, 1, 1, 0, 2, 0.25f, 1};
    apply({.worldports = std::span(&wp, 1)});
    EXPECT_EQ(names(rec.take()), (Names{"WorldportAck"})) << "the boat comes only after the acknowledgement";
    EXPECT_TRUE(waiting_for_boat(p));
    EXPECT_EQ(p.position, glm::vec3(50, 60, 70)) << "never at deck coordinates in the open world";
    EXPECT_EQ(p.transport_guid, std::optional<uint64_t>(kBoat));
    EXPECT_EQ(p.transport_offset, glm::vec3(0, 2, -1));

    // Two seconds into the wait, well inside the limit. The next inbox is empty: seating has to
    // come from the state kept in the player, not from a repeated message.
    now += 2.0;
    boats.at[kBoat] = boat_at({10, 0, 0}, 0);
    apply({});
    EXPECT_FALSE(waiting_for_boat(p));
    EXPECT_EQ(p.position, glm::vec3(10, 2, -1)) << "seated once the boat appears";
    ASSERT_TRUE(p.transport);

    // A boat that never comes: the raw pose after 6 seconds, not before.
    p = Player{};
    p.inactive = false;
    ride_boat();
    boats.at.clear();
    apply({.worldports = std::span(&wp, 1)});
    // This second wait began at 102. At 107.9 it is 5.9 seconds old and goes on; at 108.1 it is
    // 6.1 seconds old and is given up.
    now += 5.9;
    apply({});
    EXPECT_TRUE(waiting_for_boat(p));
    now += 0.2;
    apply({});
    EXPECT_FALSE(waiting_for_boat(p));
    EXPECT_FALSE(p.riding());
    // Giving up takes the deck offset (0, 2, -1) as a world position and ends the ride, so the
    // player is no longer tied to a boat that is absent.
    EXPECT_EQ(p.position, glm::vec3(0, 2, -1));
}

TEST_F(ServerMoves, RelayedTurnTakesTheShortWay) {
    p.facing = 3.0f;
    p.yaw2 = 3.0f;
    cam.yaw = 3.0f;
    net::SelfMoveMessage m;
    m.movement.orientation = -3.0f;
    m.movement.pos = {1, 2, 3};
    m.movement.pitch = 0.1f;
    apply({.self_moves = std::span(&m, 1)});
    // From 3.0 to -3.0 the plain difference is -6, but the short way is 2 pi - 6, about 0.2832.
    // The camera is turned by that amount and runs past pi to about 3.2832, while the body takes
    // the wrapped -3.0.
    EXPECT_NEAR(cam.yaw - 3.0f, 0.2831853f, 1e-5f);
    EXPECT_NEAR(p.facing, -3.0f, 1e-5f);
    EXPECT_NEAR(p.yaw2, -3.0f, 1e-5f);
    EXPECT_EQ(p.position, glm::vec3(-2, 3, -1));
    EXPECT_EQ(p.swim_pitch, 0.1f);
}

TEST_F(ServerMoves, ControlGrantedForAnotherUnit) {
    // With a movement flag already told to the server, the own body has to be stopped before
    // control passes on; hence the Stop ahead of the two mover messages.
    p.sent.flags = 0x1;
    p.position = {1, 2, 3};
    const net::ClientControlMessage grant{0xF130000000000001ull, 1};
    apply({.control = std::span(&grant, 1)});
    const auto sent = rec.take();
    ASSERT_EQ(names(sent), (Names{"Stop", "NotActiveMover", "SetActiveMover"}));
    EXPECT_EQ(std::get<0>(*sent[1].get<net::ClientCommandKind::NotActiveMover>()), kOwn);
    // The own body's position goes out in wire axes, the reverse of the incoming mapping: engine
    // (x, y, z) becomes (-z, -x, y), so (1, 2, 3) gives (-3, -1, 2).
    EXPECT_EQ(std::get<2>(*sent[1].get<net::ClientCommandKind::NotActiveMover>()), (Vector3d{-3, -1, 2}));
    EXPECT_EQ(std::get<0>(*sent[2].get<net::ClientCommandKind::SetActiveMover>()), grant.guid);
    EXPECT_EQ(p.possessed, std::optional<uint64_t>(grant.guid));
    EXPECT_TRUE(p.reseat_pending);

    // Losing the possessed unit, then control back to the own body.
    const net::ClientControlMessage lose{grant.guid, 0}, back{kOwn, 1};
    apply({.control = std::span(&lose, 1)});
    EXPECT_TRUE(p.control_lost);
    apply({.control = std::span(&back, 1)});
    EXPECT_EQ(names(rec.take()), (Names{"SetActiveMover"}));
    EXPECT_FALSE(p.possessed);
    EXPECT_FALSE(p.control_lost);
    const net::ClientControlMessage self_lost{kOwn, 0};
    apply({.control = std::span(&self_lost, 1)});
    EXPECT_TRUE(p.control_lost);
}

TEST_F(ServerMoves, MovementModesAreAcknowledgedWithEveryActiveModeBit) {
    struct Case {
        MoveMode mode;
        bool applied;
        Names want;
        uint32_t flags;
    };
    p.sent.flags = 0x1;
    p.airborne = true;
    // The steps build on each other, so their order matters. Water walking gives 0x10000000, root
    // adds 0x1000 and hover 0x40000000; ending root takes 0x1000 away again and feather fall adds
    // 0x20000000, which leaves 0x70000000. The forward bit 0x1 never appears in an
    // acknowledgement.
    const Case steps[] = {
        {MoveMode::WaterWalk, true, {"MoveModeAck"}, 0x10000000},
        {MoveMode::Root, true, {"Stop", "MoveModeAck"}, 0x10001000},
        {MoveMode::Hover, true, {"MoveModeAck"}, 0x50001000},
        {MoveMode::Root, false, {"MoveModeAck"}, 0x50000000},
        {MoveMode::FeatherFall, true, {"MoveModeAck"}, 0x70000000},
    };
    for (const auto& s : steps) {
        const MoveModeMessage m{kOwn, 7, s.mode, s.applied};
        apply({.modes = std::span(&m, 1)});
        const auto sent = rec.take();
        ASSERT_EQ(names(sent), s.want);
        // The acknowledgement is the last command of the frame: when rooting has to stop a moving
        // player, the Stop goes out before it.
        const auto& ack = *sent.back().get<net::ClientCommandKind::MoveModeAck>();
        EXPECT_EQ(std::get<4>(ack), s.flags);
        EXPECT_EQ(std::get<2>(ack), s.mode);
    }
    EXPECT_FALSE(p.airborne) << "rooting ends a fall";
    EXPECT_TRUE(p.jump_request) << "hovering lifts the player";
}

TEST_F(ServerMoves, KnockBacksTeleportsAndFalls) {
    const net::KnockBackMessage knocks[] = {{{kOwn, 1, 1, 0, 5, -8}}, {{kOwn, 2, 0, 1, 6, -9}}};
    apply({.knockbacks = knocks});
    ASSERT_TRUE(p.knockback);
    EXPECT_EQ(p.knockback->counter, 2u) << "the last of the frame wins";
    // The launch puts the vertical speed first: the message's direction (0, 1), speed 6 and
    // vertical -9 become {-9, 0, 1, 6}.
    EXPECT_EQ(p.knockback->launch, (JumpInfo{-9, 0, 1, 6}));

    const net::TeleportMessage tp{kOwn, 5, 1, 2, 3, 0.5f};
    p.sent.flags = 0x1;
    apply({.teleports = std::span(&tp, 1)});
    const auto sent = rec.take();
    // The movement flag set above is cleared without a Stop of its own; the acknowledgement is all
    // that is sent.
    ASSERT_EQ(names(sent), (Names{"TeleportAck"}));
    EXPECT_EQ(*sent[0].get<net::ClientCommandKind::TeleportAck>(), std::tuple(kOwn, uint32_t(5)));
    EXPECT_EQ(p.position, glm::vec3(-2, 3, -1));
    EXPECT_TRUE(p.fresh_snap && p.fresh_snap_teleport && p.time_skip);
    EXPECT_EQ(p.sent.flags, 0u);

    // A feather-fall fall of two seconds without a jump part.
    net::SelfMoveMessage fall;
    // 0x2000 marks the fall, 0x20000000 is the feather-fall bit seen in the mode test, and 0x1 is
    // kept as the jump's direction bit. The fall time is in milliseconds, so 2000 puts the start
    // at 98.
    fall.movement.flags = 0x20002001;
    fall.movement.fall_time = 2000;
    apply({.self_moves = std::span(&fall, 1)});
    EXPECT_TRUE(p.airborne);
    EXPECT_EQ(p.vertical_speed, 0.0f);
    EXPECT_DOUBLE_EQ(p.fall_start, now - 2.0);
    EXPECT_EQ(p.jump_dir_bits, 0x1u);
    EXPECT_TRUE(p.safe_fall);
    // With a jump part the fall speed is clamped to the feather-fall floor.
    fall.movement.jump = JumpInfo{-5.0f, 1, 0, 4};
    apply({.self_moves = std::span(&fall, 1)});
    EXPECT_EQ(p.vertical_speed, -7.0f);
    EXPECT_EQ(p.jump_start_vspeed, 5.0f);
    EXPECT_EQ(p.horizontal_velocity, glm::vec3(0, 0, -4));
    // Landing.
    net::SelfMoveMessage stand;
    apply({.self_moves = std::span(&stand, 1)});
    EXPECT_FALSE(p.airborne);
}

// A relayed move that is not falling lands the fall the server last heard of, and only that: an
// airborne state begun here and not sent yet goes on.
TEST_F(ServerMoves, RelayedStandLandsOnlyAFallThatWasSent) {
    for (const uint32_t sent : {0x1u, 0x2001u}) {
        // The whole fall is set up anew in each round, since the round with 0x2001 ends it.
        p.airborne = true;
        p.vertical_speed = -3.0f;
        p.falling_far = true;
        p.sent.flags = sent;
        net::SelfMoveMessage stand;
        apply({.self_moves = std::span(&stand, 1)});
        const bool landed = sent & 0x2000u;
        EXPECT_EQ(p.airborne, !landed) << std::hex << sent;
        EXPECT_EQ(p.vertical_speed, landed ? 0.0f : -3.0f) << std::hex << sent;
        EXPECT_EQ(p.falling_far, !landed) << std::hex << sent;
        EXPECT_EQ(p.sent.flags & 0x2000u, 0u) << "the merge still takes the message's flags";
    }
}

TEST_F(ServerMoves, PlacementAndSpeedsBeforeIt) {
    // Back to the unplaced state, which the first half of the test needs.
    p = Player{};
    p.saved_pitch = 0.3f;
    net::SelfMoveMessage early;
    early.movement.pos = {9, 9, 9};
    const net::SpeedChangeMessage speed{kOwn, 4, 9.0f, {}};
    auto r = apply({.self_moves = std::span(&early, 1), .speeds = std::span(&speed, 1)});
    EXPECT_EQ(r.speeds.size(), 1u) << "handed back to be taken into the speeds in force";
    // The caller sends what owed_acks lists. Before the placement the list is empty because the
    // acknowledgement has gone out already; after it the list holds the speed and nothing is sent
    // here. Either way there is one acknowledgement.
    EXPECT_TRUE(r.owed_acks().empty()) << "but acknowledged here already";
    EXPECT_EQ(names(rec.take()), (Names{"ForceSpeedAck"}));
    EXPECT_EQ(p.position, glm::vec3(0.0f)) << "a relayed move before the first placement is dropped";

    apply({}, PlacementPose{{1, 2, 3}, -0.5f});
    EXPECT_FALSE(p.inactive);
    EXPECT_EQ(p.position, glm::vec3(1, 2, 3));
    // The stream's orientation is kept from 0 to 2 pi, so -0.5 is stored as about 5.783, while
    // body and camera keep -0.5.
    EXPECT_FLOAT_EQ(p.sent.orientation, kTwoPi - 0.5f);
    EXPECT_EQ(cam.pitch, 0.3f);
    EXPECT_EQ(cam.yaw, -0.5f);
    r = apply({.speeds = std::span(&speed, 1)});
    EXPECT_EQ(r.speeds.size(), 1u);
    EXPECT_EQ(r.owed_acks().size(), 1u);
    EXPECT_TRUE(rec.take().empty());
}

// A placement turns the body and the camera behind it alike, at the first placement and at a reseat
// (control of another unit, or back to the own body); an active player with no reseat keeps both.
TEST_F(ServerMoves, PlacementTurnsTheCameraWithTheBody) {
    struct Case {
        const char* what;
        bool inactive, reseat;
        float pose, facing, cam_yaw;  // the pose's facing; the body's and the camera's afterwards
    };
    const float past_pi = 4.0f;
    const Case cases[] = {
        {"first placement", true, false, 2.0f, 2.0f, 2.0f},
        {"reseat", false, true, 2.0f, 2.0f, 2.0f},
        {"reseat past pi", false, true, past_pi, past_pi - kTwoPi, past_pi},
        {"no reseat", false, false, 2.0f, 0.5f, 0.5f},
    };
    for (const Case& c : cases) {
        p = Player{};
        p.inactive = c.inactive;
        p.reseat_pending = c.reseat;
        p.facing = p.yaw2 = 0.5f;
        cam.yaw = 0.5f;
        apply({}, PlacementPose{{1, 2, 3}, c.pose});
        EXPECT_FLOAT_EQ(p.facing, c.facing) << c.what;
        EXPECT_FLOAT_EQ(p.yaw2, c.facing) << c.what;
        EXPECT_FLOAT_EQ(cam.yaw, c.cam_yaw) << c.what;
    }
}

// The controller's whole frame: a speed the server forces while the player cannot move yet (not
// placed, or flying free) is acknowledged once and is the speed the player walks at afterwards.
TEST(ServerMovesInTheController, SpeedForcedWhileUndrivenIsAckedOnceAndTakesHold) {
    struct Case {
        const char* what;
        bool placed;
        bool free_fly;
    };
    const std::vector<Case> cases = {{"not placed yet", false, false}, {"flying free", true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        engine::World world;
        double t = 10.0;
        // The clock reads t by reference, so each addition to t below sets the length of the next
        // controller frame.
        world.insert_resource(PlayerClock{[&t] { return t; }});
        setup::setup_player(world);
        Recorder rec;
        world.insert_resource(rec.commands);
        world.insert_resource(engine::Messages<net::SpeedChangeMessage>{});
        world.insert_resource(net::SelfGuid{kOwn});
        world.init_resource<quarnel_app::bindings::BindingsState>();
        quarnel_world::collision::CollisionWorld ground;
        ground.add_box(engine::Entity{900, 0}, {0, -0.5f, 0}, {100, 0.5f, 100});
        world.insert_resource(std::move(ground));
        Player& p = *world.res_mut<Player>();
        p.inactive = !c.placed;
        p.free_fly = c.free_fly;

        world.res_mut<engine::Messages<net::SpeedChangeMessage>>()->write(
            {kOwn, 7, 12.0f, quarnel_protocol::messages::movement::SpeedKind::Run});
        // No body exists in this frame, so the forced speed has to be acknowledged and remembered
        // without an entity to store it on.
        controller::control(world);
        t += 0.1;

        // The body arrives (the placement, where there was none) and the player walks forward.
        const engine::Entity body = world.spawn(net::Embodied{}, net::ActiveMover{}, engine::Transform{});
        world.res_mut<Player>()->free_fly = false;
        world.res_mut<quarnel_app::bindings::BindingsState>()->inputs_held = {quarnel_app::bindings::Input::MoveForward};
        controller::control(world);
        // The world around the placed body has loaded: the placement's hold is over.
        world.res_mut<Player>()->snap_hold = false;
        world.res_mut<Player>()->hold_start.reset();
        t += 0.1;
        controller::control(world);
        const glm::vec3 before = world.res<Player>()->position;
        t += 0.1;
        controller::control(world);
        const glm::vec3 walked = world.res<Player>()->position - before;
        // 12 yards a second for 0.1 s is 1.2. Height is left out, so settling on the ground cannot
        // disturb the measure.
        EXPECT_NEAR(glm::length(glm::vec2(walked.x, walked.z)), 1.2f, 1e-4f) << "0.1 s at the forced run speed";

        const auto sent = names(rec.take());
        // Counted over all four controller frames, because the speed could be acknowledged both on
        // arrival and again when it is taken into force.
        EXPECT_EQ(std::count(sent.begin(), sent.end(), "ForceSpeedAck"), 1);
        // The body was spawned without this component; the controller has to add it with the
        // remembered speed.
        ASSERT_NE(world.get<net::UnitSpeeds>(body), nullptr);
        EXPECT_EQ(world.get<net::UnitSpeeds>(body)->run, 12.0f);
    }
}

TEST(ReleaseOnSessionEnd, ResetsOnLogoutAndDialogDisconnects) {
    struct Case {
        bool logout;
        std::optional<bool> dialog;
        bool reset;
    };
    // An empty dialog means that no disconnect message is written at all. A disconnect with the
    // flag false leaves the player as it was.
    for (const Case c : {Case{true, std::nullopt, true}, Case{false, true, true}, Case{false, false, false}}) {
        engine::World w;
        w.insert_resource(Player{});
        auto& out = w.add_message<net::LoggedOutMessage>();
        auto& disc = w.add_message<net::DisconnectedMessage>();
        const auto id = w.register_system("release", &release_on_session_end);
        auto& p = *w.res_mut<Player>();
        p.inactive = false;
        p.position = {1, 2, 3};
        p.collision_height = 3.0f;
        p.saved_pitch = 0.2f;
        if (c.logout) out.write({});
        if (c.dialog) disc.write(net::DisconnectedMessage{"x", true, *c.dialog});
        ASSERT_TRUE(w.run_system(id));
        const auto& after = *w.res<Player>();
        // Each comparison with c.reset checks both directions: the field is back at its default
        // when a reset is due and keeps the value set above when it is not.
        EXPECT_EQ(after.position == glm::vec3(0.0f), c.reset);
        EXPECT_EQ(after.collision_height == kInitialCollisionHeight, c.reset);
        EXPECT_EQ(after.inactive, c.reset) << "a fresh player waits for its placement";
        EXPECT_EQ(!after.saved_pitch, c.reset);
    }
}

}  // namespace
}  // namespace game_player_server_moves_test_file
