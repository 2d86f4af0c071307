/*
 * Walks the player after a followed entity by turning `facing` and setting `auto_forward`. Each
 * frame `steer_follow` gathers the frame's facts, the player's own input among them, and hands
 * them to `steer`, which either ends the follow or updates heading and drive. `FollowState` holds
 * what must last between frames: the followee, whether the player is running, and the last trace
 * sample.
 */
#include "quarnel_app/game/player/follow.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/app/app.hpp"
#include "engine/core/env.hpp"
#include "engine/core/log.hpp"
#include "engine/core/time.hpp"
#include "engine/platform/input_state.hpp"
#include "quarnel_app/game/bindings/script_input.hpp"
#include "quarnel_app/game/player/camera.hpp"
#include "quarnel_app/game/player/setup.hpp"
#include "quarnel_app/game/player/state.hpp"
#include "quarnel_app/game/player/view.hpp"
#include "quarnel_app/session/switches.hpp"

namespace quarnel_app::player::follow {

namespace detail {

constexpr float kPi = std::numbers::pi_v<float>;
constexpr float kTwoPi = 2.0f * kPi;
constexpr float kTiny = 1.1920929e-7f;
// The run speed at which the arrive and resume distances are exactly 3 and 4.5 yards.
constexpr float kReferenceRun = 7.0f;
// cos 1°: a followee this close to straight above or below cannot be walked to.
constexpr float kNearVertical = 0.9998477f;
constexpr uint32_t kStunned = 0x00040000u;

}  // namespace detail

void FollowState::start(uint64_t guid, std::string name) {
    followee = guid;
    followee_name = std::move(name);
    last_trace_position.reset();
    last_trace_time = 0;
    // Starting at rest means the resume distance applies first: a followee nearer than that does
    // not set the player off.
    moving = false;
}

// The forward mouse button does not cancel while autorun is on. A stun cancels only together with
// a root, and viewing another subject only while nothing is possessed.
bool cancels(const CancelFacts& f, const Player& p) {
    if (f.movement_held || (f.forward_button && !p.autorun) || f.right_look || f.both_buttons_drive || p.server_ride)
        return true;
    // Without a known store the body's facts are mere defaults, so they are not consulted.
    if (!f.store_known) return false;
    return f.dead || (!p.possessed && f.viewing_other) || (p.rooted && f.stunned);
}

// A missing resource leaves its facts false, so it cannot cancel the follow by itself.
CancelFacts FollowInput::facts() const {
    using bindings::Input;
    CancelFacts f;
    const bindings::BindingsState* b = bindings ? &(*bindings).get() : nullptr;
    if (b)
        for (const Input i : {Input::MoveForward, Input::MoveBackward, Input::TurnLeft, Input::TurnRight,
                              Input::StrafeLeft, Input::StrafeRight})
            f.movement_held = f.movement_held || b->pressed(i);
    if (input) f.forward_button = (*input).get().mouse.pressed(engine::platform::MouseButton::Forward);
    if (camera) {
        const camera::CameraControl& c = (*camera).get();
        f.right_look = c.look == camera::LookButton::Right;
        const bool action_held = b && b->pressed(Input::TurnOrAction);
        const bool action_began = b && b->just_pressed(Input::TurnOrAction);
        // The left button must be latched, with the right latched or its action held, and at least
        // one of the presses must have begun in the world or on this very frame.
        f.both_buttons_drive = (c.right_latched || action_held) && c.left_latched &&
                               (c.right_pressed_world || c.left_pressed_world || action_began);
    }
    const net::ObjectStore* store = nullptr;
    size_t count = 0;
    for (auto [s] : embodied) {
        store = &s;
        ++count;
    }
    // The body's facts count only when exactly one embodied store exists.
    if (count == 1) {
        f.store_known = true;
        f.dead = store->fields.unit_is_dead();
        f.stunned = (store->fields.unit_flags() & detail::kStunned) != 0;
        f.viewing_other = view && (*view).get().subject.has_value();
    }
    return f;
}

// Returns the new angle and the turn still left. The difference is wrapped into half a turn either
// way: from 3.0 to -3.0 it is +0.283, not -6. At a rate of pi and 0.016 s the step is about 0.050,
// giving 3.050 with 0.233 left. The returned angle itself is not wrapped.
std::pair<float, float> steer(float current, float desired, float rate, float dt) {
    using namespace detail;
    float d = std::fmod(desired - current + kPi, kTwoPi);
    if (d < 0.0f) d += kTwoPi;
    d -= kPi;
    if (!(std::fabs(d) > 0.001f)) return {current, d};
    const float step = rate * dt;
    const float turn = std::clamp(d, -step, step);
    return {current + turn, d - turn};
}

float arrive_distance(float run_speed) { return 3.0f * (run_speed / detail::kReferenceRun); }
// Unlike the arrive distance this one never shrinks below 4.5, so it stays the larger of the two:
// speed 3.5 gives 1.5 and 4.5, speed 14 gives 6 and 9.
float resume_distance(float run_speed) { return 4.5f * std::max(run_speed / detail::kReferenceRun, 1.0f); }

void steer(FollowState& state, Player& p, const FollowFrame& f) {
    using namespace detail;
    // Cleared first, so that every early return below leaves the drive off.
    p.auto_forward = false;
    if (!state.followee) return;
    if (f.cancels) {
        engine::log::info("follow: cancelled by the player's own movement input");
        state.end();
        return;
    }
    if (!f.followee) {
        engine::log::info("follow: the followee is gone — follow ends");
        state.end();
        return;
    }
    const glm::vec3 d = *f.followee - p.position;
    const float length = glm::length(d);
    // The length test comes first to keep the division away from zero.
    if (length > kTiny && std::fabs(d.y) / length > kNearVertical) {
        engine::log::info("follow: the followee is within 1° of straight overhead — follow ends");
        state.end();
        return;
    }
    const float s = std::sqrt(d.x * d.x + d.z * d.z);
    // Directly on the followee there is no heading to compute; the follow goes on, standing still.
    if (s < kTiny) return;
    // Facing zero looks along -z, hence both signs: a followee at -x gives a quarter turn. The
    // turn is limited to half a circle a second.
    p.facing = steer(p.facing, std::atan2(-d.x, -d.z), kPi, f.dt).first;

    const float arrive = arrive_distance(f.run_speed);
    const float resume = resume_distance(f.run_speed);
    // The gap between the two distances stops the player from flickering between running and
    // standing. At speed 7 a run begins at 4.5 yards and lasts until 3; at 4 yards the previous
    // state holds.
    const bool moving = state.moving ? s > arrive : s >= resume;
    if (moving != state.moving)
        engine::log::info("follow: {} at {:.1f} yd (arrive {:.1f}, resume {:.1f}, speed {:.1f})",
                          moving ? "running" : "arrived", s, arrive, resume, f.run_speed);

    if (f.trace && f.now - state.last_trace_time >= 1.0) {
        // The first sample has nothing to compare with and is only stored.
        if (state.last_trace_position) {
            const float covered = glm::distance(*state.last_trace_position, p.position);
            const double seconds = f.now - state.last_trace_time;
            engine::log::info("follow-trace: {:.1f} yd to go, covered {:.1f} yd in {:.2f} s ({:.1f} yd/s), moving={}",
                              s, covered, seconds, covered / seconds, moving);
        }
        state.last_trace_time = f.now;
        state.last_trace_position = p.position;
    }
    state.moving = moving;
    p.auto_forward = moving;
}

void steer_follow(engine::Option<engine::Res<engine::FrameTime>> time, engine::Res<MoveSpeed> speed,
                  engine::Res<net::GuidIndex> index, engine::Query<const engine::Transform&> transforms,
                  FollowInput input, engine::ResMut<FollowState> state, engine::ResMut<Player> player) {
    // Every frame clears the drive, whether or not anything is followed.
    if (!state.get().followee) {
        // Written only when set, so that idle frames do not mark the player as changed.
        if (player.get().auto_forward) player->auto_forward = false;
        return;
    }
    FollowFrame f;
    if (time) {
        f.dt = (*time)->delta_secs();
        f.now = (*time)->elapsed_secs_f64();
    }
    f.run_speed = speed->run;
    f.cancels = input.cancels(player.get());
    // A followee missing from the index or without a transform leaves `f.followee` empty, which
    // makes `steer` end the follow.
    if (const auto e = index->find(*state.get().followee))
        if (const auto t = transforms.get(*e)) f.followee = std::get<0>(*t).translation;
    f.trace = follow_trace_on();
    steer(state.edit(), player.edit(), f);
}

bool follow_trace_on() {
    static const engine::env::Once<bool> on([] { return quarnel_app::switches::follow_trace.present(); });
    return on.get();
}

void plugin(engine::App& app) {
    app.world().init_resource<FollowState>();
    app.add_message<FollowRequest>();
}

}  // namespace quarnel_app::player::follow
