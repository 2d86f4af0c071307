// A boat runs its timetable over the fixture installation's path, carrying a creature and the
// player: the server creates the boat with its transport time and a creature on its deck and answers
// the boat's template; from then on the boat sails on the client's clock alone, the creature is
// placed on the moving deck, the deck's collider goes with it, and the player who stepped aboard is
// carried along, his body riding the boat's frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/app/app.hpp"
#include "engine/core/time.hpp"
#include "engine/ecs/world.hpp"
#include "engine/scene/transform.hpp"
#include "quarnel_app/session/net/handlers/registry.hpp"
#include "quarnel_app/session/net/plugin.hpp"
#include "quarnel_app/game/player/player.hpp"
#include "quarnel_app/game/player/ride.hpp"
#include "quarnel_app/tests/game/transport/transport_app.hpp"
#include "quarnel_app/game/transport/deck_pose.hpp"
#include "quarnel_assets/world_assets.hpp"
#include "quarnel_world/collision.hpp"
#include "quarnel_world/colliders.hpp"
#include "quarnel_world/ride_frame.hpp"
#include "tests/fixtures/installation/installation.hpp"
#include "tests/fixtures/installation/transport_paths.hpp"
#include "tests/fixtures/log_lines.hpp"
#include "tests/fixtures/memory_chain.hpp"

namespace game_transport_boat_scenario_test_file {

namespace {

using namespace transport_test;
namespace inst = quarnel_fixtures::installation;
namespace ev = quarnel_protocol::events;
namespace net = quarnel_app::net;
namespace coll = quarnel_world::collision;
using quarnel_fixtures::log_lines_with;

const uint64_t kBoat = boat_guid(inst::kBoatEntry, 1);
constexpr uint64_t kDeckhand = 0xF130000100000007ull;

// The installation's tables, as the game's archives hold them.
std::shared_ptr<quarnel_fixtures::MemoryChain> installation_tables() {
    std::vector<quarnel_fixtures::NamedBytes> files;
    for (auto& a : inst::archives())
        if (a.name == "dbc.MPQ")
            for (auto& f : a.files)
                if (f.name != "(listfile)") files.emplace_back(f.name, f.data);
    return std::make_shared<quarnel_fixtures::MemoryChain>(std::move(files));
}

struct Voyage {
    std::shared_ptr<quarnel_fixtures::MemoryChain> data = installation_tables();
    engine::App app;
    tr::Clock::time_point t0 = tr::Clock::time_point{} + 1h;
    quarnel_app::player::Player& player() { return *w().res_mut<quarnel_app::player::Player>(); }
    float camera_yaw = 0;
    engine::Entity body;

    Voyage() {
        engine::log::clear_recent();
        app.add_plugin(engine::TransformPlugin{});
        w().insert_resource(quarnel_assets::WorldAssets(std::shared_ptr<const quarnel_formats::chain::Chain>(data, &data->chain())));
        app.add_plugin(net::NetPlugin(false));
        app.add_plugin(tr::TransportPlugin{});
        w().init_resource<coll::CollisionWorld>();
        w().insert_resource(tr::TransportNow{t0});
        w().insert_resource(quarnel_world::terrain::CurrentMap{inst::kMapId});
        quarnel_app::player::Player p;
        p.inactive = false;
        w().insert_resource(p);
        body = w().spawn(net::Embodied{}, engine::Transform{});
    }
    engine::World& w() { return app.world(); }
    void send(ev::SessionEvent e) {
        std::vector<ev::SessionEvent> v;
        v.push_back(std::move(e));
        net::handlers::dispatch(w(), std::move(v));
    }
    engine::Entity find(uint64_t guid) { return *w().res<net::GuidIndex>()->find(guid); }
    // One frame at t0 + ms; the player's controller carries him after the transport chain.
    void at(std::chrono::milliseconds ms) {
        w().res_mut<tr::TransportNow>()->at = t0 + ms;
        app.update();
        quarnel_app::player::carry(player(), camera_yaw, quarnel_app::player::ride_world(w()));
    }
    const engine::Transform& pose(engine::Entity e) { return *w().get<engine::Transform>(e); }
};

TEST(TransportVoyage, ABoatRunsItsTimetableCarryingACreatureAndThePlayer) {
    Voyage v;
    // The server: the boat with its transport time, a deckhand on its deck, then the boat's template.
    ev::ObjectCreate boat;
    boat.guid = kBoat;
    boat.kind = ev::EntityKind::GameObject;
    boat.position = {inst::kBoatNodes[1][0], inst::kBoatNodes[1][1], inst::kBoatNodes[1][2]};
    boat.fields = net::ObjectFields::from_pairs({{3, inst::kBoatEntry}, {21, 15}});
    boat.fields.block_len = 26;
    boat.transport_time = 0;
    v.send(ev::SessionEvent(ev::SessionEventKind::ObjectCreate, std::move(boat)));
    ev::ObjectCreate deckhand;
    deckhand.guid = kDeckhand;
    deckhand.kind = ev::EntityKind::Unit;
    deckhand.fields.block_len = 188;
    deckhand.transport = quarnel_protocol::messages::movement::TransportPose{kBoat, {2, -1, 1.5}, 0.5f};
    v.send(ev::SessionEvent(ev::SessionEventKind::ObjectCreate, std::move(deckhand)));
    const engine::Entity ship = v.find(kBoat), hand = v.find(kDeckhand);
    // The clock runs from the instant the boat's state arrived.
    v.t0 = v.w().get<tr::TransportAnchor>(ship)->arrived;

    // The boat's collider, as the entity display gives a transport: a deck that follows it.
    coll::MeshData deck;
    deck.vertices = {{-6, 1, -6}, {-6, 1, 6}, {6, 1, 6}, {6, 1, -6}};
    deck.triangles = {{0, 1, 2}, {0, 2, 3}};
    const auto shape = *coll::build_mesh_collider(std::move(deck));
    const uint32_t key = v.w().res_mut<coll::CollisionWorld>()->add_mesh(ship, shape);
    v.w().insert(ship, coll::Collider{key});
    v.w().insert(ship, quarnel_world::terrain_stream::collider::KinematicBody{shape});

    v.at(0ms);
    EXPECT_EQ(log_lines_with("taxi path nodes: 1 paths"), 1u);
    EXPECT_FALSE(v.w().has<tr::Transport>(ship)) << "no template yet: the boat waits, hidden";
    EXPECT_EQ(*v.w().get<engine::Visibility>(ship), engine::Visibility::Hidden);
    quarnel_app::player::update_attachment(v.player(), quarnel_app::player::ride_world(v.w()), ship, true, false);
    EXPECT_FALSE(v.player().riding()) << "an unarmed boat is no deck to board";

    std::array<int32_t, 24> data{};
    data[0] = int32_t(inst::kBoatPath);
    data[1] = inst::kBoatSpeed;
    data[2] = inst::kBoatAcceleration;
    v.w().res_mut<quarnel_app::go_templates::GameObjectTemplates>()->insert(inst::kBoatEntry, 15, "Boat", data);
    v.at(10ms);
    const tr::Transport* armed = v.w().get<tr::Transport>(ship);
    ASSERT_TRUE(armed && armed->timetable());
    const auto& timetable = *armed->timetable();
    EXPECT_EQ(*v.w().get<engine::Visibility>(ship), engine::Visibility::Inherited);

    // The player steps aboard two yards off the boat's middle.
    v.player().position = v.pose(ship).translation + glm::vec3(2, 1, 0);
    quarnel_app::player::update_attachment(v.player(), quarnel_app::player::ride_world(v.w()), ship, true, false);
    ASSERT_TRUE(v.player().riding());
    const glm::vec3 aboard = glm::inverse(v.pose(ship).rotation) * glm::vec3(2, 1, 0);

    // A voyage of a whole cycle in steps of a second and a half: the boat is where its timetable
    // says, the deckhand and the player stand where they stood on the deck, the deck collider is
    // under the boat's middle, and the bodies ride the boat's frame.
    const glm::vec3 start = v.pose(ship).translation;
    float farthest = 0;
    bool sailed = false, docked_again = false;
    for (uint32_t ms = 1500; ms <= timetable.period_ms + 1500; ms += 1500) {
        v.at(std::chrono::milliseconds(ms));
        const tr::DeckSample s = tr::sample_at(*armed, ms % timetable.period_ms, inst::kMapId);
        const engine::Transform& at = v.pose(ship);
        ASSERT_EQ(at.translation, tr::deck_translation(s)) << ms;
        ASSERT_EQ(at.rotation, tr::deck_rotation(s.facing)) << ms;
        farthest = std::max(farthest, glm::length(at.translation - start));
        sailed = sailed || armed->departed;
        docked_again = docked_again || (sailed && !armed->departed);

        const glm::vec3 hand_at = at.rotation * glm::vec3(1, 1.5f, -2) + at.translation;
        EXPECT_LT(glm::length(v.pose(hand).translation - hand_at), 1e-3f) << ms;
        EXPECT_NEAR(std::abs(glm::dot(v.pose(hand).rotation, at.rotation * tr::deck_rotation(0.5f))), 1.0f, 1e-5f)
            << "turned with the boat, " << ms;
        EXPECT_LT(glm::length(v.player().position - (at.rotation * aboard + at.translation)), 1e-3f) << ms;

        const coll::WorldCollision world(*v.w().res<coll::CollisionWorld>(), nullptr);
        const auto floor = world.ray_body(at.translation + glm::vec3(0, 3, 0), glm::vec3(0, -1, 0), 5.0f);
        ASSERT_TRUE(floor) << "the deck moved with the boat by " << ms;
        EXPECT_EQ(floor->entity, ship);
        EXPECT_NEAR(floor->distance, 2.0f, 1e-3f);

        for (engine::Entity rider : {hand, v.body}) {
            const auto* frame = v.w().get<quarnel_world::ride_frame::RideFrame>(rider);
            ASSERT_TRUE(frame) << ms;
            EXPECT_EQ(frame->frame, ship);
        }
    }
    EXPECT_GT(farthest, 100.0f) << "it crossed the pond";
    EXPECT_TRUE(sailed);
    EXPECT_TRUE(docked_again) << "and waited at a stop";
}

}  // namespace
}  // namespace game_transport_boat_scenario_test_file
