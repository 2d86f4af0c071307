// The point lights a model carries.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/log.hpp"
#include "engine/ecs/commands.hpp"
#include "engine/ecs/world.hpp"
#include "engine/scene/hierarchy.hpp"
#include "engine/scene/transform.hpp"
#include "quarnel_app/game/entities/carried_light.hpp"
#include "quarnel_assets/world_assets.hpp"
#include "quarnel_world/lighting/global_light.hpp"
#include "tests/fixtures/installation/display_extras.hpp"
#include "tests/fixtures/memory_chain.hpp"

namespace game_entities_carried_light_test_file {

namespace {

namespace ent = quarnel_app::entities;
using quarnel_world::lighting::global_light::WorldPointLight;

// Builds one light of a model. The pivot {1, 2, 3} and the position {4, 6, 8} share no component,
// so a test can tell a translation taken from the position alone from one with the pivot taken
// off. The default bone of -1 stands for a light with no joint.
quarnel_assets::m2::ModelLight model_light(uint16_t kind, float intensity, bool hidden, int16_t bone = -1) {
    quarnel_assets::m2::ModelLight l;
    l.bone_pivot = {1, 2, 3};
    l.definition.kind = kind;
    l.definition.position = {4, 6, 8};
    l.definition.diffuse_color = {1.0f, 0.5f, 0.25f};
    l.definition.diffuse_intensity = intensity;
    l.definition.hidden = hidden;
    l.definition.bone = bone;
    return l;
}

TEST(CarriedLightsSpawn, PointLightsOnlyUnderTheirJointOrTheParent) {
    engine::World w;
    engine::install_hierarchy_hooks(w);
    const engine::Entity unit = w.spawn(engine::Transform{});
    const engine::Entity joint = w.spawn(engine::Transform{});
    // The list covers both ways to be dropped and three ways to be kept. Kind 0 and the hidden
    // light give no entity, so the result has three entries, in the order of this list: bone 7,
    // bone 3, then the NaN light.
    const std::vector<quarnel_assets::m2::ModelLight> lights{model_light(0, 1, false), model_light(1, 1, true),
                                                             model_light(1, 2, false, 7), model_light(1, -1, false, 3),
                                                             model_light(1, std::nanf(""), false)};
    const ent::carried_light::JointEntities joints = [&](int16_t j) -> std::optional<engine::Entity> {
        return j == 7 ? std::optional(joint) : std::nullopt;
    };
    engine::CommandQueue q;
    engine::Commands cmds(w, q);
    // The entities come back before the queue is applied. Their components are read after
    // q.apply(w), since the spawns are recorded as commands.
    const auto spawned = ent::carried_light::spawn_carried_lights(cmds, lights, unit, &joints);
    q.apply(w);
    ASSERT_EQ(spawned.size(), 3u);
    // On joint 7: the position less the joint's pivot, in engine axes.
    EXPECT_EQ(w.get<engine::ChildOf>(spawned[0])->parent, joint);
    // {4, 6, 8} less {1, 2, 3} is {3, 4, 5}, and the axis change (x, y, z) to (-y, z, -x) makes it
    // (-4, 5, -3).
    EXPECT_EQ(w.get<engine::Transform>(spawned[0])->translation, glm::vec3(-4, 5, -3));
    // The model's intensity is scaled by 4π: 2 * 12.566371 = 25.132742.
    EXPECT_FLOAT_EQ(w.get<WorldPointLight>(spawned[0])->intensity, 25.132742f);
    EXPECT_EQ(w.get<WorldPointLight>(spawned[0])->range, 48.0f);
    EXPECT_EQ(w.get<WorldPointLight>(spawned[0])->color, glm::vec3(1.0f, 0.5f, 0.25f));
    // Joint 3 has no entity: under the unit at the light's own position; a negative intensity is 0.
    EXPECT_EQ(w.get<engine::ChildOf>(spawned[1])->parent, unit);
    EXPECT_EQ(w.get<engine::Transform>(spawned[1])->translation, glm::vec3(-6, 8, -4));
    EXPECT_EQ(w.get<WorldPointLight>(spawned[1])->intensity, 0.0f);
    // A NaN intensity from the model gives a dark light, never a NaN one.
    EXPECT_EQ(w.get<WorldPointLight>(spawned[2])->intensity, 0.0f);

    // The held-item form has no joints: every light under the item.
    engine::CommandQueue q2;
    engine::Commands c2(w, q2);
    const auto held = ent::carried_light::spawn_carried_lights(c2, lights, unit);
    q2.apply(w);
    ASSERT_EQ(held.size(), 3u);
    for (auto e : held) EXPECT_EQ(w.get<engine::ChildOf>(e)->parent, unit);
    // held[0] is the bone 7 light again. With no joint to hang from, the pivot stays in: {4, 6, 8}
    // becomes (-6, 8, -4).
    EXPECT_EQ(w.get<engine::Transform>(held[0])->translation, glm::vec3(-6, 8, -4));
}

}  // namespace
}  // namespace game_entities_carried_light_test_file
