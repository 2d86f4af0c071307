// One integration step of a live particle: age, carried displacement, spin, velocity, gravity on
// the frame's up axis, drag, and the sink of sphere emitters that swallow their particles.
#pragma once

#include <optional>
#include <vector>

#include <glm/vec3.hpp>

#include "quarnel_world/particles/emitter.hpp"

namespace quarnel_world::particles {

struct ParticleStep {
    std::optional<glm::vec3> sink;
    float dt = 0;
    float gravity = 0;
    float drag = 0;
    glm::vec3 carry{0.0f};
    bool up_is_y = true;  // world-space particles; local-space ones are in model axes, Z up
};

// False when the particle died this step.
bool integrate_particle(Particle& p, const ParticleStep& step);

// Integrates every particle and removes the dead in place, keeping the order of the rest.
void integrate_all(std::vector<Particle>& particles, const ParticleStep& step);

}  // namespace quarnel_world::particles
