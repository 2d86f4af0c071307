/*
 * Moves particles one step under constant gravity and packs the survivors to the front of their
 * vector.
 */
#include "quarnel_world/particles/integrate.hpp"

#include <algorithm>

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

namespace quarnel_world::particles {

bool integrate_particle(Particle& p, const ParticleStep& s) {
    p.age += s.dt;
    if (p.age >= p.lifespan) return false;
    if (p.fresh)
        p.fresh = false;
    else
        p.position += s.carry;
    const float w = glm::length(p.angular_velocity);
    if (w > 1e-4f) p.rotation = glm::normalize(p.rotation * glm::angleAxis(w * s.dt, p.angular_velocity / w));
    const glm::vec3 before = p.velocity;
    p.position += p.velocity * s.dt;
    const int up = s.up_is_y ? 1 : 2;
    // With gravity 8 and dt 0.5 the position drops by 1 and the velocity by 4.
    p.position[up] -= 0.5f * s.gravity * s.dt * s.dt;
    p.velocity[up] -= s.gravity * s.dt;
    // The factor is capped at 1 so that a long step stops the particle instead of reversing it.
    if (s.drag != 0.0f) p.velocity -= p.velocity * std::min(s.dt * s.drag, 1.0f);
    // A positive product means the velocity before gravity points away from the sink, so the
    // particle has gone past it.
    if (s.sink && glm::dot(before, p.position - *s.sink) > 0.0f) return false;
    return true;
}

void integrate_all(std::vector<Particle>& particles, const ParticleStep& step) {
    size_t kept = 0;
    for (size_t i = 0; i < particles.size(); ++i) {
        if (!integrate_particle(particles[i], step)) continue;
        if (kept != i) particles[kept] = particles[i];
        ++kept;
    }
    particles.resize(kept);
}

}  // namespace quarnel_world::particles
