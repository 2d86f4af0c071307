// Baked pose tracks: a compact sorted copy of every clip's keys that the program's own rig
// evaluation samples without the engine, with the map from animation-graph nodes to clips and the
// mask groups of every joint. Values are in engine axes.
#pragma once

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace quarnel_assets::model::pose {

// Empty, one key, or two or more keys at distinct increasing times.
template <class T>
struct PoseTrack {
    std::vector<float> times;
    std::vector<T> values;

    // Keys in any order; sorted stably in the total order of floats, the first of each run of
    // equal times kept. Two or more keys sharing one time give the empty track.
    static PoseTrack make(std::vector<std::pair<float, T>> keys);
    // Holds the ends; does not wrap. None for the empty track.
    std::optional<T> sample(float time) const;
    bool empty() const { return times.empty(); }
    bool operator==(const PoseTrack&) const = default;
};
using VecTrack = PoseTrack<glm::vec3>;
using RotTrack = PoseTrack<glm::quat>;

struct PoseBone {
    VecTrack translation;
    RotTrack rotation;
    VecTrack scale;
    uint16_t bone = 0;
    bool operator==(const PoseBone&) const = default;
};

struct PoseClip {
    std::vector<PoseBone> bones;  // by bone number; equal numbers keep insertion order
    // A bone with three empty tracks is discarded.
    void push(PoseBone bone);
    bool operator==(const PoseClip&) const = default;
};

struct PoseNode {
    uint64_t mask = 0;
    uint32_t clip = 0;
    bool operator==(const PoseNode&) const = default;
};

struct PoseSource {
    std::vector<PoseClip> clips;
    std::vector<std::optional<PoseNode>> nodes;  // by graph node index
    std::vector<uint64_t> joint_masks;           // bit g: the joint is in mask group g

    // Grows the node list with empty slots as needed. A node number far beyond anything a graph
    // hands out is refused (false) rather than allocated.
    bool set_node(uint32_t node, uint32_t clip, uint64_t mask);
    // Whether a node's mask lets a joint's tracks take part (no bit in common).
    bool joint_plays(uint32_t joint, uint64_t node_mask) const {
        return ((joint < joint_masks.size() ? joint_masks[joint] : 0) & node_mask) == 0;
    }
};

// Node slots a source keeps at most; graphs number their nodes densely from 0.
inline constexpr uint32_t kMaxPoseNodes = 1u << 20;

}  // namespace quarnel_assets::model::pose
