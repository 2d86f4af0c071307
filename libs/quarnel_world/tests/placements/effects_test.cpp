// Emitters of placed models: on a joint anchor they keep their offset from the joint's pivot,
// without a host they stay where the model puts them.
#include <gtest/gtest.h>

#include <array>

#include "engine/ecs/command_queue.hpp"
#include "engine/ecs/commands.hpp"
#include "engine/ecs/world.hpp"
#include "quarnel_world/particles/emitter.hpp"
#include "quarnel_world/placements/effects.hpp"
#include "quarnel_world/tests/emitter_fixture.hpp"

namespace {

namespace qp = quarnel_world::placements;
namespace pt = quarnel_world::particles;

quarnel_assets::m2::ModelEmitter sparks() {
    auto m = quarnel_world::test_fixtures::steady_emitter(2);
    m.definition.position = {1, 2, 3};
    m.bone_pivot = {0, 0, 1};
    return m;
}

TEST(PlacementEffects, JointEmittersKeepTheirOffsetFromThePivot) {
    for (bool hosted : {true, false}) {
        SCOPED_TRACE(hosted ? "on a joint" : "without a host");
        engine::World w;
        engine::CommandQueue q;
        engine::Commands cmds(w, q);
        const auto model = w.spawn(engine::Transform{});
        const auto joint = w.spawn(engine::Transform{});
        const qp::PlacementHost host{model, {{2, joint}}};
        const std::array emitters{sparks()};
        std::vector<engine::Entity> spawned;
        qp::spawn_emitters_for(cmds, emitters, engine::Transform{}, hosted ? &host : nullptr, qp::FadeRecord{},
                               spawned);
        q.apply(w);
        ASSERT_EQ(spawned.size(), 1u);
        const auto& at = w.get<pt::ParticleEmitter>(spawned[0])->def.position;
        EXPECT_EQ((std::array{at[0], at[1], at[2]}), (std::array{1.0f, 2.0f, hosted ? 2.0f : 3.0f}));
    }
}

}  // namespace
