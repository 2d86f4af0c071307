/*
 * Creates the new particles of an emitter and of its children for one frame. earn turns the rate
 * into whole units in an accumulator, and emit and emit_children spend one unit per particle until
 * less than one is left or the pool is full. emit_local picks the start and direction in the model
 * frame, which is then moved to the frame the emitter stores its particles in. All randomness
 * comes from the emitter's or child's own rng, so adding, removing or reordering a draw changes
 * every later particle.
 */
#include "quarnel_world/particles/emission.hpp"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>
#include <glm/geometric.hpp>

#include "quarnel_assets/trace.hpp"

namespace quarnel_world::particles {

namespace {

// A quarter turn about the model's up axis, from the shape frame.
glm::vec3 quarter(glm::vec3 v) { return {-v.y, v.x, v.z}; }

// A zero vector, or one so short that its inverse overflows, has no direction to keep and becomes
// +z.
glm::vec3 safe_normalize(glm::vec3 w) {
    const float len = glm::length(w);
    const float inv = 1.0f / len;
    if (len == 0.0f || !std::isfinite(inv)) return {0.0f, 0.0f, 1.0f};
    return w * inv;
}

// A turn of 90 degrees about y: the cosine and sine of the half angle, 45 degrees, are both about
// 0.7071.
const glm::quat kQuarterUp{0.70710677f, 0.0f, 0.70710677f, 0.0f};  // w, x, y, z

// The variation is a fraction of the speed, to either side: speed 4 with variation 0.25 gives 3 to
// 5.
float launch_speed(const EmitSample& p, uint32_t& rng) { return p.speed * (1.0f + p.speed_var * (2.0f * unit(rng) - 1.0f)); }

}  // namespace

std::pair<glm::vec3, glm::vec3> emit_local(const ParticleEmitterDef& def, const EmitSample& p, uint32_t& rng) {
    using quarnel_m2::particles::EmitterShape;
    const glm::vec3 origin = vec3(def.position);
    glm::vec3 v{0.0f}, n{0.0f};
    if (def.shape == EmitterShape::Sphere) {
        // The area fields serve as inner and outer radius here: 1 and 3 give radii from 1 to 3. An
        // outer radius below the inner one leaves the inner one, and the draw is still made.
        const float r = p.area_length + unit(rng) * std::max(p.area_width - p.area_length, 0.0f);
        const float a1 = (2.0f * unit(rng) - 1.0f) * p.latitude;
        const float a2 = (2.0f * unit(rng) - 1.0f) * p.longitude;
        v = {r * std::cos(a1) * std::cos(a2), r * std::cos(a1) * std::sin(a2), r * std::sin(a1)};
        if (p.z_source != 0.0f)
            n = safe_normalize(v - glm::vec3(0.0f, 0.0f, p.z_source));
        else if (def.flags & flags::StraightUp)
            n = {0.0f, 0.0f, 1.0f};
        else
            n = {std::cos(a1) * std::cos(a2), std::cos(a1) * std::sin(a2), std::sin(a1)};
    } else if (def.shape == EmitterShape::Spline && def.spline) {
        // For a spline the area fields are the ends of the stretch of curve used, held within 0 to
        // 1.
        const float t0 = std::clamp(p.area_length, 0.0f, 1.0f), t1 = std::clamp(p.area_width, 0.0f, 1.0f);
        const float t = t0 + (t1 - t0) * unit(rng);
        v = vec3(def.spline->eval(t));
        if (p.z_source != 0.0f) {
            // A non-zero z_source launches away from the point at that height on the z axis. When
            // it and the latitude are both zero, n stays zero and the particle gets no launch
            // speed.
            n = safe_normalize(v - glm::vec3(0.0f, 0.0f, p.z_source));
        } else if (p.latitude != 0.0f) {
            const glm::vec3 k = safe_normalize(vec3(def.spline->tangent(t)));
            const float theta = (2.0f * unit(rng) - 1.0f) * p.latitude;
            n = glm::angleAxis(theta, k) * glm::vec3(0.0f, 0.0f, 1.0f);
            if (p.longitude != 0.0f) v += unit(rng) * p.longitude * n;
        }
    } else {
        const float u1 = unit(rng), u2 = unit(rng);
        v = {p.area_length * (u1 - 0.5f), p.area_width * (u2 - 0.5f), 0.0f};
        if (p.z_source != 0.0f) {
            n = safe_normalize(v - glm::vec3(0.0f, 0.0f, p.z_source));
        } else {
            // Latitude is measured from the z axis here, so 0 launches along +z; in the sphere
            // branch it is measured from the xy plane.
            const float a1 = (2.0f * unit(rng) - 1.0f) * p.latitude;
            const float a2 = (2.0f * unit(rng) - 1.0f) * p.longitude;
            n = {std::sin(a1) * std::cos(a2), std::sin(a1) * std::sin(a2), std::cos(a1)};
        }
    }
    // The shape is turned but the definition's position is not, so it is added after the turn.
    return {origin + quarter(v), quarter(n)};
}

float emission_factor(float distance, float density) {
    // At 75 yd this is 0.5, and a density of 0.5 brings the product to 0.25. The two floors
    // multiply, so the smallest factor is 0.0625.
    const float near = std::clamp(1.0f - 0.02f * (distance - 50.0f), 0.25f, 1.0f);
    return near * std::clamp(density, 0.25f, 1.0f);
}

void earn(float& accumulator, bool& burst_fired, bool burst, bool emitting, float rate, float factor, float dt) {
    if (!emitting) {
        accumulator = 0;
        rate = 0;
    }
    if (burst) {
        if (rate > 0.0f && !burst_fired) {
            // A burst sets the count once instead of adding to it: rate 10.7 at factor 0.5 gives
            // 5. The latch then blocks another until the rate has dropped to zero or emission has
            // stopped.
            accumulator = std::trunc(rate * factor);
            burst_fired = true;
        } else if (rate <= 0.0f) {
            burst_fired = false;
        }
    } else if (rate > 0.0f) {
        // Fractions carry over between frames: rate 30 at factor 1 and 1/60 s earns 0.5, so a
        // particle appears every second frame.
        accumulator += rate * factor * dt;
        burst_fired = true;
    } else {
        burst_fired = false;
    }
}

void emit(ParticleEmitter& e, const EmitFrame& f) {
    const ParticleEmitterDef& def = e.def;
    const double global = e.clock;
    const bool emitting = !e.orphaned && !e.draining && def.timing.emitting(f.sequence, f.time, global);
    const float rate = def.timing.rate(f.sequence, f.time, global);
    const bool burst = (def.flags & flags::Burst) != 0;
    const bool was_fired = e.burst_fired;
    // Runs before the early return below, so the burst latch follows the timing even while the
    // pool is full.
    earn(e.emission_accumulator, e.burst_fired, burst, emitting, rate, f.factor, f.dt);
    if (burst && e.burst_fired && !was_fired && quarnel_assets::trace::enabled_for("fx"))
        quarnel_assets::trace::line("fx", fmt::format("burst n={} t={:.2f}s", e.emission_accumulator, f.time));
    if (e.emission_accumulator < 1.0f || e.particles.size() >= kMaxParticles) return;

    const EmitSample params = def.params.sample(f.sequence, f.time, global);
    const bool world = e.world_space();
    while (e.emission_accumulator >= 1.0f && e.particles.size() < kMaxParticles) {
        e.emission_accumulator -= 1.0f;
        Particle q;
        const auto [p, n] = emit_local(def, params, e.rng);
        const float s = launch_speed(params, e.rng);
        if (world) {
            q.position = f.rotation * conv(p, f.scale) + f.translation;
            // A velocity is turned and scaled like the position but takes no translation.
            q.velocity = f.rotation * conv(s * n, f.scale);
        } else {
            q.position = p;
            q.velocity = s * n;
        }
        if (world && (def.flags & flags::GroundSpawn) && f.ground) {
            const glm::vec3 origin = e.ride_frame.to_world(q.position);
            if (auto hit = f.ground(origin, 20.0f)) {
                glm::vec3 ground = origin;
                // The particle is lifted by its starting scale: a point at height 12 with ground 3
                // below and a scale of 0.5 ends at 9.5. Without a hit it keeps its sampled
                // position.
                ground.y = origin.y - *hit + def.over_life.sample(0.0f).scale;
                q.position = e.ride_frame.to_stored(ground);
            }
        }
        if ((def.flags & flags::InheritMotion) && e.carried_velocity != glm::vec3(0.0f)) {
            glm::vec3 carried = e.carried_velocity;
            // The carried velocity is undone through the pose, because these particles live in the
            // model frame.
            if (!world) carried = unconv(glm::inverse(f.rotation) * carried, f.scale);
            q.velocity += (1.0f + params.speed_var * (2.0f * unit(e.rng) - 1.0f)) * carried;
        }
        if (e.geometry_model) {
            const glm::vec3 m = vec3(def.tumble_min), M = vec3(def.tumble_max);
            float a = m.x + unit(e.rng) * (M.x - m.x);
            float b = (1.0f + unit(e.rng)) * (M.y - m.y);
            float c = (1.0f + unit(e.rng)) * (M.z - m.z);
            if (def.flags & flags::RandomSpinSigns)
                for (float* v : {&a, &b, &c})
                    if ((xorshift(e.rng) & 1u) == 0) *v = -*v;
            q.angular_velocity = {-b, c, -a};
            q.rotation = world ? f.rotation * kQuarterUp : kQuarterUp;
        }
        q.seed = xorshift(e.rng);
        // Continuous particles start at a random age within the frame, so those born together are
        // not all in step; a burst starts at age 0 and makes no draw.
        q.age = burst ? 0.0f : unit(e.rng) * f.dt;
        q.lifespan = params.lifespan;
        q.fresh = true;
        e.particles.push_back(q);
    }
}

void emit_children(ParticleEmitter& e, const EmitFrame& f) {
    const bool world = e.world_space();
    const double global = e.clock;
    for (ChildEmitter& c : e.children) {
        const ParticleEmitterDef& def = c.def;
        const bool emitting = !e.orphaned && !e.draining && def.timing.emitting(std::nullopt, e.clock, global);
        const float rate = def.timing.rate(std::nullopt, e.clock, global);
        const EmitSample params = def.params.sample(std::nullopt, e.clock, global);
        const bool burst = (def.flags & flags::Burst) != 0;
        const glm::vec3 origin = vec3(def.position);
        for (const Particle& parent : e.particles) {
            // Earned once per parent into an accumulator they share. At 0.4 a call, three parents
            // bring it to 0.4, 0.8 and 1.2, so the third emits one child and 0.2 is left.
            earn(c.emission_accumulator, c.burst_fired, burst, emitting, rate, f.factor, f.dt);
            while (c.emission_accumulator >= 1.0f && c.particles.size() < kMaxParticles) {
                c.emission_accumulator -= 1.0f;
                Particle q;
                const auto [p, n] = emit_local(def, params, c.rng);
                const float s = launch_speed(params, c.rng);
                q.velocity = world ? f.rotation * conv(s * n, f.scale) : s * n;
                if (def.flags & flags::InheritMotion)
                    q.velocity += (1.0f + params.speed_var * (2.0f * unit(c.rng) - 1.0f)) * parent.velocity;
                // emit_local has added the definition's position, which is taken off again so that
                // the child starts around its parent. The parent's position already holds the
                // translation.
                const glm::vec3 offset = world ? f.rotation * conv(p - origin, f.scale) : p - origin;
                q.position = parent.position + offset;
                q.seed = xorshift(c.rng);
                q.age = burst ? 0.0f : unit(c.rng) * f.dt;
                q.lifespan = params.lifespan;
                q.fresh = true;
                c.particles.push_back(q);
            }
        }
    }
}

}  // namespace quarnel_world::particles
