// The particle emitters' frame: child wiring, the simulation that steps, hides and draws every
// emitter into the effect lane, the scene gates it shares with ribbons, and the
// plug-in that schedules them in the billboard placement set after the rig's world matrices.
//
// Files:
//   sim.hpp/.cpp            the plug-in, the child wiring and the simulation over every emitter
//   emitter.hpp/.cpp        the emitter entity: definition, live particles, child emitters
//   emission.hpp/.cpp       how many particles start in a frame, and where, how fast and how old
//   integrate.hpp/.cpp      one step of a live particle
//   quads.hpp/.cpp          live particles turned into head and tail quads for the effect lane
//   model.hpp/.cpp          particles drawn as small models from a pool of mesh entities
//   dumps.hpp/.cpp          the depth and emission dumps
// Chain, as the schedules run it:
//   PostUpdate  wire_child_emitters (after begin_effect_frame, billboard_joint_palette,
//               finalize_rig_worlds and face_billboards) → simulate_particles →
//               update_model_particles (BillboardPlace)
#pragma once

#include <optional>
#include <string>

#include <glm/glm.hpp>

#include "engine/app/plugin.hpp"
#include "engine/ecs/entity.hpp"
#include "engine/ecs/fwd.hpp"
#include "engine/scene/transform.hpp"
#include "quarnel_world/lane/buffer.hpp"
#include "quarnel_world/particles/emitter.hpp"
#include "quarnel_world/wmo_portal/exterior_cull.hpp"
#include "quarnel_world/wmo_portal/state.hpp"

namespace engine {
struct Projection;
}

namespace quarnel_world::particles {

// This frame's view of the scene's gates for the world camera.
struct SceneFrame {
    wmo_portal::exterior_cull::ExteriorGate gate;
    std::optional<wmo_portal::InteriorClaim> claim;
    float far = 350;
};

// Builds the exterior gate for the camera, reads the camera's interior claim and the view distance.
SceneFrame scene_gates(const engine::World& w, const engine::GlobalTransform& camera, const engine::Projection& projection);
// The fade's WMO is the camera's claimed one, or no gate is active, or the fade's cube meets a window.
bool exterior_admitted(const EmitterFade& fade, const SceneFrame& scene);
// The room admission with the portal instance looked up by entity (a gone instance refuses).
bool room_admits(const engine::World& w, const EmitterFade& fade);

// Remembers what the simulation last saw of the scene, so that hidden emitters can be skipped
// while nothing that could show them has changed.
struct SceneMemo {
    std::optional<glm::mat4> camera;
    std::optional<glm::mat4> clip;
    float far = -1;
    std::optional<wmo_portal::ExteriorWindows> windows;
    std::optional<wmo_portal::CameraInteriorClaim> claim;
    engine::Tick water_tick = 0;  // the water index as last seen
    uint32_t depth_frames = 0;
    float emit_dump_last = 0;
};

// Per-run counters (the benchmark and the census read them).
struct ParticleVerdict {
    uint64_t live_emitters = 0, drawn = 0, hidden = 0, particles = 0;
};

void wire_child_emitters(engine::World& w);
void simulate_particles(engine::World& w);

// The effect lane's blend for a model emitter's (particles and ribbons alike).
lane::EffectBlend blend_of(quarnel_m2::particles::ParticleBlend b);

// Adds the effect lane, ParticleTuning, the emitter chain in PostUpdate, the drawing of
// particles as models and the hook that takes a model pool along with its emitter.
struct ParticlePlugin final : engine::Plugin {
    std::string name() const override { return "quarnel_world::particles::ParticlePlugin"; }
    void build(engine::App& app) override;
};

}  // namespace quarnel_world::particles
