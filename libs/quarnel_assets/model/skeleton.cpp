/*
 * Converts a model's bones and what hangs on them into engine axes, and answers questions about
 * the bone hierarchy. Joints and pivots come first: attachments and markers are made relative to
 * the pivots, and global-sequence translations are added to the joints' rest translations. Global
 * channels are then sampled by wrapped time. The subtree functions work on the raw bones, finding
 * roots by key-bone id and testing membership by following parent indices.
 */
#include "quarnel_assets/model/skeleton.hpp"

#include <cmath>
#include <string>

#include <fmt/format.h>

#include "quarnel_assets/coords.hpp"

namespace quarnel_assets::model {

namespace {

template <class T>
T blend(const T& a, const T& b, float f) {
    if constexpr (std::is_same_v<T, glm::quat>)
        return engine::slerp_shortest(a, b, f);
    else
        return a + (b - a) * f;
}

// Passes a held rotation through the same slerp as a blended one, with equal ends and factor 0;
// vectors are returned as they are.
template <class T>
T hold(const T& v) {
    if constexpr (std::is_same_v<T, glm::quat>)
        return engine::slerp_shortest(v, v, 0.0f);
    else
        return v;
}

}  // namespace

SkeletonResult build_skeleton(std::span<const SkeletonBone> bones) {
    SkeletonResult r;
    r.joints.reserve(bones.size());
    r.inverse_bind.reserve(bones.size());
    for (size_t i = 0; i < bones.size(); ++i) {
        const auto& b = bones[i];
        const glm::vec3 pivot = coords::game_to_engine(b.pivot);
        glm::vec3 rest = pivot;
        // A parent that names no bone leaves the joint at its full pivot, like a root. With
        // engine-axis pivots (0, 1, 0) for the parent and (0, 3, 0) for the child, the child's
        // rest is (0, 2, 0) and its inverse bind moves by (0, -3, 0).
        if (b.parent >= 0 && size_t(b.parent) < bones.size()) rest = pivot - coords::game_to_engine(bones[size_t(b.parent)].pivot);
        r.joints.push_back({rest, b.parent, b.billboard, b.parent_arm});
        glm::mat4 m(1.0f);
        m[3] = glm::vec4(-pivot, 1.0f);
        r.inverse_bind.push_back(m);
        // The index bound keeps the narrowing to 16 bits from naming a different bone.
        if (!r.lower_spine_joint && b.key_bone_id == 4 && i <= 0xFFFF) r.lower_spine_joint = uint16_t(i);
        if (!r.head_joint && b.key_bone_id == 6 && i <= 0xFFFF) r.head_joint = uint16_t(i);
    }
    return r;
}

std::vector<glm::vec3> skeleton_pivots(std::span<const SkeletonBone> bones) {
    std::vector<glm::vec3> out;
    out.reserve(bones.size());
    for (const auto& b : bones) out.push_back(coords::game_to_engine(b.pivot));
    return out;
}

engine::AnimationTargetId bone_target_id(uint16_t bone) {
    return engine::AnimationTargetId::from_name(fmt::format("quarnel_bone_{}", bone));
}

// The pivots must be in engine axes and in bone order, as skeleton_pivots returns them, because
// each is looked up by bone number and subtracted from a converted position.
std::vector<ModelAttachment> build_attachments(std::span<const M2Attachment> attachments, std::span<const glm::vec3> pivots) {
    std::vector<ModelAttachment> out;
    for (const auto& a : attachments)
        if (a.bone < pivots.size()) out.push_back({coords::game_to_engine(a.position) - pivots[a.bone], a.id, a.bone});
    return out;
}

std::vector<ModelMarker> build_markers(std::span<const EventMarker> markers, std::span<const glm::vec3> pivots) {
    std::vector<ModelMarker> out;
    for (const auto& m : markers)
        if (m.bone < pivots.size()) out.push_back({m.identifier, coords::game_to_engine(m.position) - pivots[m.bone], m.bone});
    return out;
}

template <class T>
T GlobalSeqChannel<T>::sample(float time) const {
    if (keys.empty()) return T{};
    // The floor keeps a zero period from making fmod return NaN.
    const float p = std::max(period, 0.001f);
    float u = std::fmod(time, p);
    // fmod keeps the sign of the time, so with a period of 1 s, -0.25 is moved to 0.75.
    if (u < 0) u += p;
    // Keys are expected in ascending time. Before the first key and after the last the end value
    // is held; there is no blend across the wrap.
    if (keys.front().first >= u) return hold(keys.front().second);
    for (size_t k = 1; k < keys.size(); ++k) {
        if (keys[k].first >= u) {
            const auto& j = keys[k - 1];
            // With keys at 0 and 0.5 s and a period of 1 s, time 2.25 wraps to 0.25 and gives f =
            // 0.5.
            const float f = (u - j.first) / std::max(keys[k].first - j.first, 0.000001f);
            return blend(j.second, keys[k].second, f);
        }
    }
    return hold(keys.back().second);
}
template struct GlobalSeqChannel<glm::vec3>;
template struct GlobalSeqChannel<glm::quat>;

std::vector<GlobalBone> build_global_bones(std::span<const GlobalSeqBone> bones, std::span<const ModelJoint> joints) {
    std::vector<GlobalBone> out;
    out.reserve(bones.size());
    for (const auto& g : bones) {
        GlobalBone b;
        b.joint = g.bone;
        // Translation keys are offsets from the rest position, so the rest is added to each one
        // here and must not be added again after sampling. A bone without a joint uses zero.
        const glm::vec3 rest = g.bone < joints.size() ? joints[g.bone].rest_translation : glm::vec3(0.0f);
        if (g.translation) {
            GlobalSeqChannel<glm::vec3> c{{}, float(g.translation->period) / 1000.0f};
            // Key times and periods arrive in milliseconds: 1500 becomes 1.5 s.
            for (const auto& [t, v] : g.translation->keys) c.keys.push_back({float(t) / 1000.0f, rest + coords::game_to_engine(v)});
            b.translation = std::move(c);
        }
        if (g.rotation) {
            GlobalSeqChannel<glm::quat> c{{}, float(g.rotation->period) / 1000.0f};
            for (const auto& [t, q] : g.rotation->keys) c.keys.push_back({float(t) / 1000.0f, coords::game_quat_to_engine(q)});
            b.rotation = std::move(c);
        }
        if (g.scale) {
            GlobalSeqChannel<glm::vec3> c{{}, float(g.scale->period) / 1000.0f};
            for (const auto& [t, v] : g.scale->keys) c.keys.push_back({float(t) / 1000.0f, coords::game_scale_to_engine(v)});
            b.scale = std::move(c);
        }
        out.push_back(std::move(b));
    }
    return out;
}

std::optional<BillboardInfo> billboard_info(const RenderSubmesh& s) {
    if (!s.billboard) return std::nullopt;
    const auto& b = *s.billboard;
    BillboardInfo info;
    info.sequence_tracks = b.sequence_translations;
    // Works on the copy, so the shared submesh keeps its game-axis values. The submesh's own
    // global track is deliberately left out of this conversion.
    for (auto& [id, anim] : info.sequence_tracks)
        for (auto& [t, v] : anim.keys) {
            const glm::vec3 e = coords::game_to_engine(v);
            v = {e.x, e.y, e.z};
        }
    info.own_track = b.global_scale;
    info.pivot = coords::game_to_engine(b.pivot);
    info.bone = b.bone;
    info.kind = b.kind;
    return info;
}

std::optional<uint16_t> upper_subtree_root(std::span<const SkeletonBone> bones) {
    // Every bone is tried for id 4 before id 6 is considered: with id 6 on bone 2 and id 4 on bone
    // 5, the result is 5.
    for (int want : {4, 6})
        for (size_t i = 0; i < bones.size() && i <= 0xFFFF; ++i)
            if (bones[i].key_bone_id == want) return uint16_t(i);
    return std::nullopt;
}

namespace {

// The first shoulder (key-bone id 2 or 3) at or above the first attachment with `id`.
std::optional<uint16_t> shoulder_above(std::span<const SkeletonBone> bones, std::span<const M2Attachment> attachments,
                                       uint16_t id) {
    // Only the first matching attachment counts; if no shoulder lies above it, later ones with the
    // same id are not tried.
    const M2Attachment* hand = nullptr;
    for (const auto& a : attachments)
        if (a.id == id) {
            hand = &a;
            break;
        }
    if (!hand) return std::nullopt;
    size_t cur = hand->bone;
    for (size_t steps = 0; steps <= bones.size(); ++steps) {
        if (cur >= bones.size()) return std::nullopt;
        const auto& b = bones[cur];
        if (b.key_bone_id == 2 || b.key_bone_id == 3) return uint16_t(cur);
        if (b.parent < 0) return std::nullopt;
        cur = size_t(b.parent);
    }
    return std::nullopt;  // a parent cycle
}

}  // namespace

std::optional<std::pair<uint16_t, uint16_t>> arm_subtree_roots(std::span<const SkeletonBone> bones,
                                                               std::span<const M2Attachment> attachments) {
    auto right = shoulder_above(bones, attachments, 1);
    auto left = shoulder_above(bones, attachments, 2);
    if (!right || !left) return std::nullopt;
    return std::pair{*right, *left};
}

std::pair<std::vector<uint16_t>, std::vector<uint16_t>> finger_subtree_roots(std::span<const SkeletonBone> bones) {
    std::pair<std::vector<uint16_t>, std::vector<uint16_t>> out;
    for (size_t i = 0; i < bones.size() && i <= 0xFFFF; ++i) {
        const int k = bones[i].key_bone_id;
        // Key-bone ids 8 to 12 are the right-hand fingers and 13 to 17 the left-hand ones.
        if (k >= 8 && k <= 12) out.first.push_back(uint16_t(i));
        if (k >= 13 && k <= 17) out.second.push_back(uint16_t(i));
    }
    return out;
}

bool in_subtree(std::span<const SkeletonBone> bones, uint16_t joint, uint16_t root) {
    size_t cur = joint;
    for (size_t steps = 0; steps <= bones.size(); ++steps) {
        // Compared before the parent is read, so a joint counts as inside its own subtree.
        if (cur == root) return true;
        if (cur >= bones.size()) return false;
        const int16_t parent = bones[cur].parent;
        if (parent < 0) return false;
        cur = size_t(parent);
    }
    return false;
}

std::vector<bool> subtree_members(std::span<const SkeletonBone> bones, std::span<const uint16_t> roots) {
    const size_t n = bones.size();
    // Out and In are final answers that later walks reuse; OnPath marks bones of the current walk,
    // so meeting one again reveals a cycle.
    enum : uint8_t { Unknown, Out, In, OnPath };
    std::vector<uint8_t> state(n, Unknown);
    std::vector<bool> root(n, false);
    for (uint16_t r : roots)
        if (r < n) root[r] = true;
    std::vector<size_t> path;
    for (size_t j = 0; j < n; ++j) {
        if (state[j] != Unknown) continue;
        path.clear();
        size_t cur = j;
        // Stays Out when the walk ends at a missing parent or in a cycle.
        uint8_t result = Out;
        for (;;) {
            if (cur >= n) break;
            if (state[cur] == In || state[cur] == Out) {
                result = state[cur];
                break;
            }
            if (state[cur] == OnPath) break;  // a parent cycle without a root in it
            if (root[cur]) {
                result = In;
                state[cur] = In;
                break;
            }
            state[cur] = OnPath;
            path.push_back(cur);
            const int16_t parent = bones[cur].parent;
            if (parent < 0) break;
            cur = size_t(parent);
        }
        // No bone on the path is itself a root, so all of them share the answer found at its end.
        // In the chain 0, 1, 2 with root 1, bone 0 is Out, bone 1 is In, and bone 2 takes In from
        // bone 1. Each bone joins a path at most once, which keeps the total work linear.
        for (size_t p : path) state[p] = result;
    }
    std::vector<bool> out(n);
    for (size_t j = 0; j < n; ++j) out[j] = state[j] == In;
    return out;
}

}  // namespace quarnel_assets::model
