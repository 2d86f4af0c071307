/*
 * Feeds session events through the handler dispatch into a headless app world and checks what they
 * leave behind: path or relayed motion on a unit, its transform or deck offset, mode bits and
 * written messages. The fixture builds the world and wraps each kind of event in a small helper,
 * and the tests chain those helpers so that each step starts from the state the last one left.
 * Handler effects are checked directly after a send, while effects of the frame systems, such as
 * walking a path or despawning, need an app update first. Positions go in as game coordinates and
 * are read back in engine axes, where game (x, y, z) becomes (−y, z, −x).
 */
#include <gtest/gtest.h>

#include <numbers>

#include "engine/app/app.hpp"
#include "quarnel_app/session/creature_anim/ranged_hold.hpp"
#include "quarnel_app/session/go_templates/go_templates.hpp"
#include "quarnel_app/session/net/handlers/registry.hpp"
#include "quarnel_protocol/messages/gossip.hpp"
#include "quarnel_app/game/net/motion/ground.hpp"
#include "quarnel_app/session/net/motion/remote.hpp"
#include "quarnel_app/session/net/motion/spline.hpp"
#include "quarnel_app/session/net/object_motion.hpp"
#include "quarnel_app/session/net/motion/facing.hpp"
#include "quarnel_app/game/net/motion/systems.hpp"
#include "quarnel_app/session/net/plugin.hpp"
#include "quarnel_app/session/transport/components.hpp"
#include "quarnel_world/collision.hpp"
#include "quarnel_app/session/net/objects.hpp"
#include "quarnel_app/session/net/session_handlers.hpp"
#include "quarnel_protocol/messages/records.hpp"
#include "quarnel_world/model_mat/plugin.hpp"

namespace game_net_object_motion_test_file {

namespace {

using namespace quarnel_app::net;
using quarnel_app::transport::TransportRider;
using namespace std::chrono_literals;
namespace ev = quarnel_protocol::events;
namespace msg = quarnel_protocol::messages;
using K = ev::SessionEventKind;
using ev::SessionEvent;
using motion::remote::RemoteMotion;
using motion::spline::Spline;
using motion::spline::SplineStopped;

constexpr uint64_t kUnit = 0xF130000100000005ull;
constexpr uint64_t kSelf = 7;

// One fresh world per test. The app is declared before the world reference because members
// initialise in declaration order and the reference is taken from the app.
struct ObjectMotion : ::testing::Test {
    engine::App app;
    engine::World& w = app.world();
    ObjectMotion() {
        // With the motion systems beside the network chain, as the programs install it.
        NetPluginOptions options;
        options.motion = &motion::register_motion_systems;
        app.add_plugin(NetPlugin(false, std::move(options)));
        quarnel_world::model_mat::model_fade_plugin(app);  // torn-down objects fade and go
        // Set after the plug-ins, since the resource is dereferenced at once and has to exist by
        // then. No test creates an object under this GUID, so the own mover has an identity here
        // but no entity in the index.
        w.res_mut<SelfGuid>()->guid = kSelf;
    }
    // Dispatches a batch of one event. The handlers have run by the time this returns, so callers
    // may check components without updating the app.
    void send(SessionEvent e) {
        std::vector<SessionEvent> v;
        v.push_back(std::move(e));
        handlers::dispatch(w, std::move(v));
    }
    // Looks the entity up afresh on every call and dereferences the result unchecked, so it may
    // only be used while kUnit is in the index: after a create and before a removal.
    engine::Entity unit() { return *w.res<GuidIndex>()->find(kUnit); }
    // Without a path the unit simply stands at game (10, 20, 5). Calling it again for the known
    // GUID is a case of its own: the entity stays but its running motion is dropped.
    void create(std::optional<msg::update_object::movement::SplinePath> path = std::nullopt) {
        ev::ObjectCreate c;
        c.guid = kUnit;
        c.kind = ev::EntityKind::Unit;
        c.position = {10, 20, 5};
        c.orientation = 0.5f;
        c.fields.block_len = 188;
        c.spline = std::move(path);
        send(SessionEvent(K::ObjectCreate, std::move(c)));
    }
    void monster_move(std::vector<msg::Vector3d> points, uint32_t duration, bool stop = false) {
        msg::monster_move::MonsterMove m;
        m.guid = kUnit;
        // Read before the points are moved away on the next line; the other way round, the start
        // would come from an emptied vector.
        m.start = points.empty() ? msg::Vector3d{} : points.front();
        m.points = std::move(points);
        m.spline_id = 33;
        m.duration_ms = duration;
        m.stop = stop;
        send(SessionEvent(K::MonsterMove, std::move(m)));
    }
    // Takes the GUID as a parameter so that the same block can be sent for the unit, for the own
    // mover and for an object the index lacks.
    void unit_move(uint64_t guid, float x) {
        ev::UnitMove u;
        u.guid = guid;
        u.movement.pos = {x, 0, 0};
        u.movement.time = 1000;
        send(SessionEvent(K::UnitMove, std::move(u)));
    }
    void root(bool on) {
        send(SessionEvent(K::SplineMoveMode, msg::SplineMoveToggle{kUnit, msg::MoveToggleKind::Root, on}));
    }
    // In engine axes: a unit at game (3, 0, 0) reads as (0, 0, −3).
    glm::vec3 translation() { return w.get<engine::Transform>(unit())->translation; }
};

// Which mechanism owns a unit after each message.
TEST_F(ObjectMotion, WhoMovesAfterEachMessage) {
    msg::update_object::movement::SplinePath mid;
    mid.points = {{0, 0, 0}, {10, 0, 0}, {20, 0, 0}};
    // A quarter of the duration has already passed, so the block describes a path under way and
    // not one about to begin.
    mid.elapsed_ms = 500;
    mid.duration_ms = 2000;
    create(mid);
    ASSERT_TRUE(w.has<Spline>(unit())) << "a creation block in mid-path starts the path";

    unit_move(kUnit, 3);
    EXPECT_FALSE(w.has<Spline>(unit()));
    ASSERT_TRUE(w.has<RemoteMotion>(unit()));
    EXPECT_FLOAT_EQ(translation().z, -3.0f) << "the first relayed block places the unit";

    monster_move({{0, 0, 0}, {5, 0, 0}}, 1000);
    EXPECT_TRUE(w.has<Spline>(unit()));
    EXPECT_FALSE(w.has<RemoteMotion>(unit()));

    // The stop flag wins over the non-zero duration, and the stopped path's id, 33 from the
    // helper, stays behind in SplineStopped.
    monster_move({{1, 1, 1}}, 1000, true);
    EXPECT_FALSE(w.has<Spline>(unit()));
    ASSERT_TRUE(w.has<SplineStopped>(unit()));
    EXPECT_EQ(w.get<SplineStopped>(unit())->id, 33u);

    // The stop flag is off here and the path has two distinct points, so the zero duration alone
    // keeps a path from starting.
    monster_move({{0, 0, 0}, {5, 0, 0}}, 0);
    EXPECT_FALSE(w.has<Spline>(unit())) << "duration 0 is a stop";
    // A path that does start clears the stop mark left by the earlier move.
    monster_move({{0, 0, 0}, {5, 0, 0}}, 1000);
    EXPECT_FALSE(w.has<SplineStopped>(unit()));

    // Rooted: the path is kept whatever the move says.
    root(true);
    // Carries both forms of stop, the flag and a zero duration; either one ended or prevented a
    // path above, yet neither does while the unit is rooted.
    monster_move({{1, 1, 1}}, 0, true);
    EXPECT_TRUE(w.has<Spline>(unit()));
    root(false);

    unit_move(kUnit, 4);
    // Game (8, 9, 1) is engine (−9, 1, −8), hence the −9 expected for x below. The transform jumps
    // there while the relayed motion component stays.
    send(SessionEvent(K::ObjectMove, ev::ObjectMove{kUnit, {8, 9, 1}, 0}));
    EXPECT_TRUE(w.has<RemoteMotion>(unit())) << "an object move leaves relayed motion running";
    EXPECT_FLOAT_EQ(translation().x, -9.0f);

    create();
    EXPECT_FALSE(w.has<RemoteMotion>(unit()));
    EXPECT_FALSE(w.has<Spline>(unit()));
}

TEST_F(ObjectMotion, OwnMoverAndModesAndSpeeds) {
    create();
    // The own GUID is not indexed, yet its move is written out as a message instead of being
    // ignored like the unknown one after it.
    unit_move(kSelf, 1);
    EXPECT_EQ(w.res<engine::Messages<SelfMoveMessage>>()->len(), 1u);
    unit_move(0xF130000100000099ull, 1);  // not indexed: ignored
    EXPECT_EQ(w.res<GuidIndex>()->map.size(), 1u);

    // Switching a mode off that was never on leaves zero bits.
    send(SessionEvent(K::SplineMoveMode, msg::SplineMoveToggle{kUnit, msg::MoveToggleKind::Hover, false}));
    EXPECT_EQ(objects::modes_of(w, kUnit), 0u);
    // Rooting a unit in relayed motion stops it at once.
    ev::UnitMove run;
    run.guid = kUnit;
    // A bit in the low byte, which is the part of the flags that rooting has to clear for the
    // check below.
    run.movement.flags = 0x1;
    send(SessionEvent(K::UnitMove, run));
    root(true);
    EXPECT_EQ(objects::modes_of(w, kUnit), 0x1000u);
    EXPECT_EQ(w.get<RemoteMotion>(unit())->flags & 0xFF, 0u);

    // Skipped time moves a started chain's server clock, wrapping.
    w.get_mut<RemoteMotion>(unit())->chain.last_server_time = 0xFFFFFFF0u;
    // 0xFFFFFFF0 + 0x20 is 0x100000010, which leaves 0x10 in 32 bits.
    send(SessionEvent(K::MoveTimeSkipped, msg::movement::MoveTimeSkipped{kUnit, 0x20}));
    EXPECT_EQ(w.get<RemoteMotion>(unit())->chain.last_server_time, 0x10u);

    using SK = msg::movement::SpeedKind;
    send(SessionEvent(K::ForceSpeedChange, msg::movement::ForceSpeedChange{kUnit, 3, 9.0f, SK::Run}));
    EXPECT_EQ(w.res<engine::Messages<SpeedChangeMessage>>()->len(), 0u) << "no acknowledgement for a foreign mover";
    send(SessionEvent(K::ForceSpeedChange, msg::movement::ForceSpeedChange{kSelf, 4, 9.0f, SK::Run}));
    EXPECT_EQ(w.res<engine::Messages<SpeedChangeMessage>>()->len(), 1u) << "our own is acknowledged even unapplied";
    // The speed change needs a component to write into, and the check after it dereferences that
    // component.
    w.insert(unit(), UnitSpeeds{});
    send(SessionEvent(K::SpeedChanged, ev::SpeedChanged{kUnit, 3.5f, SK::Walk}));
    EXPECT_FLOAT_EQ(w.get<UnitSpeeds>(unit())->walk, 3.5f);
}

// A unit created by an update block walks a monster-move path in the frame loop, ends on its last
// point and is removed.
TEST_F(ObjectMotion, UnitWalksAPathAndIsRemoved) {
    // The path runs 1.5 yards above the collision world's floor; the clamp seats the unit on it.
    {
        namespace coll = quarnel_world::collision;
        coll::CollisionWorld cw;
        // A 100 by 100 square at engine height 0, made of two triangles. The walk stays between 0
        // and −10 on both ground axes, well inside it.
        coll::MeshData floor{{{-50, 0, -50}, {-50, 0, 50}, {50, 0, 50}, {50, 0, -50}}, {{{0, 1, 2}}, {{0, 2, 3}}}};
        cw.add_mesh(w.spawn(), *coll::build_mesh_collider(std::move(floor)));
        w.insert_resource(std::move(cw));
    }
    create();
    monster_move({{0, 0, 1.5f}, {10, 0, 1.5f}, {10, 10, 1.5f}}, 2000);
    struct Step {
        std::chrono::milliseconds since_start;
        glm::vec3 engine;  // (−y, z, −x)
    };
    // The path is 20 yards in 2 s, so 10 yards a second. At 500 ms the unit is 5 yards along the
    // first leg, game (5, 0), engine (0, −5) in x and z. At 1500 ms it has gone 15 yards, 10 along
    // x and 5 along y, engine (−5, −10). 2500 ms is past the end and must stay last, because the
    // path component is gone afterwards and the next step would dereference it.
    for (const Step s : {Step{500ms, {0, 0, -5}}, Step{1500ms, {-5, 0, -10}}, Step{2500ms, {-10, 0, -10}}}) {
        // Set the path's start back instead of waiting for the clock. The frame reads the clock a
        // little later (longer on a loaded machine): the unit may be further along by the path's
        // speed (20 yards in 2 s) times that lag.
        const auto set_at = motion::spline::Clock::now();
        w.get_mut<Spline>(unit())->start = set_at - s.since_start;
        app.update();
        const float lag = std::chrono::duration<float>(motion::spline::Clock::now() - set_at).count();
        // The lag is taken after the update, so it covers the moment the frame read the clock. A
        // lag of 20 ms, for example, allows 0.05 + 0.2 = 0.25 yards.
        const float slack = 0.05f + 10.0f * lag;
        const glm::vec3 t = translation();
        EXPECT_NEAR(t.x, s.engine.x, slack);
        EXPECT_NEAR(t.z, s.engine.z, slack);
        EXPECT_NEAR(t.y, 0.0f, 1e-3f) << "on the ground, not on the path's height";
        if (s.since_start >= 2000ms) {
            EXPECT_FALSE(w.has<Spline>(unit())) << "the path ends with its time";
        }
    }
    // Kept before the removal, because unit() can no longer find the entity once the index has
    // dropped it. The index entry goes during dispatch, the entity itself only in the next frame.
    const engine::Entity e = unit();
    send(SessionEvent(K::ObjectsRemoved, ev::ObjectsRemoved{{kUnit}}));
    EXPECT_FALSE(w.res<GuidIndex>()->find(kUnit));
    app.update();
    EXPECT_FALSE(w.alive(e)) << "nothing drawn to fade: despawned in the next frame";
}

}  // namespace

namespace {

TEST(ObjectCreation, PoseOfTheCreatedObject) {
    // Engine forward is −z, so the y part of the turned vector is the sine of the pitch.
    auto forward = [](const glm::quat& q) { return q * glm::vec3(0, 0, -1); };
    ev::ObjectCreate go;
    go.kind = ev::EntityKind::GameObject;
    go.orientation = 1.0f;
    go.fields = quarnel_protocol::messages::update_object::fields::ObjectFields::from_pairs({{10, 0}, {11, 0}, {12, 0}, {13, 0}});
    // A zero packed rotation is unusable: the facing turns the object.
    EXPECT_NEAR(motion::yaw_of(objects::creation_transform(go).rotation), 1.0f, 1e-5f);

    ev::ObjectCreate swim;
    swim.kind = ev::EntityKind::Unit;
    // The pair holds movement flags and pitch. Both cases share the 0x200000 bit and the same 0.5
    // pitch; only the low bits differ, and they decide whether the pitch tilts the body.
    swim.living = std::pair<uint32_t, float>{0x200001u, 0.5f};
    EXPECT_NEAR(forward(objects::creation_transform(swim).rotation).y, std::sin(0.5f), 1e-5f);
    swim.living = std::pair<uint32_t, float>{0x200004u, 0.5f};  // strafing only: no pitch
    EXPECT_NEAR(forward(objects::creation_transform(swim).rotation).y, 0.0f, 1e-6f);
}

TEST_F(ObjectMotion, CreatingAKnownObjectReportsItsFieldChanges) {
    create();
    EXPECT_EQ(w.res<engine::Messages<FieldChanged>>()->len(), 0u) << "a new object writes no changes";
    ev::ObjectCreate again;
    again.guid = kUnit;
    again.kind = ev::EntityKind::Unit;
    again.fields = quarnel_protocol::messages::update_object::fields::ObjectFields::from_pairs({{22, 50}});
    // Set after the assignment above, which replaces the whole fields object and would overwrite
    // it.
    again.fields.block_len = 188;
    send(SessionEvent(K::ObjectCreate, std::move(again)));
    EXPECT_EQ(w.res<engine::Messages<FieldChanged>>()->len(), 1u);
    EXPECT_EQ(w.res<GuidIndex>()->map.size(), 1u) << "the entity is reused";
}

}  // namespace

namespace {

TEST_F(ObjectMotion, GameObjectAnimationsAndTemplates) {
    namespace gossip = quarnel_protocol::messages::gossip;
    create();
    send(SessionEvent(K::GameObjectCustomAnim, gossip::GameObjectCustomAnim{0xF110000000000001ull, 3}));
    EXPECT_EQ(w.res<engine::Messages<GoCustomAnim>>()->len(), 1u) << "written whether or not the object is known";
    send(SessionEvent(K::GameObjectDespawnAnim, gossip::GameObjectDespawnAnim{kUnit}));
    EXPECT_TRUE(w.has<DespawnAnimAnnounced>(unit()));
    gossip::GameObjectTemplate t;
    t.type = 3;
    t.name = "Chest";
    send(SessionEvent(K::GameObjectInfo, gossip::GameObjectQueryResponse{55, t}));
    // The answer carries only entry 55, while the lookup takes a GUID with that entry shifted up
    // by 24 bits: 55 is 0x37, giving 0xF110000037000000.
    EXPECT_TRUE(w.res<quarnel_app::go_templates::GameObjectTemplates>()->get(0xF110000000000000ull | (55ull << 24)));
}

}  // namespace

namespace {

// A path on a transport's deck moves the rider's deck offset, never the transform; a rider of
// another transport is left alone.
TEST_F(ObjectMotion, DeckPathsMoveTheRidersOffset) {
    constexpr uint64_t kBoat = 0xF120000000000001ull;
    ev::ObjectCreate c;
    c.guid = kUnit;
    c.kind = ev::EntityKind::Unit;
    c.fields.block_len = 188;
    c.transport = msg::movement::TransportPose{kBoat, {0, 0, 0}, 0};
    send(SessionEvent(K::ObjectCreate, std::move(c)));
    const glm::vec3 before = translation();
    msg::monster_move::MonsterMove m;
    m.guid = kUnit;
    m.start = {2, 3, 1};
    m.points = {{2, 3, 1}, {12, 3, 1}};
    m.spline_id = 34;
    // Ten yards in 100 s is 0.1 yards a second, so the 0.1 tolerance on the offset's x leaves
    // about a second for the update to run. The path keeps y at 3, which can therefore be compared
    // exactly.
    m.duration_ms = 100000;
    m.transport = kBoat;
    send(SessionEvent(K::MonsterMove, std::move(m)));
    app.update();
    const auto* rider = w.get<TransportRider>(unit());
    ASSERT_TRUE(rider);
    EXPECT_NEAR(rider->offset[0], 2.0f, 0.1f);
    EXPECT_FLOAT_EQ(rider->offset[1], 3.0f);
    EXPECT_NEAR(rider->facing, 0.0f, 1e-5f) << "facing along the path";
    EXPECT_EQ(translation(), before);

    w.get_mut<TransportRider>(unit())->transport = kBoat + 1;
    // The path has barely left x = 2, so a write from it would visibly replace the 9.
    w.get_mut<TransportRider>(unit())->offset = {9, 9, 9};
    app.update();
    EXPECT_FLOAT_EQ(w.get<TransportRider>(unit())->offset[0], 9.0f);
}

// A monster move puts the unit on the deck it names, from the path's start and with the move's
// facing turned into the deck's frame; a move in the world takes it off any deck. Either way the
// unit drops its drawn shot.
TEST_F(ObjectMotion, MonsterMovesBoardOrLeaveTheirDeck) {
    constexpr uint64_t kBoat = 0xF120000000000001ull;
    const float kPi = std::numbers::pi_v<float>;
    const engine::Entity boat = w.spawn(Guid{kBoat}, game_transform(0, 0, 0, 0.5f));
    // The boat is spawned by hand, not by a create event, so it has to be indexed here for the
    // move to find its deck and its 0.5 heading.
    w.res_mut<GuidIndex>()->map[kBoat] = boat;
    create();  // at (10, 20, 5), on no deck
    using Facing = msg::monster_move::MonsterFacing;
    struct Case {
        const char* what;
        std::optional<uint64_t> transport;
        Facing facing;
        std::optional<TransportRider> rider;  // after the move
    };
    // The cases run in order on one unit. The fixed angle arrives unchanged at 1.0. The spot (10,
    // 30) lies straight along +y from the unit at (10, 20), a world angle of π/2, less the boat's
    // heading of 0.5. The third case names a deck with no entity, so it expects the facing left by
    // the second; reordering them would break it.
    const std::vector<Case> cases = {
        {"onto the boat, a fixed angle", kBoat, {Facing::Kind::Angle, {}, 0, 1.0f}, TransportRider{kBoat, {2, 3, 1}, 1.0f}},
        {"a spot seen from the unit's world place, in the deck's frame", kBoat, {Facing::Kind::Spot, {10, 30, 5}, 0, 0},
         TransportRider{kBoat, {2, 3, 1}, kPi / 2 - 0.5f}},
        {"an unknown deck keeps the rider's facing", kBoat + 1, {Facing::Kind::Spot, {10, 30, 5}, 0, 0},
         TransportRider{kBoat + 1, {2, 3, 1}, kPi / 2 - 0.5f}},
        {"a world path leaves the deck", std::nullopt, {}, std::nullopt},
    };
    for (const Case& c : cases) {
        // Put back for every case, since the move before has just removed both.
        w.insert(unit(), quarnel_app::creature_anim::RangedHold{});
        w.insert(unit(), quarnel_app::creature_anim::NockLatch{});
        msg::monster_move::MonsterMove m;
        m.guid = kUnit;
        m.start = {2, 3, 1};
        // Two equal points give no direction, so the path itself cannot supply the facing that is
        // checked.
        m.points = {{2, 3, 1}, {2, 3, 1}};
        m.duration_ms = 0;  // a stop: no path moves the offset afterwards
        m.transport = c.transport;
        m.facing = c.facing;
        send(SessionEvent(K::MonsterMove, std::move(m)));
        const auto* rider = w.get<TransportRider>(unit());
        // Asserted rather than expected: the checks below read the expected rider whenever an
        // actual one exists.
        ASSERT_EQ(rider != nullptr, c.rider.has_value()) << c.what;
        if (rider) {
            EXPECT_EQ(rider->transport, c.rider->transport) << c.what;
            EXPECT_EQ(rider->offset, c.rider->offset) << c.what;
            EXPECT_NEAR(rider->facing, c.rider->facing, 1e-5f) << c.what;
        }
        EXPECT_FALSE(w.has<quarnel_app::creature_anim::RangedHold>(unit())) << c.what;
        EXPECT_FALSE(w.has<quarnel_app::creature_anim::NockLatch>(unit())) << c.what;
    }
}

}  // namespace
}  // namespace game_net_object_motion_test_file
