/*
 * Places three systems in the Update schedule and pins them between systems of the session, so
 * that one frame samples paths, marks swimmers, clamps, drains moves, extrapolates and then turns
 * the displayed facing.
 */
#include "quarnel_app/game/net/motion/systems.hpp"

#include "engine/app/app.hpp"
#include "quarnel_app/session/net/apply.hpp"
#include "quarnel_app/session/net/plugin.hpp"
#include "quarnel_app/session/net/motion/facing.hpp"
#include "quarnel_app/game/net/motion/ground.hpp"
#include "quarnel_app/session/net/motion/remote.hpp"
#include "quarnel_app/game/net/motion/remote_units.hpp"
#include "quarnel_app/session/net/motion/spline.hpp"

namespace quarnel_app::net::motion {

void register_motion_systems(engine::App& app) {
    // The chain keeps the listed order, so a frame's swim marks are made before its clamp runs.
    app.add_systems(engine::Update,
                    engine::group(engine::system<&ground::mark_swimming_creatures>("quarnel_app::net::motion::spline::mark_swimming_creatures"),
                                  engine::system<&ground::ground_clamp_creatures>("quarnel_app::net::motion::spline::ground_clamp_creatures"))
                        .chain()
                        .after<&spline::sample_splines>()
                        .before<&remote::drain_pending_moves>()
                        .in_set(NetStage)
                        .in_set(NetChain));
    // Following the drain, it steps a newly drained block in the same frame; preceding the facing
    // system, it has settled each unit's FacingStep by then.
    app.add_systems(engine::Update,
                    engine::system<&remote::extrapolate_remote_units>("quarnel_app::net::motion::remote::extrapolate_remote_units")
                        .after<&remote::drain_pending_moves>()
                        .before<&facing::drive_display_facing>()
                        .in_set(NetStage)
                        .in_set(NetChain));
}
}  // namespace quarnel_app::net::motion
