#include "quarnel_app/game/player/controller.hpp"

#include <algorithm>
#include <cstdio>
#include <cmath>
#include <span>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "engine/core/log.hpp"
#include "engine/ecs/messages.hpp"
#include "engine/ecs/world.hpp"
#include "engine/platform/input_state.hpp"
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
               "[turn] t={:.6f} dt={:.6f} dx={:.3f} dy={:.3f} look={} face={:.6f} model={:.6f} pos [{:.4f},{:.4f},{:.4f}] "
               "pivot={:.4f}->{:.4f}\n",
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

// A knockback the mover will not fly is only traced, and dropped.
void drop_knockback(Player& p) {
    if (!p.knockback) return;
    move_trace::knockback(true, p.knockback->launch);
    p.knockback.reset();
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
    drop_knockback(p);
}

// The loop's resources: the player, the command channel, the clock and the loop's own memory.
struct LoopParts {
    Player& p;
    net::NetCommands& commands;
    const PlayerClock& clock;
    ControlMemo& memo;
};

// The loop's resources, its memory made on the first frame; none while the player, the command
// channel or the clock is missing.
std::optional<LoopParts> loop_parts(engine::World& world) {
    const auto* player = world.res_mut<Player>();
    const auto* commands = world.res_mut<net::NetCommands>();
    const auto* clock = world.res<PlayerClock>();
    if (!player || !commands || !clock) return std::nullopt;
    if (!world.has_resource<ControlMemo>()) world.init_resource<ControlMemo>();
    // Fetched again: making the memory may have moved the others.
    auto* memo = world.res_mut<ControlMemo>();
    return LoopParts{*world.res_mut<Player>(), *world.res_mut<net::NetCommands>(), *world.res<PlayerClock>(), *memo};
}

// The seconds since the last frame (none on the first), and this frame remembered.
float frame_dt(ControlMemo& memo, double now) {
    const float dt = memo.last_now ? float(std::max(0.0, now - *memo.last_now)) : 0.0f;
    memo.last_now = now;
    return dt;
}

// What every step of the frame shares: the world, the loop's resources, the camera, the clock and
// the input state (the defaults stand in for missing bindings and camera control).
struct Frame {
    engine::World& world;
    Player& p;
    net::NetCommands& commands;
    ControlMemo& memo;
    engine::Entity cam_entity;
    FlyCam& cam;
    double now;
    float dt;
    const BindingsState& bindings;
    camera::CameraControl& cc;
};

// What the frame learns of the body and the view before anything moves.
struct Facts {
    std::optional<engine::Entity> body;
    bool viewing_other = false;
    camera::FollowConfig follow;
    input::LookInput look;
    BodyState b;
    bool may_act = false;
    float sway = 0.0f;
    const camera::MouseFrame* mouse = nullptr;
};

// Whether the camera views a unit other than the body.
bool views_other(engine::World& world, std::optional<engine::Entity> body) {
    const auto* subject = world.res<view::ViewSubject>();
    return subject && subject->subject && (!body || subject->subject->entity != *body);
}

// The camera styles; both 0 while the camera views another unit.
camera::FollowConfig follow_styles(engine::World& world, bool viewing_other) {
    camera::FollowConfig follow;
    if (const auto* f = world.res<camera::FollowConfig>()) follow = *f;
    if (viewing_other) follow.smooth_style = follow.tracking_style = 0;
    return follow;
}

// The loading screen forgets the press gestures.
void forget_gestures_while_loading(const camera::MouseFrame* mouse, camera::CameraControl& cc) {
    if (mouse && mouse->loading_screen) cc.right_gesture = cc.left_gesture = {};
}

// The look pass turns the facing and the camera and raises the world clicks; a player who may not
// turn (seated, unable to act, or not driving) keeps the facing he had.
void look_pass(Frame& f, const Facts& k) {
    Player& p = f.p;
    const float facing_before_look = p.facing;
    if (const auto* look_config = f.world.res<camera::LookConfig>()) {
        // A left press the interface took (an item dropped from its cursor) is no press on the world.
        const auto* ui_click = f.world.res<ui_script::PlayerUiClickConsumed>();
        const bool ui_holds_mouse = ui_click && ui_click->consumed;
        const auto effects = camera::run_look_session(
            f.cc, f.cam, p.facing, *look_config,
            {k.mouse, ui_holds_mouse, false, true, f.now, f.world.res<camera::CameraOptions>(), p.move_flags});
        if (auto* e = f.world.res_mut<camera::LookEffects>()) *e = effects;
        if (effects.right_click)
            if (auto* m = f.world.res_mut<engine::Messages<quarnel_world::wmo_portal::pick::WorldRightClick>>())
                m->write({});
        if (effects.left_click)
            if (auto* m = f.world.res_mut<engine::Messages<quarnel_world::wmo_portal::pick::WorldClick>>()) m->write({});
    }
    if (k.b.stand_state != 0 || !k.may_act || p.control_lost || p.reseat_pending) p.facing = facing_before_look;
}

// Zoom: the wheel's amounts this frame move the camera's distance within the zoom limit.
void zoom_by_wheel(Frame& f) {
    const float scroll = f.bindings.amount(Input::CameraZoomIn) - f.bindings.amount(Input::CameraZoomOut);
    const auto* zoom_limit = f.world.res<camera_zoom::ZoomLimit>();
    camera_zoom::apply_zoom_scroll(scroll, f.dt, f.cc,
                                   zoom_limit ? zoom_limit->effective_max : camera_zoom::ZoomLimit{}.effective_max);
}

// What the server's corrections leave for the rest of the frame.
struct Corrected {
    ServerMoveResult result;
    std::optional<uint64_t> own;
    RideWorld rides;
};

// The server's corrections, the map they move to and the speeds they force, then the transport
// carry (the body's own yaw is read where the undriven frame copies it).
Corrected correct(Frame& f, Facts& k) {
    Corrected c{server_corrections(f.world, f.p, f.cam, f.commands, f.memo, k.body, f.now), std::nullopt, {}};
    const auto* self = f.world.res<net::SelfGuid>();
    c.own = self ? self->guid : std::nullopt;
    if (c.result.map) f.world.insert_resource(CurrentMap{*c.result.map});
    apply_forced_speeds(f.world, f.memo, k.body, c.result.speeds);
    k.b.speeds = k.body ? f.world.get<net::UnitSpeeds>(*k.body) : nullptr;
    c.rides = ride_world(f.world);
    carry(f.p, f.cam.yaw, c.rides);
    return c;
}

SubjectFacts subject_facts(engine::World& world, const Facts& k) {
    return SubjectFacts{k.look.bits, k.b.taxi, k.b.mounted, k.body ? world.get<net::UnitSpeeds>(*k.body) : nullptr};
}

// No body to drive, or the free camera: the mover is parked, a knockback is dropped, and the free
// camera flies on the movement keys.
void parked(Frame& f, const ServerMoveResult& result) {
    park_mover(f.commands, f.p);
    ack_speeds_undriven(f.commands, f.p, result.owed_acks());
    drop_knockback(f.p);
    if (!f.p.free_fly) return;
    camera::FlyKeys keys;
    keys.forward = f.bindings.pressed(Input::MoveForward);
    keys.back = f.bindings.pressed(Input::MoveBackward);
    keys.left = f.bindings.pressed(Input::StrafeLeft);
    keys.right = f.bindings.pressed(Input::StrafeRight);
    if (const auto* input = f.world.res<engine::platform::InputState>()) {
        using engine::platform::KeyCode;
        keys.up = input->keys.pressed(KeyCode::Space);
        keys.down = input->keys.pressed(KeyCode::KeyC);
        keys.fast = input->keys.pressed(KeyCode::ControlLeft);
    }
    const auto* capture = f.world.res<UiKeyboardCapture>();
    if (auto* t = f.world.get_mut<engine::Transform>(f.cam_entity))
        camera::fly_free(f.cc, f.cam, *t, keys, capture && capture->edit_box_focused, f.dt);
}

// A body the server drives, or one not yet the player's to drive.
bool not_ours_to_drive(engine::World& world, const Player& p, std::optional<engine::Entity> body) {
    const bool drivable = body && world.has<net::ActiveMover>(*body) && !waiting_for_boat(p);
    return (p.server_ride && !p.control_lost) || p.control_lost || p.reseat_pending || !drivable;
}

// The nameplates learn that the player moved or looked with the mouse.
void tell_nameplates(engine::World& world, const input::MoveAxes& axes) {
    if (auto* hooks = world.res_mut<nameplates::InputHooks>()) {
        if (axes.forward != 0 || axes.strafe != 0) hooks->moved();
        if (axes.turn_keys_strafe) hooks->mouselooked();
    }
}

// The walk toggle, then posture: the stand state of the frame, with the sheath requests it raised.
uint8_t walk_and_stand(Frame& f, const Facts& k, bool wishing, bool turned) {
    Player& p = f.p;
    walk::update(p, f.bindings.fired(Input::ToggleRun), k.b.dead);
    std::vector<creature_anim::SheathRequest> sheaths;
    const auto server_stands = take<ServerStandState>(f.world, f.memo.stand_states);
    const auto stand_requests = take<StandStateRequest>(f.world, f.memo.stand_requests);
    std::optional<posture::BodyFacts> facts;
    if (k.body) facts = posture_facts(f.world, *k.body, k.b);
    const uint8_t stand_state = posture::update(p, facts, f.bindings, f.commands, sheaths, server_stands,
                                                stand_requests, {wishing, turned, p.sent.flags});
    write_all(f.world, sheaths);
    return stand_state;
}

// Water: the surface over the feet and whether the player swims.
swim::Surface track_water(Player& p, const swim::LiquidQuery& liquid, double now) {
    const swim::Surface surface = swim::surface_over_feet(liquid, p.position);
    p.water_surface = surface.present ? std::optional(surface.height) : std::nullopt;
    const swim::SwimVerdict verdict = swim::update_swimming(p, surface, float(now));
    if (surface.present) move_trace::swim(p.position.y, surface.height, verdict.swimming, p.collision_height);
    return surface;
}

// The server's hover switch raises the one-shot lift request (`jump_request`); it is taken here.
bool take_lift(Player& p) {
    const bool queued_launch = !p.rooted && p.jump_request && !p.airborne;
    p.jump_request = false;
    return queued_launch;
}

// A knockback's launch as an engine velocity.
std::optional<glm::vec3> knock_velocity_of(const std::optional<PendingKnockBack>& knock) {
    if (!knock) return std::nullopt;
    const auto& l = knock->launch;
    return glm::vec3(l.sin_angle * -l.xy_speed, -l.zspeed, l.cos_angle * -l.xy_speed);
}

// What the land mover is asked this frame.
mover::StepInput land_input(const Player& p, const BodyState& b, glm::vec3 wish, float speed, bool jump,
                            bool queued_launch, std::optional<glm::vec3> knock_velocity) {
    mover::StepInput land;
    land.wishing = wish != glm::vec3(0.0f);
    land.wish = wish;
    land.move_speed = speed;
    land.jump = jump;
    land.queued_launch = queued_launch;
    land.knockback = knock_velocity;
    land.water_support = p.water_surface && p.water_walking && p.swim_pitch > kWaterWalkPitch;
    land.water_surface = p.water_surface.value_or(0.0f);
    land.air_speed = b.speeds ? std::min(b.speeds->walk, b.speeds->run) : 2.5f;
    return land;
}

// The frame's movement flags; the flags builder keeps the fall's memory itself, and the player's
// airborne state follows them.
FrameFlags settle_flags(Player& p, const input::MoveAxes& axes, bool allowed, bool may_act, const WaterChoice& water,
                        const mover::StepOutcome& step, bool airborne_now, bool was_airborne, double now) {
    p.airborne = was_airborne;
    if (step.launched) p.jump_speed = p.launch_speed;
    const std::optional<SwimInput> swim_flags =
        water.drive ? std::optional(SwimInput{water.input.forward_sign, water.input.strafe}) : std::nullopt;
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
    return flags;
}

// The camera on its pivot, with the scoped view's zoom and the camera dump's line.
void seat_driven_camera(Frame& f, const Facts& k, const body_pose::Pivot& pivot, uint32_t heading) {
    if (const auto* scoped = f.world.res<view::ScopedView>(); scoped && scoped->active) f.cc.zoom = f.cc.zoom_target = 0.0f;
    const float pivot_height = pivot.has_pivot ? pivot.height : pivot_height_of(f.world, k.body, f.p);
    if (camera::cam_dump_enabled()) dump_turn_line(f.p, f.cc, k.mouse, f.now, f.dt, pivot_height);
    seat_camera(f.world, f.cam_entity, f.cam, f.p, f.dt, pivot_height, heading, k.follow, subject_facts(f.world, k));
}

// The frame of a body the player drives: the axes and turning, posture, the water, the step, the
// attachment and flags, the pose, the camera and the stream, in that order.
void driven(Frame& f, const Facts& k, const Corrected& c) {
    Player& p = f.p;
    const BodyState& b = k.b;
    const bool allowed = !(p.rooted || b.dead || k.viewing_other);
    const input::MouseButtons buttons{k.mouse ? std::span<const uint16_t>(k.mouse->other_held) : std::span<const uint16_t>()};
    const input::MoveAxes axes = input::move_axes(f.bindings, buttons, p, f.cc, k.look.mouse_steer, allowed, k.may_act);
    tell_nameplates(f.world, axes);
    const float turn_rate = b.speeds && b.speeds->turn_rate > 0 ? b.speeds->turn_rate : kPi;
    const bool turned = turn_by_keys(p, f.cam, axes, turn_rate, f.dt, k.sway);
    const glm::vec3 wish = allowed ? wish_direction(axes, p.facing) : glm::vec3(0.0f);
    const bool wishing = wish != glm::vec3(0.0f);
    const uint8_t stand_state = walk_and_stand(f, k, wishing, turned);

    const auto* speed_res = f.world.res<MoveSpeed>();
    const MoveSpeed run_speed = speed_res ? *speed_res : MoveSpeed{};
    const float speed = frame_speed(p, axes, b.speeds, run_speed);
    bool jump_key = f.bindings.fired(Input::Jump) && allowed;

    const quarnel_world::terrain::WorldPoint point(f.world);
    const swim::LiquidQuery liquid = swim::liquid_query(point);
    const swim::Surface surface = track_water(p, liquid, f.now);
    const bool queued_launch = take_lift(p);
    const std::optional<PendingKnockBack> knock = std::exchange(p.knockback, std::nullopt);
    const std::optional<glm::vec3> knock_velocity = knock_velocity_of(knock);

    // In the water: a jump (or a lift) breaches, a knockback throws the player onto the land mover,
    // otherwise he swims.
    const WaterChoice water = choose_water(p, axes, surface, allowed, jump_key, queued_launch, knock.has_value(),
                                           swim::swim_speeds(b.speeds, run_speed.override_set), k.sway);
    const bool swim_drive = water.drive;
    if (!swim_drive && jump_key && !wishing && !p.airborne_since && b.mounted) {
        jump_key = false;
        if (!axes.key_turning) mount_flourish(f.world, f.commands, *k.body);
    }
    take_mouse_pitch(p, axes.turn_keys_strafe, f.cam, f.cc);

    const bool was_airborne = p.airborne;
    const mover::StepOutcome step =
        take_step(f.world, p, f.dt, water, liquid, land_input(p, b, wish, speed, jump_key, queued_launch, knock_velocity));
    if (knock) move_trace::knockback(!step.knockback_flown, knock->launch);
    p.velocity = glm::vec3(p.horizontal_velocity.x, p.vertical_speed, p.horizontal_velocity.z);
    const bool airborne_now = !p.swimming && !step.held && (step.launched || !step.grounded) && !p.rooted;
    update_attachment(p, c.rides, step.ground_entity, step.grounded, swim_drive);
    const FrameFlags flags = settle_flags(p, axes, allowed, k.may_act, water, step, airborne_now, was_airborne, f.now);

    // The model's heading and pose.
    const uint32_t heading = gait::drive_body_heading(
        p, {flags.mover, f.dt, swim_drive, wishing, airborne_now, axes.key_turning || axes.turn_keys_strafe, turn_rate});
    std::vector<body_pose::HardLanding> landings;
    const body_pose::Pivot pivot =
        pose_body(f.world, k.body, p, landings,
                  {swim_drive, swim_drive ? step.pitch : p.swim_pitch, flags.mover, heading, flags.landed, stand_state});
    write_all(f.world, landings);

    seat_driven_camera(f, k, pivot, heading);
    if (!p.possessed) raise_movement_start(f.world, p.sent.flags, flags.mover, step.launched, axes.autorun_switched_on);
    stream_frame(f.commands, p, flags, step, step.knockback_flown ? knock : std::nullopt, c.result, c.own, f.now, f.dt);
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
    const std::optional<LoopParts> parts = loop_parts(world);
    if (!parts) return;

    // 1. Exactly one world camera, or nothing happens this frame.
    const auto cam_entity = world_camera(world);
    if (!cam_entity) return;
    FlyCam& cam = *world.get_mut<FlyCam>(*cam_entity);
    const double now = parts->clock.now();
    const float dt = frame_dt(parts->memo, now);
    const BindingsState no_bindings;
    const auto* bindings = world.res<BindingsState>();
    camera::CameraControl scratch_control;
    auto* control_res = world.res_mut<camera::CameraControl>();
    Frame f{world, parts->p, parts->commands, parts->memo, *cam_entity, cam, now, dt,
            bindings ? *bindings : no_bindings, control_res ? *control_res : scratch_control};

    // 2. The camera styles, 3. the look bits, 4. the body's facts and whether the player may act,
    // 5. the drunk sway.
    Facts k;
    k.body = single_body(world);
    k.viewing_other = views_other(world, k.body);
    k.follow = follow_styles(world, k.viewing_other);
    k.look = input::look_input(f.bindings, f.p, f.cc);
    k.b = read_body(world, k.body, f.p);
    k.may_act = !((k.viewing_other && !f.p.possessed) || k.b.dead || k.b.stunned);
    k.sway = drunk_sway(k.b.drunk, k.may_act, now);

    // 6. The loading screen forgets the press gestures; 7. the look pass; 8. zoom.
    k.mouse = world.res<camera::MouseFrame>();
    forget_gestures_while_loading(k.mouse, f.cc);
    look_pass(f, k);
    zoom_by_wheel(f);

    // 9–10. The server's corrections, then the transport carry.
    const Corrected c = correct(f, k);

    // 11. No body to drive, or the free camera: the mover is parked.
    if (f.p.inactive || f.p.free_fly) {
        parked(f, c.result);
        return;
    }
    // 12. A body the server drives, or one not yet the player's to drive.
    if (not_ours_to_drive(world, f.p, k.body)) {
        undriven(world, f.p, f.commands, c.result, k.body, *cam_entity, cam, dt, k.follow, subject_facts(world, k));
        return;
    }
    // 13. The driven frame.
    driven(f, k, c);
}

}  // namespace quarnel_app::player::controller
