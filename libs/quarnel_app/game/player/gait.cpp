/*
 * Sets the body angle `yaw2` from `facing`. A swim drive and plain movement snap it, a one-sided
 * strafe eases it toward an offset, and standing still lets it catch up in steps. The flags are
 * edited as a copy, so the result reaches the caller only as the return value.
 */
#include "quarnel_app/game/player/gait.hpp"

#include <algorithm>
#include <cmath>

#include "quarnel_app/game/player/angles.hpp"

namespace quarnel_app::player::gait {

namespace detail {
constexpr uint32_t kForwardBack = 0x3, kStrafeLeft = 0x4, kStrafeRight = 0x8, kTurnLeft = 0x10, kTurnRight = 0x20;
constexpr uint32_t kTurnBits = kTurnLeft | kTurnRight;
constexpr float kHalfPi = 1.5707964f;
}  // namespace detail

uint32_t drive_body_heading(Player& p, const Heading& f) {
    using namespace detail;
    uint32_t flags = f.flags;
    if (f.swim_drive) {
        p.yaw2 = p.facing;
        return flags;
    }
    const bool left = flags & kStrafeLeft, right = flags & kStrafeRight;
    if (left != right) {
        const bool straight = flags & kForwardBack;
        const bool backward = flags & 0x2;
        const float size = straight ? 0.7853982f : kHalfPi;
        // The left bit alone gives +90°, left with forward +45°, and left with 0x2 −45°, as going
        // backward mirrors the side.
        const float target = (left != backward) ? size : -size;
        float offset = wrap_pi(p.yaw2 - p.facing);
        // At dt = 0.016 this closes about 24% of the gap; the exponential keeps the pace equal
        // across frame rates.
        offset += (1.0f - std::exp(-17.26f * f.dt)) * (target - offset);
        p.yaw2 = wrap_pi(p.facing + offset);
        if (!f.wishing && !f.airborne) flags &= ~kTurnBits;
        return flags;
    }
    if (!f.wishing && !f.airborne) {
        const float d = wrap_pi(p.facing - p.yaw2);
        // At 100° of lag, the 10° beyond a quarter turn close at once, plus the rate's share
        // unless turning; the outer min prevents overshoot.
        const float magnitude = std::min((f.turning ? 0.0f : f.dt * f.turn_rate * 8.0f) +
                                             std::max(std::fabs(d) - kHalfPi, 0.0f),
                                         std::fabs(d));
        const float step = std::copysign(magnitude, d);
        p.yaw2 = wrap_pi(p.yaw2 + step);
        flags &= ~kTurnBits;
        if (step > 0.00001f) flags |= kTurnLeft;
        if (step < -0.00001f) flags |= kTurnRight;
        return flags;
    }
    p.yaw2 = p.facing;
    return flags;
}

}  // namespace quarnel_app::player::gait
