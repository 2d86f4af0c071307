// What the server decides about the player's own movement: who drives which mover, near and far
// teleports, the own mover's relayed moves, forced modes, knock-backs and speed changes. Applied to
// the `Player` once per frame by the controller, with the acknowledgements the protocol demands.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "engine/ecs/entity.hpp"
#include "engine/ecs/messages.hpp"
#include "engine/ecs/system_param.hpp"
#include "engine/scene/transform.hpp"
#include "quarnel_app/session/net/io/writer.hpp"
#include "quarnel_app/session/net/messages.hpp"
#include "quarnel_app/session/net/object_motion.hpp"
#include "quarnel_app/game/player/player.hpp"
#include "quarnel_world/terrain/state.hpp"

namespace quarnel_app::player {

using quarnel_protocol::messages::movement::MoveMode;

using net::MoveModeMessage;

// The map the player is on, as the last worldport named it: the map the world shows.
using quarnel_world::terrain::CurrentMap;

// How the player's moves find a transport: its entity by GUID, and an entity's transform.
struct Transports {
    std::function<std::optional<engine::Entity>(uint64_t)> find;
    std::function<std::optional<engine::Transform>(engine::Entity)> transform;
};

// This frame's server messages about the own mover, each in arrival order.
struct ServerMoveInbox {
    std::span<const net::ClientControlMessage> control = {};
    std::span<const net::WorldportMessage> worldports = {};
    std::span<const net::TeleportMessage> teleports = {};
    std::span<const net::SelfMoveMessage> self_moves = {};
    std::span<const MoveModeMessage> modes = {};
    std::span<const net::KnockBackMessage> knockbacks = {};
    std::span<const net::SpeedChangeMessage> speeds = {};
};

// Where the server has placed the player (engine axes), given by the controller.
struct PlacementPose {
    glm::vec3 position{0.0f};
    float facing = 0;
};

struct ServerMoveResult {
    // Every speed the server forced this frame, in arrival order: each one is in force from now on.
    std::vector<net::SpeedChangeMessage> speeds;
    // Set when they were acknowledged already (the player was not placed yet or flew free), so that
    // the controller does not acknowledge them a second time.
    bool speeds_acked = false;
    // The changes the controller still has to acknowledge with this frame's movement.
    [[nodiscard]] std::span<const net::SpeedChangeMessage> owed_acks() const {
        if (speeds_acked) return {};
        return speeds;
    }
    // The map a worldport moved the player to.
    std::optional<uint32_t> map;
};

// How long a boat-local worldport waits for its boat before the raw pose is used.
inline constexpr double kBoatWaitSeconds = 6.0;
// The post-snap hold's bound.
inline constexpr double kPostSnapHoldSeconds = 6.0;
// The camera pitch of a first placement without a saved one.
inline constexpr float kDefaultCameraPitch = -0.45f;

ServerMoveResult apply_server_moves(double now, const Transports& transports, Player& player, FlyCam& camera,
                                    net::NetCommands& commands, const ServerMoveInbox& inbox,
                                    std::optional<uint64_t> own, std::optional<PlacementPose> placement);

// Turns the player (facing, second yaw and camera yaw) by the shortest turn to θ.
void turn_to(Player& player, FlyCam& camera, float theta);

// A boat-local worldport still waiting for its boat: the controller holds the player still.
[[nodiscard]] inline bool waiting_for_boat(const Player& p) { return p.boat_wait.has_value(); }

// The player's movement state forgotten at a session's end.
void reset_movement(Player& player);
void release_on_session_end(engine::MessageReader<net::LoggedOutMessage> logged_out,
                            engine::MessageReader<net::DisconnectedMessage> disconnected, engine::ResMut<Player> player);

}  // namespace quarnel_app::player
