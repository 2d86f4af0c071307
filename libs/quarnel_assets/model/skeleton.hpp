// The skeleton side of a model in engine terms: joints with rest translations, inverse bind
// matrices, attachment points and event markers relative to their joints, joints driven by global
// sequences, per-submesh billboard data, and the subtree roots that the animation masks use.
// Every walk up a parent chain stops after as many steps as there are bones, so a parent cycle in
// a corrupt file ends the walk instead of hanging the load.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/anim/clip.hpp"
#include "quarnel_m2/models/anim/global_bones.hpp"
#include "quarnel_m2/models/anim/skeleton.hpp"
#include "quarnel_m2/models/types.hpp"

namespace quarnel_assets::model {

using quarnel_m2::models::anim::M2Attachment;
using quarnel_m2::models::anim::EventMarker;
using quarnel_m2::models::anim::GlobalSeqBone;
using quarnel_m2::models::anim::ParentArm;
using quarnel_m2::models::anim::SkeletonBone;
using quarnel_m2::models::types::BillboardKind;
using quarnel_m2::models::types::BoneScaleAnim;
using quarnel_m2::models::types::RenderSubmesh;

struct ModelJoint {
    glm::vec3 rest_translation{0.0f};  // pivot minus the parent's pivot, engine axes
    int16_t parent = -1;               // as stored, even when it names no bone
    std::optional<BillboardKind> billboard;
    std::optional<ParentArm> parent_arm;
    bool operator==(const ModelJoint&) const = default;
};

struct SkeletonResult {
    std::vector<ModelJoint> joints;
    std::optional<uint16_t> lower_spine_joint;  // first key-bone id 4
    std::optional<uint16_t> head_joint;         // first key-bone id 6
    std::vector<glm::mat4> inverse_bind;        // translation by minus the pivot
};

SkeletonResult build_skeleton(std::span<const SkeletonBone> bones);
std::vector<glm::vec3> skeleton_pivots(std::span<const SkeletonBone> bones);

// The one contract between clips and joint entities: the id made from "quarnel_bone_{n}".
engine::AnimationTargetId bone_target_id(uint16_t bone);

struct ModelAttachment {
    glm::vec3 offset{0.0f};
    uint16_t id = 0;
    uint16_t joint = 0;
    bool operator==(const ModelAttachment&) const = default;
};

struct ModelMarker {
    std::array<uint8_t, 4> identifier{};
    glm::vec3 offset{0.0f};
    uint16_t joint = 0;
    bool operator==(const ModelMarker&) const = default;
};

// Entries on a bone outside the pivot list are dropped.
std::vector<ModelAttachment> build_attachments(std::span<const M2Attachment> attachments, std::span<const glm::vec3> pivots);
std::vector<ModelMarker> build_markers(std::span<const EventMarker> markers, std::span<const glm::vec3> pivots);

template <class T>
struct GlobalSeqChannel {
    std::vector<std::pair<float, T>> keys;  // seconds
    float period = 0;                       // seconds
    // Wraps the time into the period (at least 1 ms), then blends between the keys around it.
    T sample(float time) const;
    bool operator==(const GlobalSeqChannel&) const = default;
};

struct GlobalBone {
    std::optional<GlobalSeqChannel<glm::vec3>> translation;  // rest translation already added
    std::optional<GlobalSeqChannel<glm::quat>> rotation;
    std::optional<GlobalSeqChannel<glm::vec3>> scale;
    uint16_t joint = 0;
    bool operator==(const GlobalBone&) const = default;
};

std::vector<GlobalBone> build_global_bones(std::span<const GlobalSeqBone> bones, std::span<const ModelJoint> joints);

struct BillboardInfo {
    std::vector<std::pair<uint16_t, BoneScaleAnim>> sequence_tracks;  // translations in engine axes
    std::optional<BoneScaleAnim> own_track;                           // game axis order, unchanged
    glm::vec3 pivot{0.0f};
    uint16_t bone = 0;
    BillboardKind kind = BillboardKind::Spherical;
    bool operator==(const BillboardInfo&) const = default;
};

std::optional<BillboardInfo> billboard_info(const RenderSubmesh& submesh);

std::optional<uint16_t> upper_subtree_root(std::span<const SkeletonBone> bones);
// (right-hand shoulder, left-hand shoulder), only when both are found.
std::optional<std::pair<uint16_t, uint16_t>> arm_subtree_roots(std::span<const SkeletonBone> bones,
                                                               std::span<const M2Attachment> attachments);
// (right-hand finger roots, left-hand finger roots), each in bone order.
std::pair<std::vector<uint16_t>, std::vector<uint16_t>> finger_subtree_roots(std::span<const SkeletonBone> bones);

// Whether `root` is `joint` or one of its ancestors; the walk ends at a negative parent, a parent
// past the bones, or after as many steps as there are bones.
bool in_subtree(std::span<const SkeletonBone> bones, uint16_t joint, uint16_t root);
// For every bone, whether it lies in the subtree of one of the roots (the answer of in_subtree for
// each, in one pass over the bones: hostile files can make every bone a root).
std::vector<bool> subtree_members(std::span<const SkeletonBone> bones, std::span<const uint16_t> roots);

}  // namespace quarnel_assets::model
