// Riding transports: the finder's depth, boarding once, staying on in the air, the carry of a turning
// boat, and leaving on world geometry, in the water or when the boat vanishes.
#include <gtest/gtest.h>

#include <map>

#include "engine/ecs/world.hpp"
#include "engine/scene/hierarchy.hpp"
#include "quarnel_app/session/transport/components.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_app/game/player/angles.hpp"
#include "quarnel_app/game/player/ride.hpp"

namespace game_player_ride_test_file {

namespace {

using namespace quarnel_app::player;

engine::Entity ent(uint32_t i) { return engine::Entity{i, 0}; }

struct Rides {
    std::map<uint32_t, TransportView> transports;
    std::map<uint32_t, uint32_t> parents;
    RideWorld view() {
        return {[this](engine::Entity e) -> std::optional<TransportView> {
                    auto it = transports.find(e.index);
                    if (it == transports.end()) return std::nullopt;
                    return it->second;
                },
                [this](engine::Entity e) -> std::optional<engine::Entity> {
                    auto it = parents.find(e.index);
                    if (it == parents.end()) return std::nullopt;
                    return ent(it->second);
                }};
    }
    static engine::Transform at(glm::vec3 p, float yaw) {
        engine::Transform t;
        t.translation = p;
        t.rotation = glm::quat(std::cos(yaw / 2), 0, std::sin(yaw / 2), 0);
        return t;
    }
};

// Armed transports are what the player boards; an anchored transport game object not yet armed,
// like any other object, is ground.
TEST(Ride, ArmedTransportsAreRideable) {
    engine::World w;
    engine::install_hierarchy_hooks(w);
    const auto anchored = w.spawn(quarnel_app::net::Guid{20}, quarnel_app::transport::TransportAnchor{}, engine::Transform{});
    const auto ship = w.spawn(quarnel_app::net::Guid{21}, quarnel_app::transport::Transport{}, engine::Transform{});
    const auto crate = w.spawn(quarnel_app::net::Guid{22}, engine::Transform{});
    const auto deck = w.spawn(engine::Transform{}, engine::ChildOf{ship});
    const RideWorld rides = ride_world(w);
    EXPECT_FALSE(rides.transport(anchored));
    EXPECT_EQ(rides.transport(ship)->guid, 21u);
    EXPECT_FALSE(rides.transport(crate));
    const auto found = find_transport(rides, deck);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->first, ship);
}

TEST(Ride, FinderLooksThreeAncestorsUp) {
    Rides r;
    r.transports[1] = {0xF1, Rides::at({}, 0)};
    // A chain of colliders under the transport: 2, 3, 4 and 5 lie one to four levels below it.
    r.parents = {{2, 1}, {3, 2}, {4, 3}, {5, 4}};
    const auto w = r.view();
    EXPECT_EQ(find_transport(w, ent(1))->first, ent(1));
    EXPECT_EQ(find_transport(w, ent(4))->first, ent(1)) << "three levels below the transport";
    EXPECT_FALSE(find_transport(w, ent(5))) << "four levels below";
    EXPECT_FALSE(find_transport(w, ent(9)));
}

TEST(Ride, BoardCarryAndLeave) {
    Rides r;
    r.transports[1] = {0xF120000000000001ull, Rides::at({10, 0, 0}, 0)};
    const auto w = r.view();
    Player p;
    p.position = {12, 1, 0};
    float cam = 0.5f;
    update_attachment(p, w, ent(1), true, false);
    ASSERT_TRUE(p.riding());
    EXPECT_EQ(p.transport_guid, std::optional<uint64_t>(0xF120000000000001ull));
    EXPECT_EQ(p.transport_offset, glm::vec3(2, 1, 0));
    update_attachment(p, w, ent(1), true, false);
    EXPECT_EQ(p.transport_offset, glm::vec3(2, 1, 0)) << "boarding again changes nothing";

    // The boat turns a quarter and moves: the player goes with it and turns as much, camera too.
    p.facing = 0.25f;
    r.transports[1].transform = Rides::at({10, 0, 5}, kPi / 2);
    carry(p, cam, w);
    EXPECT_NEAR(p.position.x, 10.0f, 1e-5f);
    EXPECT_NEAR(p.position.z, 3.0f, 1e-5f);
    EXPECT_NEAR(p.facing, 0.25f + kPi / 2, 1e-5f);
    EXPECT_NEAR(cam, 0.5f + kPi / 2, 1e-5f);

    // In the air the ride is kept; on the quay it ends; in the water too.
    update_attachment(p, w, std::nullopt, false, false);
    EXPECT_TRUE(p.riding());
    update_attachment(p, w, ent(7), true, false);
    EXPECT_FALSE(p.riding());
    update_attachment(p, w, ent(1), true, false);
    update_attachment(p, w, ent(1), false, true);
    EXPECT_FALSE(p.riding());

    // A vanished boat ends the ride silently.
    update_attachment(p, w, ent(1), true, false);
    r.transports.clear();
    carry(p, cam, w);
    EXPECT_FALSE(p.riding());
}

}  // namespace
}  // namespace game_player_ride_test_file
