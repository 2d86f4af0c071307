// Ride frames: the frame search up the parents, the heading-only frame matrix and re-expressing
// stored points when an emitter changes frames.
#include <gtest/gtest.h>

#include <glm/gtc/constants.hpp>

#include "engine/ecs/world.hpp"
#include "engine/scene/hierarchy.hpp"
#include "quarnel_world/ride_frame.hpp"

namespace {

using namespace quarnel_world::ride_frame;

void expect_same_point(glm::vec3 a, glm::vec3 b) { EXPECT_NEAR(glm::distance(a, b), 0.0f, 1e-4f) << a.x << "," << a.y << "," << a.z; }

TEST(RideFrames, FoundWithinEightEntitiesUpTheParents) {
    engine::World w;
    engine::install_hierarchy_hooks(w);
    const engine::Entity boat = w.spawn_empty();
    std::vector<engine::Entity> chain{w.spawn(RideFrame{boat})};
    for (int i = 0; i < 8; ++i) chain.push_back(w.spawn(engine::ChildOf{chain.back()}));
    RideFrames frames{&w};
    EXPECT_EQ(frames.source(chain[7]), boat);  // the frame on the eighth entity examined
    EXPECT_FALSE(frames.source(chain[8]));     // on the ninth
    EXPECT_FALSE(frames.source(w.spawn_empty()));
}

TEST(RideMatrix, KeepsHeadingAndPositionOnly) {
    engine::Transform t = engine::Transform::from_xyz(5, 1, 2);
    t.rotation = glm::angleAxis(glm::half_pi<float>(), glm::vec3(0, 1, 0)) * glm::angleAxis(0.3f, glm::vec3(0, 0, 1));
    t.scale = glm::vec3(3);
    const glm::mat4 m = ride_matrix(engine::GlobalTransform::from(t));
    expect_same_point(glm::vec3(m[0]), {0, 0, -1});  // turned a quarter, unrolled, unscaled
    expect_same_point(glm::vec3(m[1]), {0, 1, 0});
    expect_same_point(glm::vec3(m[3]), {5, 1, 2});
}

TEST(StoredFrame, RetargetKeepsWorldPositions) {
    auto at = [](glm::vec3 p, float yaw) {
        engine::Transform t = engine::Transform::from_translation(p);
        t.rotation = glm::angleAxis(yaw, glm::vec3(0, 1, 0));
        return ride_matrix(engine::GlobalTransform::from(t));
    };
    engine::World w;
    const engine::Entity a = w.spawn_empty(), b = w.spawn_empty();
    StoredFrame f;
    const glm::vec3 world_point(3, 0, 1);
    glm::vec3 stored = world_point;
    auto step = [&](StoredFrame next) {
        if (auto d = f.retarget(next)) stored = glm::vec3(*d * glm::vec4(stored, 1));
        expect_same_point(f.to_world(stored), world_point);
    };
    step({a, at({10, 0, 0}, 0.5f)});   // world → boat a
    step({a, at({10, 0, 0}, 0.5f)});   // same frame: nothing to move
    step({b, at({-4, 2, 0}, -1.0f)});  // boat a → boat b
    step({});                          // stepping off
    EXPECT_FALSE(f.retarget({}));
    StoredFrame g{a, at({1, 0, 0}, 0.0f)};
    expect_same_point(g.to_stored(g.to_world({1, 2, 3})), {1, 2, 3});
}

}  // namespace
