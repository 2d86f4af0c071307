// The M2 model asset and its loader for the extension "m2". One file becomes one immutable asset:
// the render submeshes (kept whole and shared; engine meshes are built later, on demand) with their
// textures and material tracks, the skeleton, attachments and markers, emitters, ribbons, lights,
// cameras, bounds and collision hull, and, when the model moves at all, its animation data with
// labelled sub-assets "clip{n}", "grip_clip" and "anim_graph" beside "inverse_bindposes". Only a
// failure to read the render submeshes fails the load; every other missing part is left empty.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <glm/glm.hpp>

#include "engine/anim/graph.hpp"
#include "engine/assets/loader.hpp"
#include "quarnel_assets/m2/effects.hpp"
#include "quarnel_assets/model/anims/anims.hpp"
#include "quarnel_assets/model/skeleton.hpp"
#include "quarnel_assets/model/submesh.hpp"
#include "quarnel_formats/models/collision.hpp"
#include "quarnel_m2/models/bounds.hpp"

namespace quarnel_assets::m2 {

using model::ModelSubmesh;

// One camera in engine axes: bases plus first keys, roll of the first roll key (0 without).
struct ModelCamera {
    glm::vec3 position{0.0f}, target{0.0f};
    float roll = 0, fov = 0, near_clip = 0, far_clip = 0;
    bool operator==(const ModelCamera&) const = default;
};

struct StringAnchor {
    uint16_t bone = 0;
    glm::vec3 position{0.0f};  // engine axes
    bool operator==(const StringAnchor&) const = default;
};

struct M2Model {
    std::vector<ModelSubmesh> submeshes;
    std::optional<quarnel_formats::models::collision::CollisionMesh> collision;
    std::vector<ModelEmitter> emitters;
    std::vector<ModelRibbon> ribbons;
    std::vector<ModelLight> lights;
    std::vector<model::ModelJoint> joints;
    engine::Handle<engine::SkinnedMeshInverseBindposes> inverse_bindposes;
    std::optional<model::anims::ModelAnimations> animations;
    std::vector<M2SequenceInfo> sequences;
    std::vector<model::ModelAttachment> attachments;
    std::vector<model::ModelMarker> markers;
    std::vector<PaneCamera> pane_cameras;
    std::optional<uint16_t> lower_spine_joint, head_joint;
    std::optional<float> first_sequence_seconds;
    std::optional<glm::vec3> cch_point;
    std::optional<ModelCamera> portrait_camera, camera0, camera1;
    std::optional<std::pair<StringAnchor, StringAnchor>> string_anchors;  // top ($WTT), bottom ($WTB)
    std::optional<quarnel_m2::models::bounds::M2Bounds> bounds;
    uint32_t header_flags = 0;
};

// True when the sequence moves some bone away from its rest pose.
bool idle_pose_differs(const quarnel_m2::models::anim::ModelAnimation& sequence);

// The whole load on bytes already read; `ctx` starts the dependent loads and takes the
// sub-assets. Its readers share one work budget, that of the file; memory running out fails the
// load with "loading M2 {path}: out of memory".
engine::Result<M2Model> load_m2_model(std::span<const uint8_t> bytes, engine::LoadContext& ctx);

struct M2ModelLoader final : engine::AssetLoader<M2Model> {
    std::vector<std::string> extensions() const override { return {"m2"}; }
    engine::Result<M2Model> load(std::vector<uint8_t> bytes, const std::monostate&, engine::LoadContext& ctx) override {
        return load_m2_model(bytes, ctx);
    }
};

}  // namespace quarnel_assets::m2
