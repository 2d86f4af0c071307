/*
 * Gathers the units that have relayed motion and a transform but neither a spline nor the active
 * mover mark, then steps each by the frame's delta through `extrapolate`. The result is split over
 * components: the transform and the body twist are written inside the loop, the facing step is
 * collected and applied after it. The ground view, the world point and the liquid check are taken
 * once per frame and shared by all units. The `run` and `rem` traces report along the way and keep
 * their memory in system locals.
 */
#include "quarnel_app/game/net/motion/remote_units.hpp"

#include <cmath>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/ecs/world.hpp"
#include "engine/ecs/entity_format.hpp"
#include "quarnel_app/session/net/io/session.hpp"
#include "quarnel_app/session/net/io/trace.hpp"
#include "quarnel_app/session/net/motion/facing.hpp"
#include "quarnel_app/game/net/motion/ground.hpp"
#include "quarnel_app/game/net/motion/liquid_floor.hpp"
#include "quarnel_app/session/net/motion/modes.hpp"
#include "quarnel_app/session/transport/components.hpp"
#include "quarnel_assets/coords.hpp"
#include "quarnel_world/terrain/world_point.hpp"

namespace quarnel_app::net::motion::remote {

using quarnel_app::transport::TransportRider;

void extrapolate_remote_units(engine::World& world, engine::Local<RunawayWatch> watch,
                              engine::Local<RemoteTraceClock> traced) {
    const engine::RealTime* clock = world.res<engine::RealTime>();
    const double now = local_ms(clock);
    // Without a clock resource the step has zero length.
    const float dt = clock ? clock->delta_secs() : 0.0f;
    const auto ground = ground::ground_view(world);
    const quarnel_world::terrain::WorldPoint point(world);
    const bool liquids = ground::world_liquids(world);
    // The query only collects entities; the loop below fetches components by entity, so it can
    // take them mutably with no query running over them.
    std::vector<engine::Entity> units;
    for (auto [e, m, t] : world.query<engine::Entity, const RemoteMotion&, const engine::Transform&,
                                      engine::Without<spline::Spline, ActiveMover>>())
        units.push_back(e);
    const bool run_trace = io::trace::enabled_for("run");
    const bool rem_trace = io::trace::enabled_for("rem");
    std::vector<std::pair<engine::Entity, std::optional<float>>> steps;
    for (engine::Entity e : units) {
        RemoteMotion& m = *world.get_mut<RemoteMotion>(e);
        const auto* guid = world.get<Guid>(e);
        if (run_trace) {
            if (const auto silent = runaway_seconds(m, now)) {
                // `try_emplace` leaves an older entry alone, so a line is written on the first
                // report and again only when the seconds differ: a value that stays at 10 is
                // logged once.
                auto [it, fresh] = watch->reported.try_emplace(e.bits(), *silent);
                if (fresh || it->second != *silent) {
                    it->second = *silent;
                    const auto [packets, newest] = io::inbound_census();
                    io::trace::write("run",
                                     "{} RUNAWAY flags={:#x} silent={}s drift={:.1f}yd since={:.0f}ms pos=[{:.1f},{:.1f}] "
                                     "netpkts={} lastpkt={}",
                                     e, m.flags, *silent,
                                     std::hypot(m.position[0] - m.anchor[0], m.position[1] - m.anchor[1]),
                                     now - m.applied_at, m.position[0], m.position[1], packets,
                                     newest ? fmt::format("{}ms", *newest) : std::string("never"));
                }
            } else {
                // With the entry gone, the next silence counts as fresh even if it starts at the
                // same number.
                watch->reported.erase(e.bits());
            }
        }
        const auto* modes = world.get<modes::UnitMoveModes>(e);
        const uint32_t mode_bits = modes ? modes->bits : 0;
        // Stays empty unless there is a ground and the unit walks on water; only then is a liquid
        // surface looked up.
        std::optional<float> water_floor;
        if (ground && walks_on_water(m.flags, mode_bits))
            water_floor = ground::water_walk_floor(point, liquids, *ground->world, e,
                                                   quarnel_assets::coords::game_to_engine(m.position));
        // The context holds a bare pointer. `ground` lives to the end of the function and may own
        // the world through `owned`, so the pointer stays good for each step.
        const StepContext context{ground ? ground->world : nullptr, world.has<TransportRider>(e), mode_bits,
                                  water_floor};
        // Taken before the step, because the trace reports the height change across it.
        const float z_before = m.position[2];
        engine::Transform t = *world.get<engine::Transform>(e);
        const Extrapolated x = extrapolate(m, world.get<UnitSpeeds>(e), dt, now, t, context);
        if (rem_trace) {
            double& last = traced->last[e.bits()];
            // One line per unit in 500 ms at the most: after a line at 1000, frames at 1200 and
            // 1499 stay quiet and 1500 writes.
            if (now - last >= 500.0) {
                last = now;
                io::trace::write("rem",
                                 "{} guid={:#x} flags={:#x} pos=[{:.2f},{:.2f},{:.2f}] pitch={:+.3f} tilt={:+.3f} dz={:+.3f} "
                                 "drop={:+.3f} held={:.3f} age={:.0f}ms",
                                 e, guid ? guid->value : 0, m.flags, m.position[0], m.position[1],
                                 m.position[2], m.pitch, x.tilt,
                                 m.position[2] - z_before, m.anchor[2] - m.position[2], x.held, now - m.applied_at);
            }
        }
        // Written only when it moved, so standing units trigger nothing downstream.
        if (!(*world.get<engine::Transform>(e) == t)) *world.get_mut<engine::Transform>(e) = t;
        if (auto* twist = world.get<BodyTwist>(e)) {
            // Wrapped so that a facing of 3.1 against a shown yaw of -3.1 gives about -0.08 and
            // not 6.2.
            const float value = facing::wrap_pi(m.facing - x.display_yaw);
            if (twist->yaw_gap != value) world.get_mut<BodyTwist>(e)->yaw_gap = value;
        }
        steps.emplace_back(e, x.facing_step);
    }
    // Inserts and removals wait until the loop is over, when no component reference such as `m` is
    // held. A unit without a step this frame loses the one it had, so no stale turn is left
    // behind.
    for (auto [e, step] : steps) {
        if (step)
            world.insert(e, facing::FacingStep{*step});
        else if (world.has<facing::FacingStep>(e))
            world.remove<facing::FacingStep>(e);
    }
}

}  // namespace quarnel_app::net::motion::remote
