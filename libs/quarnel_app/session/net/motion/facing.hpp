// How units turn when no path or relayed motion drives them, and the small pose helpers of the
// message handlers.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include <glm/gtc/quaternion.hpp>

#include "engine/ecs/query.hpp"
#include "engine/ecs/system_param.hpp"
#include "engine/scene/transform.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_protocol/messages/movement.hpp"

namespace quarnel_app::net::motion {

// Sets the transform from a game position and an engine rotation, marks it changed and drops the
// display facing (a server pose resets it); false when the entity has no transform.
bool write_pose(engine::World& world, engine::Entity entity, std::array<float, 3> position, glm::quat rotation);
// A game-object rotation: the packed quaternion when it is usable (squared length above 0.5), else the
// turn by the facing.
glm::quat gameobject_rotation(std::optional<std::array<float, 4>> rotation, float facing);
// The yaw about the up axis: the first angle of the Y, X, Z Euler decomposition.
float yaw_of(const glm::quat& q);

}  // namespace quarnel_app::net::motion

namespace quarnel_app::net::motion::facing {

// The display facing of a unit that turns by itself: the last four steps (newest first) and the yaw
// it returns to when nothing draws it.
struct DisplayFacing {
    std::array<float, 4> recent_steps{0, 0, 0, 0};
    float goal = 0;
};
// This frame's in-place turn of a unit, wrapped to (−π, π].
struct FacingStep {
    float delta = 0;
};
// A script drives the unit's facing.
struct ScriptedFacing {};
// The unit the player is talking to through an open window, and its entity while the object store
// has one for it.
struct InteractNpc {
    std::optional<uint64_t> guid;
    std::optional<engine::Entity> entity = std::nullopt;
};

// Wraps an angle difference to (−π, π].
float wrap_pi(float a);
// Normalises a yaw to [0, 2π).
float wrap_2pi(float a);

using MonsterFacing = quarnel_protocol::messages::monster_move::MonsterFacing;

// The yaw of a monster move's facing seen from (x, y): a fixed angle, the direction to a spot or to
// a known object; none when there is no direction.
std::optional<float> resolve_facing(const MonsterFacing& facing, std::array<float, 2> from, const GuidIndex& index,
                                    const engine::World& world);

// One turning step of a unit: from its current yaw toward its goal. Returns the new yaw.
float turn_step(DisplayFacing& state, float cur, float goal);

void drive_display_facing(engine::World& world);

}  // namespace quarnel_app::net::motion::facing
