// The ground reticle: its square projected onto the ground receivers, sized by the spell's effect
// radius or the fallback, shown only while a ground spell waits and the pick ray meets the ground,
// re-projected only on a change, and committed in the texture of the cursor's verdict.
#include <gtest/gtest.h>

#include "engine/ecs/world.hpp"
#include "engine/scene/transform.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_app/game/spell/targeting.hpp"
#include "quarnel_app/game/target/reticle.hpp"
#include "quarnel_app/game/target/state.hpp"
#include "quarnel_app/session/ui_action/spells.hpp"
#include "quarnel_world/collision.hpp"
#include "quarnel_world/lane/buffer.hpp"
#include "quarnel_world/lane/decal.hpp"
#include "quarnel_world/view.hpp"

namespace target_reticle_test {
namespace {

namespace reticle = quarnel_app::target::reticle;
namespace target = quarnel_app::target;
namespace tg = quarnel_app::spell::targeting;
namespace coll = quarnel_world::collision;

// A flat 8 × 8 ground quad at height y, a decal receiver.
coll::MeshCollider flat(float y) {
    coll::MeshData d{{{-4, y, -4}, {4, y, -4}, {4, y, 4}, {-4, y, 4}}, {{{0, 2, 1}}, {{0, 3, 2}}}};
    return *coll::build_mesh_collider(d);
}

float area(const std::vector<quarnel_world::lane::EffectVertex>& v) {
    float a = 0;
    for (size_t i = 0; i + 2 < v.size(); i += 3)
        a += 0.5f * glm::length(glm::cross(v[i + 1].position - v[i].position, v[i + 2].position - v[i].position));
    return a;
}

TEST(Reticle, ProjectionIsAnAxisAlignedSquareFadingWithHeight) {
    coll::CollisionWorld cw;
    const engine::Entity floor{1, 0};
    cw.add_mesh(floor, flat(0));
    const quarnel_world::lane::decal::WorldDecal receivers(cw, {floor});
    std::vector<quarnel_world::lane::EffectVertex> out;
    ASSERT_TRUE(reticle::project_reticle(out, receivers, {0.5f, 1.0f, -0.5f}, 2.0f));
    EXPECT_NEAR(area(out), 16.0f, 1e-3f);
    for (const auto& v : out) {
        // Unrotated: u follows x and v follows z straight from the offset to the point.
        EXPECT_NEAR(v.uv.x, (v.position.x - 0.5f + 2.0f) / 4.0f, 1e-5f);
        EXPECT_NEAR(v.uv.y, (v.position.z + 0.5f + 2.0f) / 4.0f, 1e-5f);
        EXPECT_FLOAT_EQ(v.color.a, 0.5f) << "one yard below the point: half faded";
        EXPECT_EQ(glm::vec3(v.color), glm::vec3(1.0f));
    }
    std::vector<quarnel_world::lane::EffectVertex> far;
    EXPECT_FALSE(reticle::project_reticle(far, receivers, {0, 2.5f, 0}, 2.0f)) << "ground more than 2 yards below";
}

struct ReticleWorld : ::testing::Test {
    engine::World w;
    ReticleWorld() {
        reticle::setup_reticle(w);
        w.insert_resource(target::PickOcclusion{glm::vec3(0, 0, 0), 10.0f});
        w.insert_resource(target::WorldCursor{false, target::CursorKind::Cast});
        w.spawn(quarnel_app::net::SelfPlayer{}, engine::Transform{});
        coll::CollisionWorld cw;
        const engine::Entity floor = w.spawn(coll::GroundDecalSurface{}, coll::Collider{});
        cw.add_mesh(floor, flat(0));
        w.insert_resource(std::move(cw));
    }
    const reticle::ReticleState& state() { return *w.res<reticle::ReticleState>(); }
};

TEST_F(ReticleWorld, ShowsForAWaitingGroundSpellWithTheFallbackSize) {
    reticle::update_reticle(w);
    EXPECT_FALSE(state().visible) << "nothing waits";

    w.insert_resource(tg::SpellTargeting{std::nullopt, 5, 0x0002});
    reticle::update_reticle(w);
    EXPECT_FALSE(state().visible) << "a unit spell has no reticle";

    w.insert_resource(tg::SpellTargeting{std::nullopt, 5, 0x0040});
    reticle::update_reticle(w);
    ASSERT_TRUE(state().visible);
    EXPECT_FLOAT_EQ(state().radius, reticle::kFallbackRadius) << "no spell data: no radius";
    EXPECT_TRUE(state().acceptable);
    EXPECT_NEAR(area(state().vertices), 4 * reticle::kFallbackRadius * reticle::kFallbackRadius, 1e-3f);

    // Standing still costs no projection; the cursor's verdict re-projects.
    w.res_mut<reticle::ReticleState>()->vertices.push_back({});
    const size_t marked = state().vertices.size();
    reticle::update_reticle(w);
    EXPECT_EQ(state().vertices.size(), marked);
    w.res_mut<target::WorldCursor>()->unable = true;
    reticle::update_reticle(w);
    EXPECT_FALSE(state().acceptable);
    EXPECT_EQ(state().vertices.size(), marked - 1);

    // The ray leaves the ground: hidden.
    w.res_mut<target::PickOcclusion>()->blocked.reset();
    reticle::update_reticle(w);
    EXPECT_FALSE(state().visible);
    EXPECT_TRUE(state().vertices.empty());
}

TEST_F(ReticleWorld, TakesTheSpellsEffectRadiusAndFallsBackWithoutItsRow) {
    // Spell 6 names radius row 7 (3 yd + 0.5 per level) in its second effect; spell 8 names row 9,
    // which the table lacks; spell 10 names none.
    quarnel_formats::spells::Displays d;
    for (auto [id, radius_id] : {std::pair{6u, 7u}, {8u, 9u}, {10u, 0u}}) {
        quarnel_formats::spells::SpellDisplay s;
        s.id = id;
        s.effect_radius_ids = {0, radius_id, 0};
        d.insert(id, s);
    }
    quarnel_app::ui_action::Spells spells{quarnel_formats::spells::SpellCatalog::from_displays(std::move(d)), {}};
    spells.radii.insert(7, {3.0f, 0.5f, 0.0f});
    w.insert_resource(std::move(spells));
    const struct {
        uint32_t spell;
        bool unable;
        float radius;
    } cases[] = {
        {6, false, 3.5f},                       // the row at level 1
        {8, false, reticle::kFallbackRadius},   // its row is missing
        {10, false, reticle::kFallbackRadius},  // no radius at all
        {6, true, reticle::kFallbackRadius},    // the cursor refuses the point
    };
    for (const auto& c : cases) {
        w.insert_resource(tg::SpellTargeting{std::nullopt, c.spell, 0x0040});
        w.res_mut<target::WorldCursor>()->unable = c.unable;
        reticle::update_reticle(w);
        ASSERT_TRUE(state().visible) << c.spell;
        EXPECT_FLOAT_EQ(state().radius, c.radius) << c.spell << (c.unable ? " unable" : "");
        EXPECT_NEAR(area(state().vertices), 4 * c.radius * c.radius, 1e-3f) << c.spell;
    }
}

TEST_F(ReticleWorld, CommitsInTheTextureOfTheVerdict) {
    w.insert_resource(quarnel_world::lane::EffectQuads{});
    w.insert_resource(tg::SpellTargeting{std::nullopt, 5, 0x0020});
    reticle::update_reticle(w);
    reticle::push_reticle(w);
    EXPECT_EQ(w.res<quarnel_world::lane::EffectQuads>()->vertex_count(), 0u) << "no world camera";
    w.spawn(quarnel_world::view::WorldCamera{}, engine::Transform{});
    reticle::push_reticle(w);
    const auto& quads = *w.res<quarnel_world::lane::EffectQuads>();
    ASSERT_EQ(quads.vertex_count(), state().vertices.size());
    for (const auto& v : quads.vertices) EXPECT_EQ(glm::vec3(v.color), glm::vec3(1.0f));
}

}  // namespace
}  // namespace target_reticle_test
