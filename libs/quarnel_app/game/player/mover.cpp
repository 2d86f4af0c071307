/*
 * Moves the player's capsule one frame at a time by casting it through the world and sliding it
 * along what it meets. A frame in step first probes the ground, then settles the speeds, and then
 * moves either through grounded_step or through airborne_step. Water, hovering and the wedge rest
 * correct the resulting centre before it is written back as the feet position. State that must
 * outlast a frame, such as the step carry, the air momentum and the wedge count, lives in the
 * Player, so the order of the stages in step matters. The two motion primitives touch no player
 * and return what they found.
 */
#include "quarnel_app/game/player/mover.hpp"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "quarnel_app/game/player/move_trace.hpp"
#include "quarnel_assets/trace.hpp"
#include "quarnel_world/collision.hpp"

namespace quarnel_app::player::mover {

namespace qc = quarnel_world::collision;

namespace detail {

// The steepest rise per horizontal yard a grounded motion follows (tan 61.6°), and tan 50°: how far
// ahead the step-up probe looks per yard of step height.
constexpr float kConeSlope = 1.849399f;
constexpr float kProbeReach = 1.1917536f;
// A hair under the feet that every downward reach adds, so a floor flush with the feet is found.
constexpr float kFootHair = 0.0277778f;
// A step whose wall contact is no higher than this above the feet climbs along the wall; a higher
// one is lifted by the headroom first.
constexpr float kLowContact = 0.61646634f;
// Length of the cast that measures the hover gap; a lift follows only from a gap below
// kHoverHeight.
constexpr float kHoverCast = 3.0277777f;

// The motion gives both direction and length, and hit distances are measured along it. Going
// through here keeps one skin for the mover's direct casts, so their distances can be compared.
std::optional<qc::MoveHit> cast(const qc::WorldCollision& world, const qc::Shape& shape, glm::vec3 origin,
                                glm::vec3 motion) {
    return world.cast_mover(shape, origin, motion, kCastSkin);
}

// Tests a step by three casts, up, forward and down, each starting where the last one ended. With
// h = 1 and a free way over a step 0.4 high, up is 1, fwd is 1.19 and d is 0.6, so dy is 0.4 and
// the target lies 0.4 above c. Fields are filled as the casts succeed, so a refused verdict still
// carries what was measured.
StepVerdict probe_step(const qc::WorldCollision& world, const qc::Shape& shape, glm::vec3 c, glm::vec3 u,
                       float distance, float h) {
    StepVerdict v;
    const auto roof = cast(world, shape, c, glm::vec3(0, h, 0));
    v.up = roof ? roof->distance : h;
    if (v.up < 0.001f) {
        v.kind = StepVerdict::Kind::NoHeadroom;
        v.up = 0;
        return v;
    }
    const glm::vec3 raised = c + glm::vec3(0, v.up, 0);
    // A slow frame may move only a few hundredths, too little to bring the capsule over the step,
    // so the look ahead has a minimum set by the step height.
    v.fwd = std::max(distance, h * kProbeReach);
    if (const auto ahead = cast(world, shape, raised, u * v.fwd)) v.fwd = ahead->distance;
    const glm::vec3 over = raised + u * v.fwd;
    // The reach undoes the lift and then follows the steepest descent allowed over the forward
    // distance: 2.204 + 1 + 0.028 = 3.232 for h = 1 and fwd = 1.19.
    const auto floor = cast(world, shape, over, glm::vec3(0, -(v.fwd * kConeSlope + v.up + kFootHair), 0));
    if (!floor) {
        v.kind = StepVerdict::Kind::NoFloor;
        return v;
    }
    v.d = floor->distance;
    v.ny = floor->normal.y;
    if (v.ny < kWalkable) {
        v.kind = StepVerdict::Kind::SteepFloor;
        return v;
    }
    v.dy = v.up - v.d;
    // A gain of 0.05 or less is not treated as a step; the ordinary slide deals with it.
    if (v.dy <= 0.05f) {
        v.kind = StepVerdict::Kind::NetZero;
        return v;
    }
    v.kind = StepVerdict::Kind::Commit;
    v.target = over - glm::vec3(0, v.d, 0);
    return v;
}

void trace_wall(const qc::MoveHit& wall, float contact_height, const StepVerdict& verdict) {
    namespace trace = quarnel_assets::trace;
    if (!trace::enabled_for("step")) return;
    trace::line("step", fmt::format("hit ({:8.2f},{:7.2f},{:8.2f}) h={:+.2f} n=({:+.2f},{:+.2f},{:+.2f}) {}",
                                    wall.point.x, wall.point.y, wall.point.z, contact_height, wall.normal.x,
                                    wall.normal.y, wall.normal.z, verdict.text()));
}

void trace_wedge(glm::vec3 centre) {
    namespace trace = quarnel_assets::trace;
    if (!trace::enabled_for("move")) return;
    trace::line("move", fmt::format("wedge rest at ({:8.2f},{:7.2f},{:8.2f}) -> landed standing", centre.x, centre.y,
                                    centre.z));
}

// The slide of a grounded motion. The contact rule climbs a steep face only while the centre is
// below the step target, so the slide runs one collision at a time and tells the rule where the
// centre has got to; each pass of the collision's slide builds its planes afresh, so this is the
// same slide.
struct GroundSlide {
    glm::vec3 position;
    bool climbed = false;
};
GroundSlide slide_grounded(const qc::WorldCollision& world, const qc::Shape& shape, glm::vec3 start,
                           glm::vec3 velocity, float dt, std::optional<float> target_y) {
    // A copy, because slide_config returns one shared object and the pass count is changed below.
    qc::one_sided::SlideConfig once = slide_config();
    const uint32_t passes = once.iterations;
    once.iterations = 1;
    GroundSlide out{start};
    float t = dt;
    for (uint32_t i = 0; i < passes && t > 0.0f; ++i) {
        const float length = glm::length(velocity * t);
        // The negated comparison also stops on NaN, which a plain "less than" would let through;
        // the second test stops an infinite length.
        if (!(length >= 0.0001f) || !std::isfinite(length)) break;
        // Built anew for each pass, since the rule compares the height reached so far with the
        // step target.
        qc::one_sided::GroundedPlane rule{target_y, out.position.y, false};
        const glm::vec3 before = out.position;
        const auto slid = world.slide_mover(shape, out.position, velocity, t, once,
                                            [&rule](glm::vec3 n, glm::vec3& v) { rule(n, v); });
        out.position = slid.position;
        out.climbed = out.climbed || rule.climbed;
        const float moved = glm::length(out.position - before);
        if (moved >= length * 0.99999f) break;  // no contact: the whole motion was made
        // The time left shrinks by the share of the motion made: 0.4 of a length of 1.0 leaves 60%
        // of t for the next pass.
        t -= t * (moved / length);
    }
    return out;
}

}  // namespace detail

qc::Shape capsule_shape(const PlayerCapsule& capsule) {
    return qc::Shape::capsule(capsule.radius, capsule.cylinder_length * 0.5f);
}

const qc::one_sided::SlideConfig& slide_config() {
    static const qc::one_sided::SlideConfig config{{}, 4, 20, 0.01f, 0.9961947f};
    return config;
}

// Prints just the measurements the probe had made when it reached its verdict, so fields still at
// their defaults are not shown as findings.
std::string StepVerdict::text() const {
    using K = Kind;
    switch (kind) {
        case K::NoOpposingFace: return "no opposing face";
        case K::NoHeadroom: return "up=0.00 NO-HEADROOM -> slide";
        case K::NoFloor: return fmt::format("up={:.2f} fwd={:.2f} down=miss NO-FLOOR -> slide", up, fwd);
        case K::SteepFloor:
            return fmt::format("up={:.2f} fwd={:.2f} down=(d={:.2f} ny={:+.2f}) STEEP-FLOOR -> slide", up, fwd, d, ny);
        case K::NetZero:
            return fmt::format("up={:.2f} fwd={:.2f} down=(d={:.2f} ny={:+.2f}) dy={:+.3f} NET-ZERO -> slide", up, fwd,
                               d, ny, dy);
        case K::Commit: return fmt::format("up={:.2f} fwd={:.2f} dy={:+.3f} -> COMMIT", up, fwd, dy);
    }
    return "?";
}

// Works in three stages: probe for a step, slide, then find a support and lower the centre onto
// it. A descent larger than the ground could fall away over this distance is spread over several
// frames through new_step_carry, which the caller must pass back as step_carry.
GroundedOutcome grounded_step(const qc::WorldCollision& world, const PlayerCapsule& capsule, glm::vec3 c,
                              glm::vec3 v, float dt, const GroundedConfig& config) {
    using namespace detail;
    GroundedOutcome out;
    const qc::Shape shape = capsule_shape(capsule);
    const float h = config.step_height;

    // Step-up probe against a steep face straight ahead.
    glm::vec3 start = c;
    bool raised = false;
    std::optional<float> target_y;
    const float m = glm::length(v);
    // A cast of no length would probe along +x instead of the motion.
    if (m > 0.000001f && dt * m > 0.0f) {
        const float distance = dt * m;
        const glm::vec3 u = v / m;
        const auto wall = cast(world, shape, c, u * distance);
        // The face must be too steep to stand on, must not overhang and must oppose the motion. A
        // vertical wall with normal y 0 qualifies; a 30° slope with normal y 0.87 does not and is
        // left to the slide.
        if (wall && wall->normal.y >= -0.0001f && wall->normal.y < kWalkable && glm::dot(u, wall->normal) < 0.0f) {
            out.verdict = probe_step(world, shape, c, u, distance, h);
            const float contact_height = wall->point.y - (c.y - capsule.centre);
            trace_wall(*wall, contact_height, out.verdict);
            if (out.verdict.kind == StepVerdict::Kind::Commit) {
                // A contact 0.3 above the feet gives the slide a target to climb to. One at 0.8
                // starts the slide at the raised height instead, and the snap below brings the
                // capsule down again.
                if (contact_height <= kLowContact) {
                    target_y = out.verdict.target.y;
                } else {
                    start = c + glm::vec3(0, out.verdict.up, 0);
                    raised = true;
                }
            }
        }
    }

    const GroundSlide slid = slide_grounded(world, shape, start, v, dt, target_y);
    glm::vec3 centre = slid.position;
    const bool climbing = slid.climbed;

    // Snap down onto the support.
    const glm::vec2 moved(centre.x - c.x, centre.z - c.z);
    // The farthest the centre may sink in one frame: a move of 0.1 allows 0.185 + 0.028 = 0.213.
    const float allowance = glm::length(moved) * kConeSlope + kFootHair;
    // The search reaches farther than the centre may sink, as a lifted or carried capsule can hang
    // up to a step height above its support. In the example above it is 0.213, or 1.213 with a
    // carry, and hovering adds its height on top.
    const float snap = allowance + ((raised || config.step_carry) ? h : 0.0f) + config.snap_extra;
    out.snap_distance = snap;
    const auto ground = cast(world, shape, centre, glm::vec3(0, -snap, 0));
    const float feet = centre.y - capsule.centre;

    struct Support {
        float distance;
        float normal_y;
        std::optional<engine::Entity> entity;
    };
    std::optional<Support> support;
    if (config.water_support && snap >= feet - config.water_surface) {
        // Feet already below the surface give a distance of 0. Solid ground wins when it is no
        // deeper than the water: with water 0.1 below and ground 0.3 below, the water carries the
        // capsule, flat and without an entity.
        const float water = std::max(feet - config.water_surface, 0.0f);
        if (ground && ground->distance <= water)
            support = Support{ground->distance, ground->normal.y, ground->entity};
        else
            support = Support{water, 1.0f, std::nullopt};
    } else if (ground) {
        support = Support{ground->distance, ground->normal.y, ground->entity};
    }

    bool carry = false;
    std::optional<engine::Entity> entity;
    if (support) {
        out.support_found = true;
        out.support_distance = support->distance;
        out.support_normal_y = support->normal_y;
        // The hover height is taken off again, so a support 1.2 below a hovering capsule asks for
        // a drop of 0.2.
        const float drop = std::max(support->distance - config.snap_extra, 0.0f);
        const bool walkable = support->normal_y >= kWalkable;
        if (climbing && walkable) {
            const float rise = std::max(centre.y - start.y, 0.0f);
            // A drop as large as the rise just gained would undo the climb, so the centre stays
            // and the carry keeps it supported next frame.
            if (drop >= rise) {
                carry = true;
            } else {
                centre.y -= std::min(drop, allowance);
                if (drop > allowance)
                    carry = true;
                else
                    entity = support->entity;
            }
        } else if (climbing) {
            centre.y -= std::min(drop, allowance);
            carry = true;
        } else {
            // Lifted by 1.0 over a step 0.4 high, the capsule has 0.6 to drop. Moving 0.1 a frame
            // it sinks 0.213, then 0.213, then the last 0.174; the first two frames carry, and the
            // third lands and names the entity.
            centre.y -= std::min(drop, allowance);
            if (drop > allowance)
                carry = true;
            else if (walkable)
                entity = support->entity;
            else
                carry = drop > kFootHair;
        }
    } else if (climbing) {
        carry = true;
    } else {
        out.fell = true;
        // The centre is not lowered here; the permitted drop is handed to the caller, and step
        // applies it.
        out.fall_drop = std::min(allowance, std::max(snap - config.snap_extra, 0.0f));
    }

    out.stepped_up = raised || climbing;
    out.ground_entity = entity;
    out.new_step_carry = carry || (out.stepped_up && !entity);
    out.new_centre = centre;
    out.height_change = centre.y - c.y;
    return out;
}

// Spends the whole time in a single slide call under the airborne rule, with no step probe and no
// snap, so it reports nothing about ground.
glm::vec3 airborne_step(const qc::WorldCollision& world, const PlayerCapsule& capsule, glm::vec3 centre,
                        glm::vec3 velocity, float dt) {
    glm::vec3 v = velocity;
    return world.slide_mover(capsule_shape(capsule), centre, v, dt, slide_config(), &qc::one_sided::airborne_plane)
        .position;
}

namespace detail {

// The vertical speed after gravity and the average speed over the frame, which the motion uses.
struct Fall {
    float speed;
    float average;
};
// Returns a negative speed for falling, capped at -terminal. From rest over 0.1 s the speed
// becomes -1.929 and the average -0.965.
Fall apply_gravity(float s0, float dt, float terminal) {
    const float s1 = std::max(s0 - kGravity * dt, -terminal);
    if (s1 > -terminal) return {s1, (s0 + s1) * 0.5f};
    if (s0 <= -terminal) return {s1, -terminal};
    // The cap is reached partway through the frame: t seconds accelerate and the rest runs at the
    // cap. From -6 with a cap of 7 over 0.1 s, t is 0.052 and the average is -6.74.
    const float t = (s0 + terminal) / kGravity;
    return {s1, ((s0 - terminal) * 0.5f * t - (dt - t) * terminal) / dt};
}

glm::vec3 flat_unit(glm::vec3 v) {
    v.y = 0;
    const float l = glm::length(v);
    // A vector without a horizontal part gives zero, where dividing by its length would give NaN.
    return l > 0.0f ? v / l : glm::vec3(0.0f);
}

}  // namespace detail

StepOutcome step(Player& p, float dt, const qc::WorldCollision& world, const PlayerCapsule& capsule,
                 const StepInput& in) {
    using namespace detail;
    const qc::Shape shape = capsule_shape(capsule);
    const glm::vec3 lift(0, capsule.centre, 0);
    const glm::vec3 c = p.position + lift;
    const bool held = p.snap_hold;
    // Both states stop the motion, but a hold also denies support below, so a held player is not
    // grounded while a rooted one can be.
    const bool frozen = p.rooted || held;
    const float hover_reach = p.hovering ? kHoverHeight : 0.0f;
    const glm::vec3 desired = in.wishing ? flat_unit(in.wish) * in.move_speed : glm::vec3(0.0f);

    // Ground probe.
    const float reach = (p.airborne_since ? 0.05f : 0.2f) + hover_reach;
    const auto probe = cast(world, shape, c, glm::vec3(0, -reach, 0));
    const bool walkable = probe && probe->normal.y >= kWalkable;
    std::optional<engine::Entity> ground_entity;
    if (walkable) ground_entity = probe->entity;
    const float feet = p.position.y;
    const bool on_water = in.water_support && reach >= feet - in.water_surface;
    // A rising player is not supported, or a jump would be cancelled on its next frame by the
    // floor it just left. The step carry counts as support without a floor in reach, since the
    // capsule is still being lowered.
    const bool supported = !held && (walkable || on_water || p.step_carry) && p.vertical_speed <= 0.0f;

    if (p.wedge_rest) {
        // The rest ends once real support takes over, a hold begins, or nothing is left close
        // beneath to rest on.
        if (supported || held)
            p.wedge_rest = false;
        else if (!cast(world, shape, c, glm::vec3(0, -(0.05f + hover_reach), 0)))
            p.wedge_rest = false;
    }
    const bool grounded = supported || p.wedge_rest;

    StepOutcome out;
    out.held = held;
    bool knocked = false;
    // The order sets the priority: a frozen player ignores knockback and jumps, and a knockback
    // beats a jump in the same frame.
    if (frozen) {
        p.vertical_speed = 0;
        p.horizontal_velocity = glm::vec3(0.0f);
    } else if (in.knockback) {
        p.vertical_speed = p.launch_speed = in.knockback->y;
        p.horizontal_velocity = glm::vec3(in.knockback->x, 0.0f, in.knockback->z);
        p.wedge_rest = p.step_carry = false;
        p.air_momentum = p.knocked_back = true;
        out.launched = out.knockback_flown = knocked = true;
    } else if (grounded) {
        p.vertical_speed = 0;
        // A queued launch goes off even while hovering; a plain jump is refused then.
        if ((in.jump && (in.queued_launch || !p.hovering)) || (!in.jump && in.queued_launch)) {
            p.vertical_speed = p.launch_speed = kJumpSpeed;
            p.wedge_rest = p.step_carry = false;
            p.air_momentum = in.wishing;
            out.launched = true;
        }
    } else if (!p.airborne) {
        // The first frame off the ground: a walk off an edge.
        p.launch_speed = 0;
        // Leaving the ground while moving keeps that velocity for the flight; leaving it at a
        // standstill keeps the single air nudge below available.
        p.air_momentum = in.wishing;
    }

    // On the ground the motion follows the floor and the vertical speed stays 0; gravity acts on
    // launches and falls.
    float vertical = 0;
    // A launch feels gravity in its own frame: over 0.1 s a jump speed of 7.956 ends at 6.026 and
    // moves at the average, 6.991.
    if (!frozen && !(grounded && !out.launched)) {
        const Fall fall = apply_gravity(p.vertical_speed, dt, p.safe_fall ? kSafeFallSpeed : kTerminalSpeed);
        p.vertical_speed = fall.speed;
        vertical = fall.average;
    }

    // A jump from the ground takes the wished velocity as well, while a knockback must keep the
    // horizontal speed it was given above.
    if (grounded && !knocked && !p.rooted) {
        p.horizontal_velocity = desired;
    } else if (in.wishing && !frozen && !p.air_momentum) {
        p.horizontal_velocity = flat_unit(in.wish) * in.air_speed;
        p.air_momentum = out.air_nudge = true;
    }

    glm::vec3 centre;
    std::optional<float> support_distance;
    float support_normal_y = 1.0f, snap_reach = 0.0f;
    bool looked_for_ground = false;
    std::optional<float> climb;
    if (grounded && !out.launched) {
        const GroundedConfig config{in.water_support, in.water_surface, kStepHeight, hover_reach, p.step_carry};
        const GroundedOutcome g = grounded_step(world, capsule, c, p.horizontal_velocity, dt, config);
        centre = g.new_centre;
        if (g.fell) centre.y -= g.fall_drop;
        p.step_carry = g.new_step_carry;
        if (g.ground_entity) ground_entity = g.ground_entity;
        if (g.support_found) support_distance = g.support_distance, support_normal_y = g.support_normal_y;
        snap_reach = g.snap_distance;
        looked_for_ground = true;
        if (g.stepped_up) climb = g.height_change;
    } else {
        const glm::vec3 v = frozen ? glm::vec3(0.0f)
                                   : glm::vec3(p.horizontal_velocity.x, vertical, p.horizontal_velocity.z);
        centre = airborne_step(world, capsule, c, v, dt);
        p.step_carry = false;
    }

    // A fall that barely comes down is wedged in a crevice; after three such frames it rests.
    if (!grounded && !out.launched && !frozen && p.vertical_speed < -1.0f &&
        c.y - centre.y < -p.vertical_speed * dt * 0.15f) {
        if (++p.wedge_frames >= 3) {
            p.wedge_rest = true;
            p.wedge_frames = 0;
            p.vertical_speed = 0;
            trace_wedge(centre);
        }
    } else {
        p.wedge_frames = 0;
    }
    bool grounded_after = grounded || p.wedge_rest;

    if (in.water_support) {
        const float feet_now = centre.y - capsule.centre;
        const float s = in.water_surface;
        bool on_surface = false;
        // Submerged feet are raised to the surface unless the player is moving upward. Feet a
        // little above it are drawn down, but only with no walkable floor in reach: with the
        // surface at 10 and a reach of 0.2, feet at 10.15 settle at 10.
        if (s > feet_now && p.vertical_speed <= 0.0f) {
            centre.y = s + capsule.centre;
            on_surface = true;
        } else if (feet_now > s + hover_reach && !walkable && reach >= feet_now - s) {
            centre.y = s + hover_reach + capsule.centre;
            on_surface = true;
        }
        if (on_surface) {
            p.vertical_speed = 0;
            p.wedge_rest = false;
            grounded_after = true;
        }
    }

    if (!frozen && p.hovering) {
        std::optional<float> gap;
        if (const auto below = cast(world, shape, centre, glm::vec3(0, -kHoverCast, 0))) gap = below->distance;
        if (in.water_support) {
            const float over_water = std::max(centre.y - capsule.centre - in.water_surface, 0.0f);
            // The nearer of floor and water sets the gap; with neither in range it stays empty and
            // no lift happens.
            gap = gap ? std::min(*gap, over_water) : over_water;
        }
        if (gap && *gap < kHoverHeight) {
            p.vertical_speed = std::max(p.vertical_speed, 0.0f);
            // The rise is limited by time: a gap of 0.4 lacks 0.6, but a frame of 0.05 s lifts by
            // 0.35 at most.
            centre.y += std::min(kHoverHeight - *gap, kHoverRise * dt);
        }
    }

    p.position = centre - lift;

    // Filled after the water and hover corrections, so it shows the step as it ended. Its heights
    // are those of the capsule centre, not the feet.
    move_trace::StepRecord record;
    record.looked_for_ground = looked_for_ground;
    record.snap_distance = support_distance;
    record.climb = climb;
    record.normal_y = support_normal_y;
    record.reach = snap_reach;
    record.horizontal = glm::length(glm::vec2(centre.x - c.x, centre.z - c.z));
    record.rise = centre.y - c.y;
    record.rooted = p.rooted;
    record.old_y = c.y;
    record.new_y = centre.y;
    record.grounded = grounded_after;
    record.walk = in.wishing;
    record.vertical_speed = p.vertical_speed;
    move_trace::frame(record);

    // grounded_after is still true in the frame of a jump, because it reflects the ground at the
    // start, so a launch must set airborne by itself. A hold clears the flag, which makes the
    // first unsupported frame after it count as leaving the ground.
    if (held)
        p.airborne = false;
    else if (out.launched || p.rooted)
        p.airborne = !p.rooted;
    else
        p.airborne = !grounded_after;
    out.grounded = grounded_after;
    if (grounded_after && !held) out.ground_entity = ground_entity;
    return out;
}

}  // namespace quarnel_app::player::mover
