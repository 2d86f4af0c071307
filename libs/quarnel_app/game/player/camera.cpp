/*
 * Turns mouse input, settings and the player's movement into the place and rotation of the camera.
 * In a frame `latch_world_mouse` decides which buttons belong to the world, `run_look_session`
 * uses those latches to turn the camera and report clicks, and `seat_on_subject` then places the
 * camera behind the subject; `fly_free` moves it without a subject. They share `CameraControl`,
 * and the seat's `blocked` result is read by the next look session. `on_cvar` fills the
 * configurations that these steps read.
 */
#include "quarnel_bytes/decimal.hpp"
#include "quarnel_app/game/player/camera.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

#include <fmt/format.h>

#include "engine/core/log.hpp"
#include "quarnel_app/session/cvars/store.hpp"
#include "quarnel_app/game/player/angles.hpp"

namespace quarnel_app::player::camera {

namespace {

// Yards of pivot change that one second of glide covers.
constexpr float kPivotGlideRate = 1.2f;
// Bounds in yards for both `head_height` and `model_pivot_height`, so a tiny or huge model still
// gives a usable orbit centre.
constexpr float kMinPivot = 0.8333333f;
constexpr float kMaxPivot = 15.0f;
constexpr float kSurfaceMargin = 0.22222222f;
constexpr float kSurfaceBand = 0.5555556f;
constexpr float kPivotHeadroom = 0.11111111f;
constexpr float kDegToRad = 0.017453292f;
constexpr float kFadeSpan = 1.8315f;

std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r' || s.front() == '\n'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n'))
        s.remove_suffix(1);
    return s;
}

// How the camera swings back behind the player: `stop` halts it, `delay` holds it back in seconds,
// and `factor` stretches its duration.
struct SwingPlan {
    bool stop = false;
    float delay = 0;
    float factor = 1;
};

// Style 0 never swings. Style 1 swings while the player moves and rests in `Stop` and `Idle`, so a
// view chosen while standing stays. Any other style swings at once in every state.
SwingPlan swing_plan(FollowState state, uint8_t style) {
    if (style == 0) return {true};
    if (style == 1) {
        switch (state) {
            case FollowState::Turn:
            case FollowState::Strafe:
            case FollowState::Move: return {false, 0.0f, 1.0f};
            case FollowState::Fear:
            case FollowState::Track: return {false, 0.4f, 10.0f};
            case FollowState::Stop:
            case FollowState::Idle: return {true};
        }
    }
    return {false, 0.0f, 1.0f};
}

// The swing's duration follows its own rule (0.1 to 2 s), so it is set here, not through `arm`.
void start_swing(SmoothChannel& channel, const SwingPlan& plan, float offset, float duration) {
    // The channel carries the camera's yaw offset from the facing and eases it to 0, so it need
    // not know the facing itself.
    channel.from = channel.current = offset;
    channel.to = 0.0f;
    channel.duration = duration;
    // The armed delay and factor are kept so that `seat_on_subject` can tell whether a later plan
    // differs from the running swing.
    channel.delay = channel.armed_delay = plan.delay;
    channel.armed_time_scale = plan.factor;
    channel.elapsed = 0.0f;
    channel.state = camera_channel::ChannelState::Easing;
}

uint32_t float_bits(float f) {
    uint32_t u;
    std::memcpy(&u, &f, 4);
    return u;
}

}  // namespace

// Unreadable text becomes 0, so each setting's own range rule in `on_cvar` also decides what
// happens to garbage.
float cvar_float(std::string_view text) {
    const std::optional<float> v = quarnel_bytes::decimal_float<float>(trim(text));
    // "nan" and "inf" read, but no setting may carry them into the camera.
    if (!v || !std::isfinite(*v)) return 0.0f;
    return *v;
}

uint8_t style_of(float value) {
    // The negated test also catches NaN. Fractions are cut off: 0.9 gives 0, 2.7 gives 2, 3 gives
    // 0, and 4 or more gives 1. The cap at 1000 keeps the conversion to int in range.
    if (!(value >= 1.0f)) return 0;
    const int v = int(std::min(value, 1000.0f));
    if (v == 3) return 0;
    if (v == 1 || v >= 4) return 1;
    return 2;
}

// Out-of-range values are treated in two ways: mouse speed and smoothing speed are clamped, while
// the move speeds and the maximum distance keep their old value with a warning. Unreadable text
// thus sets `mousespeed` to 0.5 but leaves `cameraYawMoveSpeed` as it was.
void on_cvar(std::string_view name, std::string_view value, LookConfig& look, ZoomLimit& zoom, FollowConfig& follow) {
    const float v = cvar_float(value);
    auto is = [&](std::string_view n) { return cvars::ascii_iequals(name, n); };
    auto move_speed = [&](float& field) {
        if (v >= 0.1f && v <= 360.0f)
            field = v;
        else
            engine::log::warn("camera: {} {} outside 0.1–360 — kept {}", name, value, field);
    };
    if (is("mousespeed")) {
        look.mouse_speed = std::clamp(v, 0.5f, 1.5f);
    } else if (is("mouseInvertPitch")) {
        look.invert_pitch = v != 0.0f;
    } else if (is("cameraYawMoveSpeed")) {
        move_speed(look.yaw_move_speed);
    } else if (is("cameraPitchMoveSpeed")) {
        move_speed(look.pitch_move_speed);
    } else if (is("cameraDistanceMax")) {
        if (!zoom.set_distance_max(v)) {
            engine::log::warn("camera: cameraDistanceMax {} outside 0–50 — kept {}", value, zoom.max);
        }
    } else if (is("cameraDistanceMaxFactor")) {
        zoom.set_max_factor(v);
    } else if (is("cameraSmoothStyle")) {
        follow.smooth_style = style_of(v);
    } else if (is("cameraSmoothTrackingStyle")) {
        follow.tracking_style = style_of(v);
    } else if (is("cameraYawSmoothSpeed")) {
        follow.yaw_smooth_speed = std::clamp(v, 90.0f, 270.0f);
    }
}

// Must run before `run_look_session`, which reads the latches and press flags set here. Returns
// whether the right button or a script holds the mouselook.
bool latch_world_mouse(CameraControl& c, const MouseFrame& m, const std::vector<ScriptLook>& calls) {
    c.script_call_seen = false;
    // During a look the cursor's place does not matter, so a second button pressed then still
    // counts as pressed in the world.
    if (c.look != LookButton::None || (m.cursor_in_view && !m.over_ui)) {
        c.right_pressed_world = m.right_went_down;
        c.left_pressed_world = m.left_went_down;
        // A latch starts with a press and lasts only while the button is down, so a button pressed
        // over the interface and dragged into the world does not latch.
        c.right_latched = (m.right_went_down || c.right_latched) && m.right_down;
        c.left_latched = (m.left_went_down || c.left_latched) && m.left_down;
    } else {
        // Over the interface no new latch starts, but one begun in the world survives until its
        // button is released.
        c.right_pressed_world = c.left_pressed_world = false;
        c.right_latched = c.right_latched && m.right_down;
        c.left_latched = c.left_latched && m.left_down;
    }
    c.mouselook_started = false;
    // The calls apply in order, so the last one of the frame decides whether the script look is
    // on.
    for (const ScriptLook call : calls) {
        c.script_call_seen = true;
        if (call == ScriptLook::Start) {
            if (!c.right_latched && !c.script_mouselook) c.mouselook_started = true;
            c.script_mouselook = true;
        } else {
            c.script_mouselook = false;
            // Stopping also drops a right button that is still held. It takes a fresh press to
            // latch again.
            c.right_latched = false;
        }
    }
    if (m.right_went_up || m.loading_screen) c.script_mouselook = false;
    return c.right_latched || c.script_mouselook;
}

// Opens a session, applies the motion and then closes it, in that order, so that a press turns the
// camera in its own frame and the motion of the last frame still counts toward the click test.
LookEffects run_look_session(CameraControl& c, FlyCam& cam, float& facing, const LookConfig& config,
                             const LookFrame& f) {
    LookEffects out;
    const MouseFrame none;
    const MouseFrame& m = f.mouse ? *f.mouse : none;
    auto start = [&](LookButton button) {
        c.look = button;
        if (f.may_hide_cursor) {
            out.hide_cursor = true;
            c.cursor_hidden = true;
            // A cursor outside the view has no place worth restoring, so nothing is saved and no
            // warp follows.
            c.saved_cursor = m.cursor_in_view ? std::optional(m.cursor) : std::nullopt;
        }
        PressGesture& g = button == LookButton::Right ? c.right_gesture : c.left_gesture;
        // A left press cannot become a click if a script call came in this frame, nor a right
        // press while the left button is latched.
        g = PressGesture{true, f.now, 0, 0,
                         button == LookButton::Left ? !c.script_call_seen : !c.left_latched};
    };
    // Right wins when both are pressed together. The interface holding the mouse blocks only the
    // left look.
    if (c.look == LookButton::None) {
        if (c.right_pressed_world || c.right_latched || c.script_mouselook)
            start(LookButton::Right);
        else if (c.left_pressed_world && !f.ui_holds_mouse)
            start(LookButton::Left);
    }
    if (c.look != LookButton::None) {
        // Radians per unit of mouse motion: mouse speed 1 and yaw speed 180 give 0.003, so 100
        // units turn 0.3 rad.
        const float yaw_pp = config.mouse_speed * config.yaw_move_speed * 1.6666667e-05f;
        const float pitch_pp = config.mouse_speed * config.pitch_move_speed * 3.3333334e-05f;
        // Absolute amounts are summed, so a drag out and back to the start is still a drag and not
        // a click.
        for (PressGesture* g : {&c.right_gesture, &c.left_gesture})
            if (g->pressed) {
                g->yaw_moved += std::fabs(m.motion.x * yaw_pp);
                g->pitch_moved += std::fabs(m.motion.y * pitch_pp);
            }
        const float yaw_step = -m.motion.x * yaw_pp;
        cam.yaw += yaw_step;
        const float change = m.motion.y * pitch_pp * (config.invert_pitch ? 1.0f : -1.0f);
        bool apply = true;
        // The smart pivot may take the pitch change for itself; the second result tells whether
        // the camera still gets it. Without motion there is nothing to route.
        if (f.options && m.motion != glm::vec2(0.0f))
            apply = c.smart_pivot.route_pitch(change, yaw_step, cam.pitch, f.move_flags, c.blocked, *f.options).second;
        if (apply) cam.pitch = std::clamp(cam.pitch + change, -kPitchLimit, kPitchLimit);
        // `cam.yaw` may run past π here; only the facing is wrapped.
        if (c.look == LookButton::Right || f.turns_character) facing = wrap_pi(cam.yaw);
    }
    auto release = [&](PressGesture& g, bool right) {
        if (!g.pressed) return;
        const double held = f.now - g.start;
        // A press of up to 0.2 s is a click however far the mouse moved. Up to 0.8 s it must also
        // stay under 2° of pitch and 2.25° of yaw: 0.5 s with 1° of each is a click, with 3° it is
        // not.
        const bool click = g.click_candidate &&
                           (held <= 0.2 || (held <= 0.8 && g.pitch_moved < 0.034906585f && g.yaw_moved < 0.039269909f));
        (right ? out.right_click : out.left_click) = click;
        g = PressGesture{};
    };
    // When the other button is still latched the look passes to it and the cursor stays hidden.
    // That button's gesture was never started, so its later release reports no click.
    if (c.look == LookButton::Right && !c.right_latched && !c.script_mouselook) {
        release(c.right_gesture, true);
        c.look = c.left_latched ? LookButton::Left : LookButton::None;
    } else if (c.look == LookButton::Left && !c.left_latched) {
        release(c.left_gesture, false);
        c.look = (c.right_latched || c.script_mouselook) ? LookButton::Right : LookButton::None;
    }
    // Only the end of the whole session shows the cursor again, at the place saved when it was
    // hidden.
    if (c.look == LookButton::None && c.cursor_hidden) {
        out.hide_cursor = false;
        out.warp_cursor = c.saved_cursor;
        c.cursor_hidden = false;
        c.saved_cursor.reset();
    }
    c.look_turns_character = (f.turns_character || c.look == LookButton::Right) && c.look != LookButton::None;
    return out;
}

// The first matching group wins, so fear beats turning and turning beats strafing. `Stop` needs a
// movement bit that was set before and is now clear: from 0x10 to 0 gives `Stop`, while from 0 to
// 0 gives `Idle`.
FollowState follow_state_of(uint32_t bits, uint32_t before) {
    if (bits & 0x20000000u) return FollowState::Fear;
    if (bits & 0x301u) return FollowState::Turn;
    if (bits & 0xc0u) return FollowState::Strafe;
    if (bits & 0x1030u) return FollowState::Move;
    if (bits & 0x100000u) return FollowState::Track;
    if (before & 0x13f0u & ~bits) return FollowState::Stop;
    return FollowState::Idle;
}

// Expects `run_look_session` to have run this frame, since it reads `look` and
// `look_turns_character`. The pitch, yaw and pivot must be settled before the cast, which needs
// the final orbit.
void seat_on_subject(CameraControl& c, FlyCam& cam, engine::Transform& transform, const FollowConfig& follow,
                     const CameraCast& cast, const SeatFrame& f) {
    // 1. The pivot height glides toward a changed target.
    glm::vec3 base = f.feet;
    float wanted = f.pivot_height.value_or(kPivotAboveFeet);
    if (f.seat) {
        base = f.seat->position;
        wanted += f.seat->height;
    }
    SmoothChannel& ph = c.pivot_height;
    // The first frame takes the height directly, so the camera does not glide up from the
    // channel's initial value.
    if (!c.pivot_seen) {
        c.pivot_seen = true;
        ph.set(wanted);
    } else if (std::fabs(wanted - ph.to) >= 0.001f) {
        ph.arm({std::nullopt, wanted, 0.0f, 1.0f, kPivotGlideRate});
    } else if (wanted != ph.to) {
        // A change this small is taken at once: the height moves by it now, and a glide under way
        // goes on from there to the moved target.
        const float d = wanted - ph.to;
        // Shifting start, target and present value together leaves the remaining glide as long as
        // it was.
        ph.from += d;
        ph.to += d;
        ph.current += d;
    }
    float height = ph.advance(f.dt);

    // 2. Never into the surface above the feet, never below the floor of the body.
    float lowest = 0;
    bool limited = false;
    if (!f.seat && f.surface) {
        // Surface height above the feet. It is compared with the glide's target and not its
        // present value, so the chosen case does not flip while the height is still moving.
        const float d = *f.surface - f.feet.y;
        float highest = height;
        // With a target height of 2.0 and the surface at 2.0, the pivot is lifted over it, to at
        // least 2.0 + 0.222 + 0.111 = 2.333.
        if (d - ph.to < kSurfaceMargin && f.collision) {
            lowest = d + kSurfaceMargin;
            highest = std::max(height, d + kSurfaceMargin);
        } else if (d - ph.to < kSurfaceBand && f.collision) {
            // A little more room keeps the pivot below instead: target 2.0 and surface 2.4 cap it
            // at 2.4 − 0.833 = 1.567.
            lowest = kMinPivot;
            highest = std::max(d - kMinPivot, kMinPivot);
        } else {
            lowest = kMinPivot;
        }
        height = std::max(std::min(height, highest), lowest + kPivotHeadroom);
        limited = true;
    }
    glm::vec3 pivot = base + glm::vec3(0.0f, height, 0.0f);
    if (limited) pivot.y = std::max(pivot.y, f.feet.y + lowest);

    // 3. The tilt advances, and follows the look's hold on the character: the amount it holds when
    // the look takes the character over is folded into the pitch, and taken out when it lets go.
    if (f.dynamics && f.dynamics->options) {
        const SeatFrame::Dynamics& d = *f.dynamics;
        // The ground is read from the subject's own position: from the raised pivot level ground
        // would read as a drop of the pivot's height.
        c.tilt_amount = c.terrain_tilt.advance(base, f.facing, d.collision, d.options->terrain_tilt, d.subject,
                                               follow.smooth_style, *d.options, f.dt);
    }
    // Acts only when the hold changes; the stored flag keeps the tilt from being added again every
    // frame.
    if (c.look_turns_character != c.tilt_applied_turning) {
        cam.pitch += c.look_turns_character ? c.tilt_amount : -c.tilt_amount;
        cam.pitch = std::clamp(cam.pitch, -kPitchLimit, kPitchLimit);
        c.tilt_applied_turning = c.look_turns_character;
    }

    // 5. The swing behind the player while no look holds the camera.
    if (c.look == LookButton::None) {
        cam.yaw += f.key_yaw;
        // The state is worked out only when the bits change, so `Stop` lasts until the next
        // change. The first frame just records the bits, having nothing to compare them with.
        if (c.follow_bits_seen && f.follow_bits != c.follow_bits)
            c.follow_state = follow_state_of(f.follow_bits, c.follow_bits);
        c.follow_bits = f.follow_bits;
        c.follow_bits_seen = true;
        // The fear and track bits select the tracking style; other movement uses the smoothing
        // style.
        const uint8_t style = (f.follow_bits & 0x20100000u) ? follow.tracking_style : follow.smooth_style;
        const SwingPlan plan = swing_plan(c.follow_state, style);
        SmoothChannel& yf = c.yaw_follow;
        const float offset = wrap_pi(cam.yaw - f.facing);
        if (plan.stop) {
            // Halts a swing under way and leaves the yaw where it has got to.
            yf.state = camera_channel::ChannelState::Idle;
        } else if (std::fabs(offset) >= 0.001f &&
                   (!yf.easing() || std::fabs(plan.delay - yf.armed_delay) >= 0.001f ||
                    std::fabs(plan.factor - yf.armed_time_scale) >= 0.001f || std::fabs(yf.to) >= 0.001f)) {
            // Reached only when no swing runs or the plan has changed, since restarting each frame
            // would never let one finish. At 180° per second an offset of 90° takes 0.5 s; with
            // factor 10 the 5 s are cut to 2.
            const float duration = std::clamp(
                plan.factor * std::fabs(offset) / std::max(follow.yaw_smooth_speed * kDegToRad, 0.001f), 0.1f, 2.0f);
            start_swing(yf, plan, offset, duration);
        }
        if (yf.easing()) {
            // Added to the present facing, so the swing follows a player who keeps turning. The
            // channel advances during the delay too, but the yaw is left alone until it is over.
            const float v = yf.advance(f.dt);
            if (yf.elapsed >= yf.delay) cam.yaw = wrap_pi(f.facing + v);
        }
    }

    // 6. The dynamics: the tilt pitches the orbit, the bob moves the seat, the pivot offset (as it
    // stood before this frame's advance) turns the view alone.
    float orbit_pitch = cam.pitch, view_pitch = cam.pitch;
    glm::vec3 bob{0.0f};
    if (f.dynamics && f.dynamics->options) {
        const SeatFrame::Dynamics& d = *f.dynamics;
        orbit_pitch = std::clamp(cam.pitch + c.tilt_amount, -kPitchLimit, kPitchLimit);
        c.head_bob.advance(c.zoom, d.subject, *d.options, f.dt);
        bob = c.head_bob.offset;
        view_pitch = orbit_pitch + c.smart_pivot.offset();
    }

    // 7. The seat: behind the pivot along the view, pulled in front of what the sphere hits.
    const glm::quat rotation = glm::angleAxis(cam.yaw, glm::vec3(0, 1, 0)) *
                               glm::angleAxis(orbit_pitch, glm::vec3(1, 0, 0));
    // The camera looks along −Z, so +Z in its own frame is behind the pivot.
    const glm::vec3 wanted_pos = pivot + rotation * glm::vec3(0.0f, 0.0f, c.zoom);
    const glm::vec3 motion = wanted_pos - pivot;
    const float length = glm::length(motion);
    // The result is a distance along `motion`. An empty `cast` means nothing obstructs the camera.
    const std::optional<float> hit = cast ? cast(pivot, motion, f.water_collision) : std::nullopt;
    c.blocked = hit.has_value();
    const float clear = hit ? *hit : length;
    // An obstacle pulls the camera in at once, or it would show the inside of the wall; the way
    // back out is eased. From 4 toward 10 yards with dt 0.1 the step covers about 45%, giving 6.7.
    if (!c.smoothed_clear || clear < *c.smoothed_clear)
        c.smoothed_clear = clear;
    else
        *c.smoothed_clear += (clear - *c.smoothed_clear) * (1.0f - std::exp(-6.0f * f.dt));
    // At zoom 0 the orbit has no length, and the test avoids dividing by it.
    const float share = length > 0.0f ? std::clamp(*c.smoothed_clear / length, 0.0f, 1.0f) : 0.0f;
    const glm::vec3 position = pivot + motion * share + bob;
    const glm::quat view = view_pitch == orbit_pitch ? rotation
                                                     : glm::angleAxis(cam.yaw, glm::vec3(0, 1, 0)) *
                                                           glm::angleAxis(view_pitch, glm::vec3(1, 0, 0));
    if (transform.rotation != view || transform.translation != position) {
        transform.rotation = view;
        transform.translation = position;
    }
    if (cam_dump_enabled())
        std::fputs(fmt::format("[cam] yaw {:.4f} pitch {:.4f} zoom {:.3f} clear {:.3f} smooth {:.3f} pos {:08x} "
                               "{:08x} {:08x} follow {} swing {:.3f}/{:.3f}\n",
                               cam.yaw, cam.pitch, c.zoom, clear, *c.smoothed_clear, float_bits(position.x),
                               float_bits(position.y), float_bits(position.z), int(c.follow_state),
                               c.yaw_follow.elapsed, c.yaw_follow.duration)
                       .c_str(),
                   stderr);

    if (f.dynamics && f.dynamics->options)
        c.smart_pivot.advance(cam.pitch, f.dynamics->subject, c.blocked, follow.tracking_style, *f.dynamics->options,
                              f.dt);

    // 9. The self-fade when the camera comes close to the head.
    c.self_fade = self_fade_amount(glm::distance(position, pivot) - f.near_fade);
}

// The view still turns while the interface holds the keyboard; only the movement is skipped. Up
// and down follow the world's axis, not the view.
void fly_free(CameraControl& control, const FlyCam& cam, engine::Transform& transform, const FlyKeys& keys,
              bool ui_holds_keyboard, float dt) {
    control.free_flight = true;
    transform.rotation = glm::angleAxis(cam.yaw, glm::vec3(0, 1, 0)) * glm::angleAxis(cam.pitch, glm::vec3(1, 0, 0));
    if (ui_holds_keyboard) return;
    const glm::vec3 forward = transform.rotation * glm::vec3(0, 0, -1);
    const glm::vec3 right = transform.rotation * glm::vec3(1, 0, 0);
    glm::vec3 move{0.0f};
    if (keys.forward) move += forward;
    if (keys.back) move -= forward;
    if (keys.right) move += right;
    if (keys.left) move -= right;
    if (keys.up) move.y += 1.0f;
    if (keys.down) move.y -= 1.0f;
    const float length = glm::length(move);
    // No keys, or opposite keys that cancel out, leave nothing to normalise. Dividing by the
    // length keeps diagonal flight at the same speed as straight flight.
    if (!(length > 0.0f)) return;
    transform.translation += move / length * cam.speed * (keys.fast ? 5.0f : 1.0f) * dt;
}

float head_height(std::optional<float> model_height, float scale) {
    if (!model_height) return 1.8f;
    return std::clamp(scale * *model_height, kMinPivot, kMaxPivot);
}

// `body_pose::drive` passes its swimming flag as `mounted`, so the offset also lowers the pivot of
// a swimmer: height 2, offset 0.5 and scale 1 give 1.5.
float model_pivot_height(const CameraPivot& pivot, float scale, bool mounted) {
    return std::clamp(scale * (pivot.height - (mounted ? pivot.mount_offset : 0.0f)), kMinPivot, kMaxPivot);
}

// Eases from 0 close to the head to 1 at `kFadeSpan`, with 0.5 halfway. The caller subtracts the
// near distance first, so negative input is normal and gives 0.
float self_fade_amount(float e) {
    if (e <= 0.00278f) return 0.0f;
    if (e >= kFadeSpan) return 1.0f;
    return (1.0f - std::cos(kPi * e / kFadeSpan)) / 2.0f;
}

}  // namespace quarnel_app::player::camera
