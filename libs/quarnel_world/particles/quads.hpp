// Live particles turned into textured quads for the effect lane: a camera-facing head quad, a tail
// quad stretched back along the velocity, or both, with colour, size and texture cell from the
// definition's over-life tracks and a per-particle twinkle that can hide or scale it.
#pragma once

#include <array>
#include <optional>
#include <vector>

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include "engine/scene/transform.hpp"
#include "quarnel_world/lane/buffer.hpp"
#include "quarnel_world/particles/emitter.hpp"

namespace quarnel_world::particles::quads {

// Quads go straight into the effect lane's vertex list.
using Vertex = lane::EffectVertex;

// 128 values in [0, 1) from xorshift seeded with 0xC0FFEE11.
const std::array<float, 128>& twinkle_lut();

struct Placement {
    std::optional<glm::mat4> ride;  // the ride frame's affine matrix, when one is stored
    float alpha = 1.0f;
    float tile_factor = 1.0f;
    bool world_space = true;
};

struct Basis {
    glm::vec3 right{1.0f, 0.0f, 0.0f};
    glm::vec3 up{0.0f, 1.0f, 0.0f};
};

// True when the twinkle hides the particle.
bool draw_gated(const ParticleEmitterDef& def, const Particle& p);
// The particle's centre in the engine's world frame.
glm::vec3 particle_center(const Placement& placement, const engine::Transform& transform, const Particle& p);
// The head quad's half size; the factor becomes the transform's x scale when the size follows it.
float particle_half(const ParticleEmitterDef& def, const engine::Transform& transform, const Particle& p,
                    float size_factor);

// Appends four vertices per quad, in particle order.
void expand_quads(const ParticleEmitterDef& def, const std::vector<Particle>& particles, const Placement& placement,
                  const engine::Transform& transform, const Basis& basis, std::vector<Vertex>& out);

}  // namespace quarnel_world::particles::quads
