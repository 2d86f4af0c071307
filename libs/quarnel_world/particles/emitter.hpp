// Particle emitters: one entity per emitter of a placed or attached model, holding its definition,
// its live particles (at most 1024) and up to four child emitters whose particles spawn from the
// parent's particles. The simulation steps them every frame and hands their quads to the effect lane.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "engine/assets/handle.hpp"
#include "engine/ecs/commands.hpp"
#include "engine/ecs/entity.hpp"
#include "engine/ecs/mut.hpp"
#include "engine/render/image.hpp"
#include "engine/scene/transform.hpp"
#include "quarnel_assets/m2/effects.hpp"
#include "quarnel_m2/particles.hpp"
#include "quarnel_world/ride_frame.hpp"
#include "quarnel_world/xorshift.hpp"

namespace quarnel_world::wmo_portal {
struct WmoPortalInstance;
}

namespace quarnel_world::particles {

using quarnel_m2::particles::ParticleEmitterDef;
using ImageHandle = engine::Handle<engine::Image>;

inline constexpr size_t kMaxParticles = 1024;
inline constexpr size_t kMaxChildren = 4;

// The definition's flag word.
namespace flags {
inline constexpr uint32_t NoFog = 0x8;
inline constexpr uint32_t LocalSpace = 0x10;
inline constexpr uint32_t SizeFollowsScale = 0x20;
inline constexpr uint32_t InheritMotion = 0x40;
inline constexpr uint32_t SinkAtCentre = 0x80;
inline constexpr uint32_t StraightUp = 0x100;
inline constexpr uint32_t RandomSpinSigns = 0x200;
inline constexpr uint32_t TailByAge = 0x400;
inline constexpr uint32_t EmitterPlane = 0x1000;
inline constexpr uint32_t GroundSpawn = 0x2000;
inline constexpr uint32_t Follow = 0x4000;
inline constexpr uint32_t Burst = 0x8000;
}  // namespace flags

// An emitter's random state steps through the world's xorshift generator.
using rng::unit;
using rng::xorshift;

// A model-frame vector scaled per axis into the engine frame: (x, y, z) -> (-y sx, z sy, -x sz).
constexpr glm::vec3 conv(glm::vec3 v, glm::vec3 s = glm::vec3(1.0f)) { return {-v.y * s.x, v.z * s.y, -v.x * s.z}; }
// The inverse of conv; each scale at least 1e-6.
glm::vec3 unconv(glm::vec3 e, glm::vec3 s = glm::vec3(1.0f));
inline glm::vec3 vec3(const quarnel_m2::Vec3& v) { return {v[0], v[1], v[2]}; }

struct Particle {
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 position{0.0f};
    glm::vec3 velocity{0.0f};
    float age = 0;
    float lifespan = 0;
    uint32_t seed = 0;  // per-particle random value for the quad expansion
    glm::vec3 angular_velocity{0.0f};
    bool fresh = false;  // born this step: the first integration skips the carried displacement
};

struct ChildEmitter {
    ParticleEmitterDef def;
    std::vector<Particle> particles;
    std::optional<ImageHandle> texture;
    float emission_accumulator = 0;
    uint32_t rng = 1;
    bool burst_fired = false;
};

struct ClipRect {
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool operator==(const ClipRect&) const = default;
};

struct CloudAnchor {
    glm::vec3 centre{0.0f};  // model bounds centre, engine axes, in the anchor's frame
    float radius = 0;
};

struct ParticleEmitter {
    std::optional<ClipRect> clip;
    std::optional<uint64_t> sequence;
    std::optional<glm::vec3> previous_position;
    engine::Transform transform;
    ride_frame::StoredFrame ride_frame;
    CloudAnchor cloud_anchor;
    ParticleEmitterDef def;
    std::vector<Particle> particles;
    std::vector<ChildEmitter> children;
    std::vector<std::vector<engine::Entity>> child_draws;
    ImageHandle texture;
    std::optional<engine::Handle<quarnel_assets::m2::M2Model>> child_model;
    std::optional<engine::Handle<quarnel_assets::m2::M2Model>> geometry_model;
    std::optional<engine::Entity> joint;
    std::optional<engine::Entity> model_entity;
    std::optional<engine::Entity> anchor_entity;
    std::optional<engine::Entity> lit_by;
    std::optional<engine::Entity> owner;
    std::optional<engine::Entity> host;  // the effect instance that owns the emitter
    float alpha = 1.0f;
    glm::vec3 anchor_position{0.0f};
    float emission_accumulator = 0;
    float motion_sample_clock = 0;
    glm::vec3 carried_velocity{0.0f};
    float clock = 0;
    uint32_t rng = 1;
    float scale_factor = 1.0f;
    float tile_factor = 1.0f;
    bool keep_when_orphaned = false;
    bool orphaned = false;
    bool burst_fired = false;
    bool hidden = false;
    bool suspended = false;
    // Set when its host ends: no new particles; the emitter goes once its live ones have run out.
    bool draining = false;

    bool world_space() const { return (def.flags & flags::LocalSpace) == 0; }
};

// Writes the clip only when it differs, so an unchanged clip leaves the component unchanged.
bool set_clip(engine::Mut<ParticleEmitter>& emitter, const std::optional<ClipRect>& clip);

// The texture of geometry-model emitters that name none.
ImageHandle placeholder_texture();

// Per-emitter fading, from the streamer's emitter spawn.
struct EmitterRooms {
    engine::Entity instance;  // the WMO portal instance
    std::shared_ptr<const std::vector<uint16_t>> groups;
};
struct EmitterFade {
    std::optional<engine::Entity> wmo;
    std::optional<EmitterRooms> rooms;
    float radius = 0;
    glm::vec3 centre{0.0f};

    // 1 beyond radius 7; else a linear fade over the band chosen by the radius, on the horizontal
    // distance past the bound's edge. Unclamped above when `clamp_high` is false.
    float distance_alpha(glm::vec3 eye, bool clamp_high = true) const;
    bool in_draw_set(glm::vec3 eye, glm::vec3 view_dir, float far, bool in_frustum, bool exterior_admitted,
                     bool room_admitted) const;
    // No rooms: admitted. Rooms without an instance: refused. Else any listed group visible, or a
    // listed group outside the instance's flags.
    bool room_admitted(const wmo_portal::WmoPortalInstance* instance) const;
};

struct ParticleTuning {
    float density = 1.0f;
    void set_density(float value);  // clamped to 0..1 (NaN counts as 0)
};

struct ViewThrottled {};
struct PendingChildren {};
struct ChildDraw {};

struct JointBinding {
    std::optional<engine::Entity> joint;
    glm::vec3 pivot{0.0f};  // model frame
    std::optional<engine::Entity> anchor_entity;
    std::optional<engine::Entity> model_entity;
    std::optional<engine::Entity> lit_by;
    std::optional<engine::Entity> host;
    bool keep_when_orphaned = false;
};

// The model emitter's own sequence, an explicit one, or an owner whose animation drives emission.
struct SequenceSelection {
    std::optional<uint64_t> explicit_sequence;
    std::optional<engine::Entity> owner;
};

// The emitter's random seed from its placement translation: never 0.
uint32_t placement_seed(glm::vec3 translation);

// The component spawn_emitter would insert, or none when nothing spawns (QUARNEL_NO_PARTICLES present,
// neither texture nor geometry model, no positive peak lifespan or rate).
std::optional<ParticleEmitter> make_emitter(const quarnel_assets::m2::ModelEmitter& model,
                                            const engine::Transform& placement, const JointBinding& binding,
                                            const SequenceSelection& sequence);

// Spawns the emitter entity (identity transform), with PendingChildren when the model emitter has a
// child model. The entity is usable at once.
std::optional<engine::Entity> spawn_emitter(engine::Commands& commands, const quarnel_assets::m2::ModelEmitter& model,
                                            const engine::Transform& placement, const JointBinding& binding,
                                            const SequenceSelection& sequence);

// The first four usable emitters of a loaded child model, seeded from the parent's state.
std::vector<ChildEmitter> child_emitters(uint32_t parent_rng, const quarnel_assets::m2::M2Model& child_model);

}  // namespace quarnel_world::particles
