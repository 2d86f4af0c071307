// The steps of the particle simulation, each callable on its own: the frame's gathering (the world
// camera, the clock, the still-scene memo, the armed dumps, the other cameras) and, per emitter, the
// camera choice, the show gate, owners and clock, the ride frame, the emitter motion, integration
// with emission, and the draws into the effect lane. simulate_particles calls them in this order.
#pragma once

#include <cstdint>
#include <optional>
#include <unordered_set>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/ecs/entity.hpp"
#include "engine/ecs/fwd.hpp"
#include "engine/ecs/mut.hpp"
#include "engine/scene/transform.hpp"
#include "engine/scene/visibility.hpp"
#include "quarnel_m2/emit_timing.hpp"
#include "quarnel_world/liquid/water_view.hpp"
#include "quarnel_world/particles/dumps.hpp"
#include "quarnel_world/particles/emitter.hpp"
#include "quarnel_world/particles/quads.hpp"
#include "quarnel_world/particles/sim.hpp"
#include "quarnel_world/ride_frame.hpp"
#include "quarnel_world/wmo_portal/exterior_cull.hpp"

namespace engine {
struct Projection;
class AssetServer;
template <class A>
class Assets;
}  // namespace engine
namespace quarnel_world::collision {
class CollisionWorld;
}

namespace quarnel_world::particles::sim_steps {

using quarnel_m2::emit_timing::EmitSample;

// The camera an emitter is drawn for: its eye and billboard basis; `world` for the world camera.
struct DrawCamera {
    engine::Entity entity;
    glm::vec3 eye{0.0f};
    quads::Basis basis;
    bool world = true;
};

// Another 3-D camera, for emitters on other render layers.
struct OtherCamera {
    engine::Entity entity;
    engine::RenderLayers layers;
    glm::vec3 eye{0.0f};
    quads::Basis basis;
    bool active = false, throttled = false;
};

// The one world camera: where it draws from, its world transform and its projection.
struct WorldView {
    DrawCamera camera;
    engine::GlobalTransform global;
    const engine::Projection* projection = nullptr;
};

// What the dumps do this frame.
struct DumpArm {
    dumps::FrameArm depth;
    std::optional<dumps::EmitFilter> emit_filter;
    bool emit_due = false;
    std::vector<uint32_t> bones;
};

// Everything the per-emitter steps read, gathered once a run.
struct ParticleFrame {
    explicit ParticleFrame(const engine::World& w) : water(w), rides{&w} {}

    WorldView view;
    float dt = 0, now = 0;
    glm::vec3 forward{0.0f};
    glm::mat4 clip{1.0f};
    wmo_portal::exterior_cull::Frustum frustum;
    SceneFrame scene;
    liquid::WaterInterleave water;
    // Nothing that decides a fade emitter's gates moved since the last run.
    bool scene_still = false;
    DumpArm dumps;
    float density = 1.0f;
    const engine::Assets<engine::Image>* images = nullptr;
    const engine::AssetServer* server = nullptr;
    const collision::CollisionWorld* collision = nullptr;
    lane::EffectQuads* lane = nullptr;
    ride_frame::RideFrames rides;
    bool rides_off = false;
    std::vector<OtherCamera> others;
    // The fade records changed since the last run, gathered once so a hidden emitter costs one lookup.
    std::unordered_set<engine::Entity> changed_fades;
};

// --- the frame's gathering ---

// Rotation of a matrix with its columns normalised and the determinant's sign on the first.
glm::mat3 camera_rotation(const glm::mat4& m);
// The world camera, when there is exactly one.
std::optional<WorldView> world_view(engine::World& w);
// The frame step (the frame's delta, at most 0.1 s) and the elapsed time; none when the step is not positive.
struct FrameClock {
    float dt = 0, now = 0;
};
std::optional<FrameClock> frame_clock(const engine::World& w);
// Compares what decides the fade gates with the memo of the last run and remembers it; true when
// nothing moved.
bool note_scene(engine::World& w, SceneMemo& memo, const glm::mat4& camera, const glm::mat4& clip, const SceneFrame& scene,
                const liquid::WaterInterleave& water);
// Arms the depth dump (on the memo's frame counter) and the emitter dump (on its interval clock).
DumpArm arm_dumps(SceneMemo& memo, float now);
// The 3-D cameras that are neither the world camera, an emitter nor a child draw.
std::vector<OtherCamera> other_cameras(engine::World& w);
// The whole gathering, in the order the run has always taken it; none when the frame does nothing
// (not exactly one world camera, no positive step, no effect lane).
std::optional<ParticleFrame> gather_frame(engine::World& w);

// --- per emitter ---

// Camera choice: an emitter off layer 0 is drawn for the first other camera whose layers meet its
// own (`iface`); every other emitter for the world camera.
struct CameraChoice {
    DrawCamera camera;
    const OtherCamera* iface = nullptr;
};
CameraChoice choose_camera(const DrawCamera& world, const std::vector<OtherCamera>& others,
                           const engine::RenderLayers* layers);

// The show gate's verdict: shown; hidden (counted in the verdict or not); or left hidden without a
// test because the scene stood still.
enum class Gate : uint8_t { Show, Hide, HideCounted, StillHidden };
// For an interface camera: its activity, the emitter's suspension and the fade's distance.
Gate interface_gate(const OtherCamera& camera, const ParticleEmitter& e, const EmitterFade* fade);
// For the world camera: suspension, the fade's gates or the anchor's distance and the joint's visibility.
Gate world_gate(const engine::World& w, const ParticleFrame& frame, engine::Entity self, const ParticleEmitter& e,
                const EmitterFade* fade);
// Hides the emitter and its child draws once (marking the emitter changed); a hidden emitter stays as it is.
void hide(engine::World& w, ParticleEmitter& e);
// Carries the verdict out: hides, counts, or shows the emitter (marking it changed); true when shown.
bool apply_gate(engine::World& w, engine::Mut<ParticleEmitter>& em, Gate gate, ParticleVerdict& verdict);

// Owners and clock: the anchor's world matrix (for the water test), the clock stepped, and the
// sequence and time of the owner's playing animation (time 0 when it plays none), else the clock.
struct OwnerClock {
    std::optional<glm::mat4> anchor_matrix;
    float time = 0;
};
OwnerClock advance_owner_clock(const engine::World& w, float dt, ParticleEmitter& e);
// The emitter follows its joint; a joint gone orphans it (noting frozen particles) or, unless it is
// kept when orphaned or draining, despawns it with its child draws. False when it was despawned.
bool follow_joint(const engine::World& w, engine::Entity self, ParticleEmitter& e, const engine::AssetServer* server,
                  std::vector<engine::Entity>& gone);
// Whether the emitter has anything to do this frame, and the sequence it emits on.
enum class Work : uint8_t { Live, Idle, Despawn };
struct EmitterWork {
    std::optional<size_t> sequence;
    bool emitting = false;
    Work work = Work::Live;
};
EmitterWork emitter_work(const ParticleEmitter& e, float time);
// The despawn of an emitter together with its child draws, queued into `gone`.
void despawn_all(engine::Entity self, const ParticleEmitter& e, std::vector<engine::Entity>& gone);
// The emitter's alpha (the model's published alpha times the fade's) and its anchor position.
void update_alpha_and_anchor(const engine::World& w, ParticleEmitter& e, const EmitterFade* fade, glm::vec3 eye,
                             const std::optional<glm::mat4>& anchor_matrix);

// The emitter's pose for this frame, in its stored ride frame while it rides one.
struct EmitterPose {
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 translation{0.0f};
    glm::vec3 scale{1.0f};
};
// Ride frame: retargets the stored frame to the anchor's (else the joint's) transport, carrying the
// live particles along when it moved, and returns the pose expressed in it.
EmitterPose follow_ride_frame(const engine::World& w, const ride_frame::RideFrames& rides, bool rides_off,
                              ParticleEmitter& e);

// Emitter motion: the emission point, the displacement that Follow carries to every particle, the
// inherited velocity sampled about 30 times a second, and the sink of sphere emitters.
struct EmitterMotion {
    glm::vec3 point{0.0f};
    glm::vec3 carry{0.0f};
    std::optional<glm::vec3> sink;
};
EmitterMotion move_emitter(ParticleEmitter& e, const EmitterPose& pose, float dt);

// Integration, emission, children: integrates the live particles, emits (from the emitter and from
// its particles), then integrates the children's. Returns the parameters sampled for the emitter.
struct EmitterStep {
    float dt = 0;
    float time = 0;
    std::optional<size_t> sequence;
};
EmitSample integrate_particles(ParticleEmitter& e, const EmitterStep& step, const EmitterPose& pose,
                               const EmitterMotion& motion, glm::vec3 eye, float density,
                               const collision::CollisionWorld* collision);

// The emitter entity stands at its anchor (world space) or its transform (local space).
void stand_at_anchor(engine::World& w, engine::Entity self, const ParticleEmitter& e);

// The sort bias that puts a cloud on the far side of the water behind it (-40000), else 0.
float water_sort_offset(const liquid::WaterInterleave& water, const ParticleEmitter& e,
                        const std::optional<glm::mat4>& anchor_matrix);

// Drawing: the emitter's and its children's quads into the effect lane with their draw settings,
// and the dumps of the emitter (the depth dump right after its own quads).
struct EmitterDraw {
    DrawCamera camera;
    const OwnerClock* owner = nullptr;
    const EmitterWork* work = nullptr;
    const EmitterMotion* motion = nullptr;
    const EmitSample* params = nullptr;
};
void emit_draws(engine::World& w, const ParticleFrame& frame, engine::Entity self, const ParticleEmitter& e,
                const EmitterDraw& draw, ParticleVerdict& verdict);

}  // namespace quarnel_world::particles::sim_steps
