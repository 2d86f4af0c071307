/*
 * Turns relayed movement blocks into a smooth pose. RelayChain::schedule gives a block its play
 * time, drain_pending_moves applies queued blocks once that time has come, and extrapolate moves
 * the unit in the frames between. They meet in RemoteMotion: apply_move overwrites it from a
 * block, advance predicts from it without changing it, and extrapolate writes the frame's result
 * back, so the next frame continues from there. Positions stay in game axes until they are handed
 * to collision or the transform. Play times and block ages are compared with `now`, so these must
 * come from one millisecond clock.
 */
#include "quarnel_app/session/net/motion/remote.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/core/env.hpp"
#include "quarnel_app/session/net/io/session.hpp"
#include "quarnel_app/session/net/io/trace.hpp"
#include "quarnel_app/session/switches.hpp"
#include "quarnel_app/session/transport/components.hpp"
#include "quarnel_assets/coords.hpp"

namespace quarnel_app::net::motion::relay {

// The play time is the previous one plus the server's step between the two blocks, which keeps the
// sender's spacing when arrival is uneven. With the last play time at 1000, a step of 500 and
// arrival at 1440, the offset is 500 − 440 = 60 and the block plays at 1500.
double RelayChain::schedule(uint32_t server_time, uint32_t current_flags, bool rebase, double now) {
    double step = 0;
    if (!started) {
        started = true;
        last_server_time = server_time;
        play_time = now;
    } else {
        // Server clocks wrap; the difference is read as signed so a wrap is a small step forward.
        const int32_t diff = int32_t(server_time - last_server_time);
        // A repeated or older timestamp counts as a step of 0 and leaves last_server_time alone,
        // so the next newer block is still measured from the newest one.
        if (diff > 0) {
            step = diff;
            last_server_time = server_time;
        }
    }
    const double previous = play_time;
    double offset = step - (now - previous);
    // base_delay is added back because play_time already contains it; entries recorded under
    // different base delays stay comparable.
    delays[cursor] = (now - previous) - step + base_delay;
    cursor = (cursor + 1) % delays.size();
    // 0x20FF covers falling and the low eight movement bits: a changed delay would stretch or
    // squeeze a movement in progress.
    if (rebase && (current_flags & 0x20FFu) == 0) {
        const double d = *std::max_element(delays.begin(), delays.end());
        // The growth of the delay goes into the offset: with a base of 0 and a worst lateness of
        // 60, an offset of −60 becomes 0.
        offset = std::clamp(offset + d - base_delay, kMinOffsetMs, kMaxOffsetMs);
        // A shrinking delay must not place this block before the previous one.
        if (now + offset < previous) offset = previous - now;
        base_delay = d;
    }
    // This clamp has the last word, even over the order kept above. After a pause of 3000 ms with
    // a server step of 100, the offset −2900 becomes −500, which pulls the chain back near the
    // present.
    offset = std::clamp(offset, kMinOffsetMs, kMaxOffsetMs);
    play_time = now + offset;
    return play_time;
}

}  // namespace quarnel_app::net::motion::relay

namespace quarnel_app::net::motion::remote {

using quarnel_app::transport::TransportRider;

namespace {

float terminal_speed(uint32_t flags) { return (flags & 0x20000000u) ? kSlowFallTerminal : kTerminalSpeed; }

std::string_view kind_label(RelayKind k) {
    switch (k) {
        case RelayKind::Unroot:
        case RelayKind::Root: return "rt";
        case RelayKind::Move: return "tr";
        case RelayKind::Heartbeat: return "hb";
        case RelayKind::Teleport: return "tp";
    }
    return "tr";
}

// Game axes have z up, the engine has y up: game (1, 2, 3) becomes engine (−2, 3, −1).
glm::vec3 engine_of(const std::array<float, 3>& p) { return {-p[1], p[2], -p[0]}; }

}  // namespace

// A falling unit follows its jump arc and ignores turn and movement bits; otherwise the bits give
// a direction and a speed. Without speeds a unit on the ground or in water stays where it is.
Step RemoteMotion::advance(const UnitSpeeds* speeds, float dt) const {
    Step out;
    out.position = position;
    out.facing = facing;
    if (flags & 0x2000u) {
        const float T = terminal_speed(flags);
        const float s0 = vertical_speed;
        const float s1 = s0 - kGravity * dt;
        float average = 0;
        if (s1 >= -T) {
            average = (s0 + s1) / 2;
            out.vertical_speed = s1;
        } else if (s0 <= -T) {
            average = -T;
            out.vertical_speed = -T;
        } else {
            // Terminal speed is reached within this step, so the average joins tc seconds of
            // acceleration and the rest at −T. In slow fall with s0 = −6 and dt = 0.1, tc is 0.052
            // and the average about −6.74. dt cannot be 0 here, since s1 has dropped below −T
            // while s0 was above it.
            const float tc = (T + s0) / kGravity;
            average = ((s0 - T) / 2 * tc - (dt - tc) * T) / dt;
            out.vertical_speed = -T;
        }
        out.position[0] += dt * jump_velocity[0];
        out.position[1] += dt * jump_velocity[1];
        out.position[2] += dt * average;
        out.ground_speed = std::hypot(jump_velocity[0], jump_velocity[1]);
        return out;
    }
    const float turn_rate = speeds ? speeds->turn_rate : 0.0f;
    // Opposite bits cancel out, here and for forward and strafe below.
    const float turn = ((flags & 0x10u) ? 1.0f : 0.0f) - ((flags & 0x20u) ? 1.0f : 0.0f);
    const float f = facing + turn * turn_rate * dt;
    out.facing = f;
    const bool swimming = flags & 0x200000u;
    const float sp = swimming ? std::sin(pitch) : 0.0f, cp = swimming ? std::cos(pitch) : 1.0f;
    const float fwd = ((flags & 0x1u) ? 1.0f : 0.0f) - ((flags & 0x2u) ? 1.0f : 0.0f);
    const float strafe = ((flags & 0x4u) ? 1.0f : 0.0f) - ((flags & 0x8u) ? 1.0f : 0.0f);
    const std::array<float, 3> dir{fwd * cp * std::cos(f) - strafe * std::sin(f),
                                   fwd * cp * std::sin(f) + strafe * std::cos(f), fwd * sp};
    float speed = 0;
    // Swimming takes precedence over walk mode. The slower gaits are capped by the main speed, so
    // a unit slowed below its walking speed does not get faster by walking.
    if ((flags & 0xFu) && speeds) {
        if (swimming)
            speed = (flags & 0x2u) ? std::min(speeds->swim_back, speeds->swim) : speeds->swim;
        else if (flags & 0x100u)
            speed = std::min(speeds->walk, speeds->run);
        else
            speed = (flags & 0x2u) ? std::min(speeds->run_back, speeds->run) : speeds->run;
    }
    // Dividing by the length keeps diagonals at the same speed: forward and left at speed 7 gives
    // about 4.95 along each axis. Cancelled bits leave a length of 0 and no movement.
    const float len = std::sqrt(dir[0] * dir[0] + dir[1] * dir[1] + dir[2] * dir[2]);
    if (len > 0.0001f) {
        for (int k = 0; k < 3; ++k) out.position[k] += speed * dt * dir[k] / len;
        out.ground_speed = speed;
    }
    return out;
}

// The fall bookkeeping compares the old flags with the block's, so it has to run before m.flags is
// replaced.
std::optional<float> apply_move(RemoteMotion& m, const MovementInfo& b, RelayKind kind, double now) {
    std::optional<float> landed;
    if (b.jump) {
        const float T = terminal_speed(b.flags);
        // zspeed counts downward, hence the minus, and gravity is applied for the time already
        // fallen: a zspeed of −8 with a fall_time of 500 gives 8 − 9.65 = −1.65.
        m.vertical_speed = std::max(-b.jump->zspeed - kGravity * (float(b.fall_time) / 1000.0f), -T);
        m.jump_velocity = {b.jump->xy_speed * b.jump->cos_angle, b.jump->xy_speed * b.jump->sin_angle};
    } else {
        m.vertical_speed = 0;
        m.jump_velocity = {0, 0};
    }
    const bool was_falling = m.flags & 0x2000u, falls = b.flags & 0x2000u;
    if (was_falling) {
        if (!falls) {
            // Only a fall whose start was seen as a change from not falling to falling is
            // reported. The result is negative when the unit lands higher than it started.
            if (m.airborne) landed = m.fall_start_z - b.pos.z;
            m.airborne = false;
            if (!landed) m.fall_start_z = b.pos.z;
        }
    } else {
        m.airborne = falls;
        m.fall_start_z = b.pos.z;
    }
    m.position = m.anchor = {b.pos.x, b.pos.y, b.pos.z};
    m.facing = b.orientation;
    m.pitch = b.pitch;
    m.applied_at = now;
    // This mask and the one applied to m.flags below are exact complements: each bit comes either
    // from the block or from the old state.
    uint32_t taken = b.flags & 0x75A07DFFu;
    if (kind == RelayKind::Unroot) taken &= ~0x1000u;  // the root is released whatever the block says
    uint32_t flags = (m.flags & 0x8A5F8200u) | taken;
    // Rooting clears the movement and turn bits among others but keeps 0x2000, so a rooted unit
    // can go on falling. Block flags of 0x11 leave 0x1000 set and both of those bits cleared.
    if (kind == RelayKind::Root) flags = (flags & 0xFFE06F00u) | 0x1000u;
    m.flags = flags;
    return landed;
}

bool arrival_snap() {
    static const engine::env::Once<bool> on([] { return quarnel_app::switches::remote_snap.set(); });
    return on.get();
}

// `lead` is the time left until the block plays, negative when it is already overdue.
void trace_relay(uint64_t guid, const MovementInfo& b, RelayKind kind, double play_at, double now, size_t queued,
                 std::string_view outcome) {
    io::trace::write("rly", "guid={:#x} {} wire={} flags={:#x} pitch={:+.3f} out={} lead={:7.1f} q={}", guid,
                     kind_label(kind), b.time, b.flags, b.pitch, outcome, play_at - now, queued);
}

double local_ms(const engine::RealTime* real) { return real ? real->elapsed_secs_f64() * 1000.0 : 0.0; }

std::optional<TransportRider> rider_of(const MovementInfo& b) {
    if (!b.transport) return std::nullopt;
    return TransportRider{b.transport->guid, {b.transport->pos.x, b.transport->pos.y, b.transport->pos.z},
                          b.transport->orientation};
}

// Units on a spline or under the active mover are left out, so their blocks stay queued meanwhile.
// Blocks are applied strictly from the front: one that is due still waits behind one that is not.
void drain_pending_moves(engine::Commands commands, engine::Option<engine::Res<engine::RealTime>> real,
                         engine::MessageWriter<HardLanding> landings,
                         engine::Query<engine::Entity, engine::Mut<RemoteMotion>,
                                       engine::Without<spline::Spline, ActiveMover>>
                             units) {
    const double now = local_ms(real ? &*(*real) : nullptr);
    for (auto [e, motion] : units) {
        if (motion->pending.empty() || motion->pending.front().play_at > now) continue;
        RemoteMotion& m = motion.edit();
        // After a long frame several blocks can be due. Each is applied in turn, so a landing in
        // the middle of the batch is still reported and the last block decides the pose.
        while (!m.pending.empty() && m.pending.front().play_at <= now) {
            const PendingMove p = std::move(m.pending.front());
            m.pending.pop_front();
            if (auto deck = rider_of(p.record))
                commands.entity(e).insert(*deck);
            else
                commands.entity(e).remove<TransportRider>();
            if (auto fell = apply_move(m, p.record, p.kind, now)) landings.write(HardLanding{e, *fell});
        }
    }
}

// The variable's presence is what counts, so even "0" turns this on, unlike idle_gate.
bool remote_flat() {
    static const bool on = quarnel_app::switches::remote_flat.var().has_value();
    return on;
}

bool idle_gate() {
    static const bool on = [] {
        const auto v = quarnel_app::switches::remote_idle_gate.var();
        return !(v && (*v == "0" || *v == "off"));
    }();
    return on;
}

namespace {

// Steps the free candidate through the world like the player's own character: falling units slide
// along what they hit, others walk along the floor (up steps, down slopes, stopped by walls).
// Returns how far the step held the unit back horizontally.
float collision_step(const RemoteMotion& m, Step& c, float dt, const StepContext& ctx) {
    const uint32_t flags = m.flags;
    // With no ground, in water or on a deck the free step stands as it is.
    if (!ctx.ground || (flags & 0x200000u) || ctx.on_transport || remote_flat()) return 0;
    if (!(flags & 0x20FFu) && idle_gate()) return 0;
    const glm::vec3 from = engine_of(m.position);
    const glm::vec3 start = from + glm::vec3(0, ground::kCapsuleLift, 0);
    const glm::vec3 free = engine_of(c.position);
    // The free displacement is handed over as a velocity; a near-zero dt gives none instead of
    // dividing by it.
    const glm::vec3 velocity = dt > 1e-6f ? (free - from) / dt : glm::vec3(0.0f);
    std::array<float, 3> stepped = c.position;
    if (flags & 0x2000u) {
        stepped = quarnel_assets::coords::engine_to_game(ctx.ground->airborne_step(start, velocity, dt) -
                                                         glm::vec3(0, ground::kCapsuleLift, 0));
    } else {
        ground::StepOptions o;
        o.step_height = 1.0f;
        o.hover_height = (flags & 0x40000000u) ? 1.0f : 0.0f;
        if (walks_on_water(flags, ctx.modes)) o.liquid_floor = ctx.water_floor;
        const ground::StepResult r = ctx.ground->grounded_step(start, velocity, dt, o);
        const auto g = quarnel_assets::coords::engine_to_game(r.centre - glm::vec3(0, ground::kCapsuleLift, 0));
        // With no floor found the horizontal result is used, but the free step's height is kept so
        // the unit does not sink.
        stepped = r.no_floor ? std::array<float, 3>{g[0], g[1], c.position[2]} : g;
    }
    // Measured before c.position is overwritten, and only horizontally, so climbing a step does
    // not count as being held back.
    const float held = std::hypot(stepped[0] - c.position[0], stepped[1] - c.position[1]);
    c.position = stepped;
    return held;
}

}  // namespace

// The blend comes after the collision step, so its pull toward the next block is neither stopped
// by walls nor counted in `held`. A queued teleport is not blended toward; the unit jumps when it
// is applied.
Extrapolated extrapolate(RemoteMotion& m, const UnitSpeeds* speeds, float dt, double now,
                         engine::Transform& transform, const StepContext& context) {
    constexpr float pi = std::numbers::pi_v<float>;
    Extrapolated out;
    Step c = m.advance(speeds, dt);
    out.held = collision_step(m, c, dt, context);
    if (!m.pending.empty()) {
        const PendingMove& next = m.pending.front();
        const double lead = (next.play_at - now) / 1000.0;
        if (lead > 0 && next.kind != RelayKind::Teleport) {
            // m still holds the pose from before this frame, so the time to the block is the lead
            // plus dt. With a lead of 0.09 and dt of 0.01, this frame covers a tenth of the
            // difference, and the share grows as the block comes closer.
            const float T = float(lead) + dt;
            const Step predicted = m.advance(speeds, T);
            const float dyaw = facing::wrap_pi(next.record.orientation - c.facing);
            if (std::fabs(dyaw) >= 9.5367e-7f) c.facing += dyaw * dt / T;
            const float ex = predicted.position[0] - next.record.pos.x, ey = predicted.position[1] - next.record.pos.y;
            float err2 = ex * ex + ey * ey;
            if (next.record.flags & 0x200000u) {
                const float ez = predicted.position[2] - next.record.pos.z;
                err2 += ez * ez;
            }
            // The limit is a squared distance, about 0.028 units. A prediction that ends closer
            // than this needs no correction; height counts only in water.
            if (err2 >= 0.0007716f) {
                const float frac = dt / T;
                const std::array<float, 3> target{next.record.pos.x, next.record.pos.y, next.record.pos.z};
                for (int k = 0; k < 3; ++k) c.position[k] += frac * (target[k] - c.position[k]);
            }
        }
    }
    // With no movement, turn, fall or swim bits, the facing changes only through the blend above.
    // It must be compared before m.facing is overwritten.
    if ((m.flags & 0x20203Fu) == 0) {
        const float delta = facing::wrap_pi(c.facing - m.facing);
        if (std::fabs(delta) > 1e-5f) out.facing_step = delta;
    }
    m.position = c.position;
    m.facing = c.facing;
    m.vertical_speed = c.vertical_speed;
    m.speed = c.ground_speed;
    transform.translation = engine_of(m.position);

    // Strafing turns the body off the facing; the offset eases toward its target.
    const bool left = m.flags & 0x4u, right = m.flags & 0x8u;
    const bool moving = m.flags & 0x3u, back = (m.flags & 0x2u) && !(m.flags & 0x1u);
    float display = m.facing;
    const bool swimming = m.flags & 0x200000u;
    // Left alone aims for +90°, forward and left for +45°, back and left for −45°. The current
    // offset is read back from last frame's rotation, so no extra state is kept.
    if (!swimming && left != right) {
        float target = moving ? pi / 4 : pi / 2;
        if (right) target = -target;
        if (back) target = -target;
        const float current = facing::wrap_pi(yaw_of(transform.rotation) - m.facing);
        // Makes the easing independent of the frame rate: at 60 frames per second k is about 0.25,
        // a quarter of the remaining angle per frame.
        const float k = 1.0f - std::exp(-17.26f * dt);
        display = m.facing + current + (target - current) * k;
    }
    glm::quat r(std::cos(display / 2), 0.0f, std::sin(display / 2), 0.0f);
    if (swimming && (m.flags & 0x3u)) {
        out.tilt = m.pitch;
        // Multiplied on the right, the tilt turns about the body's own side axis after the yaw.
        r = r * glm::angleAxis(out.tilt, glm::vec3(1, 0, 0));
    }
    transform.rotation = r;
    out.display_yaw = display;
    return out;
}

// Exactly 2000 ms does not count yet, and the seconds are cut off: 2999 ms gives 2.
std::optional<uint64_t> runaway_seconds(const RemoteMotion& m, double now) {
    if (!(m.flags & 0xFu) || !m.pending.empty() || now - m.applied_at <= 2000.0) return std::nullopt;
    return uint64_t((now - m.applied_at) / 1000.0);
}
}  // namespace quarnel_app::net::motion::remote
