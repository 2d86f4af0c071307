/*
 * Moves the player through liquid and decides when swimming begins and ends. A surface found by
 * surface_over_feet feeds update_swimming, whose verdict lives in Player::swimming, and also
 * drive_step, which queries again at the place the body reaches. swim_pitch carries the vertical
 * aim between frames, and the horizontal_velocity that drive_step stores is what breach_step
 * carries into the air.
 */
#include "quarnel_app/game/player/swim.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "quarnel_world/collision.hpp"
#include "quarnel_world/terrain/world_point.hpp"

namespace quarnel_app::player::swim {

namespace qc = quarnel_world::collision;

namespace detail {

constexpr float kHalfPi = std::numbers::pi_v<float> * 0.5f;
constexpr float kGroundReach = 0.2f;

}  // namespace detail

// The query keeps a reference to the point, so it must not be used after the point is gone.
LiquidQuery liquid_query(const quarnel_world::terrain::WorldPoint& point) {
    return [&point](glm::vec3 e) {
        // Engine axes to the terrain's: (1, 2, 3) becomes (-3, -1, 2).
        return point.liquid_at(quarnel_world::terrain::RoomSubject::player(), glm::vec3(-e.z, -e.x, e.y));
    };
}

Surface surface_over_feet(const LiquidQuery& liquid, glm::vec3 position) {
    // An empty query counts as no liquid; calling it would throw.
    if (!liquid) return {};
    const auto [kind, height] = liquid(position);
    if (kind == quarnel_world::terrain::kNoLiquid) return {};
    return {true, height};
}

SwimVerdict update_swimming(Player& p, Surface surface, float elapsed) {
    const float h = p.collision_height;
    // For a height of 2 a swim starts deeper than 1.5 and lasts down to about 1.472; the gap stops
    // the state from flickering at the surface.
    float threshold = kDepthShare * h;
    // Levitation freezes the state: a swimmer stays one and a walker does not start.
    if (p.levitating) return {p.swimming, threshold};
    if (!surface.present) {
        if (p.swimming) p.swim_pitch = 0;
        p.swimming = false;
        return {false, threshold};
    }
    const float depth = surface.height - p.position.y;
    if (!p.swimming) {
        // The rising half of a jump out of shallow water does not start a swim.
        const bool rising = p.vertical_speed > 0.0f && p.airborne_since &&
                            elapsed - *p.airborne_since < p.takeoff_vertical_speed / kRiseDivisor;
        p.swimming = depth > threshold && !rising;
    } else {
        threshold -= kKeepMargin;
        p.swimming = depth >= threshold;
        if (!p.swimming) p.swim_pitch = 0;
    }
    return {p.swimming, threshold};
}

SwimSpeeds swim_speeds(const quarnel_app::net::UnitSpeeds* body_speeds, bool speed_override) {
    if (!body_speeds || speed_override) return {};
    // Backward is never faster than forward: 4.7 forward with 6 backward gives 4.7 for both.
    return {body_speeds->swim, std::min(body_speeds->swim_back, body_speeds->swim)};
}

mover::StepOutcome drive_step(Player& p, float dt, const qc::WorldCollision& world, const PlayerCapsule& capsule,
                              const LiquidQuery& liquid, const DriveInput& in) {
    const qc::Shape shape = mover::capsule_shape(capsule);
    const float h = p.collision_height;
    // Kept within straight down and straight up, so sway cannot tip the swimmer over.
    if (in.sway != 0.0f) p.swim_pitch = std::clamp(p.swim_pitch + 4.0f * in.sway, -detail::kHalfPi, detail::kHalfPi);

    glm::vec3 direction = in.forward_sign * (std::cos(p.swim_pitch) * in.basis.forward +
                                             std::sin(p.swim_pitch) * glm::vec3(0, 1, 0)) +
                          in.strafe * in.basis.right;
    // Normalised so that swimming forward and sideways together is no faster than either alone;
    // the zero test avoids dividing by zero without input.
    const float length = glm::length(direction);
    direction = length > 0.0f ? direction / length : glm::vec3(0.0f);
    const float speed = in.forward_sign < 0.0f ? in.speeds.backward : in.speeds.forward;
    p.swim_speed = length > 0.0f ? speed : 0.0f;

    // The swimmer rises no further than the swimming depth under the surface.
    const float feet = p.position.y;
    // A levitating player, or a step without time, has no cap.
    float rise_cap = std::numeric_limits<float>::infinity();
    if (dt > 0.0f && !p.levitating) {
        // Without a surface the feet stand in for it, which makes the cap 0: no rise at all.
        const float surface = in.surface.present ? in.surface.height : feet;
        rise_cap = std::max((surface - kDepthShare * h - feet) / dt, 0.0f);
    }
    glm::vec3 velocity = direction * speed;
    float pitch = p.swim_pitch;
    if (velocity.y > 0.0f && velocity.y > rise_cap) {
        const float total = glm::length(velocity);
        const glm::vec2 flat(velocity.x, velocity.z);
        const float flat_length = glm::length(flat);
        // Moves the speed lost upwards into the horizontal part: a total of 5 with a cap of 3
        // keeps 4 across. Swimming straight up has no horizontal direction to take it, so the rest
        // is lost.
        const float kept = std::sqrt(std::max(total * total - rise_cap * rise_cap, 0.0f));
        const glm::vec2 along = flat_length > 0.0f ? flat / flat_length * kept : glm::vec2(0.0f);
        velocity = glm::vec3(along.x, rise_cap, along.y);
        pitch = std::atan2(rise_cap, kept);
    }

    // The swim steps move through the body's queries, which walk through nothing: a ghost's pass
    // through doors is the land mover's alone.
    const glm::vec3 lift(0, capsule.centre, 0);
    // A separate copy for the slide, so velocity stays the requested one for the test and the
    // stored horizontal velocity below.
    glm::vec3 slide_velocity = velocity;
    glm::vec3 centre =
        world.slide_body(shape, p.position + lift, slide_velocity, dt, mover::slide_config(), nullptr).position;

    // The cap used the surface at the start; the surface at the end may be lower, so the body is
    // let down by the excess.
    if (!p.levitating && velocity != glm::vec3(0.0f)) {
        const Surface there = surface_over_feet(liquid, centre - lift);
        if (there.present) {
            const float excess = (centre.y - capsule.centre) - (there.height - kDepthShare * h);
            if (excess > 0.0f) {
                float lower = excess;
                // Sweeps the lowering first, so the body stops at whatever lies beneath and is not
                // pushed into it.
                if (const auto hit = world.cast_body(shape, centre, glm::vec3(0, -excess, 0), mover::kCastSkin))
                    lower = std::min(lower, hit->distance);
                centre.y -= lower;
            }
        }
    }

    p.position = centre - lift;
    p.vertical_speed = 0;
    p.horizontal_velocity = glm::vec3(velocity.x, 0.0f, velocity.z);

    mover::StepOutcome out;
    // A short sweep down tells whether the swimmer touches a floor flat enough to walk on.
    const auto floor = world.cast_body(shape, centre, glm::vec3(0, -detail::kGroundReach, 0), mover::kCastSkin);
    out.grounded = floor && floor->normal.y >= mover::kWalkable;
    out.pitch = pitch;
    return out;
}

mover::StepOutcome breach_step(Player& p, float dt, const qc::WorldCollision& world, const PlayerCapsule& capsule) {
    // Both speeds are set, not added to, so each breach starts with the same upward speed whatever
    // the swim pitch was.
    p.vertical_speed = p.launch_speed = kBreachSpeed;
    p.knocked_back = false;
    p.air_momentum = p.horizontal_velocity != glm::vec3(0.0f);
    const glm::vec3 lift(0, capsule.centre, 0);
    glm::vec3 v(p.horizontal_velocity.x, kBreachSpeed, p.horizontal_velocity.z);
    p.position = world.slide_body(mover::capsule_shape(capsule), p.position + lift, v, dt, mover::slide_config(),
                                  nullptr)
                     .position -
                 lift;
    mover::StepOutcome out;
    out.launched = true;
    out.pitch = p.swim_pitch;
    return out;
}

}  // namespace quarnel_app::player::swim
