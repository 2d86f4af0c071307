// Each sequence becomes an engine clip (curves on the joints' transforms, driven through the
// animation graph) and a baked pose clip for the program's own rig evaluation. Keys arrive baked
// in seconds; curves blend linearly (vectors) or along the shorter arc (rotations) whatever the
// file's interpolation type. The hand-grip clip is a one-frame pose that closes the fingers.
#pragma once

#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "engine/anim/clip.hpp"
#include "quarnel_assets/model/pose/pose.hpp"
#include "quarnel_assets/model/skeleton.hpp"
#include "quarnel_m2/models/anim/animations.hpp"

namespace quarnel_assets::model {

using quarnel_m2::models::anim::ModelAnimation;

// None without keys; one key holds its value from 0 to max(duration, 1 ms); several keys are
// sorted with repeated times dropped, none when fewer than two distinct times remain.
std::optional<engine::Vec3Curve> keyframe_curve(float duration, std::vector<std::pair<float, glm::vec3>> keys);
std::optional<engine::QuatCurve> keyframe_curve(float duration, std::vector<std::pair<float, glm::quat>> keys);

struct BuiltClip {
    engine::AnimationClip clip;
    pose::PoseClip pose;
    bool has_curves = false;  // some joint moves
};

BuiltClip build_animation_clip(const ModelAnimation& animation, std::span<const ModelJoint> joints);
// Finger rotations in the game's axes; an empty list gives an empty clip of duration 0.
BuiltClip build_grip_clip(std::span<const std::pair<uint16_t, quarnel_m2::Vec4>> finger_poses);

}  // namespace quarnel_assets::model
