// Particles drawn as small models: every emitter with a geometry model keeps a pool of mesh
// entities (one group per live particle, at most 128 groups) that follow, size, fade and tint
// with their particles. Each pool entity owns its material: the tint is one particle's colour, and
// writing it into a material the model cache hands to other parts would tint them all; the same
// holds for the last fade rung, which follows this emitter's scale.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/assets/handle.hpp"
#include "engine/ecs/fwd.hpp"
#include "engine/render/mesh.hpp"
#include "quarnel_world/model_mat/material.hpp"
#include "quarnel_world/particles/emitter.hpp"

namespace quarnel_world::particles::model {

inline constexpr size_t kMaxSlots = 128;

// The fixed mesh of submeshes the forms lack.
engine::Handle<engine::Mesh> default_mesh();

// The pool's placement of one particle.
struct SlotPose {
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 position{0.0f};
    float scale = 1;
    glm::vec3 colour{1.0f};
    uint32_t tag = 63;
};
SlotPose slot_pose(const ParticleEmitter& e, const Particle& p);

// The fade mode that takes the owner's reach bucket as its last rung.
inline constexpr uint32_t kReachRungFade = 2;
// The emitter's reach rung: floor(scale factor, at least 0) + 1, at most 32 (not a number gives 32).
float reach_rung(float scale_factor);
// A new slot's own material: with the reach-rung fade mode its last rung becomes the bucket of the
// emitter's reach rung. Returns whether the material changed.
bool set_last_rung(model_mat::ModelMaterial& material, float scale_factor);

// The pool stands alone in the world (its slots are placed in world space, not under the emitter),
// so whoever despawns an emitter, or takes its ParticleEmitter away, takes its pool along: a
// removal hook on the component, chained after any hook already there.
void despawn_pools_with_emitters(engine::World& w);

void update_model_particles(engine::World& w);

}  // namespace quarnel_world::particles::model
