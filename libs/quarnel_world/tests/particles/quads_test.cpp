// Particle quads: the twinkle table and gate, cells, head and tail quads, spin and tails.
#include <gtest/gtest.h>

#include <cmath>

#include <glm/geometric.hpp>

#include "quarnel_world/particles/quads.hpp"

namespace {

using namespace quarnel_world::particles;
using namespace quarnel_world::particles::quads;

// Turns particles into camera-facing vertices and checks the steps on the way: the twinkle table
// hides or resizes a particle, the cell picks its texture rectangle, and expand_quads writes four
// vertices per head or tail. Colours, scales and cells are constant over life, so a difference in
// the output comes from the one setting a test changes. The tail uses the cell after the head's,
// which lets the two be told apart by texture coordinates.
ParticleEmitterDef flat_def(uint16_t cell = 0) {
    ParticleEmitterDef d;
    d.over_life.colors = {{{1, 0.5f, 0.25f, 0.8f}, {1, 0.5f, 0.25f, 0.8f}, {1, 0.5f, 0.25f, 0.8f}}};
    d.over_life.scales = {1, 1, 1};
    d.over_life.head_life = d.over_life.head_decay = {cell, 0, cell, cell};
    d.over_life.tail_life = d.over_life.tail_decay = {uint16_t(cell + 1), 0, 0, 0};
    d.twinkle_percent = 1.0f;
    d.particle_type = 0;
    return d;
}

// The default age is half the one-second life, and seed 0 selects the first twinkle entry.
Particle particle_at(glm::vec3 at, float age = 0.5f, uint32_t seed = 0) {
    Particle p;
    p.position = at;
    p.age = age;
    p.lifespan = 1.0f;
    p.seed = seed;
    return p;
}

TEST(ParticleQuads, TwinkleTableAndGate) {
    const auto& lut = twinkle_lut();
    EXPECT_NEAR(lut[0], 0.603634f, 1e-6f);
    EXPECT_NEAR(lut[1], 0.218385f, 1e-6f);
    EXPECT_NEAR(lut[2], 0.585677f, 1e-6f);
    EXPECT_NEAR(lut[3], 0.238450f, 1e-6f);
    EXPECT_NEAR(lut[127], 0.677582f, 1e-6f);

    auto d = flat_def();
    for (uint32_t seed = 0; seed < 128; ++seed) EXPECT_FALSE(draw_gated(d, particle_at({}, 0, seed)));
    d.twinkle_percent = 0.0f;
    // A particle is hidden when its table value exceeds the percentage. At age 0 the seed is the
    // index, so 128 seeds cover the table.
    for (uint32_t seed = 0; seed < 128; ++seed) EXPECT_EQ(draw_gated(d, particle_at({}, 0, seed)), lut[seed] > 0.0f);
    d.twinkle_percent = 0.5f;
    d.twinkle_speed = 10.0f;  // age 0.3 advances the index by 3
    // Entry 3 is about 0.238 and passes, while entry 0, about 0.604, would be hidden, so the check
    // notices if age is ignored.
    EXPECT_EQ(draw_gated(d, particle_at({}, 0.3f, 0)), lut[3] > 0.5f);

    d = flat_def();
    d.twinkle_scale_min = d.twinkle_scale_max = 3.0f;
    EXPECT_FLOAT_EQ(particle_half(d, {}, particle_at({}), 2.0f), 2.0f);  // equal bounds: twinkle scale 1
    d.twinkle_scale_max = 5.0f;
    // Unequal bounds are blended by the table value: 3 + 0.218385 x 2 is about 3.437.
    EXPECT_FLOAT_EQ(particle_half(d, {}, particle_at({}, 0, 1), 1.0f), 3.0f + lut[1] * 2.0f);
    d.flags = flags::SizeFollowsScale;
    engine::Transform scaled;
    scaled.scale = {4, 1, 1};
    // The transform's scale of 4 takes the place of the factor 2 passed in; the two are not
    // multiplied.
    EXPECT_FLOAT_EQ(particle_half(d, scaled, particle_at({}, 0, 1), 2.0f), (3.0f + lut[1] * 2.0f) * 4.0f);
}

TEST(ParticleQuads, HeadQuadCornersCellsAndColour) {
    auto d = flat_def(6);
    d.tile_columns = 4;
    d.tile_rows = 2;
    std::vector<Vertex> out;
    Placement place;
    place.alpha = 0.5f;
    expand_quads(d, {particle_at({10, 0, 0}, 2.0f)}, place, {}, {}, out);  // older than its life: t = 1
    ASSERT_EQ(out.size(), 4u);
    EXPECT_EQ(out[0].position, glm::vec3(9, -1, 0));
    // Vertices 0 and 2 are opposite corners, one half-size either side of the centre at x = 10.
    EXPECT_EQ(out[2].position, glm::vec3(11, 1, 0));
    EXPECT_EQ(out[0].uv, glm::vec2(0.5f, 1.0f));  // cell 6 of 4 x 2: column 2, row 1
    EXPECT_EQ(out[2].uv, glm::vec2(0.75f, 0.5f));
    // The placement's alpha multiplies the particle's: 0.8 x 0.5 = 0.4, and the colour channels
    // are untouched.
    EXPECT_EQ(out[0].color, glm::vec4(1, 0.5f, 0.25f, 0.4f));
}

TEST(ParticleQuads, SelectorsTailsAndSpin) {
    auto d = flat_def();
    d.particle_type = 2;
    d.tail_length = 1.0f;
    std::vector<Vertex> out;
    Particle still = particle_at({0, 0, 0});
    expand_quads(d, {still}, {}, {}, {}, out);
    ASSERT_EQ(out.size(), 8u);  // head first, then a camera-facing tail (no on-screen length)
    EXPECT_EQ(out[4].position, out[0].position);
    EXPECT_NE(out[4].uv, out[0].uv);  // the tail cell

    out.clear();
    // Type 1 draws the tail without the head, so four vertices come out where type 2 gave eight.
    d.particle_type = 1;
    Particle moving = particle_at({0, 0, 0});
    moving.velocity = {2, 0, 0};
    expand_quads(d, {moving}, {}, {}, {}, out);
    ASSERT_EQ(out.size(), 4u);
    EXPECT_EQ(out[2].position, glm::vec3(-2, -1, 0));  // C + T + W: two yards back along the velocity
    EXPECT_EQ(out[0].position, glm::vec3(0, 1, 0));  // C - W, W across the tail on screen

    out.clear();
    d.flags = flags::TailByAge;
    moving.age = 0.25f;
    expand_quads(d, {moving}, {}, {}, {}, out);
    // The tail now reaches back over the particle's age of 0.25 second: 2 x 0.25 = 0.5, where the
    // full length gave 2.
    EXPECT_NEAR(out[2].position.x, -0.5f, 1e-6f);

    // A negative spin turns particles with seed bit 0x20 the other way.
    auto spun = flat_def();
    spun.spin = -3.14159265f;  // half a turn per second; age 0.5 -> a quarter
    out.clear();
    expand_quads(spun, {particle_at({}, 0.5f, 0), particle_at({}, 0.5f, 0x20)}, {}, {}, {}, out);
    ASSERT_EQ(out.size(), 8u);
    // Corner (-1,-1) turned by a quarter lands on (-1,1), and the opposite turn for seed 0x20 puts
    // it on (1,-1).
    EXPECT_NEAR(out[0].position.x, -1.0f, 1e-5f);
    EXPECT_NEAR(out[0].position.y, 1.0f, 1e-5f);
    EXPECT_NEAR(out[4].position.x, 1.0f, 1e-5f);
    EXPECT_NEAR(out[4].position.y, -1.0f, 1e-5f);
}

TEST(ParticleQuads, CentresThroughRideFrameAndModelAxes) {
    engine::Transform t = engine::Transform::from_xyz(100, 0, 0);
    t.scale = {2, 2, 2};
    Placement world;
    Particle p = particle_at({1, 2, 3});
    // In world space the stored position is already final, so the emitter's translation of 100 and
    // scale of 2 must not be applied.
    EXPECT_EQ(particle_center(world, t, p), glm::vec3(1, 2, 3));
    world.ride = glm::mat4(1.0f);
    (*world.ride)[3] = glm::vec4(0, 10, 0, 1);
    // The ride matrix is applied on top of the world position and lifts it by 10.
    EXPECT_EQ(particle_center(world, t, p), glm::vec3(1, 12, 3));
    Placement local;
    local.world_space = false;
    // Scaling by 2 gives (2,4,6), and the change from model axes maps (x,y,z) to (-y,z,-x), which
    // is (-4,6,-2). The translation of 100 comes last.
    EXPECT_EQ(particle_center(local, t, p), glm::vec3(100 - 4, 6, -2));
}

}  // namespace
