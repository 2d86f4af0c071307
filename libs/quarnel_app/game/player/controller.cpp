#include "quarnel_app/game/player/controller.hpp"

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>
#include <vector>

#include "engine/ecs/messages.hpp"
#include "engine/ecs/world.hpp"
#include "engine/scene/transform.hpp"
#include "quarnel_app/game/player/camera.hpp"
#include "quarnel_app/game/player/camera_zoom.hpp"
#include "quarnel_app/game/player/controller_steps.hpp"
#include "quarnel_app/game/player/embodiment.hpp"
#include "quarnel_app/game/player/ride.hpp"
#include "quarnel_app/game/player/server_moves.hpp"
#include "quarnel_app/game/player/setup.hpp"
#include "quarnel_app/game/player/state.hpp"
#include "quarnel_app/game/player/view.hpp"
#include "quarnel_app/game/ui_script/resources.hpp"
#include "quarnel_app/session/net/messages.hpp"
#include "quarnel_app/session/net/motion/facing.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_world/wmo_portal/pick.hpp"

namespace quarnel_app::player::controller {

namespace detail {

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
            {k.mouse, ui_holds_mouse, k.look.mouse_steer, !p.inactive, f.now, f.world.res<camera::CameraOptions>(), p.move_flags});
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

}  // namespace detail

float drunk_sway(std::optional<uint8_t> drunk, bool may_act, double elapsed) {
    if (!drunk || *drunk == 0 || !may_act) return 0.0f;
    const float intensity = float(std::min<uint8_t>(*drunk, 100)) * 0.01f;
    const auto ms = uint32_t(uint64_t(std::max(elapsed, 0.0) * 1000.0));
    const float a = float(ms) * 0.01745329f * intensity;
    return intensity * 0.013089969f * (std::cos(0.093f * a) + std::cos(0.154f * a) + std::cos(0.195f * a)) *
           0.33333298f;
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

    // 11. Not yet placed, or the free camera: the mover is parked and the free camera flies.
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
