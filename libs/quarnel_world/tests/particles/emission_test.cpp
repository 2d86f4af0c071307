// Particle emitters: spawn gating, child wiring, fades, the emission budget, shape sampling and
// one integration step.
#include <gtest/gtest.h>

#include <cmath>

#include <glm/geometric.hpp>

#include "engine/core/env.hpp"
#include "engine/ecs/world.hpp"
#include "quarnel_assets/m2/model.hpp"
#include "quarnel_world/particles/emission.hpp"
#include "quarnel_world/particles/emitter.hpp"
#include "quarnel_world/particles/integrate.hpp"
#include "engine/ecs/query.hpp"

namespace {

using namespace quarnel_world::particles;
using quarnel_m2::emit_timing::EmitParams;
using quarnel_m2::emit_timing::EmitTiming;

// Follows a particle emitter through its life: make_emitter decides whether a model record spawns,
// emit and emit_children turn rate, frame time and factor into new particles, and
// integrate_particle moves or kills them. The small builders here fill in the few fields a test
// cares about and leave the rest at their defaults. An emitter carries its generator state,
// emission accumulator and burst flag from call to call, so most expectations depend on the calls
// made before them.
EmitterFade fade_of(float radius) {
    EmitterFade f;
    f.radius = radius;
    return f;
}

// Rotation and translation keep their defaults, so a test that needs a placed emitter sets them
// itself.
EmitFrame frame_of(float dt, float factor) {
    EmitFrame f;
    f.dt = dt;
    f.factor = factor;
    return f;
}

// With just dt given, nothing but the particle's own velocity moves it. The up axis stays at its
// default, Y, unless a test changes it.
ParticleStep step_of(float dt, float gravity = 0, float drag = 0, glm::vec3 carry = glm::vec3(0.0f)) {
    ParticleStep s;
    s.dt = dt;
    s.gravity = gravity;
    s.drag = drag;
    s.carry = carry;
    return s;
}

ParticleEmitterDef def_with(float rate, EmitSample sample = {}) {
    ParticleEmitterDef d;
    d.timing = EmitTiming::constant(rate);
    d.params = EmitParams::constant(sample);
    return d;
}

// The record passes the spawn checks as built: it has a texture and, for a positive rate and
// lifespan, something to emit. Tests then spoil one condition at a time.
quarnel_assets::m2::ModelEmitter model_emitter(float rate, float lifespan = 1.0f) {
    quarnel_assets::m2::ModelEmitter m;
    EmitSample s;
    s.lifespan = lifespan;
    m.definition = def_with(rate, s);
    m.texture = ImageHandle::fixed(7);
    return m;
}

TEST(ParticleSpawn, GatedByEnvironmentTextureAndPeaks) {
    const engine::Transform at = engine::Transform::from_xyz(1, 2, 3);
    {
        engine::env::ScopedEnv env({});
        EXPECT_TRUE(make_emitter(model_emitter(10), at, {}, {}));
        // A rate that peaks at zero or a zero lifespan could never show a particle, so no emitter
        // is made.
        EXPECT_FALSE(make_emitter(model_emitter(0), at, {}, {}));
        EXPECT_FALSE(make_emitter(model_emitter(10, 0.0f), at, {}, {}));
        auto bare = model_emitter(10);
        bare.texture.reset();
        EXPECT_FALSE(make_emitter(bare, at, {}, {}));
        // A record without a texture is still accepted if it names a geometry model, and it then
        // gets the placeholder texture.
        bare.model_at_24 = engine::Handle<quarnel_assets::m2::M2Model>::fixed(3);
        auto geometry = make_emitter(bare, at, {}, {});
        ASSERT_TRUE(geometry);
        EXPECT_EQ(geometry->texture, placeholder_texture());
    }
    // The value is "0" and particles are still turned off, so setting the variable is not read as
    // a yes or no.
    engine::env::ScopedEnv env({{"QUARNEL_NO_PARTICLES", "0"}});
    EXPECT_FALSE(make_emitter(model_emitter(10), at, {}, {}));
}

TEST(ParticleSpawn, SeedsScaleAndJointPivot) {
    engine::env::ScopedEnv env({});
    auto m = model_emitter(10);
    m.definition.position = {1, 2, 3};
    m.scale = 2.0f;
    engine::Transform at = engine::Transform::from_xyz(1, 2, 3);
    // The largest axis counts: record scale 2 times 3 gives the factor 6 expected below.
    at.scale = {0.5f, 3.0f, 1.0f};
    JointBinding joint;
    joint.joint = engine::Entity{};
    joint.pivot = {1, 1, 1};
    auto e = make_emitter(m, at, joint, {std::optional<uint64_t>(4), {}});
    ASSERT_TRUE(e);
    EXPECT_FLOAT_EQ(e->scale_factor, 6.0f);
    // With a joint bound, its pivot is subtracted from the record's position: (1,2,3) - (1,1,1) =
    // (0,1,2).
    EXPECT_EQ(e->def.position, (quarnel_m2::Vec3{0, 1, 2}));
    EXPECT_EQ(e->sequence, 4u);
    EXPECT_EQ(e->rng, placement_seed(at.translation));
    // The origin must still give a usable non-zero seed, and swapping two coordinates must change
    // the seed.
    EXPECT_NE(placement_seed(glm::vec3(0.0f)), 0u);
    EXPECT_NE(placement_seed({1, 2, 3}), placement_seed({2, 1, 3}));
}

TEST(ParticleSpawn, ChildModelYieldsAtMostFourSeededChildren) {
    quarnel_assets::m2::M2Model child;
    for (int i = 0; i < 6; ++i) child.emitters.push_back(model_emitter(float(i + 1)));
    child.emitters[1].texture.reset();  // skipped, and the seed chain skips it too
    const auto kids = child_emitters(0x1234u, child);
    ASSERT_EQ(kids.size(), 3u);  // records 0, 2, 3: the fifth and sixth are never looked at
    // This repeats the expected seed chain by hand. Setting the low bit at each step keeps each
    // seed odd and therefore non-zero.
    uint32_t s = std::rotl(0x1234u, 7) | 1u;
    for (const auto& k : kids) {
        s = (s * 0x9E3779B9u) | 1u;
        EXPECT_EQ(k.rng, s);
    }
    // The second child comes from record 2, whose rate is 2 + 1 = 3, because record 1 was skipped.
    EXPECT_FLOAT_EQ(kids[1].def.timing.peak_rate(), 3.0f);
}

TEST(ParticleFade, BandsAndDrawSet) {
    const EmitterFade big = fade_of(7.5f);
    // Radius 7.5 is large enough not to fade even at 9000, while radius 7.0 below still does.
    EXPECT_FLOAT_EQ(big.distance_alpha({9000, 0, 0}), 1.0f);
    const EmitterFade small = fade_of(0.5f);
    // Distance is measured from the edge of the radius: 45.5 - 0.5 = 45 is the middle of the small
    // band. Counting the height of 30 would make the distance 54.5 and the alpha lower.
    EXPECT_NEAR(small.distance_alpha({45.5f, 30.0f, 0.0f}), 0.5f, 1e-5f);  // height does not count
    EXPECT_FLOAT_EQ(small.distance_alpha({10, 0, 0}), 1.0f);
    EXPECT_FLOAT_EQ(small.distance_alpha({60, 0, 0}), 0.0f);
    const EmitterFade mid = fade_of(2.5f);
    EXPECT_NEAR(mid.distance_alpha({2.5f + 112.5f, 0, 0}), 0.5f, 1e-5f);
    const EmitterFade wide = fade_of(7.0f);
    EXPECT_NEAR(wide.distance_alpha({7.0f + 175.0f, 0, 0}), 0.5f, 1e-5f);

    const glm::vec3 fwd{1, 0, 0};
    // With forward along +X, an offset of -10 puts the emitter 10 ahead, so the vector runs from
    // the emitter to the camera.
    EXPECT_TRUE(small.in_draw_set({-10, 0, 0}, fwd, 100, true, true, true));
    EXPECT_FALSE(small.in_draw_set({-60, 0, 0}, fwd, 100, true, true, true));  // faded out
    // The large radius does not fade, so the far clip of 100 alone rejects this one.
    EXPECT_FALSE(big.in_draw_set({-300, 0, 0}, fwd, 100, true, true, true));   // past the far clip
    // Each of the three flags can reject the emitter by itself, with distance and fade unchanged.
    EXPECT_FALSE(small.in_draw_set({-10, 0, 0}, fwd, 100, false, true, true));
    EXPECT_FALSE(small.in_draw_set({-10, 0, 0}, fwd, 100, true, false, true));
    EXPECT_FALSE(small.in_draw_set({-10, 0, 0}, fwd, 100, true, true, false));
}

TEST(ParticleTuning, DensityAndClipWrites) {
    ParticleTuning t;
    // Density is held between 0 and 1, and NaN becomes 0 so that it cannot spread into the
    // emission factor.
    for (auto [in, out] : {std::pair{1.7f, 1.0f}, {-0.2f, 0.0f}, {0.66f, 0.66f}, {NAN, 0.0f}}) {
        t.set_density(in);
        EXPECT_FLOAT_EQ(t.density, out);
    }
    engine::World w;
    w.spawn(ParticleEmitter{});
    int changes = 0;
    // The second pass writes the same rectangle and must report no change, which leaves the total
    // at 1.
    for (int i = 0; i < 2; ++i)
        for (auto [m] : w.query<engine::Mut<ParticleEmitter>>()) changes += set_clip(m, ClipRect{0, 0, 10, 10});
    EXPECT_EQ(changes, 1);
}

TEST(ParticleEmission, FactorByDistanceAndDensity) {
    EXPECT_FLOAT_EQ(emission_factor(10, 1), 1.0f);
    EXPECT_FLOAT_EQ(emission_factor(60, 1), 0.8f);
    EXPECT_FLOAT_EQ(emission_factor(100, 1), 0.25f);
    // Density 0 thins emission to a quarter but does not stop it.
    EXPECT_FLOAT_EQ(emission_factor(10, 0), 0.25f);
    // Distance and density multiply: 0.8 x 0.5 = 0.4.
    EXPECT_FLOAT_EQ(emission_factor(60, 0.5f), 0.4f);
}

// The fixed generator state makes each run draw the same numbers. The emitter is built directly,
// so none of the spawn checks apply.
ParticleEmitter emitter_of(ParticleEmitterDef def) {
    ParticleEmitter e;
    e.def = std::move(def);
    e.rng = 0xC0FFEE11u;
    return e;
}

TEST(ParticleEmission, BurstFiresOnceAndRearmsAfterAnOffFrame) {
    auto e = emitter_of(def_with(10));
    e.def.flags = flags::Burst;
    const EmitFrame f = frame_of(1.0f / 60, 0.55f);
    emit(e, f);
    // A burst ignores the frame time. The same rate spread over 1/60 second would earn about 0.09
    // of a particle and spawn none.
    EXPECT_EQ(e.particles.size(), 5u);  // trunc(10 x 0.55)
    for (const auto& p : e.particles) EXPECT_EQ(p.age, 0.0f);
    emit(e, f);
    EXPECT_EQ(e.particles.size(), 5u);
    // A frame with rate zero clears burst_fired, so the next frame with a rate fires another five.
    e.def.timing = EmitTiming::constant(0);
    emit(e, f);
    EXPECT_FALSE(e.burst_fired);
    e.def.timing = EmitTiming::constant(10);
    emit(e, f);
    EXPECT_EQ(e.particles.size(), 10u);
}

TEST(ParticleEmission, CapHoldsTheSurplusUntilParticlesDie) {
    auto e = emitter_of(def_with(600));
    e.particles.resize(kMaxParticles);
    const EmitFrame f = frame_of(0.1f, 1.0f);
    emit(e, f);
    EXPECT_EQ(e.particles.size(), kMaxParticles);
    // The pool is full, so the 600 x 0.1 = 60 particles earned are kept in the accumulator, not
    // dropped.
    EXPECT_FLOAT_EQ(e.emission_accumulator, 60.0f);
    e.particles.resize(kMaxParticles - 10);
    emit(e, f);
    EXPECT_EQ(e.particles.size(), kMaxParticles);
    // Another 60 are earned, making 120, and the ten free slots take ten of them.
    EXPECT_FLOAT_EQ(e.emission_accumulator, 110.0f);
    // Continuous particles start a random part of the frame old.
    for (size_t i = kMaxParticles - 10; i < kMaxParticles; ++i) {
        EXPECT_GE(e.particles[i].age, 0.0f);
        EXPECT_LT(e.particles[i].age, 0.1f);
        // The fresh mark tells the integrator to leave out the carry on the particle's first step.
        EXPECT_TRUE(e.particles[i].fresh);
    }
}

TEST(ParticleEmission, ADrainingEmitterOrItsChildrenSpawnNothing) {
    auto e = emitter_of(def_with(30));
    e.particles.resize(2);
    ChildEmitter c;
    c.def = def_with(30);
    e.children.push_back(c);
    // Without this flag the frame would earn 30 x 0.1 = 3 particles for the emitter.
    e.draining = true;
    const EmitFrame f = frame_of(0.1f, 1.0f);
    emit(e, f);
    emit_children(e, f);
    EXPECT_EQ(e.particles.size(), 2u) << "the live ones stay";
    EXPECT_TRUE(e.children[0].particles.empty());
    // Nothing is saved up while draining, so no surplus is left to spawn later.
    EXPECT_EQ(e.emission_accumulator, 0.0f);
}

TEST(ParticleEmission, SameSeedSameParticles) {
    EmitSample s;
    s.speed = 3;
    s.speed_var = 0.5f;
    s.latitude = 1;
    s.area_length = 2;
    s.area_width = 1;
    // The copy includes the generator state, so both emitters draw the same sequence.
    auto a = emitter_of(def_with(120, s)), b = a;
    EmitFrame f = frame_of(0.1f, 1.0f);
    f.rotation = glm::angleAxis(0.3f, glm::vec3(0, 1, 0));
    f.translation = {5, 0, 5};
    emit(a, f);
    emit(b, f);
    ASSERT_EQ(a.particles.size(), 12u);
    for (size_t i = 0; i < a.particles.size(); ++i) {
        EXPECT_EQ(a.particles[i].position, b.particles[i].position);
        EXPECT_EQ(a.particles[i].seed, b.particles[i].seed);
    }
    EXPECT_NE(a.particles[0].position, a.particles[1].position);
}

TEST(ParticleShapes, SphereSplineAndPlaneCases) {
    using quarnel_m2::particles::EmitterShape;
    ParticleEmitterDef sphere;
    sphere.shape = EmitterShape::Sphere;
    EmitSample s;
    s.area_length = 2.0f;
    s.area_width = 1.0f;  // below the inner radius: the sphere of the inner radius
    s.latitude = 1.0f;
    s.longitude = 3.0f;
    uint32_t rng = 99;
    for (int i = 0; i < 8; ++i) {
        auto [p, n] = emit_local(sphere, s, rng);
        EXPECT_NEAR(glm::length(p), 2.0f, 1e-4f);
        EXPECT_NEAR(glm::length(n), 1.0f, 1e-4f);
    }
    sphere.flags = flags::StraightUp;
    // The flag overrides the angles set above, so the launch direction is exactly +Z.
    EXPECT_EQ(emit_local(sphere, s, rng).second, glm::vec3(0, 0, 1));

    ParticleEmitterDef spline;
    spline.shape = EmitterShape::Spline;
    spline.spline = quarnel_m2::particles::SplineData::create({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}});
    ASSERT_TRUE(spline.spline);
    EmitSample flat;
    flat.area_width = 1.0f;
    auto [p, n] = emit_local(spline, flat, rng);
    EXPECT_EQ(n, glm::vec3(0.0f));  // no launch velocity
    EXPECT_NEAR(p.z, 0.0f, 1e-6f);

    // A spline emitter without its spline emits as a plane: two area draws, then two angle draws.
    ParticleEmitterDef broken;
    broken.shape = EmitterShape::Spline;
    ParticleEmitterDef plane;
    EmitSample area;
    area.area_length = 4.0f;
    area.area_width = 2.0f;
    uint32_t r1 = 5, r2 = 5;
    EXPECT_EQ(emit_local(broken, area, r1), emit_local(plane, area, r2));
    // Equal end states show that both paths drew equally many numbers, so falling back to a plane
    // does not shift later draws.
    EXPECT_EQ(r1, r2);
    uint32_t r3 = 5;
    const float u1 = unit(r3), u2 = unit(r3);
    // The argument resets the generator to 5 before passing it by reference, so the call consumes
    // the same draws as u1 and u2.
    auto [pp, pn] = emit_local(plane, area, r2 = 5);
    EXPECT_NEAR(pp.x, -(2.0f * (u2 - 0.5f)), 1e-6f);  // the quarter turn: (x, y) -> (-y, x)
    EXPECT_NEAR(pp.y, 4.0f * (u1 - 0.5f), 1e-6f);
    EXPECT_EQ(pn, glm::vec3(0, 0, 1));  // latitude 0 launches straight up
}

TEST(ParticleEmission, ChildrenEarnPerParentParticle) {
    // The parent's own rate is zero, so the three particles added by hand are the sole source for
    // the children.
    auto e = emitter_of(def_with(0));
    e.particles.resize(3);
    for (size_t i = 0; i < 3; ++i) e.particles[i].position = {float(i), 0, 0};
    ChildEmitter c;
    c.def = def_with(30);
    c.def.position = {0, 0, 0};
    c.rng = 17;
    e.children.push_back(c);
    const EmitFrame f = frame_of(0.1f, 1.0f);
    emit_children(e, f);
    EXPECT_EQ(e.children[0].particles.size(), 9u);  // 3 per parent particle
    EXPECT_EQ(e.children[0].particles[0].position, glm::vec3(0, 0, 0));
    // Children are appended parent by parent, so index 8 belongs to the third parent, at x = 2.
    // With no offset or area they start exactly on it.
    EXPECT_EQ(e.children[0].particles[8].position, glm::vec3(2, 0, 0));
    // An orphaned emitter's children keep their nine live particles but gain none, and their
    // accumulator stays at zero.
    e.orphaned = true;
    emit_children(e, f);
    EXPECT_EQ(e.children[0].particles.size(), 9u);
    EXPECT_EQ(e.children[0].emission_accumulator, 0.0f);
}

TEST(ParticleIntegrate, StepCases) {
    Particle p;
    p.lifespan = 1.0f;
    p.velocity = {1, 0, 0};
    p.fresh = true;
    const ParticleStep step = step_of(0.1f, 10.0f, 2.0f, {5, 0, 0});
    ASSERT_TRUE(integrate_particle(p, step));
    EXPECT_FALSE(p.fresh);
    EXPECT_NEAR(p.position.x, 0.1f, 1e-6f);  // the carry skipped on the first step
    // Gravity adds half of 10 x 0.1 squared, which is 0.05 downwards.
    EXPECT_NEAR(p.position.y, -0.05f, 1e-6f);
    // Gravity acts first, 10 x 0.1 = 1, and drag then scales the result by 1 - 2 x 0.1 = 0.8.
    EXPECT_NEAR(p.velocity.y, -1.0f * 0.8f, 1e-6f);
    EXPECT_NEAR(p.velocity.x, 0.8f, 1e-6f);
    ASSERT_TRUE(integrate_particle(p, step));
    // The second step includes the carry of 5, plus the slowed velocity of 0.8 over 0.1 second.
    EXPECT_NEAR(p.position.x, 0.1f + 5.0f + 0.08f, 1e-5f);

    Particle local;
    local.lifespan = 1.0f;
    ParticleStep model_axes = step_of(0.1f, 10.0f);
    // In model axes Z is up, so gravity must move Z and leave Y untouched.
    model_axes.up_is_y = false;
    ASSERT_TRUE(integrate_particle(local, model_axes));
    EXPECT_NEAR(local.position.z, -0.05f, 1e-6f);
    EXPECT_EQ(local.position.y, 0.0f);

    Particle old;
    old.lifespan = 0.5f;
    old.age = 0.45f;
    // The step takes the age to 0.55, past the lifespan of 0.5, and false tells the caller to
    // remove the particle.
    EXPECT_FALSE(integrate_particle(old, step));

    // Sphere particles moving to the centre die in the step that passes it.
    Particle in;
    in.lifespan = 10.0f;
    in.position = {0.25f, 0, 0};
    in.velocity = {-1, 0, 0};
    ParticleStep sink = step_of(0.1f);
    sink.sink = glm::vec3(0.0f);
    EXPECT_TRUE(integrate_particle(in, sink));
    EXPECT_TRUE(integrate_particle(in, sink));
    // The position goes from 0.25 to 0.15 to 0.05, and this third step would cross the centre to
    // -0.05.
    EXPECT_FALSE(integrate_particle(in, sink));

    Particle spin;
    spin.lifespan = 10.0f;
    spin.angular_velocity = {0, 3.14159265f, 0};
    ASSERT_TRUE(integrate_particle(spin, step_of(0.5f)));
    EXPECT_NEAR(glm::angle(spin.rotation), 3.14159265f / 2, 1e-4f);

    std::vector<Particle> list(4);
    // Even entries live 0.05 second and die in the 0.1 second step. The seeds identify the
    // survivors and show that their order is kept.
    for (size_t i = 0; i < 4; ++i) list[i].lifespan = (i % 2) ? 1.0f : 0.05f, list[i].seed = uint32_t(i);
    integrate_all(list, step_of(0.1f));
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].seed, 1u);
    EXPECT_EQ(list[1].seed, 3u);
}

}  // namespace
