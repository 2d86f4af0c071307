#include "quarnel_app/portrait/framing.hpp"

#include <algorithm>

namespace quarnel_app::portrait::framing {

namespace {

constexpr uint16_t kHeadAttachment = 11;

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
    const auto it = std::find_if(attachments.begin(), attachments.end(),
                                 [](const auto& a) { return a.id == kHeadAttachment; });
    if (it == attachments.end()) return std::nullopt;
    const auto base = chain_sum(joints, it->joint);
    if (!base) return std::nullopt;
    return *base + it->offset;
}

}  // namespace quarnel_app::portrait::framing
