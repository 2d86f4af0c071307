/*
 * Registers the resources the label systems share, then the setting observer and the systems
 * themselves. Deciding which labels exist happens in Update and placing them in PostUpdate, so a
 * label made or dropped in a frame is settled before that frame's placement.
 */
#include "quarnel_app/game/nameplates/plugin.hpp"

#include "engine/app/app.hpp"
#include "engine/app/main_schedule.hpp"
#include "engine/ecs/observer.hpp"
#include "engine/ecs/system_param.hpp"
#include "engine/ecs/world.hpp"
#include "engine/scene/transform.hpp"
#include "engine/scene/visibility.hpp"
#include "quarnel_app/game/chat_bubble/bubbles.hpp"
#include "quarnel_app/session/cvars/store.hpp"
#include "quarnel_app/game/nameplates/drive.hpp"
#include "quarnel_app/game/nameplates/labels.hpp"
#include "quarnel_app/game/nameplates/place.hpp"
#include "quarnel_app/game/target/state.hpp"
#include "quarnel_app/game/vplates.hpp"
#include "quarnel_app/session/switches.hpp"
#include "quarnel_world/terrain/state.hpp"

namespace quarnel_app::nameplates {

// Edits a copy and stores it only if it differs, so a setting that repeats its present value does
// not mark the config as changed.
void on_cvar(engine::Trigger<cvars::CvarChanged> change, engine::ResMut<NameConfig> config) {
    NameConfig next = config.get();
    if (apply_name_setting(next, change.event())) config.set_if_neq(next);
}

void NameplatesPlugin::build(engine::App& app) {
    // Read once, here: switching the probe later has no effect on a running app.
    app.world().insert_resource(NameAnchorTrace{quarnel_app::switches::probe_name_trace.present()});
    app.init_resource<Nameplates>();
    app.init_resource<NameConfig>();
    app.init_resource<RiderAnchors>();
    app.add_observer("quarnel_app::nameplates::on_cvar", &on_cvar);
    // The three orderings let the label decision see what the target, plate and bubble systems
    // have settled in the same frame.
    app.add_systems(engine::Update, engine::system<&drive_nameplates>("quarnel_app::nameplates::drive_nameplates")
                                        .after(target::TargetUpdate)
                                        .after(vplates::VPlateSet)
                                        .after(chat_bubble::BubbleSet));
    // Carries no order relative to drive_nameplates, so neither may count on the other having run
    // first in a frame.
    app.add_systems(engine::Update, engine::system<&evict_name_meshes>("quarnel_app::nameplates::evict_name_meshes"));
    // Placing before propagation would read stale unit positions; placing after the visibility
    // check would have labels judged at their old place.
    app.add_systems(engine::PostUpdate, engine::system<&place_nameplates>("quarnel_app::nameplates::place_nameplates")
                                            .after(engine::labels::TransformPropagate)
                                            .before(engine::labels::CheckVisibility));
}

}  // namespace quarnel_app::nameplates
