// Ground shade: the first-test snap, the ramp's timing, unknown ground, the indoor pin and the
// bake-law exclusion, reclaims after the law writer, hidden roots, billboard cards, the census
// switch, and the root map forgetting despawned roots.
#include <gtest/gtest.h>

#include "engine/core/time.hpp"
#include "engine/ecs/world.hpp"
#include "engine/render/mesh.hpp"
#include "engine/scene/hierarchy.hpp"
#include "engine/scene/transform.hpp"
#include "engine/scene/visibility.hpp"
#include "quarnel_world/billboard.hpp"
#include "quarnel_world/lighting/entity_shade/plugin.hpp"
#include "quarnel_world/lighting/entity_shade/shade.hpp"
#include "quarnel_world/lighting/interior/parts.hpp"
#include "quarnel_world/mesh_tag.hpp"

namespace {

namespace es = quarnel_world::lighting::entity_shade;
namespace in = quarnel_world::lighting::interior;
namespace tag = quarnel_world::mesh_tag;

uint32_t shade_bits(uint32_t word) { return (word & tag::kShadeMask) >> tag::kShadeShift; }

struct Ground : ::testing::Test {
    engine::World w;
    es::ShadeMemory memory;
    engine::SystemId reclaim;
    es::GroundLight under_x_over_10 = es::GroundLight::Shadowed;
    bool known = true;

    void SetUp() override {
        engine::install_hierarchy_hooks(w);
        w.init_resource<es::ShadeDirtyRoots>();
        w.insert_resource(es::GroundShadowQuery{[this](glm::vec3 p) {
            if (!known) return es::GroundLight::Unknown;
            return p.x > 10 ? under_x_over_10 : es::GroundLight::Lit;
        }});
        w.insert_resource(engine::FrameTime{});
        reclaim = w.register_system("detect_shade_reclaims", &es::detect_shade_reclaims);
    }
    void step(double dt) {
        engine::VirtualTime v;
        v.advance_with_raw_delta(engine::duration_from_secs(dt));
        w.res_mut<engine::FrameTime>()->follow(v);
        ASSERT_TRUE(w.run_system(reclaim));
        es::update_ground_shade(w, memory);
    }
    engine::Entity root_at(glm::vec3 p) {
        engine::GlobalTransform g;
        g.m[3] = glm::vec4(p, 1);
        return w.spawn(g, es::GroundShade{});
    }
    engine::Entity part_of(engine::Entity root, uint32_t word = 0) {
        const auto e = w.spawn(engine::MeshTag{word});
        w.insert(e, engine::ChildOf{root});
        return e;
    }
    const es::GroundShade& shade(engine::Entity e) { return *w.get<es::GroundShade>(e); }
    uint32_t word(engine::Entity e) { return w.get<engine::MeshTag>(e)->v; }
};

TEST_F(Ground, SnapsOnTheFirstTestThenRampsInAQuarterOfASecondOverSixtyHundredths) {
    const auto lit = root_at({0, 0, 0}), dark = root_at({20, 0, 0});
    const auto p = part_of(lit, 0x3u << tag::kRigShift);
    step(0.0);
    EXPECT_EQ(shade(lit).shade, 0.75f);
    EXPECT_EQ(shade(dark).shade, 1.0f);  // snapped, not ramped
    EXPECT_EQ(shade_bits(word(p)), 191u);
    EXPECT_EQ(word(p) & tag::kAlphaMask, 63u);
    EXPECT_EQ(tag::rig_slot(word(p)), 3u);
    // Walking onto shadow: 0.25 / 1.66665 = 0.15 s to reach 1.0.
    w.get_mut<engine::GlobalTransform>(lit)->m[3].x = 20;
    step(0.05);
    EXPECT_NEAR(shade(lit).shade, 0.75f + 1.66665f * 0.05f, 1e-6f);
    step(0.05);
    EXPECT_LT(shade(lit).shade, 1.0f);
    step(0.05);
    step(0.05);
    EXPECT_EQ(shade(lit).shade, 1.0f);
    EXPECT_EQ(shade_bits(word(p)), 255u);
}

TEST_F(Ground, UnknownGroundIsRetriedAndIndoorsPinsTheLitValue) {
    known = false;
    const auto r = root_at({20, 0, 0});
    step(0.1);
    EXPECT_FALSE(shade(r).sampled);
    EXPECT_EQ(shade(r).shade, 0.75f);
    known = true;
    step(0.0);
    EXPECT_TRUE(shade(r).sampled);
    EXPECT_EQ(shade(r).shade, 1.0f);

    // Indoors: the target is 0.75 whatever the ground says; bake-law parts are left alone.
    const auto baked = part_of(r, (42u << 6) | 63u);
    w.insert(baked, in::InteriorLit{});
    w.get_mut<in::InteriorLit>(baked)->law = in::kLawBake;
    const auto payload = part_of(r, 5);
    w.insert(payload, tag::InteriorProbePayload{});
    const auto doodad = part_of(r, 5);
    w.insert(doodad, es::DoodadDefLit{});
    const auto plain = part_of(r);
    w.get_mut<es::GroundShade>(r)->indoor = true;
    for (int i = 0; i < 10; ++i) step(0.05);
    EXPECT_EQ(shade(r).shade, 0.75f);
    EXPECT_EQ(shade_bits(word(plain)), 191u);
    EXPECT_EQ(word(baked), (42u << 6) | 63u);
    EXPECT_EQ(word(payload), 5u);
    EXPECT_EQ(word(doodad), 5u);
}

TEST_F(Ground, LawWritesAreReclaimedInTheSameRunAndHiddenRootsWait) {
    const auto r = root_at({0, 0, 0});
    const auto p = part_of(r);
    const auto deep = part_of(p);  // descendants of parts are parts too
    step(0.0);
    EXPECT_EQ(shade_bits(word(deep)), 191u);
    // The law writer clears bits 6-18: the next run stamps the byte back although it did not change.
    w.get_mut<engine::MeshTag>(p)->v = in::law_tag(word(p), in::kLawExterior, 0, 0);
    EXPECT_EQ(shade_bits(word(p)), 0u);
    step(0.0);
    EXPECT_EQ(shade_bits(word(p)), 191u);

    // Hidden: no stamp and no memory of one; visible again: stamped even with the same byte.
    w.insert(r, engine::Visibility::Hidden);
    step(0.0);
    EXPECT_FALSE(shade(r).applied);
    w.get_mut<engine::MeshTag>(p)->v = 63;
    step(0.0);  // the reclaim marks the root dirty, but it stays hidden
    EXPECT_EQ(word(p), 63u);
    w.insert(r, engine::Visibility::Visible);
    step(0.0);
    EXPECT_EQ(shade_bits(word(p)), 191u);
}

TEST_F(Ground, BillboardCardsFollowTheirHostsRootAndDespawnedRootsAreForgotten) {
    const auto r = root_at({20, 0, 0});
    const auto joint = w.spawn_empty();
    w.insert(joint, engine::ChildOf{r});
    quarnel_world::billboard::BillboardCard card;
    card.host = joint;
    const auto c = w.spawn(card, engine::MeshTag{0});
    quarnel_world::billboard::BillboardCard orphan;
    const auto o = w.spawn(orphan, engine::MeshTag{7});
    step(0.0);
    EXPECT_EQ(shade_bits(word(c)), 255u);
    EXPECT_EQ(word(o), 7u);
    EXPECT_EQ(memory.bytes.size(), 1u);
    // A despawned root leaves the map, and a card that followed it keeps its last byte.
    w.despawn(r);
    step(0.0);
    EXPECT_TRUE(memory.bytes.empty());
    EXPECT_EQ(shade_bits(word(c)), 255u);
    std::vector<engine::Entity> many;
    for (int i = 0; i < 50; ++i) many.push_back(root_at({0, 0, 0}));
    step(0.0);
    EXPECT_EQ(memory.bytes.size(), 50u);
    for (auto e : many) w.despawn(e);
    step(0.0);
    EXPECT_TRUE(memory.bytes.empty());
}

TEST(ShadeCensus, IntervalFromTheSwitch) {
    EXPECT_EQ(es::shade_census_every(std::nullopt), std::nullopt);
    EXPECT_EQ(es::shade_census_every("2"), 2.0);
    EXPECT_EQ(es::shade_census_every("0.5"), 0.5);
    EXPECT_EQ(es::shade_census_every("x"), 5.0);
    EXPECT_EQ(es::shade_census_every(""), 5.0);
}

}  // namespace
