/*
 * Turns movement events into tagged text lines, testing the tag first so that a switched-off trace
 * costs no formatting. The plain operations format their arguments and hand the line over. A mover
 * step takes a longer path: frame pairs it with the grounded flag of the step before, and
 * frame_line decides from both whether it deserves a line. That flag is shared by the whole
 * process, while ride numbering lives in a RideLines object that its caller keeps.
 */
#include "quarnel_app/game/player/move_trace.hpp"

#include <atomic>
#include <cmath>

#include <fmt/format.h>

#include "engine/core/log.hpp"
#include "quarnel_assets/trace.hpp"

namespace quarnel_app::player::move_trace {

namespace trace = quarnel_assets::trace;

namespace {

// Whether the previous mover step was grounded: one per process, as there is one player.
std::atomic<bool> g_was_grounded{false};

// Below this up component the ground is too steep to stand on (cos 50°).
constexpr float kSteepNormalY = 0.642788f;
// The steepest rise per horizontal distance a step may climb (tan 61.6°).
constexpr float kConeSlope = 1.849399f;

}  // namespace

std::string_view name(net::MoveKind kind) {
    using K = net::MoveKind;
    switch (kind) {
        case K::StartForward: return "StartForward";
        case K::StartBackward: return "StartBackward";
        case K::Stop: return "Stop";
        case K::StartStrafeLeft: return "StartStrafeLeft";
        case K::StartStrafeRight: return "StartStrafeRight";
        case K::StopStrafe: return "StopStrafe";
        case K::StartTurnLeft: return "StartTurnLeft";
        case K::StartTurnRight: return "StartTurnRight";
        case K::StopTurn: return "StopTurn";
        case K::Jump: return "Jump";
        case K::FallLand: return "FallLand";
        case K::StartSwim: return "StartSwim";
        case K::StopSwim: return "StopSwim";
        case K::SetWalkMode: return "SetWalkMode";
        case K::SetRunMode: return "SetRunMode";
        case K::SetFacing: return "SetFacing";
        case K::Heartbeat: return "Heartbeat";
    }
    // Reached for a value outside the cases above, such as one cast from a raw integer, so the
    // caller still gets printable text.
    return "?";
}

std::pair<uint64_t, float> RideLines::next(const glm::vec3& position) {
    // The first line after a restart has no earlier position, so its chord is 0. Calls at (0, 0,
    // 0) and then (3, 0, 4) return {0, 0} and {1, 5}.
    const float chord = last_ ? glm::distance(*last_, position) : 0.0f;
    last_ = position;
    return {frame_++, chord};
}

void mover_claim(std::string_view label, uint64_t guid) {
    if (!trace::enabled_for("mvr")) return;
    trace::line("mvr", fmt::format("{} guid={:#x}", label, guid));
}

void gait(std::string_view source, bool walking, bool dead, bool rooted, bool on_spline) {
    if (!trace::enabled_for("gait")) return;
    trace::line("gait", fmt::format("{} to={} dead={} rooted={} spline={}", source, walking ? "walk" : "run",
                                    int(dead), int(rooted), int(on_spline)));
}

void ride(uint64_t frame, bool flying, const glm::vec3& p, std::optional<float> height, float wire_height,
          std::optional<float> ground, float chord) {
    if (!trace::enabled_for("rid")) return;
    std::string s = fmt::format("{} {} pos=({:.3f}, {:.3f}, {:.3f}) z={} wire={:.3f} ", frame,
                                flying ? "flying" : "ground", p.x, p.y, p.z,
                                height ? fmt::format("{:.3f}", *height) : std::string("-"), wire_height);
    // Height is z in these positions, unlike the y of a StepRecord; a positive gap means the
    // player stands above the ground.
    if (ground)
        s += fmt::format("ground={:.3f} gap={:.3f}", *ground, p.z - *ground);
    else
        s += "ground=miss";
    s += fmt::format(" chord={:.3f}", chord);
    trace::line("rid", s);
}

void sent(net::MoveKind kind, uint32_t flags, float orientation, const glm::vec3& p) {
    if (!trace::enabled_for("snd")) return;
    trace::line("snd", fmt::format("{} flags={:#x} o={:.4f} pos=[{:.3f}, {:.3f}, {:.3f}]", name(kind), flags,
                                   orientation, p.x, p.y, p.z));
}

void swim(float height, float surface, bool swimming, float body_height) {
    if (!trace::enabled_for("swim")) return;
    const float depth = surface - height;
    // The mark places the depth against a narrow band that ends at three quarters of the body
    // height. For a body of 2.0 the band is 1.472 to 1.5: a depth of 1.49 prints '=', 1.6 prints
    // '>' and 1.4 prints '<'. The mode is the caller's and is not derived from the band.
    const float high = 0.75f * body_height;
    const float low = high - 0.027777778f;
    const char where = depth < low ? '<' : (depth > high ? '>' : '=');
    trace::line("swim", fmt::format("y {:.3f} surf {:.3f} depth {:.3f} {} [{:.3f}..{:.3f}] h {:.3f} mode={}", height,
                                    surface, depth, where, low, high, body_height, swimming ? "swim" : "walk"));
}

std::optional<std::string> frame_line(const StepRecord& s, bool was_grounded) {
    const float dy = s.new_y - s.old_y;
    const bool snapped = s.snap_distance && std::fabs(*s.snap_distance) > 0.05f;
    // The cone limit: a rise steeper than the walkable cone over the step's horizontal distance.
    const bool over_cone = s.horizontal > 0.0f && s.rise / s.horizontal > kConeSlope;
    // A step is quiet when it starts and ends grounded, stays nearly level, has its support close
    // below and neither climbs nor breaks the cone. Airborne steps, take-offs and landings
    // therefore get a line, while the rooted and creep flags do not earn one by themselves.
    if (was_grounded && s.grounded && std::fabs(dy) <= 0.05f && !snapped && !over_cone && !s.climb)
        return std::nullopt;
    std::string line;
    // Three cases are kept apart: no search was made (an airborne step), a search found nothing
    // within reach, and a support was found.
    if (!s.looked_for_ground)
        line = "snap -";
    else if (!s.snap_distance)
        line = fmt::format("snap miss (reach {:.3f})", s.reach);
    else
        line = fmt::format("snap d={:.3f} ny={:.3f} (reach {:.3f}){}", *s.snap_distance, s.normal_y, s.reach,
                           s.normal_y < kSteepNormalY ? " STEEP" : "");
    line += fmt::format(" dx={:.3f}", s.horizontal);
    // A rise of 0.2 over 0.1 is a slope of 2.0, beyond the cone, and prints the mark in place of
    // the number. A step without horizontal distance prints slope 0, which avoids a division by
    // zero.
    if (over_cone)
        line += " >cone";
    else
        line += fmt::format(" slope={:.3f}", s.horizontal > 0.0f ? s.rise / s.horizontal : 0.0f);
    if (s.climb) line += fmt::format(" climb={:.3f}", *s.climb);
    if (s.left_surface) line += " LEFT-SURFACE";
    if (s.rooted) line += " ROOTED";
    if (s.creep) line += " CREEP";
    line += fmt::format(" y {:.3f} -> {:.3f} dy={:.3f} grounded={} walk={} vy={:.3f}", s.old_y, s.new_y, dy,
                        int(s.grounded), int(s.walk), s.vertical_speed);
    return line;
}

void frame(const StepRecord& step) {
    if (!trace::enabled_for("move")) return;
    // The exchange comes before the decision to print, so a quiet step also becomes the previous
    // step of the next one.
    const bool was = g_was_grounded.exchange(step.grounded);
    if (auto line = frame_line(step, was)) trace::line("move", *line);
}

void settle(bool resident, double seconds, const glm::vec3& p) {
    // The warning stands ahead of the tag test so that a timeout reaches the ordinary log even
    // while the trace is off.
    if (!resident)
        engine::log::warn(
            "settle: TIMED OUT {:.2f}s after the snap with the stream stalled and the world never resident at ({:.2f}, "
            "{:.2f}, {:.2f})",
            seconds, p.x, p.y, p.z);
    if (!trace::enabled_for("sett")) return;
    // The padding makes both texts 14 characters long, which keeps the columns aligned.
    trace::line("sett", fmt::format("{} after {:.2f}s at ({:.2f}, {:.2f}, {:.2f})",
                                    resident ? "world resident" : "TIMED OUT     ", seconds, p.x, p.y, p.z));
}

void skipped(uint32_t lag_ms, uint64_t guid) {
    if (!trace::enabled_for("sett")) return;
    trace::line("sett", fmt::format("skipped {} ms for mover {:#x}", lag_ms, guid));
}

void posture(std::string_view source, uint8_t state, uint8_t previous, uint32_t flags) {
    if (!trace::enabled_for("sit")) return;
    // The two yes/no fields are read out of the flags: 0x200000 gives swim and any of the low four
    // bits gives moving, so 0x200001 prints swim=1 moving=1.
    trace::line("sit", fmt::format("{} state={} from={} flags={:#x} swim={} moving={}", source, state, previous, flags,
                                   int((flags & 0x200000u) != 0), int((flags & 0xfu) != 0)));
}

void knockback(bool refused, const quarnel_protocol::messages::movement::JumpInfo& l) {
    if (!trace::enabled_for("knb")) return;
    // The launch speed counts downward as positive, so it is printed again negated: a zspeed of -8
    // reads up=8.
    trace::line("knb", fmt::format("{} cos={:.4f} sin={:.4f} xy={:.3f} zspeed={:.3f} up={:.3f}",
                                   refused ? "REFUSED" : "flown", l.cos_angle, l.sin_angle, l.xy_speed, l.zspeed,
                                   -l.zspeed));
}

void reset_for_tests() { g_was_grounded.store(false); }

}  // namespace quarnel_app::player::move_trace
