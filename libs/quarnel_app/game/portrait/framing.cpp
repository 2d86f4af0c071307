#include "quarnel_app/game/portrait/framing.hpp"

#include <algorithm>
#include <cmath>
#include <memory>

#include <glm/gtc/quaternion.hpp>

#include "engine/ecs/mut.hpp"

namespace quarnel_app::portrait::framing {

namespace {

constexpr uint16_t kHeadAttachment = 11;

// The estimated head shot: a 0.5 rad vertical view, turned 0.42 rad off the model's front.
constexpr float kEstimatedFov = 0.5f, kEstimatedTurn = 0.42f;
constexpr float kEstimatedNear = 0.02f, kEstimatedFar = 100.0f;
constexpr float kFallbackHeight = 1.8f;

// The full-length view for a model without a character-sheet camera.
constexpr glm::vec3 kBodyEye{0.0f, 2.4166667f, -5.5555553f};
constexpr float kBodyFov = 0.5f, kBodyNear = 0.027777778f, kBodyFar = 5000.0f;

// The sum of the rest offsets from `joint` up to its root. A parent past the list, or a walk longer
// than the skeleton (a loop in a hostile file), gives nothing.
std::optional<glm::vec3> chain_sum(std::span<const quarnel_assets::model::ModelJoint> joints, size_t joint) {
    glm::vec3 sum(0.0f);
    size_t visited = 0;
    for (;;) {
        if (joint >= joints.size() || ++visited > joints.size() + 1) return std::nullopt;
        sum += joints[joint].rest_translation;
        const int16_t parent = joints[joint].parent;
        if (parent < 0) return sum;
        joint = size_t(parent);
    }
}

}  // namespace

std::optional<glm::vec3> head_anchor(std::span<const quarnel_assets::model::ModelJoint> joints,
                                     std::optional<uint16_t> head_joint,
                                     std::span<const quarnel_assets::model::ModelAttachment> attachments) {
    if (head_joint) return chain_sum(joints, *head_joint);
    return attachment_point(joints, attachments, kHeadAttachment);
}

std::optional<glm::vec3> attachment_point(std::span<const quarnel_assets::model::ModelJoint> joints,
                                          std::span<const quarnel_assets::model::ModelAttachment> attachments,
                                          uint16_t id) {
    const auto it = std::find_if(attachments.begin(), attachments.end(), [id](const auto& a) { return a.id == id; });
    if (it == attachments.end()) return std::nullopt;
    const auto base = chain_sum(joints, it->joint);
    if (!base) return std::nullopt;
    return *base + it->offset;
}

float GamePortraitProjection::half_tangent() const {
    return std::tan(0.5f * fov / std::sqrt(aspect * aspect + 1.0f));
}

glm::mat4 GamePortraitProjection::clip_from_view() const {
    const float f = 1.0f / half_tangent();
    glm::mat4 m(0.0f);
    m[0][0] = f / aspect;
    m[1][1] = f;
    m[2][3] = -1.0f;
    m[3][2] = near_clip;
    return m;
}

std::array<glm::vec3, 8> GamePortraitProjection::frustum_corners(float z_near, float z_far) const {
    const float t = half_tangent();
    std::array<glm::vec3, 8> out;
    const float depths[2] = {z_near, z_far};
    for (size_t i = 0; i < 2; ++i) {
        const float z = depths[i];
        const float h = std::abs(z) * t, w = h * aspect;
        out[4 * i + 0] = {w, -h, z};
        out[4 * i + 1] = {w, h, z};
        out[4 * i + 2] = {-w, h, z};
        out[4 * i + 3] = {-w, -h, z};
    }
    return out;
}

engine::Projection CameraPlacement::camera_projection() const {
    if (const auto* g = std::get_if<GamePortraitProjection>(&projection))
        return engine::Projection{std::make_shared<GamePortraitProjection>(*g)};
    return engine::Projection{std::get<engine::Perspective>(projection)};
}

engine::Transform sample_transform(const CameraSample& sample) {
    const glm::vec3 dir = sample.target - sample.position;
    glm::vec3 axis = glm::normalize(dir);
    if (!std::isfinite(axis.x) || !std::isfinite(axis.y) || !std::isfinite(axis.z)) axis = glm::vec3(0.0f);
    const float half = 0.5f * sample.roll;
    // With no line of sight the axis is zero, and the rotation leaves up at +Y.
    const glm::quat roll(std::cos(half), axis * std::sin(half));
    const glm::vec3 up = roll * glm::vec3(0.0f, 1.0f, 0.0f);
    return engine::Transform::looking_at(sample.position, sample.position + dir, up);
}

CameraPlacement frame(const DisplayAnchors& anchors) {
    if (const auto& cam = anchors.portrait_camera)
        return {sample_transform(*cam), GamePortraitProjection(cam->fov, cam->near_clip, cam->far_clip, 1.0f)};
    const float size = anchors.height > 0.01f ? anchors.height : kFallbackHeight;
    const glm::vec3 centre = anchors.head.value_or(glm::vec3(0.0f, 1.05f * size, 0.0f));
    // fmax: a width that is not a number leaves the height's share.
    const float m = std::clamp(std::fmax(0.34f * size, 0.9f * anchors.width), 0.55f, 1.1f);
    const float distance = (m / 2.0f) / std::tan(kEstimatedFov / 2.0f);
    const glm::vec3 eye =
        centre + glm::vec3(-std::sin(kEstimatedTurn) * distance, 0.0f, -std::cos(kEstimatedTurn) * distance);
    return {engine::Transform::looking_at(eye, centre, glm::vec3(0.0f, 1.0f, 0.0f)),
            engine::Perspective{kEstimatedFov, 1.0f, kEstimatedNear, kEstimatedFar}};
}

CameraPlacement body_frame(const DisplayAnchors& anchors, float aspect) {
    // A target with no shape yet (or a broken one) would put infinities or NaN in the matrix.
    if (!(aspect > 0.0f) || !std::isfinite(aspect)) aspect = 1.0f;
    CameraSample cam;
    if (anchors.body_camera) {
        cam = *anchors.body_camera;
    } else {
        cam.position = kBodyEye;
        cam.target = anchors.centre;
        cam.fov = kBodyFov;
        cam.near_clip = kBodyNear;
        cam.far_clip = kBodyFar;
    }
    return {sample_transform(cam), GamePortraitProjection(cam.fov, cam.near_clip, cam.far_clip, aspect)};
}

}  // namespace quarnel_app::portrait::framing

namespace quarnel_app::portrait {

void place_camera(engine::Mut<engine::Transform>& transform, engine::Mut<engine::Projection>& projection,
                  const framing::CameraPlacement& placement) {
    transform.set(placement.transform);
    projection.set(placement.camera_projection());
}

}  // namespace quarnel_app::portrait
