#include "quarnel_app/player/control.hpp"

#include <chrono>
#include <cmath>

#include "engine/core/log.hpp"
#include "engine/scene/transform.hpp"
#include "quarnel_app/creature_anim/types.hpp"
#include "quarnel_app/net/io/writer.hpp"
#include "quarnel_app/net/messages.hpp"
#include "quarnel_app/net/motion/facing.hpp"
#include "quarnel_app/net/object_motion.hpp"
#include "quarnel_app/player/angles.hpp"
#include "quarnel_app/player/camera.hpp"
#include "quarnel_app/player/ride.hpp"
#include "engine/scene/hierarchy.hpp"
#include "quarnel_world/collision.hpp"
#include "quarnel_app/player/move_trace.hpp"
#include "quarnel_app/player/server_moves.hpp"
#include "quarnel_app/player/stream.hpp"

namespace quarnel_app::player {

namespace {

using quarnel_protocol::messages::movement::SpeedKind;
namespace mf = move_flags;

double steady_seconds() {
    static const auto start = std::chrono::steady_clock::now();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

template <class M>
std::vector<M> take(engine::World& world, engine::MessageCursor& cursor) {
    std::vector<M> out;
    if (const auto* messages = world.res<engine::Messages<M>>())
        for (const M* m : messages->read(cursor)) out.push_back(*m);
    return out;
}

glm::quat yaw_rotation(float yaw) { return glm::quat(std::cos(yaw / 2), 0.0f, std::sin(yaw / 2), 0.0f); }

// The engine direction of a facing: the served frame's (cos, sin) taken through the axis map.
glm::vec3 facing_dir(float f) { return {-std::sin(f), 0.0f, -std::cos(f)}; }
glm::vec3 right_dir(float f) { return {std::cos(f), 0.0f, -std::sin(f)}; }

std::optional<engine::Entity> single_body(engine::World& world) {
    std::optional<engine::Entity> body;
    for (auto [e] : world.query<engine::Entity, engine::With<net::Embodied>>()) {
        if (body) return std::nullopt;
        body = e;
    }
    return body;
}

void launch_knockback(Player& p, double now) {
    const JumpInfo& l = p.knockback->launch;
    // The protocol's vertical speed is negative upward.
    p.vertical_speed = -l.zspeed;
    p.jump_speed = p.vertical_speed;
    p.horizontal_velocity = -glm::vec3(l.sin_angle, 0.0f, l.cos_angle) * l.xy_speed;
    p.fall_start = now;
    p.jump_start_height = p.position.y;
    move_trace::knockback(false, l);
}

}  // namespace

namespace {
void drive(engine::World& world, Player& p, net::NetCommands& commands, ControlState& state, FlyCam& cam,
           net::UnitSpeeds& move_speed, std::optional<engine::Entity> body, std::optional<uint64_t> own, double now,
           float dt, const ServerMoveResult& result);
}

void setup_player(engine::World& world) {
    world.init_resource<Player>();
    world.init_resource<MoveSpeed>();
    world.init_resource<PlayerCapsule>();
    world.init_resource<PlayerInput>();
    world.init_resource<ControlState>();
    world.init_resource<WorldResident>();
    if (!world.has_resource<PlayerClock>()) world.insert_resource(PlayerClock{&steady_seconds});
    world.init_resource<camera::CameraControl>();
    world.init_resource<camera::LookEffects>();
    world.init_resource<camera::MouseFrame>();
    world.spawn(FlyCam{}, engine::Transform{});
}

bool release_hold(Player& p, double now, bool resident, net::NetCommands& commands) {
    if (!p.hold_start) return false;
    if (!resident && now < p.hold_deadline) return false;
    move_trace::settle(resident, now - *p.hold_start, served_position(p.position));
    p.hold_start.reset();
    p.fresh_snap = false;
    p.fresh_snap_teleport = false;
    if (p.worldport_ack_deferred) {
        p.worldport_ack_deferred = false;
        commands.send(net::ClientCommand::make<net::ClientCommandKind::WorldportAck>());
        engine::log::info("worldport: acked at the post-snap release");
    }
    return true;
}

void release_post_snap_hold(engine::World& world) {
    auto* p = world.res_mut<Player>();
    auto* commands = world.res_mut<net::NetCommands>();
    const auto* clock = world.res<PlayerClock>();
    if (!p || !commands || !clock) return;
    const auto* resident = world.res<WorldResident>();
    release_hold(*p, clock->now(), !resident || resident->resident, *commands);
}

void control(engine::World& world) {
    auto* pp = world.res_mut<Player>();
    auto* commands = world.res_mut<net::NetCommands>();
    auto* state = world.res_mut<ControlState>();
    const auto* clock = world.res<PlayerClock>();
    if (!pp || !commands || !state || !clock) return;
    Player& p = *pp;
    const double now = clock->now();
    const float dt = state->last_now ? float(std::max(0.0, now - *state->last_now)) : 0.0f;
    state->last_now = now;

    // The server's moves first.
    const auto control_msgs = take<net::ClientControlMessage>(world, state->control);
    const auto worldports = take<net::WorldportMessage>(world, state->worldports);
    const auto teleports = take<net::TeleportMessage>(world, state->teleports);
    const auto self_moves = take<net::SelfMoveMessage>(world, state->self_moves);
    const auto modes = take<MoveModeMessage>(world, state->modes);
    const auto knocks = take<net::KnockBackMessage>(world, state->knockbacks);
    const auto speeds = take<net::SpeedChangeMessage>(world, state->speeds);
    const auto* self = world.res<net::SelfGuid>();
    const std::optional<uint64_t> own = self ? self->guid : std::nullopt;
    const auto body = single_body(world);
    std::optional<PlacementPose> placement;
    if (body && (p.inactive || p.reseat_pending))
        if (const auto* t = world.get<engine::Transform>(*body))
            placement = PlacementPose{t->translation, net::motion::yaw_of(t->rotation)};
    FlyCam scratch;
    FlyCam* cam = &scratch;
    for (auto [e, c] : world.query<engine::Entity, engine::Mut<FlyCam>>()) {
        cam = &c.edit();
        state->camera = e;
        break;
    }
    const auto* index = world.res<net::GuidIndex>();
    const Transports transports{
        [index](uint64_t guid) { return index ? index->find(guid) : std::nullopt; },
        [&world](engine::Entity e) -> std::optional<engine::Transform> {
            if (!world.alive(e)) return std::nullopt;
            const auto* t = world.get<engine::Transform>(e);
            return t ? std::optional(*t) : std::nullopt;
        }};
    auto result = apply_server_moves(now, transports, p, *cam, *commands,
                                     {control_msgs, worldports, teleports, self_moves, modes, knocks, speeds}, own,
                                     placement);
    auto* speeds_res = world.res_mut<MoveSpeed>();
    net::UnitSpeeds fallback_speeds;
    auto& move_speed = speeds_res ? speeds_res->speeds : fallback_speeds;
    for (const auto& s : result.speeds) move_speed[s.kind] = s.speed;
    drive(world, p, *commands, *state, *cam, move_speed, body, own, now, dt, result);
    if (result.map) world.insert_resource(CurrentMap{*result.map});
}

namespace {
void drive(engine::World& world, Player& p, net::NetCommands& commands, ControlState& state, FlyCam& cam,
           net::UnitSpeeds& move_speed, std::optional<engine::Entity> body, std::optional<uint64_t> own, double now,
           float dt, const ServerMoveResult& result) {
    const bool driving = body && world.has<net::ActiveMover>(*body) && !p.control_lost && !p.free_fly &&
                         !p.server_ride && !p.inactive && !waiting_for_boat(p);
    if (!driving) {
        park_mover(commands, p);
        ack_speeds_undriven(commands, p, result.owed_acks());
        if (p.knockback) {
            move_trace::knockback(true, p.knockback->launch);
            p.knockback.reset();
        }
        return;
    }

    // The body's movement from this frame's input.
    const PlayerInput none;
    const auto* input_res = world.res<PlayerInput>();
    const PlayerInput& input = input_res ? *input_res : none;
    const auto* ground_fn = world.res<PlayerGround>();
    const bool suppressed = p.rooted;
    bool airborne = p.airborne;
    bool jump_started = false;
    if (p.knockback) {
        launch_knockback(p, now);
        airborne = true;
        jump_started = true;
    } else if (input.jump && !airborne && !suppressed) {
        jump_started = true;
        airborne = true;
        p.jump_speed = kJumpSpeed;
        p.vertical_speed = kJumpSpeed;
        p.horizontal_velocity = glm::vec3(p.velocity.x, 0.0f, p.velocity.z);
    }
    const RideWorld rides = ride_world(world);
    carry(p, cam.yaw, rides);
    auto* look_control = world.res_mut<camera::CameraControl>();
    const auto* look_config = world.res<camera::LookConfig>();
    if (look_control && look_config) {
        auto* effects = world.res_mut<camera::LookEffects>();
        const auto got = camera::run_look_session(*look_control, cam, p.facing, *look_config,
                                                  {world.res<camera::MouseFrame>(), false, false, true, now});
        if (effects) *effects = got;
    }
    if (!suppressed && !input.move.turn_blocked) {
        const float turn = float(input.move.turn_left) - float(input.move.turn_right);
        p.facing = wrap_pi(p.facing + turn * move_speed.turn_rate * dt);
        cam.yaw += turn * move_speed.turn_rate * dt;
    }
    glm::vec3 velocity{0.0f};
    if (airborne) {
        velocity = p.horizontal_velocity;
    } else if (!suppressed) {
        const float forward = float((input.move.forward > 0) - (input.move.forward < 0));
        const float strafe = float((input.move.strafe > 0) - (input.move.strafe < 0));
        glm::vec3 dir = facing_dir(p.facing) * forward + right_dir(p.facing) * strafe;
        if (glm::length(dir) > 0.0f) {
            const float speed = p.walking ? move_speed.walk : (forward < 0 ? move_speed.run_back : move_speed.run);
            velocity = glm::normalize(dir) * speed;
        }
    }
    p.position += velocity * dt;
    // Without a ground query the ground is where the server last put the feet.
    if (!state.ground_y || p.fresh_snap) state.ground_y = p.position.y;
    if (ground_fn && ground_fn->height)
        if (auto h = ground_fn->height(p.position)) state.ground_y = *h;
    if (airborne) {
        const float before = p.vertical_speed;
        p.vertical_speed -= kGravity * dt;
        p.position.y += 0.5f * (before + p.vertical_speed) * dt;
        if (!jump_started && p.position.y <= *state.ground_y) {
            p.position.y = *state.ground_y;
            p.vertical_speed = 0;
            airborne = false;
        }
    } else {
        p.position.y = *state.ground_y;
    }
    p.velocity = glm::vec3(velocity.x, p.vertical_speed, velocity.z);
    if (ground_fn && ground_fn->support)
        update_attachment(p, rides, ground_fn->support(p.position), !airborne, input.swim.has_value());

    const FrameFlags flags = this_frame(p, input.move, input.swim,
                                        {airborne, jump_started, suppressed, false, true, true, now, p.position.y});
    const uint64_t word = frame_bits::pack(flags.fall_ms, (jump_started ? frame_bits::JumpStarted : 0) |
                                                              (flags.landed ? frame_bits::Landed : 0));
    std::optional<TransportPose> transport;
    if (p.riding() && (flags.network & mf::OnTransport))
        transport = TransportPose{*p.transport_guid, {}, reduce_two_pi(p.facing - p.transport_yaw)};
    if (transport) {
        const glm::vec3 local = served_position(p.transport_offset);
        transport->pos = {local.x, local.y, local.z};
    }
    stream_self_movement(commands, p, flags.network, p.pitch, word, now, result.owed_acks(), p.knockback, transport,
                         {p.possessed ? p.possessed : own, dt, p.time_skip});
    p.knockback.reset();
    p.time_skip = false;

    if (auto* t = world.get_mut<engine::Transform>(*body)) {
        t->translation = p.position;
        t->rotation = yaw_rotation(p.facing);
    }
    if (auto* ms = world.get_mut<creature_anim::MovementState>(*body)) {
        ms->speed = glm::length(glm::vec2(velocity.x, velocity.z));
        ms->vertical_speed = p.vertical_speed;
        ms->flags = flags.mover;
    }

    // The camera behind the pivot.
    auto* cam_transform = state.camera ? world.get_mut<engine::Transform>(*state.camera) : nullptr;
    const auto* follow = world.res<camera::FollowConfig>();
    if (look_control && cam_transform && follow) {
        const auto* pivot = world.get<camera::CameraPivot>(*body);
        const float scale = world.get<net::NetEntity>(*body) ? net::server_scale(world.get<net::NetEntity>(*body)->scale)
                                                             : 1.0f;
        const float pivot_height = pivot ? camera::model_pivot_height(*pivot, scale, false)
                                         : camera::head_height(std::nullopt, scale);
        // The swing's inputs: turning, strafing and moving each ask the camera to follow.
        uint32_t follow_bits = 0;
        if (flags.mover & (mf::TurnLeft | mf::TurnRight)) follow_bits |= 0x1;
        if (flags.mover & (mf::StrafeLeft | mf::StrafeRight)) follow_bits |= 0x40;
        if (flags.mover & (mf::Forward | mf::Backward)) follow_bits |= 0x10;
        const auto* collision = world.res<quarnel_world::collision::CollisionWorld>();
        camera::CameraCast cast;
        if (collision)
            cast = [collision](glm::vec3 origin, glm::vec3 motion, bool water) {
                return quarnel_world::collision::WorldCollision(*collision, nullptr).cast_camera(origin, motion, water);
            };
        camera::SeatFrame seat;
        seat.dt = dt;
        seat.feet = p.position;
        seat.pivot_height = pivot_height;
        seat.facing = p.facing;
        seat.follow_bits = follow_bits;
        if (const auto* options = world.res<camera::CameraOptions>()) seat.water_collision = options->water_collision;
        camera::seat_on_subject(*look_control, cam, *cam_transform, *follow, cast, seat);
    }
}

}  // namespace

}  // namespace quarnel_app::player
