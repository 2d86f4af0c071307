// 10,000 live particles from 50 emitters, in steady state (100 a second, two-second lives): the
// whole simulation frame (gates, integration, emission, quads and the lane commit), the quad
// expansion and commit alone, and plain integration as the baseline.
#include <benchmark/benchmark.h>

#include <chrono>

#include "engine/app/app.hpp"
#include "engine/app/time_plugin.hpp"
#include "engine/assets/asset_app.hpp"
#include "engine/assets/assets.hpp"
#include "engine/core/time.hpp"
#include "engine/ecs/query.hpp"
#include "engine/render/camera.hpp"
#include "quarnel_assets/m2/model.hpp"
#include "quarnel_world/lane/buffer.hpp"
#include "quarnel_world/model_mat/material.hpp"
#include "quarnel_world/particles/integrate.hpp"
#include "quarnel_world/particles/quads.hpp"
#include "quarnel_world/particles/sim.hpp"
#include "quarnel_world/view.hpp"

namespace {

using namespace quarnel_world;
using namespace quarnel_world::particles;

// At 100 particles a second living two seconds, each emitter holds about 200, and 50 of them hold
// 10,000.
constexpr int kEmitters = 50;

// A running application with the emitters already at their steady count. Building it simulates
// three seconds, which is why the benchmarks share one through field().
struct Field {
    engine::App app;
    std::vector<engine::Entity> emitters;

    Field() {
        app.add_plugin(engine::TimePlugin{});
        engine::World& w = app.world();
        // Each update counts as 16.667 ms whatever the machine's speed, so the 180 updates below
        // are 3 simulated seconds and the particle count does not depend on how fast they run.
        w.insert_resource(engine::TimeUpdateStrategy::manual_duration(std::chrono::microseconds(16667)));
        engine::init_asset<engine::Image>(w);
        engine::init_asset<engine::Mesh>(w);
        engine::init_asset<quarnel_assets::m2::M2Model>(w);
        engine::init_asset<model_mat::ModelMaterial>(w);
        app.add_plugin(ParticlePlugin{});
        const engine::Transform eye{};
        w.spawn(view::WorldCamera{}, eye, engine::GlobalTransform::from(eye), engine::Projection{}, engine::Camera{},
                engine::Camera3d{});
        const auto tex = w.res_mut<engine::Assets<engine::Image>>()->add(
            engine::Image::solid(1, 1, {255, 255, 255, 255}, engine::gpu::Format::RGBA8));
        quarnel_assets::m2::ModelEmitter m;
        quarnel_m2::emit_timing::EmitSample sample;
        sample.lifespan = 2;
        sample.speed = 1.5f;
        sample.latitude = 0.5f;
        sample.gravity = 0.3f;
        // The rate that goes with the lifespan of 2 above: 100 x 2 = 200 live particles per
        // emitter. Changing either one changes the load that all three benchmarks measure.
        m.definition.timing = quarnel_m2::emit_timing::EmitTiming::constant(100);
        m.definition.params = quarnel_m2::emit_timing::EmitParams::constant(sample);
        m.definition.over_life.colors = {quarnel_m2::Vec4{1, 0.8f, 0.4f, 1}, quarnel_m2::Vec4{1, 0.5f, 0.2f, 0.8f},
                                         quarnel_m2::Vec4{0.3f, 0.1f, 0, 0}};
        m.definition.over_life.scales = {0.2f, 0.3f, 0.1f};
        m.definition.twinkle_percent = 1;
        m.definition.drag = 0.2f;
        m.definition.shape = quarnel_m2::particles::EmitterShape::Sphere;
        m.texture = tex;
        engine::Commands cmd = w.commands();
        for (int i = 0; i < kEmitters; ++i) {
            // Ten emitters to a row and five rows, three units apart: x runs from -15 to 12 and z
            // from -10 to -22. i / 10 is meant to be integer division, as it gives the row.
            const glm::vec3 at(float(i % 10) * 3 - 15, 0, -10 - float(i / 10) * 3);
            // An emitter that could not be spawned is left out, and the "live" counter then falls
            // short of 10,000.
            if (auto e = spawn_emitter(cmd, m, engine::Transform::from_translation(at), {}, {})) emitters.push_back(*e);
        }
        // The spawns are only queued until this point. The flush makes them real before the first
        // update, so all 180 updates simulate them.
        w.flush();
        for (int i = 0; i < 180; ++i) app.update();  // three seconds: every emitter at its steady count
    }
    size_t live() {
        size_t n = 0;
        for (auto [e] : app.world().query<const ParticleEmitter&>()) n += e.particles.size();
        return n;
    }
};

// Built on the first call and kept until the program ends. State carries over: the particles are
// wherever the benchmark before left them.
Field& field() {
    static Field f;
    return f;
}

// The two lists are emptied together, since the draws describe ranges of the vertices.
void clear_lane(engine::World& w) {
    auto* q = w.res_mut<lane::EffectQuads>();
    q->vertices.clear();
    q->draws.clear();
}

void BM_SimulationFrame(benchmark::State& state) {
    Field& f = field();
    engine::World& w = f.app.world();
    for (auto _ : state) {
        clear_lane(w);
        // Called directly and not through app.update(), so the rest of the application's frame
        // stays out of the measurement.
        simulate_particles(w);
        benchmark::DoNotOptimize(w.res<lane::EffectQuads>()->vertices.data());
    }
    state.counters["live"] = double(f.live());
    // Four vertices make a quad. The lane is cleared at the start of each iteration, so this
    // counts the last frame alone.
    state.counters["quads"] = double(w.res<lane::EffectQuads>()->vertices.size() / 4);
}
BENCHMARK(BM_SimulationFrame)->Unit(benchmark::kMicrosecond);

void BM_QuadsAndLaneCommit(benchmark::State& state) {
    Field& f = field();
    engine::World& w = f.app.world();
    // Pointers into the world's component storage. They hold because nothing is spawned, removed
    // or simulated while the loop runs.
    std::vector<const ParticleEmitter*> ems;
    for (auto [e] : w.query<const ParticleEmitter&>()) ems.push_back(&e);
    auto& q = *w.res_mut<lane::EffectQuads>();
    const quads::Basis basis;
    for (auto _ : state) {
        q.vertices.clear();
        q.draws.clear();
        for (const ParticleEmitter* e : ems) {
            // Must be read before expand_quads appends, because the commit needs to know where
            // this emitter's quads begin. With 200 particles at one quad each, the first emitter
            // starts at 0 and the second at 800.
            const uint32_t start = q.vertex_count();
            quads::expand_quads(e->def, e->particles, quads::Placement{}, e->transform, basis, q.vertices);
            lane::EffectDrawSpec spec;
            spec.texture = e->texture.id();
            q.commit_quads(start, std::move(spec));
        }
        benchmark::DoNotOptimize(q.vertices.data());
    }
}
BENCHMARK(BM_QuadsAndLaneCommit)->Unit(benchmark::kMicrosecond);

// Baseline: one integration step of the same 10,000 particles (copies, so the field stays put).
void BM_IntegrateBaseline(benchmark::State& state) {
    Field& f = field();
    std::vector<std::vector<Particle>> lists;
    for (auto [e] : f.app.world().query<const ParticleEmitter&>()) lists.push_back(e.particles);
    // A sixtieth of a second, with the same 0.3 and 0.2 as the gravity and drag in Field's emitter
    // definition.
    const ParticleStep step{std::nullopt, 1.0f / 60.0f, 0.3f, 0.2f, glm::vec3(0.0f), true};
    for (auto _ : state) {
        for (auto& l : lists)
            for (Particle& p : l) benchmark::DoNotOptimize(integrate_particle(p, step));
        // Runs inside the timed loop, so the baseline includes this second pass. Ages above 1
        // return to 1, half the two-second life, so the number of particles to integrate stays the
        // same.
        for (auto& l : lists)
            for (Particle& p : l) p.age = std::min(p.age, 1.0f);  // keep them alive
    }
}
BENCHMARK(BM_IntegrateBaseline)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
