// The player's own movement on the wire: one movement message per change of movement state, a
// heartbeat while moving (and when pushed while standing), the acknowledgements of forced speed
// changes and knock-backs, and the report of skipped simulation time. No system of its own: the
// controller calls these once per frame after it has moved the player.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include <glm/vec3.hpp>

#include "quarnel_app/session/net/io/command.hpp"
#include "quarnel_app/session/net/io/writer.hpp"
#include "quarnel_app/session/net/object_motion.hpp"
#include "quarnel_app/game/player/player.hpp"
#include "quarnel_protocol/wire.hpp"

namespace quarnel_app::player {

// A position as the movement packets carry it.
inline quarnel_protocol::wire::Vector3d to_wire(const glm::vec3& v) { return {v.x, v.y, v.z}; }

using quarnel_protocol::messages::movement::TransportPose;

// The movement flags the server may see; pitch bits and the rest never leave.
inline constexpr uint32_t kSendMask = 0x7220753fu;
// The narrower masks of an undriven speed acknowledgement: no falling bits, and no transport bit
// unless riding.
inline constexpr uint32_t kAckMaskRiding = 0x7220153fu;
inline constexpr uint32_t kAckMaskGround = 0x7020153fu;

namespace move_flags {
inline constexpr uint32_t Forward = 0x1, Backward = 0x2, StrafeLeft = 0x4, StrafeRight = 0x8, TurnLeft = 0x10,
                          TurnRight = 0x20, Walk = 0x100, Rooted = 0x1000, Falling = 0x2000, FallingFar = 0x4000,
                          Swimming = 0x200000, OnTransport = 0x2000000;
}

// The packed per-frame word of the controller: fall time in the low 32 bits and four event bits.
namespace frame_bits {
inline constexpr uint64_t JumpStarted = 1ull << 32;
inline constexpr uint64_t JumpSilent = 1ull << 40;
inline constexpr uint64_t StartsWhileFalling = 1ull << 48;
inline constexpr uint64_t Landed = 1ull << 56;
constexpr uint64_t pack(uint32_t fall_ms, uint64_t bits) { return uint64_t(fall_ms) | bits; }
}  // namespace frame_bits

struct TimeSkip {
    std::optional<uint64_t> mover;
    float dt = 0;
    bool skipping = false;
};

// The player's position in the served frame.
glm::vec3 served_position(const glm::vec3& engine_position);

void stream_self_movement(quarnel_app::net::NetCommands& commands, Player& player, uint32_t flags, float pitch, uint64_t frame,
                          double now, std::span<const quarnel_app::net::SpeedChangeMessage> speeds,
                          const std::optional<PendingKnockBack>& knockback, const std::optional<TransportPose>& transport,
                          const TimeSkip& skip);

void park_mover(quarnel_app::net::NetCommands& commands, Player& player);

// Like every send here it records the position it told, which the next heartbeat compares with.
void ack_speeds_undriven(quarnel_app::net::NetCommands& commands, Player& player,
                         std::span<const quarnel_app::net::SpeedChangeMessage> speeds);

}  // namespace quarnel_app::player
