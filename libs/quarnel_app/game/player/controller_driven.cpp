// The driven frame of the control loop: the move axes and turning, the walk toggle and posture,
// the water, the mover's step, the transport attachment and the frame's flags, the body's heading
// and pose, the camera and the movement stream, in that order; with the steps the tests drive on
// their own (the water choice, the wish direction, the mouse pitch, the move speed).
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "engine/ecs/messages.hpp"
#include "engine/ecs/world.hpp"
#include "engine/scene/transform.hpp"
#include "quarnel_app/game/creature_anim/types.hpp"
#include "quarnel_app/game/dressing/types.hpp"
#include "quarnel_app/game/nameplates/input_hooks.hpp"
#include "quarnel_app/game/player/angles.hpp"
#include "quarnel_app/game/player/body_pose.hpp"
#include "quarnel_app/game/player/camera.hpp"
#include "quarnel_app/game/player/controller.hpp"
#include "quarnel_app/game/player/controller_steps.hpp"
#include "quarnel_app/game/player/embodiment.hpp"
#include "quarnel_app/game/player/gait.hpp"
#include "quarnel_app/game/player/move_trace.hpp"
#include "quarnel_app/game/player/mover.hpp"
#include "quarnel_app/game/player/plugin.hpp"
#include "quarnel_app/game/player/posture.hpp"
#include "quarnel_app/game/player/ride.hpp"
#include "quarnel_app/game/player/state.hpp"
#include "quarnel_app/game/player/stream.hpp"
#include "quarnel_app/game/player/swim.hpp"
#include "quarnel_app/game/player/view.hpp"
#include "quarnel_app/game/player/walk.hpp"
#include "quarnel_app/game/spell/inflight.hpp"
#include "quarnel_app/game/ui_loot/move_start.hpp"
#include "quarnel_app/session/creature_anim/messages.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_world/collision.hpp"
#include "quarnel_world/terrain/world_point.hpp"

namespace quarnel_app::player::controller {

namespace detail {

// Below this swim pitch (−37°) the water no longer carries a water-walker.
constexpr float kWaterWalkPitch = -0.6457718f;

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

// The flags builder's view of the frame's input.
MoveInput flag_input(const input::MoveAxes& a, bool allowed) {
    MoveInput in;
    in.forward = allowed ? (a.forward > 0) - (a.forward < 0) : 0;
    in.strafe = allowed ? (a.strafe > 0) - (a.strafe < 0) : 0;
    in.turn_left = a.key_turning && a.turn_left_held && !a.turn_right_held;
    in.turn_right = a.key_turning && a.turn_right_held && !a.turn_left_held;
    return in;
}

// Keyboard turning, or else the sway while moving; whether the facing moved. The camera comes round
// through its swing behind the player, as its smoothing style says.
bool turn_by_keys(Player& p, const input::MoveAxes& axes, float turn_rate, float dt, float sway) {
    const float before = p.facing;
    if (axes.key_turning) {
        p.facing = wrap_pi(p.facing + input::key_turn(axes, turn_rate, dt, axes.moving || p.airborne_since.has_value()));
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
                    float dt, std::optional<float> pivot_height) {
    const char* letter = cc.look == camera::LookButton::Right ? "R" : cc.look == camera::LookButton::Left ? "L" : "-";
    const glm::vec2 motion = mouse ? mouse->motion : glm::vec2(0.0f);
    fmt::print(stderr,
               "[turn] t={:.6f} dt={:.6f} dx={:.3f} dy={:.3f} look={} face={:.6f} model={:.6f} pos [{:.4f},{:.4f},{:.4f}] "
               "pivot={:.4f}->{:.4f}\n",
               now, dt, motion.x, motion.y, letter, p.facing, p.yaw2, p.position.x, p.position.y, p.position.z,
               camera::kPivotAboveFeet, pivot_height.value_or(camera::kPivotAboveFeet));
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
                                                stand_requests, {wishing, turned, p.move_flags});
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
void seat_driven_camera(Frame& f, const Facts& k, const body_pose::Pivot& pivot) {
    if (const auto* scoped = f.world.res<view::ScopedView>(); scoped && scoped->active) f.cc.zoom = f.cc.zoom_target = 0.0f;
    const std::optional<float> pivot_height =
        pivot.has_pivot ? std::optional(pivot.height) : pivot_height_of(f.world, k.body, f.p);
    if (camera::cam_dump_enabled()) dump_turn_line(f.p, f.cc, k.mouse, f.now, f.dt, pivot_height);
    seat_camera(f.world, f.cam_entity, f.cam, f.p, f.dt, pivot_height, k.follow, subject_facts(f.world, k));
}

void driven(Frame& f, const Facts& k, const Corrected& c) {
    Player& p = f.p;
    const BodyState& b = k.b;
    const bool allowed = !(p.rooted || b.dead || k.viewing_other);
    const input::MouseButtons buttons{k.mouse ? std::span<const uint16_t>(k.mouse->other_held) : std::span<const uint16_t>()};
    const input::MoveAxes axes = input::move_axes(f.bindings, buttons, p, f.cc, k.look.mouse_steer, allowed, k.may_act);
    tell_nameplates(f.world, axes);
    const float turn_rate = b.speeds && b.speeds->turn_rate > 0 ? b.speeds->turn_rate : kPi;
    const bool turned = turn_by_keys(p, axes, turn_rate, f.dt, k.sway);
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
    const uint32_t flags_before = p.move_flags;
    const FrameFlags flags = settle_flags(p, axes, allowed, k.may_act, water, step, airborne_now, was_airborne, f.now);

    // The model's heading and pose.
    const uint32_t heading = gait::drive_body_heading(
        p, {flags.mover, f.dt, swim_drive, wishing, airborne_now, axes.key_turning || axes.turn_keys_strafe, turn_rate});
    std::vector<body_pose::HardLanding> landings;
    const body_pose::Pivot pivot =
        pose_body(f.world, k.body, p, landings,
                  {swim_drive, swim_drive ? step.pitch : p.swim_pitch, flags.mover, heading, flags.landed, stand_state});
    write_all(f.world, landings);

    seat_driven_camera(f, k, pivot);
    // Against the last frame's own flags, not the ones last told: in the air the server hears only
    // the take-off's direction.
    if (!p.possessed) raise_movement_start(f.world, flags_before, flags.mover, step.launched, axes.autorun_switched_on);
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

}  // namespace quarnel_app::player::controller
