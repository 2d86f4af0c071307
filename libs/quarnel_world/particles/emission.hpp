// How many particles an emitter and its children create in a frame, and where each starts, which
// way and how fast it moves, how old it is and how long it lives. Random draws happen in a fixed
// order, so a seeded emitter always makes the same particles.
#pragma once

#include <functional>
#include <optional>
#include <utility>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "quarnel_m2/emit_timing.hpp"
#include "quarnel_world/particles/emitter.hpp"

namespace quarnel_world::particles {

using quarnel_m2::emit_timing::EmitSample;

// The shape sampler: a start position (with the definition's position) and a launch direction, both
// in the model frame.
std::pair<glm::vec3, glm::vec3> emit_local(const ParticleEmitterDef& def, const EmitSample& params, uint32_t& rng);

// Full within 50 yd of the camera, a quarter from 87.5 yd on; the density setting never thins below
// a quarter either.
float emission_factor(float distance, float density);

// The accumulator and burst latch of one frame (or, for a child, one parent particle).
void earn(float& accumulator, bool& burst_fired, bool burst, bool emitting, float rate, float factor, float dt);

// Distance straight down (engine -Y) from a world-frame point to solid ground within the given
// reach, or none.
using GroundProbe = std::function<std::optional<float>(glm::vec3 origin, float reach)>;

struct EmitFrame {
    float dt = 0;
    float factor = 1;
    float time = 0;  // the sequence time chosen by the simulation
    std::optional<size_t> sequence;
    // The emitter's pose (in its ride frame while it rides one) and scale.
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 translation{0.0f};
    glm::vec3 scale{1.0f};
    GroundProbe ground;
};

// The emitter's own emission (new particles are integrated from the next frame on).
void emit(ParticleEmitter& emitter, const EmitFrame& frame);
// Child emission from every live parent particle, at the parent's clock and without a sequence.
void emit_children(ParticleEmitter& emitter, const EmitFrame& frame);

}  // namespace quarnel_world::particles
