/*
 * Converts point lists, rotations and placements from game to engine axes, building on the inline
 * maps of the header.
 */
#include "quarnel_assets/coords.hpp"

#include <cmath>

namespace quarnel_assets::coords {

namespace {
constexpr float kDegToRad = 0.017453292f;
}

std::vector<glm::vec3> game_to_engine(std::span<const GameVec3> points) {
    std::vector<glm::vec3> out;
    out.reserve(points.size());
    for (const auto& p : points) out.push_back(game_to_engine(p));
    return out;
}

glm::quat game_rotation_to_engine(const GameQuat& q) {
    const glm::quat e = game_quat_to_engine(q);
    const float len = std::sqrt(e.x * e.x + e.y * e.y + e.z * e.z + e.w * e.w);
    // The negated test catches NaN as well as zero, and a length that overflowed to infinity also
    // yields the identity.
    if (!(len > 0.0f) || !std::isfinite(len)) return glm::quat(1, 0, 0, 0);
    return glm::quat(e.w / len, e.x / len, e.y / len, e.z / len);
}

glm::quat placement_rotation(const GameVec3& angles) {
    const float a = angles[0] * kDegToRad, b = angles[1] * kDegToRad, c = angles[2] * kDegToRad;
    // Uses the same constant as b, so a stored 180 cancels to exactly 0.
    const float pi = 180.0f * kDegToRad;
    const glm::quat ry = glm::angleAxis(b - pi, glm::vec3(0, 1, 0));
    const glm::quat rx = glm::angleAxis(-a, glm::vec3(1, 0, 0));
    const glm::quat rz = glm::angleAxis(-c, glm::vec3(0, 0, 1));
    // Applied to a vector, the product turns about z first, then x, then y.
    return ry * rx * rz;
}

LocalTransform wmo_doodad_local(const GameVec3& position, const GameQuat& rotation, float scale) {
    return {game_to_engine(position), game_rotation_to_engine(rotation), glm::vec3(scale)};
}

}  // namespace quarnel_assets::coords
