#include "quarnel_app/game/player/controller.hpp"

#include <algorithm>
#include <cstdio>
#include <cmath>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "engine/core/log.hpp"
#include "engine/ecs/messages.hpp"
#include "engine/ecs/world.hpp"
#include "engine/scene/transform.hpp"
#include "quarnel_app/session/creature_anim/messages.hpp"
#include "quarnel_app/game/creature_anim/types.hpp"
#include "quarnel_app/game/dressing/types.hpp"
#include "quarnel_app/game/nameplates/input_hooks.hpp"
#include "quarnel_app/session/net/io/writer.hpp"
#include "quarnel_app/session/net/messages.hpp"
#include "quarnel_app/session/net/motion/facing.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_app/game/player/angles.hpp"
#include "quarnel_app/game/player/approach.hpp"
#include "quarnel_app/game/player/body_pose.hpp"
#include "quarnel_app/game/player/camera.hpp"
#include "quarnel_app/game/player/camera_zoom.hpp"
#include "quarnel_app/game/player/embodiment.hpp"
#include "quarnel_app/game/player/gait.hpp"
#include "quarnel_app/game/player/move_trace.hpp"
#include "quarnel_app/game/player/mover.hpp"
#include "quarnel_app/game/player/plugin.hpp"
#include "quarnel_app/game/player/posture.hpp"
#include "quarnel_app/game/player/ride.hpp"
#include "quarnel_app/game/player/server_moves.hpp"
#include "quarnel_app/game/player/setup.hpp"
#include "quarnel_app/game/player/state.hpp"
#include "quarnel_app/game/player/stream.hpp"
#include "quarnel_app/game/player/swim.hpp"
#include "quarnel_app/game/player/view.hpp"
#include "quarnel_app/game/player/walk.hpp"
#include "quarnel_app/game/spell/inflight.hpp"
#include "quarnel_app/game/ui_script/resources.hpp"
#include "quarnel_app/game/ui_loot/move_start.hpp"
#include "quarnel_world/collision.hpp"
#include "quarnel_world/terrain/world_point.hpp"
#include "quarnel_world/wmo_portal/pick.hpp"

namespace quarnel_app::player::controller {

namespace detail {

namespace mf = move_flags;
using bindings::BindingsState;
using bindings::Input;

constexpr float kPivotAboveFeet = 1.6944444f;
// Below this swim pitch (−37°) the water no longer carries a water-walker.
constexpr float kWaterWalkPitch = -0.6457718f;

template <class M>
std::vector<M> take(engine::World& world, engine::MessageCursor& cursor) {
    std::vector<M> out;
    if (const auto* messages = world.res<engine::Messages<M>>())
        for (const M* m : messages->read(cursor)) out.push_back(*m);
    return out;
}

template <class M>
void write_all(engine::World& world, std::vector<M>& list) {
    if (list.empty()) return;
    if (auto* messages = world.res_mut<engine::Messages<M>>())
        for (M& m : list) messages->write(std::move(m));
    list.clear();
}

// The world camera: exactly one entity with a `FlyCam`.
std::optional<engine::Entity> world_camera(engine::World& world) {
    std::optional<engine::Entity> found;
    for (auto [e] : world.query<engine::Entity, engine::With<FlyCam, engine::Transform>>()) {
        if (found) return std::nullopt;
        found = e;
    }
    return found;
}

// The body: the single entity marked `Embodied` that is not the camera.
std::optional<engine::Entity> single_body(engine::World& world) {
    std::optional<engine::Entity> body;
    for (auto [e] : world.query<engine::Entity, engine::With<net::Embodied>, engine::Without<FlyCam>>()) {
        if (body) return std::nullopt;
        body = e;
    }
    return body;
}

// What the frame reads of the body's store and components.
struct BodyState {
    std::optional<engine::Entity> entity;
    const net::ObjectFields* fields = nullptr;
    const net::UnitSpeeds* speeds = nullptr;
    bool taxi = false, mounted = false, dead = false, stunned = false;
    uint8_t stand_state = 0;
    std::optional<uint8_t> drunk;
};

BodyState read_body(engine::World& world, std::optional<engine::Entity> body, const Player& p) {
    BodyState b;
    b.entity = body;
    if (!body) return b;
    if (const auto* store = world.get<net::ObjectStore>(*body)) {
        b.fields = &store->fields;
        const uint32_t flags = b.fields->unit_flags();
        b.taxi = flags & 0x100000u;
        b.stunned = flags & 0x40000u;
        b.mounted = b.fields->unit_mount_display_id() != 0;
        b.dead = b.fields->unit_is_dead();
        b.stand_state = b.fields->unit_stand_state();
        b.drunk = b.fields->player_drunk_byte();
    }
    if (p.pending_stand_state) b.stand_state = *p.pending_stand_state;
    b.speeds = world.get<net::UnitSpeeds>(*body);
    return b;
}

// Speeds the server forced apply to the body's speeds; without a body (or its speeds) they wait.
void apply_forced_speeds(engine::World& world, ControlMemo& memo, std::optional<engine::Entity> body,
                         const std::vector<net::SpeedChangeMessage>& forced) {
    for (const auto& s : forced)
        if (size_t(s.kind) < memo.forced_speeds.size()) memo.forced_speeds[size_t(s.kind)] = s.speed;
    const bool pending =
        std::any_of(memo.forced_speeds.begin(), memo.forced_speeds.end(), [](auto v) { return v.has_value(); });
    if (!body || !pending) return;
    if (!world.get<net::UnitSpeeds>(*body)) world.insert(*body, net::UnitSpeeds{});
    auto* speeds = world.get_mut<net::UnitSpeeds>(*body);
    for (size_t k = 0; k < memo.forced_speeds.size(); ++k)
        if (auto v = std::exchange(memo.forced_speeds[k], std::nullopt))
            (*speeds)[quarnel_protocol::messages::movement::SpeedKind(k)] = *v;
}

posture::BodyFacts posture_facts(engine::World& world, engine::Entity e, const BodyState& b) {
    posture::BodyFacts f;
    f.entity = e;
    f.server_stand_state = b.fields ? b.fields->unit_stand_state() : 0;
    f.dead = b.fields && (b.fields->unit_is_dead() || b.fields->unit_dynflag_dead());
    f.mounted = b.mounted;
    f.engaged = world.has<creature_anim::Engaged>(e);
    if (const auto* d = world.get<creature_anim::AnimDriver>(e)) {
        f.mid_ceremony = d->ceremony.running() || d->overlay.state == creature_anim::Overlay::OneShot;
        if (d->sheath_known) f.sheath = d->sheath;
    }
    if (!f.sheath && b.fields) f.sheath = b.fields->unit_sheath_state();
    if (const auto* w = world.get<creature_anim::Wielded>(e)) {
        auto weapon = [](const std::optional<creature_anim::ItemKind>& k) {
            return k && k->first == creature_anim::kWeaponClass;
        };
        f.melee_in_hand = weapon(w->armed_main()) || weapon(w->armed_off());
        f.ranged_carried = w->ranged.has_value();
    }
    return f;
}

// The body's posed parts, copied so that only the parts the pose changes are marked changed.
struct PoseCopies {
    std::optional<engine::Transform> transform;
    std::optional<creature_anim::MovementState> movement;
    std::optional<dressing::BodyTwist> twist;
};

template <class C>
std::optional<C> copy_of(const engine::World& world, engine::Entity e) {
    const C* c = world.get<C>(e);
    return c ? std::optional<C>(*c) : std::nullopt;
}

template <class C>
void write_back(engine::World& world, engine::Entity e, const std::optional<C>& c) {
    if (c && !(*world.get<C>(e) == *c)) *world.get_mut<C>(e) = *c;
}

body_pose::Pivot pose_body(engine::World& world, std::optional<engine::Entity> body, const Player& p,
                           std::vector<body_pose::HardLanding>& landings, const body_pose::PoseFrame& frame) {
    if (!body) return body_pose::drive(p, std::nullopt, landings, frame);
    const engine::Entity e = *body;
    PoseCopies copies{copy_of<engine::Transform>(world, e), copy_of<creature_anim::MovementState>(world, e),
                      copy_of<dressing::BodyTwist>(world, e)};
    body_pose::Body b;
    b.entity = e;
    b.transform = copies.transform ? &*copies.transform : nullptr;
    b.movement = copies.movement ? &*copies.movement : nullptr;
    b.twist = copies.twist ? &*copies.twist : nullptr;
    b.pivot = world.get<camera::CameraPivot>(e);
    if (const auto* n = world.get<net::NetEntity>(e)) b.scale = net::server_scale(n->scale);
    const body_pose::Pivot pivot = body_pose::drive(p, b, landings, frame);
    write_back(world, e, copies.transform);
    write_back(world, e, copies.movement);
    write_back(world, e, copies.twist);
    return pivot;
}

// The camera's pivot height for the seat: the body's pivot, else the head height of the default body.
float pivot_height_of(engine::World& world, std::optional<engine::Entity> body, const Player& p) {
    if (!body) return camera::head_height(std::nullopt, 1.0f);
    const auto* pivot = world.get<camera::CameraPivot>(*body);
    const auto* n = world.get<net::NetEntity>(*body);
    const float scale = n ? net::server_scale(n->scale) : 1.0f;
    return pivot ? camera::model_pivot_height(*pivot, scale, (p.sent.flags & mf::Swimming) != 0)
                 : camera::head_height(std::nullopt, scale);
}

// What the camera's tilt and head bob read of the subject beside the player's own state: the look
// bits of the frame and the body's taxi flight, mount and speeds.
struct SubjectFacts {
    uint32_t look_bits = 0;
    bool taxi = false, mounted = false;
    const net::UnitSpeeds* speeds = nullptr;
};

void seat_camera(engine::World& world, engine::Entity cam_entity, FlyCam& cam, const Player& p, float dt,
                 float pivot_height, uint32_t flags, const camera::FollowConfig& follow, const SubjectFacts& facts) {
    auto* control = world.res_mut<camera::CameraControl>();
    auto* transform = world.get_mut<engine::Transform>(cam_entity);
    if (!control || !transform) return;
    const auto* collision = world.res<quarnel_world::collision::CollisionWorld>();
    camera::CameraCast cast;
    if (collision)
        cast = [collision](glm::vec3 origin, glm::vec3 motion, bool water) {
            return quarnel_world::collision::WorldCollision(*collision, nullptr).cast_camera(origin, motion, water);
        };
    // The swing's inputs: turning, strafing and moving each ask the camera to follow.
    uint32_t follow_bits = 0;
    if (flags & (mf::TurnLeft | mf::TurnRight)) follow_bits |= 0x1;
    if (flags & (mf::StrafeLeft | mf::StrafeRight)) follow_bits |= 0x40;
    if (flags & (mf::Forward | mf::Backward)) follow_bits |= 0x10;
    camera::SeatFrame seat;
    seat.dt = dt;
    seat.feet = p.position;
    seat.pivot_height = pivot_height;
    seat.facing = p.facing;
    seat.follow_bits = follow_bits;
    // The terrain tilt, head bob and smart pivot, when the camera's options are known.
    std::optional<quarnel_world::collision::WorldCollision> view_collision;
    if (collision) view_collision.emplace(*collision, nullptr);
    if (const auto* options = world.res<camera::CameraOptions>()) {
        seat.water_collision = options->water_collision;
        camera::SeatFrame::Dynamics dynamics;
        dynamics.options = options;
        dynamics.subject.move_flags = p.move_flags;
        dynamics.subject.facing = p.facing;
        // The speed the body moves at by its flags; a body without server speeds has the base ones.
        dynamics.subject.speed = approach::current_speed(facts.speeds ? *facts.speeds : net::UnitSpeeds{}, p.move_flags);
        dynamics.subject.look_bits = facts.look_bits;
        dynamics.subject.taxi = facts.taxi;
        dynamics.subject.mounted = facts.mounted;
        dynamics.subject.server_ride = p.server_ride;
        dynamics.subject.control_lost = p.control_lost;
        if (const auto* scoped = world.res<view::ScopedView>()) dynamics.subject.scoped = scoped->active;
        dynamics.collision = view_collision ? &*view_collision : nullptr;
        seat.dynamics = dynamics;
    }
    camera::seat_on_subject(*control, cam, *transform, follow, cast, seat);
}

// The flags builder's view of the frame's input.
MoveInput flag_input(const input::MoveAxes& a, bool allowed) {
    MoveInput in;
    in.forward = allowed ? (a.forward > 0) - (a.forward < 0) : 0;
    in.strafe = allowed ? (a.strafe > 0) - (a.strafe < 0) : 0;
    in.turn_left = a.key_turning && a.turn_left_held && !a.turn_right_held;
    in.turn_right = a.key_turning && a.turn_right_held && !a.turn_left_held;
    return in;
}

// The server's moves of this frame applied to the player, in the order the protocol demands.
ServerMoveResult server_corrections(engine::World& world, Player& p, FlyCam& cam, net::NetCommands& commands,
                                    ControlMemo& memo, std::optional<engine::Entity> body, double now) {
    const auto control_msgs = take<net::ClientControlMessage>(world, memo.control);
    const auto worldports = take<net::WorldportMessage>(world, memo.worldports);
    const auto teleports = take<net::TeleportMessage>(world, memo.teleports);
    const auto self_moves = take<net::SelfMoveMessage>(world, memo.self_moves);
    const auto modes = take<MoveModeMessage>(world, memo.modes);
    const auto knocks = take<net::KnockBackMessage>(world, memo.knockbacks);
    const auto forced = take<net::SpeedChangeMessage>(world, memo.speeds);
    const auto* self = world.res<net::SelfGuid>();
    const std::optional<uint64_t> own = self ? self->guid : std::nullopt;
    std::optional<PlacementPose> placement;
    if (body && (p.inactive || p.reseat_pending))
        if (const auto* t = world.get<engine::Transform>(*body))
            placement = PlacementPose{t->translation, net::motion::yaw_of(t->rotation)};
    const auto* index = world.res<net::GuidIndex>();
    const Transports transports{
        [index](uint64_t guid) { return index ? index->find(guid) : std::nullopt; },
        [&world](engine::Entity e) -> std::optional<engine::Transform> {
            if (!world.alive(e)) return std::nullopt;
            const auto* t = world.get<engine::Transform>(e);
            return t ? std::optional(*t) : std::nullopt;
        }};
    return apply_server_moves(
        now, transports, p, cam, commands, {control_msgs, worldports, teleports, self_moves, modes, knocks, forced},
        own, placement);
}

// Keyboard turning (the camera turns along), or else the sway while moving; whether the facing moved.
bool turn_by_keys(Player& p, FlyCam& cam, const input::MoveAxes& axes, float turn_rate, float dt, float sway) {
    const float before = p.facing;
    if (axes.key_turning) {
        const float turn = input::key_turn(axes, turn_rate, dt, axes.moving || p.airborne_since.has_value());
        p.facing = wrap_pi(p.facing + turn);
        cam.yaw += turn;
    } else if (axes.moving && sway != 0.0f) {
        p.facing = wrap_pi(p.facing + sway);
    }
    return p.facing != before;
}

// Movement start: casts that forbid moving cancel, an open loot window closes.
void raise_movement_start(engine::World& world, uint32_t before, uint32_t flags, bool launched, bool autorun_on) {
    if (((flags & 0xFu) & ~before) || launched || autorun_on)
        if (auto* s = world.res_mut<spell::inflight::LocalMoveStart>()) s->raised = true;
    if (((flags & 0x3Fu) & ~before) || launched)
        if (auto* s = world.res_mut<ui_loot::LootMoveStart>()) s->raised = true;
}

// The per-frame "[turn]" line of the camera dump.
void dump_turn_line(const Player& p, const camera::CameraControl& cc, const camera::MouseFrame* mouse, double now,
                    float dt, float pivot_height) {
    const char* letter = cc.look == camera::LookButton::Right ? "R" : cc.look == camera::LookButton::Left ? "L" : "-";
    const glm::vec2 motion = mouse ? mouse->motion : glm::vec2(0.0f);
    fmt::print(stderr,
               "[turn] t={:.6} dt={:.6} dx={:.3} dy={:.3} look={} face={:.6} model={:.6} pos [{:.4},{:.4},{:.4}] "
               "pivot={:.4}->{:.4}\n",
               now, dt, motion.x, motion.y, letter, p.facing, p.yaw2, p.position.x, p.position.y, p.position.z,
               kPivotAboveFeet, pivot_height);
}

// The speed of the frame: the body's server speeds unless the run speed is overridden.
float frame_speed(const Player& p, const input::MoveAxes& axes, const net::UnitSpeeds* speeds, const MoveSpeed& run) {
    const bool server = speeds && !run.override_set;
    return move_speed(p.walking, axes.forward, server ? speeds->walk : run.walk(), server ? speeds->run : run.run,
                      server ? speeds->run_back : run.backward());
}

// A jump while mounted and standing still rears the mount instead.
void mount_flourish(engine::World& world, net::NetCommands& commands, engine::Entity body) {
    commands.send(net::ClientCommand::make<net::ClientCommandKind::MountSpecial>());
    if (auto* m = world.res_mut<engine::Messages<creature_anim::MountFlourish>>()) m->write({body});
}

// The step: the breach, the swim drive or the land mover. Without the world's collision there is
// nothing to stand on, and the body is held where it is.
mover::StepOutcome take_step(engine::World& world, Player& p, float dt, const WaterChoice& water,
                             const swim::LiquidQuery& liquid, const mover::StepInput& land) {
    const auto* collision = world.res<quarnel_world::collision::CollisionWorld>();
    if (!collision) {
        mover::StepOutcome held;
        held.held = true;
        held.grounded = !p.airborne;
        return held;
    }
    const quarnel_world::collision::WorldCollision view(*collision,
                                                        world.res<quarnel_world::collision::MoverTraceExclusions>());
    const auto* capsule_res = world.res<PlayerCapsule>();
    const PlayerCapsule capsule = capsule_res ? *capsule_res : PlayerCapsule{};
    if (water.breach) return swim::breach_step(p, dt, view, capsule);
    if (water.drive) return swim::drive_step(p, dt, view, capsule, liquid, water.input);
    return mover::step(p, dt, view, capsule, land);
}

// The frame handed to the movement stream, with the transport facts and the knockback it flew.
void stream_frame(net::NetCommands& commands, Player& p, const FrameFlags& flags, const mover::StepOutcome& step,
                  const std::optional<PendingKnockBack>& flown, const ServerMoveResult& result,
                  std::optional<uint64_t> own, double now, float dt) {
    std::optional<TransportPose> transport;
    if (p.riding() && (flags.network & mf::OnTransport)) {
        const glm::vec3 local = served_position(p.transport_offset);
        transport =
            TransportPose{*p.transport_guid, {local.x, local.y, local.z}, reduce_two_pi(p.facing - p.transport_yaw)};
    }
    const uint64_t word = frame_bits::pack(flags.fall_ms, (step.launched ? frame_bits::JumpStarted : 0) |
                                                              (flags.landed ? frame_bits::Landed : 0));
    stream_self_movement(commands, p, flags.network, p.swim_pitch, word, now, result.owed_acks(), flown, transport,
                         {p.possessed ? p.possessed : own, dt, p.time_skip});
    p.time_skip = false;
}

// The frame of a body the player does not drive: the camera sits on the subject and the mover
// stays parked (a server ride keeps its own stream).
void undriven(engine::World& world, Player& p, net::NetCommands& commands, const ServerMoveResult& result,
              std::optional<engine::Entity> body, engine::Entity cam_entity, FlyCam& cam, float dt,
              const camera::FollowConfig& follow, const SubjectFacts& facts) {
    if (p.control_lost && !p.reseat_pending && body)
        if (const auto* t = world.get<engine::Transform>(*body)) {
            p.position = t->translation;
            p.facing = p.yaw2 = net::motion::yaw_of(t->rotation);
        }
    seat_camera(world, cam_entity, cam, p, dt, pivot_height_of(world, body, p), p.sent.flags, follow, facts);
    if (!p.server_ride) park_mover(commands, p);
    ack_speeds_undriven(commands, p, result.owed_acks());
    if (p.knockback) {
        move_trace::knockback(true, p.knockback->launch);
        p.knockback.reset();
    }
}

}  // namespace detail

WaterChoice choose_water(Player& p, const input::MoveAxes& axes, swim::Surface surface, bool allowed, bool jump_key,
                         bool queued_launch, bool knockback, swim::SwimSpeeds speeds, float sway) {
    WaterChoice w;
    if (!p.swimming) return w;
    w.breach = jump_key ? (queued_launch || !p.hovering) : queued_launch;
    if (w.breach || knockback) {
        p.swimming = false;
        return w;
    }
    w.drive = true;
    w.input.surface = surface;
    w.input.basis = {wish_direction({.forward = 1}, p.facing), wish_direction({.strafe = 1}, p.facing)};
    w.input.forward_sign = allowed ? float((axes.forward > 0) - (axes.forward < 0)) : 0.0f;
    float strafe = float(axes.strafe_right_held) - float(axes.strafe_left_held);
    if (axes.turn_keys_strafe) strafe += float(axes.turn_right_held) - float(axes.turn_left_held);
    w.input.strafe = allowed ? strafe : 0.0f;
    w.input.speeds = speeds;
    w.input.sway = axes.moving ? sway : 0.0f;
    return w;
}

float drunk_sway(std::optional<uint8_t> drunk, bool may_act, double elapsed) {
    if (!drunk || *drunk == 0 || !may_act) return 0.0f;
    const float intensity = float(std::min<uint8_t>(*drunk, 100)) * 0.01f;
    const auto ms = uint32_t(uint64_t(std::max(elapsed, 0.0) * 1000.0));
    const float a = float(ms) * 0.01745329f * intensity;
    return intensity * 0.013089969f * (std::cos(0.093f * a) + std::cos(0.154f * a) + std::cos(0.195f * a)) *
           0.33333298f;
}

glm::vec3 wish_direction(const input::MoveAxes& a, float facing) {
    // Engine axes: the facing's forward is −Z turned by the yaw about +Y, its right +X turned.
    const glm::vec3 f = glm::normalize(glm::vec3(-std::sin(facing), 0.0f, -std::cos(facing)));
    const glm::vec3 r = glm::normalize(glm::vec3(std::cos(facing), 0.0f, -std::sin(facing)));
    return float((a.forward > 0) - (a.forward < 0)) * f + float((a.strafe > 0) - (a.strafe < 0)) * r;
}

void take_mouse_pitch(Player& p, bool turn_keys_strafe, const FlyCam& cam, const camera::CameraControl& control) {
    // The pitch the player sees: the camera's own pitch plus the smart pivot's offset of the view.
    const float pitch = cam.pitch + control.smart_pivot.offset();
    if (!turn_keys_strafe || pitch == p.camera_pitch_seen) return;
    p.camera_pitch_seen = pitch;
    p.swim_pitch = std::clamp(pitch, -camera::kPitchLimit, camera::kPitchLimit);
}

float move_speed(bool walking, int32_t forward, float walk, float run, float backward) {
    if (walking) return std::min(walk, run);
    return forward < 0 ? std::min(backward, run) : run;
}

void control(engine::World& world) {
    using namespace detail;
    auto* pp = world.res_mut<Player>();
    auto* commands_res = world.res_mut<net::NetCommands>();
    const auto* clock = world.res<PlayerClock>();
    if (!pp || !commands_res || !clock) return;
    // The loop's own memory lives beside it.
    if (!world.has_resource<ControlMemo>()) world.init_resource<ControlMemo>();
    auto* memo_res = world.res_mut<ControlMemo>();
    pp = world.res_mut<Player>();
    commands_res = world.res_mut<net::NetCommands>();
    clock = world.res<PlayerClock>();
    Player& p = *pp;
    net::NetCommands& commands = *commands_res;
    ControlMemo& memo = *memo_res;

    // 1. Exactly one world camera, or nothing happens this frame.
    const auto cam_entity = world_camera(world);
    if (!cam_entity) return;
    FlyCam& cam = *world.get_mut<FlyCam>(*cam_entity);
    const double now = clock->now();
    const float dt = memo.last_now ? float(std::max(0.0, now - *memo.last_now)) : 0.0f;
    memo.last_now = now;

    const BindingsState no_bindings;
    const auto* bindings_res = world.res<BindingsState>();
    const BindingsState& bindings = bindings_res ? *bindings_res : no_bindings;
    camera::CameraControl scratch_control;
    auto* control_res = world.res_mut<camera::CameraControl>();
    camera::CameraControl& cc = control_res ? *control_res : scratch_control;

    // 2. The camera styles; both 0 while the camera views another unit.
    const auto body = single_body(world);
    const auto* subject = world.res<view::ViewSubject>();
    const bool viewing_other = subject && subject->subject && (!body || subject->subject->entity != *body);
    camera::FollowConfig follow;
    if (const auto* f = world.res<camera::FollowConfig>()) follow = *f;
    if (viewing_other) follow.smooth_style = follow.tracking_style = 0;

    // 3. The look bits.
    const input::LookInput look = input::look_input(bindings, p, cc);

    // 4. The body's facts, and whether the player may act.
    BodyState b = read_body(world, body, p);
    const bool may_act = !((viewing_other && !p.possessed) || b.dead || b.stunned);

    // 5. The drunk sway.
    const float sway = drunk_sway(b.drunk, may_act, now);

    // 6. The loading screen forgets the press gestures.
    const auto* mouse = world.res<camera::MouseFrame>();
    if (mouse && mouse->loading_screen) cc.right_gesture = cc.left_gesture = {};

    // 7. The look pass turns the facing and the camera, unless the player may not turn.
    const float facing_before_look = p.facing;
    if (const auto* look_config = world.res<camera::LookConfig>()) {
        // A left press the interface took (an item dropped from its cursor) is no press on the world.
        const auto* ui_click = world.res<ui_script::PlayerUiClickConsumed>();
        const bool ui_holds_mouse = ui_click && ui_click->consumed;
        const auto effects =
            camera::run_look_session(cc, cam, p.facing, *look_config,
                                     {mouse, ui_holds_mouse, false, true, now, world.res<camera::CameraOptions>(), p.move_flags});
        if (auto* e = world.res_mut<camera::LookEffects>()) *e = effects;
        if (effects.right_click)
            if (auto* m = world.res_mut<engine::Messages<quarnel_world::wmo_portal::pick::WorldRightClick>>()) m->write({});
        if (effects.left_click)
            if (auto* m = world.res_mut<engine::Messages<quarnel_world::wmo_portal::pick::WorldClick>>()) m->write({});
    }
    if (b.stand_state != 0 || !may_act || p.control_lost || p.reseat_pending) p.facing = facing_before_look;

    // 8. Zoom: the wheel's amounts this frame move the camera's distance within the zoom limit.
    const float scroll = bindings.amount(Input::CameraZoomIn) - bindings.amount(Input::CameraZoomOut);
    const auto* zoom_limit = world.res<camera_zoom::ZoomLimit>();
    camera_zoom::apply_zoom_scroll(scroll, dt, cc, zoom_limit ? zoom_limit->effective_max : camera_zoom::ZoomLimit{}.effective_max);

    // 9–10. The server's corrections, then the transport carry (the body's own yaw is read where
    // the undriven frame copies it).
    const ServerMoveResult result = server_corrections(world, p, cam, commands, memo, body, now);
    const auto* self = world.res<net::SelfGuid>();
    const std::optional<uint64_t> own = self ? self->guid : std::nullopt;
    if (result.map) world.insert_resource(CurrentMap{*result.map});
    apply_forced_speeds(world, memo, body, result.speeds);
    b.speeds = body ? world.get<net::UnitSpeeds>(*body) : nullptr;
    const RideWorld rides = ride_world(world);
    carry(p, cam.yaw, rides);
    const auto subject_facts = [&] {
        return SubjectFacts{look.bits, b.taxi, b.mounted, body ? world.get<net::UnitSpeeds>(*body) : nullptr};
    };

    // 11. No body to drive, or the free camera: the mover is parked.
    if (p.inactive || p.free_fly) {
        park_mover(commands, p);
        ack_speeds_undriven(commands, p, result.owed_acks());
        if (p.knockback) {
            move_trace::knockback(true, p.knockback->launch);
            p.knockback.reset();
        }
        if (p.free_fly) {
            camera::FlyKeys keys;
            keys.forward = bindings.pressed(Input::MoveForward);
            keys.back = bindings.pressed(Input::MoveBackward);
            keys.left = bindings.pressed(Input::StrafeLeft);
            keys.right = bindings.pressed(Input::StrafeRight);
            const auto* capture = world.res<UiKeyboardCapture>();
            if (auto* t = world.get_mut<engine::Transform>(*cam_entity))
                camera::fly_free(cc, cam, *t, keys, capture && capture->edit_box_focused, dt);
        }
        return;
    }

    // 12. A body the server drives, or one not yet the player's to drive.
    const bool drivable = body && world.has<net::ActiveMover>(*body) && !waiting_for_boat(p);
    if ((p.server_ride && !p.control_lost) || p.control_lost || p.reseat_pending || !drivable) {
        undriven(world, p, commands, result, body, *cam_entity, cam, dt, follow, subject_facts());
        return;
    }

    // 13. The driven frame.
    const bool allowed = !(p.rooted || b.dead || viewing_other);
    const input::MoveAxes axes = input::move_axes(bindings, {}, p, cc, look.mouse_steer, allowed, may_act);
    if (auto* hooks = world.res_mut<nameplates::InputHooks>()) {
        if (axes.forward != 0 || axes.strafe != 0) hooks->moved();
        if (axes.turn_keys_strafe) hooks->mouselooked();
    }
    const float turn_rate = b.speeds && b.speeds->turn_rate > 0 ? b.speeds->turn_rate : kPi;
    const bool turned = turn_by_keys(p, cam, axes, turn_rate, dt, sway);
    const glm::vec3 wish = allowed ? wish_direction(axes, p.facing) : glm::vec3(0.0f);
    const bool wishing = wish != glm::vec3(0.0f);

    // The walk toggle, then posture.
    walk::update(p, bindings.fired(Input::ToggleRun), b.dead);
    std::vector<creature_anim::SheathRequest> sheaths;
    const auto server_stands = take<ServerStandState>(world, memo.stand_states);
    const auto stand_requests = take<StandStateRequest>(world, memo.stand_requests);
    std::optional<posture::BodyFacts> facts;
    if (body) facts = posture_facts(world, *body, b);
    const uint8_t stand_state = posture::update(p, facts, bindings, commands, sheaths, server_stands, stand_requests,
                                                {wishing, turned, p.sent.flags});
    write_all(world, sheaths);

    const auto* speed_res = world.res<MoveSpeed>();
    const MoveSpeed run_speed = speed_res ? *speed_res : MoveSpeed{};
    const float speed = frame_speed(p, axes, b.speeds, run_speed);
    bool jump_key = bindings.fired(Input::Jump) && allowed;

    // Water: the surface over the feet and whether the player swims.
    const quarnel_world::terrain::WorldPoint point(world);
    const swim::LiquidQuery liquid = swim::liquid_query(point);
    const swim::Surface surface = swim::surface_over_feet(liquid, p.position);
    p.water_surface = surface.present ? std::optional(surface.height) : std::nullopt;
    const swim::SwimVerdict verdict = swim::update_swimming(p, surface, float(now));
    if (surface.present) move_trace::swim(p.position.y, surface.height, verdict.swimming, p.collision_height);
    // The server's hover switch raises the one-shot lift request (`jump_request`).
    const bool queued_launch = !p.rooted && p.jump_request && !p.airborne;
    p.jump_request = false;
    const std::optional<PendingKnockBack> knock = std::exchange(p.knockback, std::nullopt);
    std::optional<glm::vec3> knock_velocity;
    if (knock) {
        const auto& l = knock->launch;
        knock_velocity = glm::vec3(l.sin_angle * -l.xy_speed, -l.zspeed, l.cos_angle * -l.xy_speed);
    }

    // In the water: a jump (or a lift) breaches, a knockback throws the player onto the land mover,
    // otherwise he swims.
    const WaterChoice water = choose_water(p, axes, surface, allowed, jump_key, queued_launch, knock.has_value(),
                                           swim::swim_speeds(b.speeds, run_speed.override_set), sway);
    const bool swim_drive = water.drive;

    if (!swim_drive && jump_key && !wishing && !p.airborne_since && b.mounted) {
        jump_key = false;
        if (!axes.key_turning) mount_flourish(world, commands, *body);
    }

    take_mouse_pitch(p, axes.turn_keys_strafe, cam, cc);

    // The step. Without the world's collision there is nothing to stand on: the body is held.
    const bool was_airborne = p.airborne;
    mover::StepInput land;
    land.wishing = wishing;
    land.wish = wish;
    land.move_speed = speed;
    land.jump = jump_key;
    land.queued_launch = queued_launch;
    land.knockback = knock_velocity;
    land.water_support = p.water_surface && p.water_walking && p.swim_pitch > kWaterWalkPitch;
    land.water_surface = p.water_surface.value_or(0.0f);
    land.air_speed = b.speeds ? std::min(b.speeds->walk, b.speeds->run) : 2.5f;
    const mover::StepOutcome step = take_step(world, p, dt, water, liquid, land);
    if (knock) move_trace::knockback(!step.knockback_flown, knock->launch);
    p.velocity = glm::vec3(p.horizontal_velocity.x, p.vertical_speed, p.horizontal_velocity.z);
    const bool airborne_now = !p.swimming && !step.held && (step.launched || !step.grounded) && !p.rooted;

    // Transport attachment from what the step stands on.
    update_attachment(p, rides, step.ground_entity, step.grounded, swim_drive);

    // The frame's movement flags; the flags builder keeps the fall's memory itself.
    p.airborne = was_airborne;
    if (step.launched) p.jump_speed = p.launch_speed;
    const std::optional<SwimInput> swim_flags =
        swim_drive ? std::optional(SwimInput{water.input.forward_sign, water.input.strafe}) : std::nullopt;
    const FrameFlags flags =
        this_frame(p, flag_input(axes, allowed), swim_flags,
                   {airborne_now, step.launched, p.rooted, false, allowed, may_act, now, p.position.y});
    p.move_flags = flags.mover;
    if (p.airborne) {
        p.airborne_since = float(p.fall_start);
        p.takeoff_vertical_speed = p.jump_start_vspeed;
    } else {
        p.airborne_since.reset();
    }

    // The model's heading and pose.
    const uint32_t heading = gait::drive_body_heading(
        p, {flags.mover, dt, swim_drive, wishing, airborne_now, axes.key_turning || axes.turn_keys_strafe, turn_rate});
    std::vector<body_pose::HardLanding> landings;
    const body_pose::Pivot pivot =
        pose_body(world, body, p, landings,
                  {swim_drive, swim_drive ? step.pitch : p.swim_pitch, flags.mover, heading, flags.landed, stand_state});
    write_all(world, landings);

    // The camera on its pivot.
    if (const auto* scoped = world.res<view::ScopedView>(); scoped && scoped->active) cc.zoom = cc.zoom_target = 0.0f;
    const float pivot_height = pivot.has_pivot ? pivot.height : pivot_height_of(world, body, p);
    if (camera::cam_dump_enabled()) dump_turn_line(p, cc, mouse, now, dt, pivot_height);
    seat_camera(world, *cam_entity, cam, p, dt, pivot_height, heading, follow, subject_facts());

    if (!p.possessed) raise_movement_start(world, p.sent.flags, flags.mover, step.launched, axes.autorun_switched_on);

    // The movement stream.
    stream_frame(commands, p, flags, step, step.knockback_flown ? knock : std::nullopt, result, own, now, dt);
}

}  // namespace quarnel_app::player::controller
