// What stands on the decks: riders composed through their transport's pose and yaw, deck walkers
// set onto the deck, ride frames, and the player's ride across map changes (the off-map warning and
// the worldport re-anchoring).
#include <gtest/gtest.h>

#include <cmath>

#include "engine/ecs/world.hpp"
#include "quarnel_app/session/net/messages.hpp"
#include "quarnel_app/session/net/motion/facing.hpp"
#include "quarnel_app/session/net/motion/remote.hpp"
#include "quarnel_app/session/net/motion/spline.hpp"
#include "quarnel_app/game/player/player.hpp"
#include "quarnel_app/tests/game/transport/transport_app.hpp"
#include "quarnel_app/game/transport/clock.hpp"
#include "quarnel_app/game/transport/deck_pose.hpp"
#include "quarnel_world/collision.hpp"
#include "quarnel_world/ride_frame.hpp"
#include "tests/fixtures/log_lines.hpp"

namespace game_transport_riders_test_file {

namespace {

using namespace transport_test;
using quarnel_app::net::motion::remote::RemoteMotion;
using quarnel_app::net::motion::spline::Spline;
using quarnel_fixtures::log_lines_with;
using quarnel_formats::transports::TransportTimetable;
using quarnel_world::ride_frame::RideFrame;

constexpr uint64_t kBoat = 0xF120000000000001ull;

// A path from map 0 across to map 1 and back in one cycle.
std::shared_ptr<const TransportTimetable> crossing() {
    const std::vector<TaxiPathNode> route = {node(0, 0),          node(100, 0, 0, 2, 2), node(200, 0),
                                             node(300, 0, 0, 2, 2), node(400, 0),         node(0, 500, 1),
                                             node(100, 500, 1, 2, 2), node(200, 500, 1),    node(300, 500, 1, 2, 2),
                                             node(400, 500, 1),     node(500, 500, 1)};
    return std::make_shared<const TransportTimetable>(*TransportTimetable::build(route, 20, 4));
}

uint32_t first_phase_on(const TransportTimetable& t, uint32_t map) {
    for (uint32_t p = 0; p < t.period_ms; p += 10)
        if (t.sample(p).map == map) return p;
    return 0;
}

struct Riders : TransportApp {
    engine::Entity deck_at(uint64_t guid, glm::vec3 at, glm::quat rotation) {
        const engine::Entity e = anchored(guid);
        w().insert(e, engine::Transform{at, rotation});
        return e;
    }
    engine::Entity rider(uint64_t transport, std::array<float, 3> offset, float facing) {
        return w().spawn(tr::TransportRider{transport, offset, facing}, engine::Transform{}, RemoteMotion{});
    }
};

// The rider's yaw is the first angle of the deck's Y, X, Z decomposition, so a rolling, pitching
// boat still turns its riders by its heading alone; the rider's place is the deck's full rotation.
TEST(TransportRiders, ComposedThroughTheDecksPoseAndYaw) {
    Riders t;
    const float yaw = 0.7f, pitch = 0.2f, roll = -0.1f;
    const glm::quat deck_rotation = glm::angleAxis(yaw, glm::vec3(0, 1, 0)) * glm::angleAxis(pitch, glm::vec3(1, 0, 0)) *
                                    glm::angleAxis(roll, glm::vec3(0, 0, 1));
    // A lift's deck: an armed elevator keeps the pose written here, since no clock runs without
    // keyframes.
    const engine::Entity boat = t.deck_at(kBoat, {10, 2, -30}, deck_rotation);
    t.w().insert(boat, tr::Transport{tr::ElevatorRoute{}});
    t.deck_at(kBoat + 1, {}, glm::quat(1, 0, 0, 0));  // anchored, not armed
    const engine::Entity nested = t.deck_at(kBoat + 2, {}, glm::quat(1, 0, 0, 0));
    t.w().insert(nested, tr::Transport{tr::ElevatorRoute{}});
    t.w().insert(nested, tr::TransportRider{kBoat, {}, 0});

    const engine::Entity sailor = t.rider(kBoat, {3, -4, 1}, 0.5f);
    const engine::Entity stowaway = t.rider(kBoat + 1, {3, -4, 1}, 0.5f);
    const engine::Entity stacked = t.rider(kBoat + 2, {3, -4, 1}, 0.5f);
    const engine::Entity lost = t.rider(kBoat + 9, {3, -4, 1}, 0.5f);
    t.w().remove_resource<quarnel_world::terrain::CurrentMap>();  // the decks keep the poses set here
    t.at(0ms);

    const glm::vec3 want = deck_rotation * glm::vec3(4, 1, -3) + glm::vec3(10, 2, -30);
    const engine::Transform& pose = t.pose(sailor);
    EXPECT_NEAR(glm::length(pose.translation - want), 0.0f, 1e-4f);
    EXPECT_NEAR(quarnel_app::net::motion::yaw_of(pose.rotation), 0.5f + yaw, 1e-5f);
    EXPECT_NEAR(std::abs(glm::dot(pose.rotation, tr::deck_rotation(0.5f + yaw))), 1.0f, 1e-6f) << "turned about the up axis only";
    const RemoteMotion& m = *t.w().get<RemoteMotion>(sailor);
    EXPECT_NEAR(m.position[0], -want.z, 1e-4f);
    EXPECT_NEAR(m.position[1], -want.x, 1e-4f);
    EXPECT_NEAR(m.position[2], want.y, 1e-4f);
    EXPECT_NEAR(m.facing, 0.5f + yaw, 1e-5f);
    for (engine::Entity e : {stowaway, stacked, lost})
        EXPECT_EQ(t.pose(e), engine::Transform{}) << "an unarmed, riding or unknown transport composes nothing";
    EXPECT_EQ(t.pose(nested), engine::Transform{}) << "a transport is never composed as a rider";
}

// Deck walkers on a ground path are set onto the surface the 6.5-yard ray from 2.5 yards above them
// finds; flyers, walkers off a deck path and anything outside the ray keep their height.
TEST(TransportRiders, DeckWalkersStandOnTheDeck) {
    Riders t;
    // The deck: one surface at y = 10, facing up.
    auto& collision = t.w().init_resource<quarnel_world::collision::CollisionWorld>();
    quarnel_world::collision::MeshData surface;
    surface.vertices = {{-50, 10, -50}, {-50, 10, 50}, {50, 10, 50}, {50, 10, -50}};
    surface.triangles = {{0, 1, 2}, {0, 2, 3}};
    collision.add_mesh(t.w().spawn(), *quarnel_world::collision::build_mesh_collider(std::move(surface)));
    struct Case {
        const char* what;
        float height;
        bool on_deck_path, flying;
        float want;
    };
    const std::vector<Case> cases = {
        {"a yard below", 9.0f, true, false, 10.0f},
        {"on the deck", 10.0f, true, false, 10.0f},
        {"almost four yards above", 13.9f, true, false, 10.0f},
        {"more than four yards above", 14.2f, true, false, 14.2f},
        {"more than 2.5 yards below", 7.3f, true, false, 7.3f},
        {"flying", 9.0f, true, true, 9.0f},
        {"a path in the world", 9.0f, false, false, 9.0f},
    };
    std::vector<engine::Entity> walkers;
    for (const Case& c : cases) {
        Spline path;
        if (c.on_deck_path) path.transport = kBoat;
        path.linear = !c.flying;
        walkers.push_back(t.w().spawn(tr::TransportRider{kBoat + 5, {}, 0}, path,
                                      engine::Transform{glm::vec3(1, c.height, 2)}, RemoteMotion{}));
    }
    t.at(0ms);
    for (size_t i = 0; i < cases.size(); ++i) {
        EXPECT_NEAR(t.pose(walkers[i]).translation.y, cases[i].want, 1e-4f) << cases[i].what;
        if (cases[i].want != cases[i].height) {
            const RemoteMotion& m = *t.w().get<RemoteMotion>(walkers[i]);
            EXPECT_EQ(m.position, (std::array<float, 3>{-2, -1, cases[i].want})) << cases[i].what;
        }
    }
}

// Riders and the player's one body get the frame of the transport they ride; two bodies give the
// player's none; leaving takes it away and a new transport replaces it.
TEST(TransportRiders, RideFramesFollowTheRides) {
    Riders t;
    quarnel_app::player::Player player;
    const engine::Entity boat = t.anchored(kBoat), ship = t.anchored(kBoat + 1);
    player.transport = boat;
    t.w().insert_resource(player);
    const engine::Entity body = t.w().spawn(quarnel_app::net::Embodied{});
    const engine::Entity sailor = t.rider(kBoat, {}, 0);
    const engine::Entity adrift = t.rider(kBoat + 9, {}, 0);
    const auto frame = [&](engine::Entity e) -> std::optional<engine::Entity> {
        const auto* f = t.w().get<RideFrame>(e);
        return f ? std::optional(f->frame) : std::nullopt;
    };
    t.at(0ms);
    EXPECT_EQ(frame(body), boat);
    EXPECT_EQ(frame(sailor), boat);
    EXPECT_EQ(frame(adrift), std::nullopt) << "its transport is unknown";

    t.w().get_mut<tr::TransportRider>(sailor)->transport = kBoat + 1;
    const engine::Entity twin = t.w().spawn(quarnel_app::net::Embodied{});
    t.at(1ms);
    EXPECT_EQ(frame(sailor), ship);
    EXPECT_EQ(frame(body), std::nullopt) << "two bodies: neither is the player's";
    EXPECT_EQ(frame(twin), std::nullopt);

    t.w().despawn(twin);
    t.w().remove<tr::TransportRider>(sailor);
    t.w().res_mut<quarnel_app::player::Player>()->stop_riding();
    t.at(2ms);
    EXPECT_EQ(frame(sailor), std::nullopt);
    EXPECT_EQ(frame(body), std::nullopt);
}

// A ridden boat whose timetable is on another map is reported after three frames in a row, once,
// until the maps agree again; a seam of one or two frames says nothing.
TEST(TransportRiders, ARiddenBoatOnAnotherMapIsReportedOnceAfterThreeFrames) {
    Riders t;
    const auto timetable = crossing();
    const uint32_t away = first_phase_on(*timetable, 1);
    const engine::Entity boat = t.anchored(kBoat, away);
    t.w().insert(boat, tr::Transport{tr::PathRoute{timetable}});
    quarnel_app::player::Player player;
    player.transport = boat;
    t.w().insert_resource(player);
    const std::string warning = fmt::format("transport {:#x}: RIDDEN but its own timetable says map 1 while we are on map 0", kBoat);
    const auto frames = [&](int n) {
        for (int i = 0; i < n; ++i) t.at(0ms);
        return log_lines_with(warning);
    };
    EXPECT_EQ(frames(2), 0u);
    t.w().insert_resource(quarnel_world::terrain::CurrentMap{1});
    t.at(0ms);  // the maps agree: the count starts again
    t.w().insert_resource(quarnel_world::terrain::CurrentMap{0});
    EXPECT_EQ(frames(2), 0u);
    EXPECT_EQ(frames(1), 1u);
    EXPECT_EQ(frames(5), 1u) << "reported once";
    t.w().insert_resource(quarnel_world::terrain::CurrentMap{1});
    t.at(0ms);
    t.w().insert_resource(quarnel_world::terrain::CurrentMap{0});
    EXPECT_EQ(frames(3), 2u) << "again once the maps had agreed";
}

// At a worldport that names a transport the ridden boat's clock is moved to its first time on the
// destination map and its deck posed there at once; a boat already there keeps its clock.
TEST(TransportRiders, AWorldportReanchorsTheRiddenBoat) {
    const auto timetable = crossing();
    const uint32_t period = timetable->period_ms;
    const uint32_t on_one = first_phase_on(*timetable, 1);
    struct Case {
        const char* what;
        std::optional<uint32_t> announced;
        uint32_t destination, timer;
        bool moved, posed;
        uint32_t timer_after;
    };
    const std::vector<Case> cases = {
        {"no transport announced", std::nullopt, 1, 0, false, false, 0},
        {"already on the destination", 1, 1, on_one, false, true, on_one},
        {"re-anchored to its first time there", 1, 1, 0, true, true, timetable->first_cycle_on_map(250, 1).value()},
        {"a map its path never visits", 1, 7, 0, false, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Riders t;
        const engine::Entity boat = t.anchored(kBoat, c.timer);
        t.w().insert(boat, tr::Transport{tr::PathRoute{timetable}});
        quarnel_app::player::Player player;
        player.transport = boat;
        t.w().insert_resource(player);
        t.w().remove_resource<quarnel_world::terrain::CurrentMap>();  // the tick leaves the deck alone
        t.w().write(quarnel_app::net::WorldportMessage{c.announced, c.destination});
        t.at(250ms);
        const auto& anchor = *t.w().get<tr::TransportAnchor>(boat);
        EXPECT_EQ(anchor.timer, c.timer_after);
        EXPECT_EQ(anchor.arrived, c.moved ? t.t0 + 250ms : t.t0);
        EXPECT_EQ(t.visibility(boat), c.posed ? engine::Visibility::Inherited : engine::Visibility::Hidden);
        if (c.posed) {
            const auto s = timetable->sample(tr::phase_ms(anchor, t.t0 + 250ms, period));
            EXPECT_EQ(s.map, 1u);
            EXPECT_EQ(t.pose(boat).translation, glm::vec3(-s.position[1], s.position[2], -s.position[0]));
        }
        EXPECT_EQ(log_lines_with("re-anchored across the seam to map 1"), c.moved ? 1u : 0u);
        EXPECT_EQ(log_lines_with("its own path never visits — cannot re-anchor"), c.destination == 7 ? 1u : 0u);
    }
}

TEST(TransportRiders, ALiftCannotBeReanchored) {
    Riders t;
    const engine::Entity lift = t.anchored(kBoat);
    t.w().insert(lift, tr::Transport{tr::ElevatorRoute{}});
    quarnel_app::player::Player player;
    player.transport = lift;
    t.w().insert_resource(player);
    t.w().write(quarnel_app::net::WorldportMessage{1u, 1});
    t.at(0ms);
    EXPECT_EQ(log_lines_with(fmt::format("transport {:#x}: rode a transfer to map 1 its own path never visits", kBoat)), 1u);
    EXPECT_EQ(t.w().get<tr::TransportAnchor>(lift)->timer, 0u);
}

}  // namespace
}  // namespace game_transport_riders_test_file
