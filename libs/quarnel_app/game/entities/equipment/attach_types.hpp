// What the visuals attachment leaves on a unit with a posed model for the code that places things
// on it: the model's attachment points and event markers by joint, and the height a label falls back
// to.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <unordered_map>

#include <glm/vec3.hpp>

namespace quarnel_app::entities::equipment {

struct JointPoint {
    uint16_t joint = 0;
    glm::vec3 offset{0.0f};  // model space, relative to the joint
    bool operator==(const JointPoint&) const = default;
};

struct BoneAttach {
    // By attachment id; of two attachments with one id the later wins.
    std::unordered_map<uint16_t, JointPoint> attachments;
    // By four-byte event tag ("$BTH"); of two markers with one tag the first wins.
    std::map<std::array<uint8_t, 4>, JointPoint> markers;
};

// Yards above the unit where a label sits when the model names no head point.
struct OverheadFallback {
    float value = 0;
};

}  // namespace quarnel_app::entities::equipment
