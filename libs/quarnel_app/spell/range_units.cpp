/*
 * Condenses a unit's motion into the facts a range check needs. unit_facts settles the movement
 * flags first, because the speed is chosen from them, and body() hands the result on unless the
 * unit is absent.
 */
#include "quarnel_app/spell/range_units.hpp"

#include <algorithm>

namespace quarnel_app::spell::range_units {

std::optional<quarnel_formats::spells::ranges::RangeBody> RangeFacts::body() const {
    if (kind == UnitKind::Absent) return std::nullopt;
    return quarnel_formats::spells::ranges::RangeBody{combat_reach, move_flags, speed, walk_speed,
                                                      kind == UnitKind::Player};
}

namespace detail {

// The floor on the duration prevents a division by zero: length 2 over 0 seconds gives 2000.
float spline_speed(const SplineRun& s) { return s.length / std::max(s.duration, 0.001f); }

float speed_of(uint32_t flags, const std::optional<Speeds>& speeds) {
    if (!speeds || (flags & kMoving) == 0) return 0;
    const bool back = (flags & kBackward) != 0;
    // Swimming is tested before walking and wins if both are set. The minimum keeps backward speed
    // from exceeding forward speed.
    if (flags & kSwimming) return back ? std::min(speeds->swim_back, speeds->swim) : speeds->swim;
    if (flags & kWalking) return std::min(speeds->walk, speeds->run);
    if (back) return std::min(speeds->run_back, speeds->run);
    return speeds->run;
}

}  // namespace detail

RangeFacts unit_facts(const UnitMotion& m) {
    RangeFacts f;
    f.combat_reach = m.combat_reach;
    f.kind = m.is_player ? UnitKind::Player : UnitKind::OtherUnit;
    if (m.embodied_flags) {
        f.move_flags = *m.embodied_flags;
    } else {
        f.move_flags = m.move_mode_flags;
        // Flags are inferred from the spline only when no remote flags exist; length 10 over 2
        // seconds gives 5 and counts as moving forward.
        if (m.spline && !m.remote_flags) {
            if (detail::spline_speed(*m.spline) > 0.1f) f.move_flags |= kForward;
            if (m.swimming_creature) f.move_flags |= kSwimming;
        }
        if (m.remote_flags) f.move_flags |= *m.remote_flags;
    }
    f.speed = m.spline && (f.move_flags & kMoving) ? detail::spline_speed(*m.spline) : detail::speed_of(f.move_flags, m.speeds);
    f.walk_speed = m.speeds ? m.speeds->walk : 0;
    return f;
}

}  // namespace quarnel_app::spell::range_units
