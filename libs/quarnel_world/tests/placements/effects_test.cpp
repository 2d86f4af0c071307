// Emitters of placed models: on a joint anchor they keep their offset from the joint's pivot,
// without a host they stay where the model puts them, and a fallback joint carries those the host
// has no anchor for. Ribbons are counted as they spawn.
#include <gtest/gtest.h>

#include <array>

#include "engine/ecs/command_queue.hpp"
#include "engine/ecs/commands.hpp"
#include "engine/ecs/world.hpp"
#include "quarnel_world/particles/emitter.hpp"
#include "quarnel_world/placements/effects.hpp"
#include "quarnel_world/ribbons/trail.hpp"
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

// An emitter the host has no anchor for follows the fallback joint with its whole offset; one on an
// anchor keeps the anchor; without a fallback an unanchored emitter follows nothing.
TEST(PlacementEffects, AFallbackJointCarriesTheEmittersOffTheAnchors) {
    struct Case {
        const char* name;
        uint16_t bone;
        bool hosted, fallback;
        int joint;  // 0 none, 1 the anchor, 2 the fallback
        float z;
    };
    const Case cases[] = {
        {"anchored, fallback given", 2, true, true, 1, 2.0f},
        {"host without the anchor", 5, true, true, 2, 3.0f},
        {"no host", 2, false, true, 2, 3.0f},
        {"no host, no fallback", 2, false, false, 0, 3.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::World w;
        engine::CommandQueue q;
        engine::Commands cmds(w, q);
        const auto model = w.spawn(engine::Transform{});
        const auto joint = w.spawn(engine::Transform{});
        const auto first_part = w.spawn(engine::Transform{});
        const qp::PlacementHost host{model, {{2, joint}}};
        auto em = sparks();
        em.definition.bone = c.bone;
        const std::array emitters{em};
        std::vector<engine::Entity> spawned;
        engine::Transform placement = engine::Transform::from_xyz(100, 0, 5);
        qp::spawn_emitters_for(cmds, emitters, placement, c.hosted ? &host : nullptr, qp::FadeRecord{}, spawned,
                               c.fallback ? std::optional(first_part) : std::nullopt);
        q.apply(w);
        ASSERT_EQ(spawned.size(), 1u);
        const auto& e = *w.get<pt::ParticleEmitter>(spawned[0]);
        const std::optional<engine::Entity> want = c.joint == 1   ? std::optional(joint)
                                                   : c.joint == 2 ? std::optional(first_part)
                                                                  : std::nullopt;
        EXPECT_EQ(e.joint, want);
        EXPECT_EQ(e.def.position[2], c.z);
        EXPECT_EQ(e.transform.translation, placement.translation);
    }
}

// Only the ribbons that spawn are counted: one without a parent, a texture or a positive edge rate
// is not.
TEST(PlacementEffects, RibbonsAreCountedAsTheySpawn) {
    quarnel_assets::m2::ModelRibbon good;
    good.definition.edges_per_second = 30.0f;
    good.definition.height_above.keys = {{0, 1.0f}};
    good.definition.edge_lifetime = 1.0f;
    good.texture = quarnel_world::particles::ImageHandle::fixed(9);
    auto bare = good;
    bare.texture.reset();
    auto still = good;
    still.definition.edges_per_second = 0.0f;
    auto far_bone = good;
    far_bone.definition.bone = 7;
    const std::array ribbons{good, bare, still, far_bone};

    engine::World w;
    engine::CommandQueue q;
    engine::Commands cmds(w, q);
    const auto model = w.spawn(engine::Transform{});
    const qp::PlacementHost host{model, {{0, w.spawn(engine::Transform{})}}};
    EXPECT_EQ(qp::spawn_ribbons_for(cmds, ribbons, engine::Transform{}, &host, std::nullopt, qp::FadeRecord{}), 1u);
    EXPECT_EQ(qp::spawn_ribbons_for(cmds, ribbons, engine::Transform{}, &host, model, qp::FadeRecord{}), 2u);
    q.apply(w);
    size_t trails = 0;
    for (auto item : w.query<const quarnel_world::ribbons::RibbonTrail&>()) {
        (void)item;
        trails += 1;
    }
    EXPECT_EQ(trails, 3u);
}

}  // namespace
