/*
 * Compares the player's state in each frame with what was last told to the server and sends the
 * difference as movement commands. stream_self_movement builds one Record and uses it for the
 * acknowledgements, state changes and heartbeat of that frame, so they agree on position and
 * facing. Player::sent is the shared memory: it holds the told flags, position, orientation and
 * send time, and the skipped milliseconds. park_mover and ack_speeds_undriven work from the same
 * memo without the full comparison, so each must leave it matching what it sent.
 */
#include "quarnel_app/game/player/stream.hpp"

#include <cmath>
#include <limits>

#include "engine/core/log.hpp"
#include "quarnel_app/game/player/angles.hpp"
#include "quarnel_app/game/player/move_trace.hpp"
#include "quarnel_app/session/switches.hpp"
#include "quarnel_assets/coords.hpp"

namespace quarnel_app::player {

namespace {

using quarnel_app::net::ClientCommand;
using quarnel_app::net::MoveKind;
using K = quarnel_app::net::ClientCommandKind;
using quarnel_protocol::wire::Vector3d;
namespace mf = move_flags;

// The switch is read once, on the first call; later changes to it have no effect.
bool cast_trace() {
    static const bool on = quarnel_app::switches::cast_trace.var().has_value();
    return on;
}

// This frame's shared parts of every record.
struct Record {
    uint32_t flags = 0;
    glm::vec3 pos{0.0f};
    float orientation = 0;
    float pitch = 0;
    uint32_t fall_time = 0;
    // Filled only while the Falling flag is set.
    std::optional<JumpInfo> jump;
    std::optional<TransportPose> transport;
};

// The jump part: the vertical speed negated, the direction of horizontal motion in the served frame
// and its speed; a standing jump takes the facing's direction.
JumpInfo jump_part(const Player& p, float orientation) {
    // Horizontal axes of the served frame: engine velocity (0, 0, -7) gives sx 7 and sy 0, so the
    // cosine is 1, the sine 0 and the speed 7.
    const float sx = -p.velocity.z, sy = -p.velocity.x;
    const float speed = std::sqrt(sx * sx + sy * sy);
    JumpInfo j;
    j.zspeed = -p.vertical_speed;
    // Guards the division: with almost no horizontal speed there is no usable direction.
    if (speed > 0.0001f) {
        j.cos_angle = sx / speed;
        j.sin_angle = sy / speed;
    } else {
        j.cos_angle = std::cos(orientation);
        j.sin_angle = std::sin(orientation);
    }
    j.xy_speed = speed;
    return j;
}

uint32_t lag_count(double ms) {
    // Written as a negated test so that NaN also gives 0. Fractions are cut off, so 16.7 gives 16,
    // and the limit below keeps the conversion within range.
    if (!(ms > 0)) return 0;
    if (ms >= double(std::numeric_limits<uint32_t>::max())) return std::numeric_limits<uint32_t>::max();
    return uint32_t(ms);
}

// The move on the wire, with its "snd" trace line.
void send_traced(quarnel_app::net::NetCommands& commands, MoveKind kind, const Record& r) {
    move_trace::sent(kind, r.flags, r.orientation, r.pos);
    commands.send(ClientCommand::make<K::Move>(kind, r.flags, to_wire(r.pos), r.orientation, r.pitch, r.fall_time, r.jump,
                                               r.transport));
}

// A move the stream tells, also in the cast trace (the stop of a parked mover is not in it).
void send_move(quarnel_app::net::NetCommands& commands, MoveKind kind, const Record& r) {
    if (cast_trace())
        engine::log::info("cast-trace: SEND move {} flags={:#x} pos=[{:.3f}, {:.3f}, {:.3f}] o={:.4f}",
                          move_trace::name(kind), r.flags, r.pos.x, r.pos.y, r.pos.z, r.orientation);
    send_traced(commands, kind, r);
}

// Edge tests on one flag: on is true only in the frame where the bit appears, off only where it
// disappears.
bool on(uint32_t now, uint32_t before, uint32_t bit) { return (now & bit) && !(before & bit); }
bool off(uint32_t now, uint32_t before, uint32_t bit) { return !(now & bit) && (before & bit); }

}  // namespace

glm::vec3 served_position(const glm::vec3& p) {
    const auto g = quarnel_assets::coords::engine_to_game(p);
    return {g[0], g[1], g[2]};
}

void stream_self_movement(quarnel_app::net::NetCommands& commands, Player& player, uint32_t mover_flags, float pitch, uint64_t frame,
                          double now, std::span<const quarnel_app::net::SpeedChangeMessage> speeds,
                          const std::optional<PendingKnockBack>& knockback, const std::optional<TransportPose>& transport,
                          const TimeSkip& skip) {
    SendMemo& memo = player.sent;
    // 1. Skipped time is reported in the first frame that is not skipped.
    if (skip.skipping) {
        // Adds up over consecutive skipped frames: two of 0.25 s make 500 ms. The rest of the
        // function still runs in a skipped frame.
        memo.skipped_ms += double(skip.dt) * 1000.0;
    } else {
        const uint32_t lag = lag_count(memo.skipped_ms);
        // Cleared before the mover is checked, so time skipped without a mover is dropped and not
        // charged to a later one.
        memo.skipped_ms = 0;
        if (lag != 0 && skip.mover) {
            move_trace::skipped(lag, *skip.mover);
            commands.send(ClientCommand::make<K::MoveTimeSkipped>(*skip.mover, lag));
        }
    }

    // 2. The shared parts.
    Record r;
    // Masked before any comparison, so a change in a flag the server may not see triggers no
    // message.
    r.flags = mover_flags & kSendMask;
    r.pos = served_position(player.position);
    r.orientation = reduce_two_pi(player.facing);
    r.pitch = pitch;
    // The low half of the packed word is the fall time; the event bits all lie above it.
    r.fall_time = uint32_t(frame & 0xFFFFFFFFu);
    if (r.flags & mf::Falling) r.jump = jump_part(player, r.orientation);
    r.transport = transport;

    // 3. Forced speed changes, then 4. the knock-back.
    for (const auto& s : speeds)
        commands.send(ClientCommand::make<K::ForceSpeedAck>(s.kind, s.guid, s.counter, s.speed, r.flags, to_wire(r.pos),
                                                            r.orientation, r.pitch, r.fall_time, r.jump, r.transport));
    if (knockback)
        commands.send(ClientCommand::make<K::KnockBackAck>(knockback->guid, knockback->counter, knockback->launch,
                                                           r.flags, to_wire(r.pos), r.orientation, r.transport));
    // The acknowledgements carried this position, so the heartbeat below must not report it again
    // as a push. The send time is left alone, so they do not delay the regular heartbeat.
    if (!speeds.empty() || knockback) memo.position = r.pos;

    // 5. The changes against the memo.
    const uint32_t now_f = r.flags, was = memo.flags;
    bool moved = false;
    // Every state message goes through here, so the told position and the moved mark cannot get
    // out of step with what was sent.
    auto send = [&](MoveKind kind) {
        send_move(commands, kind, r);
        memo.position = r.pos;
        moved = true;
    };
    // A silent jump sends no Jump message, but its Falling flag and jump part still go out with
    // whatever else is sent this frame.
    const bool jump_started = frame & frame_bits::JumpStarted;
    if (jump_started && !(frame & frame_bits::JumpSilent))
        send(MoveKind::Jump);
    else if (frame & frame_bits::Landed)
        send(MoveKind::FallLand);
    if (on(now_f, was, mf::Swimming)) send(MoveKind::StartSwim);
    if (off(now_f, was, mf::Swimming)) send(MoveKind::StopSwim);
    if (on(now_f, was, mf::Walk)) send(MoveKind::SetWalkMode);
    if (off(now_f, was, mf::Walk)) send(MoveKind::SetRunMode);
    const bool falling = now_f & mf::Falling;
    // In the air, direction starts are told only when the controller asks for it, and direction
    // stops are not told at all.
    const bool directions = !falling || (frame & frame_bits::StartsWhileFalling);
    if (directions) {
        // Going straight from forward to backward sends only StartBackward; Stop is for when
        // neither direction remains.
        if (on(now_f, was, mf::Forward))
            send(MoveKind::StartForward);
        else if (on(now_f, was, mf::Backward))
            send(MoveKind::StartBackward);
        else if (!falling && (off(now_f, was, mf::Forward) || off(now_f, was, mf::Backward)) &&
                 !(now_f & (mf::Forward | mf::Backward)))
            send(MoveKind::Stop);
        if (on(now_f, was, mf::StrafeLeft))
            send(MoveKind::StartStrafeLeft);
        else if (on(now_f, was, mf::StrafeRight))
            send(MoveKind::StartStrafeRight);
        else if (!falling && (off(now_f, was, mf::StrafeLeft) || off(now_f, was, mf::StrafeRight)) &&
                 !(now_f & (mf::StrafeLeft | mf::StrafeRight)))
            send(MoveKind::StopStrafe);
    }
    // Turning, unlike the directions above, is told while falling too.
    if (on(now_f, was, mf::TurnLeft))
        send(MoveKind::StartTurnLeft);
    else if (on(now_f, was, mf::TurnRight))
        send(MoveKind::StartTurnRight);
    else if ((off(now_f, was, mf::TurnLeft) || off(now_f, was, mf::TurnRight)) &&
             !(now_f & (mf::TurnLeft | mf::TurnRight)))
        send(MoveKind::StopTurn);
    // Taken before the facing step, because that step also sets moved.
    const bool changed = moved;

    // 6. A new facing while not turning.
    bool faced = false;
    // An exact comparison, so the smallest change of facing is told. While a turn flag is set the
    // server has the turn itself, and the memo still follows the orientation.
    if (!(now_f & (mf::TurnLeft | mf::TurnRight)) && r.orientation != memo.orientation) {
        send(MoveKind::SetFacing);
        faced = true;
    }

    // 7. The heartbeat.
    if (!changed && !faced) {
        // Boarding or leaving a transport has no message kind of its own here, so a heartbeat
        // carries the new flag at once.
        if ((now_f & mf::OnTransport) != (was & mf::OnTransport))
            send(MoveKind::Heartbeat);
        else if (now_f != 0 && now - memo.time >= 0.5)
            send(MoveKind::Heartbeat);
        else if (now_f & 0x220600fu) {
        } else if (r.pos != memo.position)
            send(MoveKind::Heartbeat);
    }

    // 8. The memo.
    if (moved) memo.time = now;
    memo.orientation = r.orientation;
    memo.flags = r.flags;
    // Direction changes not told while falling stay owed: the memo keeps the told direction bits, so
    // a key released in the air still sends its stop after the landing.
    constexpr uint32_t kDirections = mf::Forward | mf::Backward | mf::StrafeLeft | mf::StrafeRight;
    // Forward released in the air: was 0x1 and now 0x2000 leave 0x2001 in the memo. After landing
    // with flags 0, the Forward bit counts as just gone and Stop is sent.
    if (!directions) memo.flags = (r.flags & ~kDirections) | (was & kDirections);
}

void park_mover(quarnel_app::net::NetCommands& commands, Player& player) {
    SendMemo& memo = player.sent;
    // Nothing is owed when the last told flags were 0, so repeated calls stay silent.
    if (memo.flags == 0) return;
    // Flags, pitch and fall time stay 0 and there is no jump or transport part: the server gets a
    // mover at rest.
    Record r;
    r.pos = served_position(player.position);
    r.orientation = reduce_two_pi(player.facing);
    memo.position = r.pos;
    send_traced(commands, MoveKind::Stop, r);
    memo.flags = 0;
    memo.orientation = r.orientation;
}

void ack_speeds_undriven(quarnel_app::net::NetCommands& commands, Player& player,
                         std::span<const quarnel_app::net::SpeedChangeMessage> speeds) {
    if (speeds.empty()) return;
    const bool riding = player.riding();
    // Uses the flags last told, not the current ones, since no state change is being streamed
    // here.
    const uint32_t flags = player.sent.flags & (riding ? kAckMaskRiding : kAckMaskGround);
    const glm::vec3 pos = served_position(player.position);
    const float orientation = reduce_two_pi(player.facing);
    std::optional<TransportPose> transport;
    // The transport part goes along only if the told flags also carry the transport bit, so flag
    // and data agree.
    if (riding && (flags & mf::OnTransport))
        transport = TransportPose{player.transport_guid.value_or(0), to_wire(served_position(player.transport_offset)),
                                  reduce_two_pi(player.facing - player.transport_yaw)};
    for (const auto& s : speeds)
        commands.send(ClientCommand::make<K::ForceSpeedAck>(s.kind, s.guid, s.counter, s.speed, flags, to_wire(pos),
                                                            orientation, 0.0f, 0u, std::nullopt, transport));
    // Only the position is updated; the told flags stay, so the next streamed frame still finds
    // its changes.
    player.sent.position = pos;
}

}  // namespace quarnel_app::player
