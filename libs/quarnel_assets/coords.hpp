// The one axis map of the program. The game stores x and y horizontal with z up; the engine draws
// Y-up with X along the game's -y and Z along the game's -x. The map (x, y, z) -> (-y, z, -x) is a
// proper rotation, so winding, handedness and normals survive it; lengths are not scaled. Every
// loader and every placement goes through these functions instead of swapping axes by hand.
#pragma once

#include <array>
#include <span>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace quarnel_assets::coords {

using GameVec3 = std::array<float, 3>;
using GameQuat = std::array<float, 4>;  // x, y, z, w

inline glm::vec3 game_to_engine(const glm::vec3& p) { return {-p.y, p.z, -p.x}; }
inline glm::vec3 game_to_engine(const GameVec3& p) { return {-p[1], p[2], -p[0]}; }
std::vector<glm::vec3> game_to_engine(std::span<const GameVec3> points);
// The inverse: an engine position in the game's axes, (x, y, z) -> (-z, -x, y).
inline GameVec3 engine_to_game(const glm::vec3& p) { return {-p.z, -p.x, p.y}; }

// A scale along the game's axes as a scale along the engine's: (x, y, z) -> (y, z, x).
inline glm::vec3 game_scale_to_engine(const GameVec3& s) { return {s[1], s[2], s[0]}; }

// C·q·C⁻¹ with the axis-change quaternion C = (0.5, -0.5, -0.5, -0.5): the rotation's axis taken
// through the axis map, its angle and length unchanged (not normalised). Bone keys use this.
inline glm::quat game_quat_to_engine(const GameQuat& q) { return glm::quat(q[3], -q[1], q[2], -q[0]); }
inline constexpr GameQuat axis_change{0.5f, -0.5f, -0.5f, -0.5f};

// The same rotation normalised (game-object rotations, the sky box). The zero quaternion has no
// direction; it yields the identity.
glm::quat game_rotation_to_engine(const GameQuat& q);

// A terrain placement's three stored angles (a, b, c) in degrees:
// Ry(b - 180°) · Rx(-a) · Rz(-c) about the engine axes; b = 180° is the identity.
glm::quat placement_rotation(const GameVec3& angles);

struct LocalTransform {
    glm::vec3 translation{0.0f};
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 scale{1.0f};
};

// A doodad's transform inside its building.
LocalTransform wmo_doodad_local(const GameVec3& position, const GameQuat& rotation, float scale);

}  // namespace quarnel_assets::coords
