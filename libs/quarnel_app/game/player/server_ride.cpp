/*
 * Lets a server spline on the player's body drive the player: the body's transform is the source,
 * and position and facing are copied from it into the Player. drive_self_ride chooses on each call
 * between a ride ended by the server, a running one, and one that has just run out and must be
 * reported as done. Player carries the state between calls in server_ride, ride_spline and
 * ride_grounded.
 */
#include "quarnel_app/game/player/server_ride.hpp"

#include <algorithm>
#include <chrono>

#include "engine/core/log.hpp"
#include "engine/ecs/world.hpp"
#include "engine/scene/transform.hpp"
#include "quarnel_app/game/creature_anim/types.hpp"
#include "quarnel_app/game/dressing/types.hpp"
#include "quarnel_app/session/net/motion/facing.hpp"
#include "quarnel_app/session/net/motion/spline.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_app/game/player/angles.hpp"
#include "quarnel_app/game/player/move_trace.hpp"
#include "quarnel_app/game/player/stream.hpp"
#include "quarnel_assets/trace.hpp"
#include "quarnel_world/collision.hpp"
#include "quarnel_world/terrain/world_point.hpp"

namespace quarnel_app::player::server_ride {

namespace detail {

using quarnel_app::net::motion::spline::Spline;
using quarnel_app::net::motion::spline::SplineStopped;

constexpr uint32_t kForward = 0x1;

// Gives nothing when two or more bodies match, rather than picking one by query order.
std::optional<engine::Entity> single_body(engine::World& world) {
    std::optional<engine::Entity> body;
    for (auto [e] : world.query<engine::Entity, engine::With<quarnel_app::net::Embodied>>()) {
        if (body) return std::nullopt;
        body = e;
    }
    return body;
}

// No liquid becomes an empty result, so that a surface value without meaning never reaches the
// height comparison in ride_z.
std::optional<float> liquid_surface(const engine::World& world, glm::vec3 position) {
    const auto [kind, surface] = quarnel_world::terrain::WorldPoint(world).liquid_at(
        quarnel_world::terrain::RoomSubject::player(), served_position(position));
    if (kind == quarnel_world::terrain::kNoLiquid) return std::nullopt;
    return surface;
}

// Back under local control: nothing of the ride's motion stays. What the movement stream last told
// the server is the stream's own record: a player who ran into the ride still owes the server his
// stop.
void settle_motion(Player& p) {
    p.server_ride = false;
    p.move_flags = 0;
    p.airborne_since.reset();
    p.vertical_speed = 0;
    p.horizontal_velocity = glm::vec3(0.0f);
}

// Reports the pose held in the Player, so take_pose has to run first for the message to carry the
// body's end position.
void send_spline_done(quarnel_app::net::NetCommands* commands, const Player& p, uint32_t spline) {
    if (!commands) return;
    commands->send(quarnel_app::net::ClientCommand::make<quarnel_app::net::ClientCommandKind::MoveSplineDone>(
        0u, to_wire(served_position(p.position)), reduce_two_pi(p.facing), spline));
}

// The ride trace's numbering: each server ride counts its frames from 0.
move_trace::RideLines& ride_lines() {
    static move_trace::RideLines lines;
    return lines;
}

// The height a grounded ride puts the body at, written only when it differs; a ride's frame also
// writes its trace line.
float settle_height(engine::World& world, const Player& p, engine::Entity body, bool clamp, bool traced) {
    auto* t = world.get_mut<engine::Transform>(body);
    // Without a transform there is nothing to move, and the player's own height is returned.
    if (!t) return p.position.y;
    const auto* collision_world = world.res<quarnel_world::collision::CollisionWorld>();
    std::optional<quarnel_world::collision::WorldCollision> collision;
    if (collision_world) collision.emplace(*collision_world, nullptr);
    // Without a collision world the probe reports no hit, and ride_z then falls back to the body's
    // own height.
    const RideGround ground = ride_ground(collision ? &*collision : nullptr, t->translation);
    const float z = ride_z(p, liquid_surface(world, t->translation), clamp && !p.swimming, t->translation, ground);
    if (z != t->translation.y) t->translation.y = z;
    if (traced && quarnel_assets::trace::enabled_for("rid")) {
        const glm::vec3 at = served_position(t->translation);
        const auto [frame, chord] = ride_lines().next(at);
        move_trace::ride(frame, !clamp, at, z, t->translation.y, ground.hit ? std::optional(ground.height) : std::nullopt,
                         chord);
    }
    return z;
}

// Both yaws follow the body, so no twist between them is left. A body without a transform leaves
// the player's pose as it is.
void take_pose(Player& p, const engine::World& world, engine::Entity body) {
    if (const auto* t = world.get<engine::Transform>(body)) {
        p.position = t->translation;
        p.facing = quarnel_app::net::motion::yaw_of(t->rotation);
        p.yaw2 = p.facing;
    }
}

void ride_frame(engine::World& world, Player& p, engine::Entity body, const Spline& spline) {
    // True only on the first frame of a ride, as the flag is set further down. A spline that
    // replaces another without a gap does not come through here and keeps the gait chosen at the
    // start.
    if (!p.server_ride) {
        engine::log::info("charge/ride: server spline {} drives the avatar ({} pts, {} yd/s over {} ms)", spline.id,
                          spline.points.size(), spline.speed(),
                          std::chrono::duration_cast<std::chrono::milliseconds>(spline.duration).count());
        p.walking = !spline.run;
        move_trace::gait("spline", p.walking, false, p.rooted, true);
        ride_lines().restart();
    }
    // A path on the ground (not a flying one) keeps the body on the ground.
    const bool grounded = spline.linear;
    // Must come before take_pose, which would otherwise copy the height from before the ground
    // correction.
    settle_height(world, p, body, grounded, true);
    take_pose(p, world, body);
    p.server_ride = true;
    // Remembered because the Spline component is already gone when the finished ride is settled
    // and reported.
    p.ride_spline = spline.id;
    p.ride_grounded = grounded;
    p.move_flags = kForward;
    if (auto* ms = world.get_mut<creature_anim::MovementState>(body)) {
        ms->speed = spline.speed();
        ms->vertical_speed = 0;
        ms->flags = kForward;
        ms->stand_state = 0;
    }
    if (auto* twist = world.get_mut<dressing::BodyTwist>(body)) twist->yaw_gap = 0;
}

}  // namespace detail

// The ray starts above the feet, so ground slightly higher than the body is found as well.
RideGround ride_ground(const quarnel_world::collision::WorldCollision* collision, glm::vec3 position) {
    if (!collision) return {};
    const glm::vec3 from = position + glm::vec3(0, kProbeLift, 0);
    const auto hit = collision->ray_body(from, {0, -1, 0}, kProbeLength);
    if (!hit) return {};
    // Height is the ray's start minus the distance: were the lift 2, feet at 10 and a hit after
    // 2.5 would give 12 - 2.5 = 9.5.
    return {true, from.y - hit->distance};
}

float ride_z(const Player& p, std::optional<float> surface, bool clamp, glm::vec3 position, RideGround ground) {
    if (!clamp || p.swimming) return position.y;
    float z = ground.hit ? ground.height : position.y;
    // The surface can only raise the body, and only for a water walker who is not pitched down to
    // kWaterWalkPitch or below.
    if (surface && p.water_walking && p.swim_pitch > kWaterWalkPitch) z = std::max(z, *surface);
    // Hovers up to 1 above the ground but never above the path itself: over ground at 10, a path
    // at 13 gives 11 and a path at 10.4 stays at 10.4.
    if (p.hovering) z = std::min(z + 1.0f, position.y);
    return z;
}

void drive_self_ride(engine::World& world) {
    using detail::Spline;
    using detail::SplineStopped;
    auto* pp = world.res_mut<Player>();
    if (!pp) return;
    Player& p = *pp;
    if (p.inactive || p.free_fly) {
        if (p.server_ride) p.server_ride = false;
        return;
    }
    const auto body = detail::single_body(world);
    if (!body) return;
    auto* commands = world.res_mut<quarnel_app::net::NetCommands>();

    // Checked before the spline lookup; otherwise a spline still on the body would be driven for
    // another frame. Both components are removed so that a later call does not report the ride as
    // done.
    if (p.ride_ended) {
        // The server ended the ride itself: it expects no spline-done.
        p.ride_ended = false;
        world.remove<Spline>(*body);
        world.remove<SplineStopped>(*body);
        if (p.server_ride) detail::settle_motion(p);
        return;
    }
    if (const auto* spline = world.get<Spline>(*body)) {
        // Copied because ride_frame changes components through the same world while it reads the
        // spline.
        const Spline copy = *spline;
        detail::ride_frame(world, p, *body, copy);
        return;
    }
    std::optional<uint32_t> done;
    // The spline has gone since the last call. The body's last pose is settled and taken before
    // settle_motion clears the ride, and this extra pass writes no trace line.
    if (p.server_ride) {
        detail::settle_height(world, p, *body, p.ride_grounded, false);
        detail::take_pose(p, world, *body);
        detail::settle_motion(p);
        const auto* stopped = world.get<SplineStopped>(*body);
        // The id on the body is preferred; without one, the spline last driven is reported.
        done = stopped ? stopped->id : p.ride_spline;
        world.remove<SplineStopped>(*body);
    } else if (const auto* stopped = world.get<SplineStopped>(*body)) {
        // A spline that stopped without ride_frame having driven the player is still reported,
        // after its end pose is taken.
        done = stopped->id;
        world.remove<SplineStopped>(*body);
        detail::take_pose(p, world, *body);
    }
    if (done) detail::send_spline_done(commands, p, *done);
}

}  // namespace quarnel_app::player::server_ride
