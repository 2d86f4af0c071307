// The per-model records a model keeps beside its meshes and animation: particle emitters and
// ribbons with their dependent textures and models already requested, lights, the cameras of
// interface model panes, and one fact sheet per sequence. Pivots stored with emitters, ribbons and
// lights stay in the game's axes; cameras and the model centre are in engine axes.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include <glm/glm.hpp>

#include "engine/assets/handle.hpp"
#include "engine/assets/loader.hpp"
#include "engine/render/image.hpp"
#include "quarnel_m2/models/anim/animations.hpp"
#include "quarnel_m2/models/anim/skeleton.hpp"
#include "quarnel_m2/models/records.hpp"
#include "quarnel_m2/particles.hpp"
#include "quarnel_m2/ribbons.hpp"

namespace quarnel_assets::m2 {

struct M2Model;

using quarnel_m2::models::anim::SkeletonBone;
using quarnel_m2::models::records::M2CameraTracks;
using quarnel_m2::models::records::M2Light;
using quarnel_m2::particles::ParticleEmitterDef;
using quarnel_m2::ribbons::RibbonEmitterDef;

// A model path named inside a model file, by the same rules as m2_url.
std::string m2_dep_url(std::string_view path);

struct ModelEmitter {
    ParticleEmitterDef definition;
    std::optional<engine::Handle<engine::Image>> texture;   // repeat on both axes
    std::optional<engine::Handle<M2Model>> model_at_32;     // the recursion model
    std::optional<engine::Handle<M2Model>> model_at_24;     // the geometry model
    std::optional<quarnel_m2::Vec3> host_pivot;             // game axes; only with a billboarded anchor
    uint16_t anchor_bone = 0;
    uint8_t anchor_kind = 255;  // the anchor's billboard kind; 255 for none
    glm::vec3 model_center{0.0f};
    float model_radius = 0;
    uint64_t idle_sequence = 0;
    quarnel_m2::Vec3 bone_pivot{};  // game axes; zero off the bones
    float reach = 0;
    float scale = 1.0f;  // the model's own scale, multiplied into the emitter's
};

struct ModelRibbon {
    RibbonEmitterDef definition;
    std::optional<engine::Handle<engine::Image>> texture;
    glm::vec3 model_center{0.0f};
    float model_radius = 0;
    quarnel_m2::Vec3 bone_pivot{};
    float reach = 0;
};

struct ModelLight {
    quarnel_m2::Vec3 bone_pivot{};
    M2Light definition;
};

struct CameraPose {
    glm::vec3 position{0.0f}, target{0.0f};
    float roll = 0, fov = 0, near_clip = 0, far_clip = 0;
    bool operator==(const CameraPose&) const = default;
};

struct PaneCamera {
    glm::vec3 position{0.0f}, target{0.0f};
    float roll = 0, fov = 0, near_clip = 0, far_clip = 0;
    // The camera as the model reads it, in the game's axes; only for a camera that moves.
    std::shared_ptr<const quarnel_m2::models::records::M2PaneCamera> moving;
    uint32_t kind = 0;

    // The pose at t milliseconds, posed by the model's own camera and turned into engine axes;
    // the stored pose for a still camera.
    CameraPose at(uint32_t t) const;
};

struct M2SequenceInfo {
    uint64_t sequence = 0;
    uint32_t duration = 0;  // ms; 0 when the end lies before the start
    uint32_t start = 0;
    uint16_t animation_id = 0;
    uint8_t flag = 0;
    bool operator==(const M2SequenceInfo&) const = default;
};

// What the emitter and ribbon conversions need of the model besides the definitions.
struct EffectContext {
    std::span<const SkeletonBone> bones;
    float reach = 0;
    glm::vec3 center{0.0f};
    float radius = 0;
};

std::vector<ModelEmitter> convert_emitters(std::vector<ParticleEmitterDef> defs, engine::LoadContext& ctx,
                                           const EffectContext& model);
std::vector<ModelRibbon> convert_ribbons(std::vector<RibbonEmitterDef> defs, engine::LoadContext& ctx,
                                         const EffectContext& model);
std::vector<ModelLight> convert_lights(std::vector<M2Light> lights, std::span<const SkeletonBone> bones);
std::vector<PaneCamera> convert_pane_cameras(std::vector<quarnel_m2::models::records::M2PaneCamera> cameras);
std::vector<M2SequenceInfo> sequence_infos(std::span<const quarnel_m2::models::anim::ModelAnimation> sequences);

}  // namespace quarnel_assets::m2
