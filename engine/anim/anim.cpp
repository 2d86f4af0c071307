/*
 * Builds the data that animation playback reads: target ids hashed from names, clips holding
 * curves per target, and graphs of weighted nodes with mask groups. Ids from the same names in the
 * same order are equal, which ties a clip's curves to a graph's mask groups. Nodes are only
 * appended, so an index stays valid as the graph grows.
 */
#include <algorithm>
#include <cmath>

#include "engine/anim/clip.hpp"
#include "engine/anim/graph.hpp"

namespace engine {

AnimationTargetId AnimationTargetId::from_names(std::span<const std::string_view> names) {
    // Two FNV-1a streams with different offsets; a 0xFF byte separates names so that ("ab", "c")
    // and ("a", "bc") differ.
    uint64_t a = 0xcbf29ce484222325ull, b = 0x84222325cbf29ce4ull;
    auto eat = [&](uint8_t c) {
        a = (a ^ c) * 0x100000001b3ull;
        b = (b ^ uint8_t(c + 0x5b)) * 0x100000001b3ull;
    };
    for (auto n : names) {
        for (char c : n) eat(uint8_t(c));
        eat(0xFF);
    }
    return {a, b};
}

glm::quat slerp_shortest(glm::quat a, glm::quat b, float f) {
    float d = glm::dot(a, b);
    if (d < 0) {
        // q and -q are the same rotation, so flipping one end when the dot product is negative
        // picks the shorter way round.
        b = -b;
        d = -d;
    }
    // Near d = 1 the angle goes to 0 and the division by sin(theta) below would break down.
    if (d > 0.99999988f) {
        const glm::quat l = a + (b - a) * f;
        const float len = glm::length(l);
        return len > 0 ? l / len : a;
    }
    const float theta = std::acos(std::min(d, 1.0f));
    const float s = std::sin(theta);
    const float wa = std::sin((1 - f) * theta) / s, wb = std::sin(f * theta) / s;
    return glm::normalize(a * wa + b * wb);
}

float VariableCurve::end() const {
    return std::visit([](const auto& c) { return c.end(); }, curve);
}

void AnimationClip::add_curve_to_target(AnimationTargetId target, VariableCurve curve) {
    // The end is read before the next line moves the curve away.
    duration = std::max(duration, curve.end());
    curves[target].push_back(std::move(curve));
}

size_t AnimationClip::curve_count() const {
    size_t n = 0;
    for (const auto& [t, list] : curves) n += list.size();
    return n;
}

AnimationNodeIndex AnimationGraph::add_clip_with_mask(Handle<AnimationClip> clip, uint64_t mask, float weight,
                                                      AnimationNodeIndex parent) {
    const auto index = AnimationNodeIndex(nodes.size());
    nodes.push_back(AnimationGraphNode{AnimationGraphNode::Clip, std::move(clip), weight, mask, {}});
    // The new node's own index also fails this test, so a child always has a higher index than its
    // parent.
    nodes[parent < index ? parent : 0].children.push_back(index);
    return index;
}

AnimationNodeIndex AnimationGraph::add_blend(float weight, AnimationNodeIndex parent) {
    const auto index = AnimationNodeIndex(nodes.size());
    nodes.push_back(AnimationGraphNode{AnimationGraphNode::Blend, std::nullopt, weight, 0, {}});
    nodes[parent < index ? parent : 0].children.push_back(index);
    return index;
}

void AnimationGraph::add_target_to_mask_group(AnimationTargetId target, uint32_t group) {
    // Shifting a 64-bit value by 64 or more is undefined, hence the bound.
    if (group < 64) mask_groups[target] |= uint64_t(1) << group;
}

uint64_t AnimationGraph::mask_of(AnimationTargetId target) const {
    auto it = mask_groups.find(target);
    // A target in no group gets 0, which no node's mask can exclude.
    return it == mask_groups.end() ? 0 : it->second;
}

}  // namespace engine
