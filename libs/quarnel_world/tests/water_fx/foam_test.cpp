// Water foam: patch parameters and spacing, the crossing splash, the slot rings and the vertex
// envelope and texture square.
#include <gtest/gtest.h>

#include <cmath>

#include "quarnel_world/water_fx/foam.hpp"

namespace {

using namespace quarnel_world::water_fx;

FoamMotion still() { return {}; }
FoamMotion moving(float speed, float heading = 0) { return {FoamMotion::Moving, speed, heading}; }

// Flat water without edges: every point has the same surface height, and the radius is ignored.
// The one triangle starts at the patch centre, with served (x, y) turned into engine (-y, height,
// -x), so centre (2, 1) gives (-1, surface, -2). The lambdas copy their captures because they
// outlive this call.
FoamWater pond(float surface, engine::Entity chunk = engine::Entity{3, 0}) {
    FoamWater w;
    w.surface = [=](glm::vec2) { return std::optional<WaterAt>(WaterAt{chunk, surface}); };
    w.cells = [=](glm::vec2 c, float, std::vector<glm::vec3>& cells) {
        cells.insert(cells.end(), {{-c.y, surface, -c.x}, {-c.y + 1, surface, -c.x}, {-c.y, surface, -c.x + 1}});
        return std::optional<engine::Entity>(chunk);
    };
    return w;
}

TEST(WaterFoam, ParametersByMotionAndDepth) {
    uint32_t rng = viewer_seed();
    // Standing 0.5 yd deep with height 2 (band 4): a still splash of 0.6 x the start size, alpha 0.8.
    const auto p = params::foam_params(still(), false, 1.0f, 4.0f, 0.5f, rng);
    ASSERT_TRUE(p);
    EXPECT_TRUE(p->splash);
    EXPECT_GE(p->size, 0.2f - 1e-6f);  // 0.6 x a start size clamped up to 1/3
    // Sizes and growth are drawn from rng, so the checks bound a range instead of naming one
    // value.
    EXPECT_LE(p->size, 0.22f + 1e-6f);
    EXPECT_NEAR(p->alpha, 0.8f, 1e-6f);
    const auto swim = params::foam_params(moving(7), false, 1.0f, 4.0f, 1.0f, rng);
    ASSERT_TRUE(swim);
    EXPECT_FALSE(swim->splash);
    EXPECT_GE(swim->growth, 2.8f - 1e-5f);
    EXPECT_LE(swim->growth, 1.5f * 2.8f + 1e-5f);
    // Both ends of the depth band are excluded: no patch at depth 0, and none at exactly 4.
    EXPECT_FALSE(params::foam_params(still(), false, 1.0f, 4.0f, 0.0f, rng));
    EXPECT_FALSE(params::foam_params(still(), false, 1.0f, 4.0f, 4.0f, rng));
    const auto deep = params::foam_params(still(), true, 1.0f, 4.0f, 3.0f, rng);  // k = 0.25 + 0.5
    ASSERT_TRUE(deep);
    EXPECT_NEAR(deep->alpha, 0.75f, 1e-6f);
    // One wake per 0.625 yd travelled, give or take a tenth: at 7 yd/s that is 0.080 to 0.098 s.
    const float gap = params::wake_cooldown(7.0f, rng);
    EXPECT_GE(gap, 0.9f * 0.625f / 7.0f);
    EXPECT_LE(gap, 1.1f * 0.625f / 7.0f);
}

TEST(WaterFoam, StillSplashSpacingAndCrossing) {
    UnitFoam u;
    u.rng = viewer_seed();
    std::vector<FoamRecord> laid;
    const auto emit = [&](FoamRecord r) { laid.push_back(std::move(r)); };
    // The unit at height 0 is 0.5 deep, short of the crossing depth 0.4 x 2 = 0.8, so the cooldown
    // alone spaces these splashes.
    const FoamWater water = pond(0.5f);
    float now = 0;
    std::vector<float> times;
    for (int f = 0; f < 120; ++f, now += 1.0f / 60) {
        const size_t before = laid.size();
        drive_unit(u, emit, {0, 0, 0}, still(), 1.0f, 2.0f, water, now);
        if (laid.size() > before) times.push_back(now);
    }
    // Without enough splashes the loop below would compare nothing and pass.
    ASSERT_GE(times.size(), 4u);
    for (size_t i = 1; i < times.size(); ++i) {
        EXPECT_GE(times[i] - times[i - 1], 0.4f - 1e-4f);
        // The cooldown can run out between two frames, so a gap may last one frame longer than
        // 0.45 s.
        EXPECT_LE(times[i] - times[i - 1], 0.45f + 1.0f / 60 + 1e-4f);
    }
    // Wading in: the frame the depth passes 0.4 x height, a splash regardless of the cooldown.
    u.next_at = 1e9f;
    const size_t before = laid.size();
    drive_unit(u, emit, {0, -0.5f, 0}, moving(3), 1.0f, 2.0f, water, now);  // depth 1.0 > 0.8
    ASSERT_EQ(laid.size(), before + 1);
    EXPECT_TRUE(laid.back().splash);
    // The crossing also replaces the far-off cooldown with the current time, so later patches are
    // not held back by it.
    EXPECT_EQ(u.next_at, now);
    // A FoamWater with no callbacks set counts as no water, and the deep state from the wading
    // step must be cleared.
    FoamWater dry;
    drive_unit(u, emit, {}, still(), 1.0f, 2.0f, dry, now);
    EXPECT_FALSE(u.deep);
}

TEST(WaterFoam, RingsAndEnvelope) {
    WaterFoam foam;
    for (int i = 0; i < 33; ++i) {
        FoamRecord r;
        r.born = float(i);
        r.life = 1000;
        foam.put_viewer(r);
    }
    EXPECT_FLOAT_EQ(foam.records[0]->born, 32.0f);  // the 33rd overwrote the 1st
    for (int i = 0; i < 200; ++i) foam.put_unit(FoamRecord{});
    EXPECT_FLOAT_EQ(foam.records[5]->born, 5.0f);  // unit patches never reach viewer slots

    FoamRecord r;
    r.cells = {{-1, 0, -2}};  // served (2, 1): the centre
    r.centre = {2, 1};
    r.life = 1.0f;
    r.alpha = 1.0f;
    r.size = 1.0f;
    std::vector<quarnel_world::particles::quads::Vertex> out;
    // With a life of 1, t is the fraction of life: 0.2 lies on the rise and 0.7 on the fall, both
    // at half alpha.
    for (float t : {0.2f, 0.7f}) {
        // Emptied on each pass so that out[0] belongs to the current t.
        out.clear();
        record_vertices(r, t, out);
        EXPECT_NEAR(out[0].color.a, 0.5f, 1e-6f) << t;
        EXPECT_EQ(out[0].uv, glm::vec2(0.5f, 0.5f));
    }
    // Slot 40 lies beyond the 32 viewer slots. A record is dropped at the very moment its age
    // reaches its life, here 1.0.
    foam.records[40] = r;
    foam.expire(1.0f);
    EXPECT_FALSE(foam.records[40]);
    // The seed is odd even for an even entity index, so it can never be zero.
    EXPECT_EQ(unit_seed(engine::Entity{6, 0}) & 1u, 1u);
}

}  // namespace
