// Where a model pane's camera stands and how it projects: what a display offers for framing, the
// head and attachment points of a model's rest skeleton, the portrait projection the served game's
// model cameras were authored for, the two framings (head and body) and `aim`, which hands a
// placement to a booth's cameras.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <variant>

#include <glm/glm.hpp>

#include "engine/ecs/fwd.hpp"
#include "engine/render/camera.hpp"
#include "engine/scene/transform.hpp"
#include "quarnel_assets/m2/effects.hpp"
#include "quarnel_assets/model/skeleton.hpp"

namespace quarnel_app::portrait::framing {

// One of a model's cameras at one moment: position, target, roll, field of view, near and far.
using CameraSample = quarnel_assets::m2::CameraPose;

// What the entity display hands the framing for one display.
struct DisplayAnchors {
    std::optional<CameraSample> portrait_camera;
    std::optional<CameraSample> body_camera;  // the character-sheet camera
    std::optional<glm::vec3> head;
    glm::vec3 centre{0.0f};
    float height = 0;
    float width = 0;
    bool operator==(const DisplayAnchors&) const = default;
};

// The head point of the rest skeleton in model space: from the head joint when the model names one,
// else from the head attachment (id 11) and its offset. None without either, or when the joint chain
// leaves the skeleton or loops.
std::optional<glm::vec3> head_anchor(std::span<const quarnel_assets::model::ModelJoint> joints,
                                     std::optional<uint16_t> head_joint,
                                     std::span<const quarnel_assets::model::ModelAttachment> attachments);

// The rest-pose, model-space point of the first attachment with `id`: its offset plus the rest
// offsets of its joint chain. None without the attachment or with a broken chain.
std::optional<glm::vec3> attachment_point(std::span<const quarnel_assets::model::ModelJoint> joints,
                                          std::span<const quarnel_assets::model::ModelAttachment> attachments,
                                          uint16_t id);

// The projection the served game's model cameras were authored for: the stored field of view spans
// the frame's diagonal, so it is narrowed by sqrt(aspect² + 1) before use. Infinite far plane with
// reversed depth; `far_clip` only bounds culling. The aspect stays as made: `update` ignores the
// target's size.
class GamePortraitProjection final : public engine::CustomProjection {
public:
    GamePortraitProjection(float fov, float near_clip, float far_clip, float aspect)
        : fov(fov), near_clip(near_clip), far_clip(far_clip), aspect(aspect) {}

    float fov, near_clip, far_clip, aspect;

    // tan of the vertical half angle.
    [[nodiscard]] float half_tangent() const;
    glm::mat4 clip_from_view() const override;
    void update(float, float) override {}
    float far() const override { return far_clip; }
    // The corners at view depths `z_near` and `z_far`: per depth (w, −h), (w, h), (−w, h), (−w, −h).
    [[nodiscard]] std::array<glm::vec3, 8> frustum_corners(float z_near, float z_far) const;

    bool operator==(const GamePortraitProjection& o) const {
        return fov == o.fov && near_clip == o.near_clip && far_clip == o.far_clip && aspect == o.aspect;
    }
};

// Where a booth camera stands and how it projects.
struct CameraPlacement {
    engine::Transform transform;
    std::variant<engine::Perspective, GamePortraitProjection> projection = engine::Perspective{};

    // The camera's projection component; a portrait projection is a fresh copy for each call, so no
    // two cameras share one.
    [[nodiscard]] engine::Projection camera_projection() const;
};

// The camera of a model's camera sample: at its position, looking at its target, rolled about the
// line of sight (up stays +Y when position and target coincide).
engine::Transform sample_transform(const CameraSample& sample);

// A unit portrait's camera: the model's portrait camera, or a head shot estimated from its size.
CameraPlacement frame(const DisplayAnchors& anchors);
// A body booth's camera for a target of `aspect` (width ÷ height; a zero, negative or undefined
// aspect frames square): the model's character-sheet camera, or a fixed full-length view.
CameraPlacement body_frame(const DisplayAnchors& anchors, float aspect);

}  // namespace quarnel_app::portrait::framing

namespace quarnel_app::portrait {

// One camera's share of `aim`: its transform and projection replaced, both marked changed.
void place_camera(engine::Mut<engine::Transform>& transform, engine::Mut<engine::Projection>& projection,
                  const framing::CameraPlacement& placement);

// Puts every camera of the booth named `booth` where `placement` says. `cameras` iterates the booth
// cameras as (booth marker, Mut<Transform>, Mut<Projection>), the marker carrying the booth's name.
template <class BoothCameras>
void aim(BoothCameras& cameras, std::string_view booth, const framing::CameraPlacement& placement) {
    for (auto [cam, transform, projection] : cameras)
        if (std::string_view(cam.name) == booth) place_camera(transform, projection, placement);
}

}  // namespace quarnel_app::portrait
