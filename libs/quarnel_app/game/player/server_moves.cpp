/*
 * Turns one frame's server messages into changes of the Player and the camera, and sends the
 * replies that are due at once. apply_server_moves runs the handlers in a fixed order by kind, not
 * by arrival across kinds, so a teleport overrides the pose of a worldport handled in the same
 * call. Some steps hand work on through the Player: on_control raises reseat_pending for
 * on_placement, and on_worldport leaves a boat_wait that resolve_boat_wait polls on each call.
 * Knock-backs are only stored, and speeds are returned to the caller.
 */
#include "quarnel_app/game/player/server_moves.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/log.hpp"
#include "quarnel_app/session/net/motion/facing.hpp"
#include "quarnel_app/game/player/angles.hpp"
#include "quarnel_app/game/player/move_trace.hpp"
#include "quarnel_app/game/player/stream.hpp"
#include "quarnel_assets/coords.hpp"

namespace quarnel_app::player {

namespace {

using quarnel_app::net::ClientCommand;
using K = quarnel_app::net::ClientCommandKind;
using quarnel_protocol::wire::Vector3d;
namespace coords = quarnel_assets::coords;

// The relayed flags a move may change in the memo, and the ones it keeps.
constexpr uint32_t kMemoKeeps = 0x8a5f8200u;
// The exact complement of kMemoKeeps: each bit belongs to one mask and not the other, so a merge
// takes it either from the old memo or from the message. Change both together.
constexpr uint32_t kMoveSets = 0x75a07dffu;
// Gravity's pull on a falling player, and half of it (yards per second squared).
constexpr float kGravity = 19.291105f;
constexpr float kHalfGravity = 9.645553f;
// Vertical speed is positive upwards, so the terminal speeds are negative and act as lower bounds.
constexpr float kTerminalSpeed = -60.148003f;
constexpr float kFeatherTerminalSpeed = -7.0f;

// Server positions arrive in game axes, while the Player keeps engine axes with y as height.
// Convert before storing or combining with a transform.
glm::vec3 engine_of(float x, float y, float z) { return coords::game_to_engine(coords::GameVec3{x, y, z}); }
glm::vec3 engine_of(const Vector3d& v) { return engine_of(v.x, v.y, v.z); }

// Snaps the camera to the same angle, discarding any offset it had from the body; turn_to is the
// variant that keeps that offset. The camera takes theta unwrapped.
void set_facing(Player& p, FlyCam& cam, float theta) {
    p.facing = wrap_pi(theta);
    p.yaw2 = p.facing;
    cam.yaw = theta;
}

// Begins the hold after a snap and sets its latest end: started at 100 s, the deadline is 106 s.
void start_hold(Player& p, double now) {
    p.hold_start = now;
    p.snap_hold = true;
    p.hold_deadline = now + kPostSnapHoldSeconds;
    p.settle_pending = true;
}

// Leaves horizontal_velocity alone; a caller that wants the player at a standstill clears it as
// well, as on_placement does.
void land(Player& p) {
    p.airborne = false;
    p.vertical_speed = 0;
    p.falling_far = false;
}

std::optional<engine::Transform> transport_transform(const Transports& t, engine::Entity e) {
    return t.transform ? t.transform(e) : std::nullopt;
}

// Places a rider at its offset on the boat and turns it to the boat's yaw plus its own facing.
void seat_on_boat(Player& p, FlyCam& cam, engine::Entity boat, const engine::Transform& t, float local_facing) {
    // The caller must have stored transport_offset already, since the position is computed from
    // it. transport_guid is not written here either.
    p.transport = boat;
    p.transport_yaw = quarnel_app::net::motion::yaw_of(t.rotation);
    p.position = t.rotation * p.transport_offset + t.translation;
    turn_to(p, cam, p.transport_yaw + local_facing);
}

// Needs both the entity and its transform: a boat that exists but has no transform yet counts as
// absent, so a wait for it goes on.
std::optional<std::pair<engine::Entity, engine::Transform>> find_boat(const Transports& t, uint64_t guid) {
    if (!t.find) return std::nullopt;
    const auto e = t.find(guid);
    if (!e) return std::nullopt;
    const auto tf = transport_transform(t, *e);
    if (!tf) return std::nullopt;
    return std::pair{*e, *tf};
}

// With the own GUID unknown, each message is handled as one about another unit. Own-GUID messages
// give back or take away the player's body; the others start or suspend the control of a possessed
// unit.
void on_control(const quarnel_app::net::ClientControlMessage& m, Player& p, quarnel_app::net::NetCommands& commands, std::optional<uint64_t> own) {
    const bool allowed = m.allow != 0;
    if (own && *own == m.guid) {
        if (allowed) {
            p.control_lost = false;
            // Lets the next placement move the player to the body now controlled; without it
            // on_placement ignores the pose of a player who is already active.
            p.reseat_pending = true;
            p.possessed.reset();
            move_trace::mover_claim("SET_ACTIVE_MOVER", *own);
            commands.send(ClientCommand::make<K::SetActiveMover>(*own));
        } else {
            p.control_lost = true;
            park_mover(commands, p);
        }
        return;
    }
    if (!allowed) {
        // Losing control of a unit that is not the possessed one changes nothing. The possessed
        // GUID is kept here, only marked as not controllable.
        if (p.possessed == m.guid) p.control_lost = true;
        return;
    }
    // Only the step from the own body to a unit gives up the old mover; going from one possessed
    // unit straight to another skips this. A body on a server ride is parked but not announced as
    // given up.
    if (!p.possessed) {
        park_mover(commands, p);
        if (!p.server_ride && own) {
            move_trace::mover_claim("NOT_ACTIVE_MOVER", *own);
            // Carries the pose of the body being left: on_placement moves the player to the new
            // unit only later in the call.
            commands.send(ClientCommand::make<K::NotActiveMover>(*own, 0u, to_wire(served_position(p.position)),
                                                                 reduce_two_pi(p.facing), 0u));
        }
    }
    p.control_lost = false;
    p.reseat_pending = true;
    p.possessed = m.guid;
    move_trace::mover_claim("SET_ACTIVE_MOVER", m.guid);
    commands.send(ClientCommand::make<K::SetActiveMover>(m.guid));
}

void on_worldport(const quarnel_app::net::WorldportMessage& m, double now, const Transports& transports, Player& p, FlyCam& cam,
                  quarnel_app::net::NetCommands& commands, ServerMoveResult& out) {
    // Both sides must agree on riding: the message names a transport and the player still
    // remembers one. Otherwise the coordinates are taken as a world position.
    const bool boat_local = m.transport.has_value() && p.transport_guid.has_value();
    if (boat_local) {
        p.transport_offset = engine_of(m.x, m.y, m.z);
        if (auto boat = find_boat(transports, *p.transport_guid)) {
            p.boat_wait.reset();
            seat_on_boat(p, cam, boat->first, boat->second, m.orientation);
        } else {
            // The worldport tore every replicated object down, the boat among them; it comes again with
            // the new map's objects. Until then the offset is no place in the world: hold the player.
            p.transport.reset();
            // Only the entity handle was dropped; transport_guid stays, and the wait uses its copy
            // of that GUID to find the boat again.
            p.boat_wait = BoatWait{*p.transport_guid, engine_of(m.x, m.y, m.z), m.orientation,
                                   now + kBoatWaitSeconds};
            engine::log::info("worldport: boat {:#x} not in the world yet — holding the player for up to {:.0f} s",
                              *p.transport_guid, kBoatWaitSeconds);
        }
    } else {
        p.stop_riding();
        p.position = engine_of(m.x, m.y, m.z);
        set_facing(p, cam, m.orientation);
        p.time_skip = true;
        p.fresh_snap = true;
        start_hold(p, now);
    }
    // Forgets what was last sent, so that a later relayed move does not take an old Falling bit
    // for a fall the server still knows of.
    p.sent.flags = 0;
    land(p);
    // With several worldports in one call the last one names the map.
    out.map = m.map;
    // A zero flag is the first login, which sends no acknowledgement and defers none. A transfer
    // is acknowledged either here, when riding, or later through worldport_ack_deferred.
    const bool transfer = m.flag != 0;
    if (!transfer) {
        engine::log::info("worldport: initial login on mapId {} @ ({:.2f}, {:.2f}, {:.2f})", m.map, m.x, m.y, m.z);
    } else if (!boat_local) {
        p.worldport_ack_deferred = true;
        engine::log::info("worldport: mapId {} @ ({:.2f}, {:.2f}, {:.2f}) (world pose, ack deferred to release)", m.map,
                          m.x, m.y, m.z);
    } else {
        // Acked at once even while the boat is awaited: the server sends the new map's objects, the
        // boat among them, only after this acknowledgement.
        commands.send(ClientCommand::make<K::WorldportAck>());
        engine::log::info("worldport: mapId {} @ ({:.2f}, {:.2f}, {:.2f}) (riding, boat-local pose, acked)", m.map, m.x,
                          m.y, m.z);
    }
}

// A held boat-local worldport: seated once the boat is there, else placed at the raw pose at the
// bound.
void resolve_boat_wait(double now, const Transports& transports, Player& p, FlyCam& cam) {
    if (!p.boat_wait) return;
    // Copied because the reset below destroys the stored value while its GUID and orientation are
    // still needed.
    const BoatWait wait = *p.boat_wait;
    if (auto boat = find_boat(transports, wait.guid)) {
        p.boat_wait.reset();
        seat_on_boat(p, cam, boat->first, boat->second, wait.orientation);
        engine::log::info("worldport: boat {:#x} arrived — player seated on it", wait.guid);
        return;
    }
    // Polled once per call: a worldport handled at 100 s gives up at the first call at or after
    // 106 s. A boat found in that same call still wins, as it is looked up first.
    if (now < wait.deadline) return;
    engine::log::warn("worldport: riding but the boat entity is missing — using raw pose");
    p.stop_riding();
    p.position = wait.raw_position;
    set_facing(p, cam, wait.orientation);
}

// Riding ends before the new pose is set, because a teleport gives a world position. Each teleport
// is answered with its own counter, even when a later one in the same call replaces its pose.
void on_teleport(const quarnel_app::net::TeleportMessage& m, double now, Player& p, FlyCam& cam, quarnel_app::net::NetCommands& commands) {
    p.stop_riding();
    p.position = engine_of(m.x, m.y, m.z);
    set_facing(p, cam, m.orientation);
    p.sent.flags = 0;
    land(p);
    p.time_skip = true;
    p.fresh_snap = true;
    p.fresh_snap_teleport = true;
    start_hold(p, now);
    commands.send(ClientCommand::make<K::TeleportAck>(m.guid, m.counter));
    engine::log::info("teleport: snapped to ({:.2f}, {:.2f}, {:.2f}), acked", m.x, m.y, m.z);
}

// Takes over the server's view of the own mover, but never boards or leaves a transport: a message
// naming another transport only has its world position used.
void on_self_move(const quarnel_app::net::SelfMoveMessage& msg, double now, const Transports& transports, Player& p, FlyCam& cam) {
    const auto& m = msg.movement;
    // Whether the server last heard the player falling: a relayed move that is not falling lands
    // only that fall, not an airborne state begun here and not sent yet.
    const bool sent_falling = p.sent.flags & move_flags::Falling;
    // Has to follow the read of sent_falling, which needs the old flags. A memo of 0x8201 and a
    // message of 0x0002 give 0x8202: 0x8200 is kept, the low bits come from the message.
    p.sent.flags = (p.sent.flags & kMemoKeeps) | (m.flags & kMoveSets);
    p.swimming = m.flags & 0x200000u;
    p.walking = m.flags & 0x100u;
    p.water_walking = m.flags & 0x10000000u;
    p.safe_fall = m.flags & 0x20000000u;
    p.hovering = m.flags & 0x40000000u;
    p.flag_0400 = m.flags & 0x400u;
    p.position = engine_of(m.pos);
    turn_to(p, cam, m.orientation);
    p.swim_pitch = m.pitch;
    if (p.transport) {
        if (const auto t = transport_transform(transports, *p.transport)) {
            // For the same boat the local offset decides, and the world position is rebuilt from
            // the boat's pose here, which may differ from the one the server used. Otherwise the
            // offset is derived from the world position, so that the next carry does not pull the
            // player back.
            if (m.transport && p.transport_guid == m.transport->guid) {
                p.transport_offset = engine_of(m.transport->pos);
                p.transport_yaw = quarnel_app::net::motion::yaw_of(t->rotation);
                p.position = t->rotation * p.transport_offset + t->translation;
            } else {
                p.transport_offset = glm::inverse(t->rotation) * (p.position - t->translation);
                p.transport_yaw = quarnel_app::net::motion::yaw_of(t->rotation);
            }
        }
        // A boat that cannot be found keeps the stored offset.
    }
    if (m.flags & move_flags::Falling) {
        const float t = float(m.fall_time) / 1000.0f;
        if (m.jump) {
            // The message counts vertical speed positive downwards, the Player positive upwards,
            // hence the sign changes below.
            const float v = m.jump->zspeed;
            const float floor = (m.flags & 0x20000000u) ? kFeatherTerminalSpeed : kTerminalSpeed;
            // For zspeed -8 and 500 ms of fall this gives -9.65 + 8 = -1.65. After 4 s it would be
            // -69.16, which is held at the terminal speed.
            p.vertical_speed = std::max(t * -kGravity - v, floor);
            p.jump_start_vspeed = -v;
            // Sine goes to engine x and cosine to z, both negated. y stays zero because the
            // vertical speed is kept apart.
            p.horizontal_velocity = -glm::vec3(m.jump->sin_angle, 0.0f, m.jump->cos_angle) * m.jump->xy_speed;
            // Works back from the present height to the take-off height: with zspeed -8 and 500 ms
            // the player has risen 4 - 2.41 = 1.59, so the jump began 1.59 below the present
            // position.
            p.jump_start_height = p.position.y - (-kHalfGravity * t * t - v * t);
        } else {
            p.vertical_speed = 0;
            p.jump_start_vspeed = 0;
            p.horizontal_velocity = glm::vec3(0.0f);
        }
        p.airborne = true;
        // Dated back by the time already fallen: 500 ms into a fall at 100 s, the start is 99.5 s.
        p.fall_start = now - double(t);
        p.falling_far = m.flags & move_flags::FallingFar;
        p.jump_dir_bits = m.flags & 0xfu;
    } else if (sent_falling) {
        land(p);
    }
    p.landing = false;
    p.relay_pending = false;
}

std::string_view mode_name(MoveMode mode) {
    switch (mode) {
        case MoveMode::Root: return "Root";
        case MoveMode::WaterWalk: return "WaterWalk";
        case MoveMode::FeatherFall: return "FeatherFall";
        case MoveMode::Hover: return "Hover";
    }
    return "?";
}

// The state changes before the reply is built, because the reply reports all modes as they stand
// afterwards, not only the one changed.
void on_move_mode(const MoveModeMessage& m, Player& p, quarnel_app::net::NetCommands& commands) {
    switch (m.mode) {
        case MoveMode::WaterWalk: p.water_walking = m.applied; break;
        case MoveMode::FeatherFall: p.safe_fall = m.applied; break;
        case MoveMode::Hover:
            p.hovering = m.applied;
            // Granting hover also asks for a jump; revoking it does not.
            if (m.applied) p.jump_request = true;
            break;
        case MoveMode::Root:
            p.rooted = m.applied;
            if (m.applied) {
                park_mover(commands, p);
                land(p);
            }
            break;
    }
    // Built from the Player's own fields, not from the sent memo: water walking and hovering
    // together give 0x50000000.
    const uint32_t flags = (p.rooted ? 0x1000u : 0u) | (p.water_walking ? 0x10000000u : 0u) |
                           (p.safe_fall ? 0x20000000u : 0u) | (p.hovering ? 0x40000000u : 0u) |
                           (p.flag_0400 ? 0x400u : 0u);
    commands.send(ClientCommand::make<K::MoveModeAck>(m.guid, m.counter, m.mode, m.applied, flags,
                                                      to_wire(served_position(p.position)), reduce_two_pi(p.facing)));
    engine::log::info("mover mode {} {} (acked)", mode_name(m.mode), m.applied ? "granted" : "revoked");
}

// A pose is taken only for a player not placed yet or after a change of control. In any other
// state it is ignored, so passing a placement on each frame does not pin the player.
void on_placement(const PlacementPose& pose, double now, Player& p, FlyCam& cam) {
    if (p.inactive) {
        p.reseat_pending = false;
        p.time_skip = true;
        p.position = pose.position;
        p.inactive = false;
        start_hold(p, now);
        p.fresh_snap = true;
        cam.pitch = p.saved_pitch.value_or(kDefaultCameraPitch);
    } else if (p.reseat_pending) {
        p.reseat_pending = false;
        p.landing = false;
        land(p);
        p.velocity = glm::vec3(0.0f);
        p.horizontal_velocity = glm::vec3(0.0f);
        p.jump_start_vspeed = 0;
        p.sent.flags = 0;
        p.stop_riding();
        // Modes held under the former mover do not carry over to the unit now controlled.
        p.flag_0400 = p.rooted = p.water_walking = p.safe_fall = p.hovering = false;
        p.position = pose.position;
    } else {
        return;
    }
    // The camera turns with the body: after a reseat it stands behind the unit now controlled.
    set_facing(p, cam, pose.facing);
    // The memo keeps the angle in the form outgoing commands use, through reduce_two_pi, while
    // p.facing is kept through wrap_pi.
    p.sent.orientation = reduce_two_pi(pose.facing);
    const std::string who = p.possessed ? fmt::format("possessed unit {:#x}", *p.possessed) : std::string("player");
    engine::log::info("took control of {} @ ({:.2f}, {:.2f}, {:.2f}) facing {:.3f}", who, p.position.x, p.position.y,
                      p.position.z, pose.facing);
}

}  // namespace

// The camera turns by the same amount as the body, so a view from the side stays one. From facing
// 3.0 to -3.0 all three yaws move by about +0.28, not by -6.
void turn_to(Player& p, FlyCam& cam, float theta) {
    const float d = wrapped_turn(p.facing, theta);
    p.facing = wrap_pi(p.facing + d);
    p.yaw2 = wrap_pi(p.yaw2 + d);
    cam.yaw += d;
}

ServerMoveResult apply_server_moves(double now, const Transports& transports, Player& player, FlyCam& camera,
                                    quarnel_app::net::NetCommands& commands, const ServerMoveInbox& in, std::optional<uint64_t> own,
                                    std::optional<PlacementPose> placement) {
    ServerMoveResult out;
    for (const auto& m : in.control) on_control(m, player, commands, own);
    for (const auto& m : in.worldports) on_worldport(m, now, transports, player, camera, commands, out);
    // Runs on each call, also without a new worldport, since the boat may turn up many frames
    // later. It comes before teleports and relayed moves, so those have the last word on the pose.
    resolve_boat_wait(now, transports, player, camera);
    for (const auto& m : in.teleports) on_teleport(m, now, player, camera, commands);
    // A relayed move is dropped while the player has no placement yet.
    if (!player.inactive)
        for (const auto& m : in.self_moves) on_self_move(m, now, transports, player, camera);
    for (const auto& m : in.modes) on_move_mode(m, player, commands);
    // Only stored for later with its GUID and counter; no reply is sent here.
    for (const auto& m : in.knockbacks)
        player.knockback = PendingKnockBack{{m.knock.vertical_speed, m.knock.cos, m.knock.sin, m.knock.horizontal_speed},
                                            m.knock.guid, m.knock.counter};
    if (placement) on_placement(*placement, now, player, camera);
    out.speeds.assign(in.speeds.begin(), in.speeds.end());
    // Tested after the placement, which clears inactive: a player placed in this very call leaves
    // the acknowledgements to the caller, unless flying free.
    out.speeds_acked = !in.speeds.empty() && (player.inactive || player.free_fly);
    if (out.speeds_acked)
        for (const auto& s : in.speeds)
            commands.send(ClientCommand::make<K::ForceSpeedAck>(s.kind, s.guid, s.counter, s.speed, 0u,
                                                                to_wire(served_position(player.position)),
                                                                reduce_two_pi(player.facing), 0.0f, 0u, std::nullopt,
                                                                std::nullopt));
    return out;
}

void reset_movement(Player& player) {
    // Everything back to a fresh player: no server pose yet, so the next login's placement is taken.
    player = Player{};
}

void release_on_session_end(engine::MessageReader<quarnel_app::net::LoggedOutMessage> logged_out,
                            engine::MessageReader<quarnel_app::net::DisconnectedMessage> disconnected, engine::ResMut<Player> player) {
    // Any logout ends the session state, but a disconnect does so only when it asks for its
    // dialog.
    bool end = !logged_out.read().empty();
    for (const auto* d : disconnected.read()) end = end || d->show_dialog;
    if (end) reset_movement(*player);
}

}  // namespace quarnel_app::player
